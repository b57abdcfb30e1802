#pragma once
// What the More Settings pages ask of the agent: the settings of a context, the log
// collection, the microphone notice, the update client and the developer mode. A
// MoreSettingsAgent is one reachable agent; a page asks for one afresh before each step
// and skips the step without (MoreSettingsServices::agent).
//
// DaemonProxyMoreSettingsAgent asks it through a proxy of the window's link
// (moreSettingsAgentOf). A call that fails is logged and gives the empty answer.

#include <cstdint>
#include <memory>
#include <optional>

#include "Platform/plist/Value.h"

namespace prefpane {

class QBDaemonProxy;
class QBUIDaemonInterface;

class MoreSettingsAgent {
 public:
  virtual ~MoreSettingsAgent() = default;
  // nullopt: the agent gave no answer.
  virtual std::optional<plist::Dictionary> getDeviceSettings(std::uint32_t context, std::uint32_t unitId) = 0;
  virtual void setDeviceSettings(std::uint32_t context, std::uint32_t unitId, const plist::Dictionary& settings) = 0;
  virtual void toggleMuteMicrophoneNotification(bool show) = 0;
  virtual void enableLoggingWithOptions(bool on, std::uint32_t options) = 0;
  // The logs since that time (seconds since 1970) are collected onto the user's desktop.
  virtual void collectLogsFromDate(double secondsSince1970) = 0;
  virtual bool thereArePendingUpdates() = 0;
  virtual void installPendingUpdates() = 0;
  virtual void checkCorvMgrUpdates() = 0;
  virtual bool IsRequestsQueueEmpty() = 0;
  virtual void enableDeveloperMode(bool on) = 0;
  // nullopt: the agent gave no answer.
  virtual std::optional<plist::Array> getProfilesList(std::uint32_t modelId, std::uint32_t unitId) = 0;
};

using MoreSettingsAgentRef = std::shared_ptr<MoreSettingsAgent>;

class DaemonProxyMoreSettingsAgent final : public MoreSettingsAgent {
 public:
  explicit DaemonProxyMoreSettingsAgent(std::shared_ptr<QBDaemonProxy> proxy);

  std::optional<plist::Dictionary> getDeviceSettings(std::uint32_t context, std::uint32_t unitId) override;
  void setDeviceSettings(std::uint32_t context, std::uint32_t unitId, const plist::Dictionary& settings) override;
  void toggleMuteMicrophoneNotification(bool show) override;
  void enableLoggingWithOptions(bool on, std::uint32_t options) override;
  void collectLogsFromDate(double secondsSince1970) override;
  bool thereArePendingUpdates() override;
  void installPendingUpdates() override;
  void checkCorvMgrUpdates() override;
  bool IsRequestsQueueEmpty() override;
  void enableDeveloperMode(bool on) override;
  std::optional<plist::Array> getProfilesList(std::uint32_t modelId, std::uint32_t unitId) override;

 private:
  std::shared_ptr<QBDaemonProxy> proxy_;
};

// The agent the window's link reaches now; null: none.
MoreSettingsAgentRef moreSettingsAgentOf(QBUIDaemonInterface& link);

}  // namespace prefpane
