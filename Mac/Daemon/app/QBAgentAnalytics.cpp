/*
 * Adapts the agent's analytics interface to a QBAnalytics object that it only borrows. The
 * constructor installs three callbacks on that object: one posts opt-in changes to the feature
 * services, one supplies the profile context and one names the application in front; the
 * destructor takes them away. The device methods choose the QBAnalytics call by the kind of
 * connection, the Bluetooth report exists only after startBluetoothReport has made it, and the
 * remaining methods forward their call.
 */
#include "Mac/Daemon/app/QBAgentAnalytics.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <utility>

#include "Mac/Daemon/Utils/AgentLog.h"
#include "Mac/Daemon/features/QBFeatureServices.h"

namespace agent {
namespace {

// Who the agent is in its events and as the sender of its notifications.
constexpr const char* kAgentApplicationId = "com.corvane.manager.daemon";
constexpr const char* kAgentApplicationName = "CorvMgrDaemon";

// The profile context of the dial keyboard that registered last with the feature services.
class FeatureServicesProfileDelegate : public corv::CORVAnalyticsApplicationProfileDelegate {
 public:
  // Analytics shares the ownership of this delegate, but the delegate only refers to the services,
  // so it must be taken out of analytics before they go.
  explicit FeatureServicesProfileDelegate(QBFeatureServices& services) : services_(services) {}
  std::optional<plist::Dictionary> applicationProfileDictionaryForAnalytics() override {
    return services_.applicationProfileDictionaryForAnalytics();
  }

 private:
  QBFeatureServices& services_;
};

// The opt-in switches go to the collectors observing `services`.
void postToCollectors(QBFeatureServices& services, const std::string& name, const plist::Dictionary& userInfo) {
  const bool enabled = userInfo.getBool("analyticsEnabled");
  // Names other than these two are dropped without a log line.
  if (name == corv::QBAnalyticsEnabledSettingWillChange)
    services.postAnalyticsEnabledWillChange(enabled);
  else if (name == corv::QBAnalyticsEnabledSettingDidChange)
    services.postAnalyticsEnabledDidChange(enabled);
}

// Gives the last part of the path, so /usr/bin/gedit becomes gedit. No application in front, or
// one without a path, gives an empty name.
std::string foregroundApplicationName(ForegroundApplicationWatch& foregroundApplications) {
  const std::optional<ForegroundApplication> application = foregroundApplications.currentApplication();
  if (!application || application->path.empty()) return {};
  return std::filesystem::path(application->path).filename().string();
}

}  // namespace

std::unique_ptr<corv::QBAnalytics> QBAgentAnalytics::makeAnalytics(runloop::RunLoop& mainLoop,
                                                                   ipc::NotificationCenter& notifications,
                                                                   const std::string& version) {
  corv::CORVAnalytics::Environment environment;
  environment.settings =
      corv::CORVAnalyticsSettings::forSuiteProcess(kAgentApplicationId, kAgentApplicationName, version);
  environment.mainLoop = &mainLoop;
  environment.notifications = &notifications;
  return std::make_unique<corv::QBAnalytics>(environment);
}

QBAgentAnalytics::QBAgentAnalytics(corv::QBAnalytics& analytics, ForegroundApplicationWatch& foregroundApplications,
                                   QBFeatureServices& featureServices)
    : analytics_(analytics) {
  analytics_.setLocalNotificationPoster(
      [&featureServices](const std::string& name, const plist::Dictionary& userInfo) {
        postToCollectors(featureServices, name, userInfo);
      });
  analytics_.setApplicationProfileDelegate(std::make_shared<FeatureServicesProfileDelegate>(featureServices));
  analytics_.setForegroundApplicationName(
      [&foregroundApplications] { return foregroundApplicationName(foregroundApplications); });
}

QBAgentAnalytics::~QBAgentAnalytics() {
  // The callbacks refer to the feature services and the foreground watch, which are only promised
  // to live as long as this object. Left in place, they could be called after those are gone.
  analytics_.setLocalNotificationPoster(nullptr);
  analytics_.setApplicationProfileDelegate(nullptr);
  analytics_.setForegroundApplicationName(nullptr);
}

void QBAgentAnalytics::onAppStarted() { analytics_.onAppStarted(); }

void QBAgentAnalytics::startListeningForDistributedDaemonNotifications() {
  analytics_.startListeningForDistributedDaemonNotifications();
}

bool QBAgentAnalytics::analyticsEnabled() { return analytics_.analyticsEnabled(); }

void QBAgentAnalytics::onUserOptedIn(bool optIn) { analytics_.onUserOptedIn(optIn); }

void QBAgentAnalytics::onAppQuit() { analytics_.onAppQuit(); }

void QBAgentAnalytics::closeAnalytics() { analytics_.closeAnalytics(); }

void QBAgentAnalytics::deviceArrived(const std::string& kind, std::uint32_t pid, std::uint32_t ext,
                                     std::uint32_t unit, const std::string& status, const plist::Dictionary& info) {
  // The kind decides which fields go on: only bluetooth carries the status, and tethered leaves
  // out the info too. An unknown kind is logged and nothing is recorded.
  if (kind == "tavrin")
    analytics_.tavrinDeviceArrivedExtendedUnitInfo(pid, ext, unit, info);
  else if (kind == "bluetooth")
    analytics_.bluetoothDeviceArrivedExtendedUnitStatusInfo(pid, ext, unit, status, info);
  else if (kind == "tethered")
    analytics_.tetheredDeviceArrivedExtendedUnit(pid, ext, unit);
  else
    APP_LOG(1, "analytics: arrival of %04x over an unknown connection \"%s\" not recorded", pid, kind.c_str());
}

void QBAgentAnalytics::deviceDeparted(const std::string& kind, std::uint32_t pid, std::uint32_t ext,
                                      const std::string& status) {
  if (kind == "tavrin")
    analytics_.tavrinDeviceDepartedExtended(pid, ext);
  else if (kind == "bluetooth")
    analytics_.bluetoothDeviceDepartedExtendedStatus(pid, ext, status);
  else if (kind == "tethered")
    analytics_.tetheredDeviceDepartedExtended(pid, ext);
  else
    APP_LOG(1, "analytics: departure of %04x over an unknown connection \"%s\" not recorded", pid, kind.c_str());
}

void QBAgentAnalytics::gatherUserPrivileges(int privileges, bool silentInstall) {
  analytics_.gatherUserPrivilegesSilentInstall(privileges, silentInstall);
}

void QBAgentAnalytics::fileVaultNotificationDisplayedUrlForProductUnitId(const std::string& action,
                                                                         const std::string& url, std::uint64_t pid,
                                                                         std::uint64_t unitId) {
  // An empty address is passed on as no address at all. Both ids keep only their low 32 bits, so
  // 0x10000B012 would go on as 0xB012.
  analytics_.fileVaultNotificationDisplayedUrlForProductUnitId(
      action, url.empty() ? std::nullopt : std::optional<std::string>(url), static_cast<std::uint32_t>(pid),
      static_cast<std::uint32_t>(unitId));
}

void QBAgentAnalytics::startBluetoothReport() {
  // The report is made once, and a second call finds it running. With no maker set nothing
  // happens, and a later call can still start it.
  if (!bluetoothReport_ && makeBluetoothReport_) bluetoothReport_ = makeBluetoothReport_(analytics_);
}

void QBAgentAnalytics::sendBluetoothReportWithDictionary(const plist::Dictionary& issues) {
  if (bluetoothReport_)
    bluetoothReport_->sendBluetoothReportWithDictionary(issues);
  else
    APP_LOG(1, "Bluetooth Report: the report is not running; the problem report is dropped");
}

}  // namespace agent
