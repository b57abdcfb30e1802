#pragma once
// The update client of a system without the updater: every download or installation asked
// for is answered at once with the updater's result notification ("com.corvane.corvmgr.
// updater_notification") reporting the failure of the request, under the product name of
// the package asked for, so the settings window and the campaign pages stop waiting. No
// update is pending and the request queue is always empty.

#include <cstdint>
#include <string>

#include "Mac/Daemon/app/Neighbours.h"

namespace ipc {
class NotificationCenter;
}

namespace agent {

class UnavailableUpdateClient : public SoftwareUpdateClient {
 public:
  // Updater message ids (the action of the request) and the result codes used here.
  static constexpr std::uint32_t kMessageDownload = 0;
  static constexpr std::uint32_t kMessageInstall = 1;
  static constexpr std::int64_t kDownloadFailure = 2;
  static constexpr std::int64_t kInstallFailure = 4;

  explicit UnavailableUpdateClient(ipc::NotificationCenter& notifications) : notifications_(notifications) {}

  void enqueueCorvMgrPackageRequest(const std::vector<std::uint64_t>& deviceIds) override;
  void enqueueFirmwarePackageRequest(std::uint64_t productId, const std::string& version, std::int32_t busType) override;
  void enqueueCorvVelmoraPackageRequest() override;
  void installCorvVelmoraPackage() override;
  void downloadPackage(const std::string& package, bool automaticCheck) override;

  // The product name of a package the agent asks for by name ("Ambrel", "video:<pid>", ...).
  static std::string productNameOf(const std::string& package);

 private:
  void answerFailure(std::uint32_t messageId, const std::string& productName, std::int64_t result);

  ipc::NotificationCenter& notifications_;
  std::int64_t nextContextId_ = 1;
};

}  // namespace agent
