#pragma once
// What the popup asks of the agent: the device settings, the device's application profiles,
// its plug-ins and whether their applications are installed. An AppSSAgent is one reachable
// agent; the popup asks for one afresh before each step and skips the step without.
//
// DaemonProxyAppSSAgent asks it through a proxy of the window's link: appSSAgentOf for the
// main thread, appSSAgentForAnotherThreadOf for a list computation on the list worker's
// thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Platform/plist/Value.h"

namespace prefpane {

class QBDaemonProxy;
class QBUIDaemonInterface;

class AppSSAgent {
 public:
  // isPluginInstalledForModelIdUnitIdMatchGUID's answers.
  enum PluginInstallState : std::int32_t {
    kPluginNoInformation = 0,
    kPluginApplicationNotInstalled = 1,
    kPluginApplicationInstalledWithoutProfile = 2,
    kPluginProfileExists = 3,
  };

  virtual ~AppSSAgent() = default;
  // nullopt: the agent gave no answer.
  virtual std::optional<plist::Dictionary> getDeviceSettings(std::uint32_t modelId, std::uint32_t unitId) = 0;
  virtual void setDeviceSettings(std::uint32_t modelId, std::uint32_t unitId, const plist::Dictionary& settings) = 0;
  // nullopt: the agent gave no answer.
  virtual std::optional<plist::Array> getProfilesList(std::uint32_t modelId, std::uint32_t unitId) = 0;
  virtual bool addProfile(std::uint32_t modelId, std::uint32_t unitId, const std::string& name,
                          const std::string& bundleId, const std::string& path) = 0;
  virtual bool removeProfile(std::uint32_t modelId, std::uint32_t unitId, const std::string& path) = 0;
  virtual std::optional<plist::Dictionary> getPluginInfoAtIndex(std::int32_t index, std::uint32_t modelId) = 0;
  virtual std::int32_t isPluginInstalled(const std::string& guid, std::uint32_t modelId, std::uint32_t unitId,
                                         bool matchGuid) = 0;
  virtual bool isDeveloperMode() = 0;
  virtual std::optional<plist::Dictionary> getPluginInfoForApplicationPath(const std::string& path) = 0;
};

using AppSSAgentRef = std::shared_ptr<AppSSAgent>;

class DaemonProxyAppSSAgent final : public AppSSAgent {
 public:
  explicit DaemonProxyAppSSAgent(std::shared_ptr<QBDaemonProxy> proxy);

  std::optional<plist::Dictionary> getDeviceSettings(std::uint32_t modelId, std::uint32_t unitId) override;
  void setDeviceSettings(std::uint32_t modelId, std::uint32_t unitId, const plist::Dictionary& settings) override;
  std::optional<plist::Array> getProfilesList(std::uint32_t modelId, std::uint32_t unitId) override;
  bool addProfile(std::uint32_t modelId, std::uint32_t unitId, const std::string& name, const std::string& bundleId,
                  const std::string& path) override;
  bool removeProfile(std::uint32_t modelId, std::uint32_t unitId, const std::string& path) override;
  std::optional<plist::Dictionary> getPluginInfoAtIndex(std::int32_t index, std::uint32_t modelId) override;
  std::int32_t isPluginInstalled(const std::string& guid, std::uint32_t modelId, std::uint32_t unitId,
                                 bool matchGuid) override;
  bool isDeveloperMode() override;
  std::optional<plist::Dictionary> getPluginInfoForApplicationPath(const std::string& path) override;

 private:
  std::shared_ptr<QBDaemonProxy> proxy_;
};

// The agent the window's link reaches now; null: none.
AppSSAgentRef appSSAgentOf(QBUIDaemonInterface& link);
// The same for one list computation: asked on the main thread, used on one other thread.
AppSSAgentRef appSSAgentForAnotherThreadOf(QBUIDaemonInterface& link);

}  // namespace prefpane
