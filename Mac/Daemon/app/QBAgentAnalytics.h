#pragma once
// The agent's analytics: the application's and its server's calls reach the agent's
// QBAnalytics, whose events go to the upload client while the user has opted in. The
// composition makes that object (makeAnalytics) and keeps it; this one also connects it to
// the agent: the opt-in notifications go to the collectors of the feature implementations
// that observe the feature services the composition hands it, the profile context comes
// from the dial keyboard's delegate set with those services, and the application in front
// from the foreground watch the composition hands it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Mac/Common/Analytics/QBAnalytics.h"
#include "Mac/Daemon/analytics/BluetoothReport.h"
#include "Mac/Daemon/app/Neighbours.h"
#include "Mac/Daemon/features/ForegroundApplicationWatch.h"

class QBFeatureServices;

namespace agent {

class QBAgentAnalytics : public AgentAnalytics {
 public:
  // The agent's analytics object, made on the main loop with the agent's notification
  // centre: the installed upload client unless CORV_ULSCLIENT names another program. Both
  // outlive it.
  static std::unique_ptr<corv::QBAnalytics> makeAnalytics(runloop::RunLoop& mainLoop,
                                                          ipc::NotificationCenter& notifications,
                                                          const std::string& version);

  // All three outlive the object.
  QBAgentAnalytics(corv::QBAnalytics& analytics, ForegroundApplicationWatch& foregroundApplications,
                   QBFeatureServices& featureServices);
  ~QBAgentAnalytics() override;

  void onAppStarted() override;
  void startListeningForDistributedDaemonNotifications() override;
  bool analyticsEnabled() override;
  void onUserOptedIn(bool optIn) override;
  void onAppQuit() override;
  void closeAnalytics() override;
  // `kind` is "tavrin", "bluetooth" (with the bus as status) or "tethered".
  void deviceArrived(const std::string& kind, std::uint32_t pid, std::uint32_t ext, std::uint32_t unit,
                     const std::string& status, const plist::Dictionary& info) override;
  void deviceDeparted(const std::string& kind, std::uint32_t pid, std::uint32_t ext,
                      const std::string& status) override;

  void gatherUserPrivileges(int privileges, bool silentInstall) override;
  void fileVaultNotificationDisplayedUrlForProductUnitId(const std::string& action, const std::string& url,
                                                         std::uint64_t pid, std::uint64_t unitId) override;

  // The Bluetooth report starts at the end of the launch, made by `make`.
  using BluetoothReportMaker = std::function<std::unique_ptr<BluetoothReport>(corv::QBAnalytics&)>;
  void setBluetoothReportMaker(BluetoothReportMaker make) { makeBluetoothReport_ = std::move(make); }
  void startBluetoothReport() override;
  void sendBluetoothReportWithDictionary(const plist::Dictionary& issues) override;

  corv::QBAnalytics& analytics() { return analytics_; }

 private:
  corv::QBAnalytics& analytics_;
  BluetoothReportMaker makeBluetoothReport_;
  std::unique_ptr<BluetoothReport> bluetoothReport_;
};

}  // namespace agent
