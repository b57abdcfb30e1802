/*
 * Puts the agent's analytics object over the core's analytics and teaches it how to make the
 * Bluetooth report. The report is not built here at start: the constructor only stores a maker,
 * and the maker fills an environment of callbacks each time it is called. Those callbacks reach
 * the loop, the settings and the paired devices by reference, so these must be there for as long
 * as a report is in use.
 */
#include "Mac/Daemon/app/AgentAnalyticsRoom.h"

#include <chrono>

#include "Mac/Common/OtherAdditions/PathUtils.h"
#include "Mac/Daemon/Utils/AgentLog.h"
#include "Mac/Daemon/analytics/BluetoothEnvironment.h"
#include "Mac/Daemon/app/AgentCore.h"
#include "Mac/Daemon/app/AgentServicesRoom.h"
#include "Platform/plist/File.h"

namespace agent {

namespace {

// The Bluetooth report of the agent: the environment from the system, its weekly event
// through the analytics, its stamp in the global settings, the identifier in the user's
// data folder, and the usage-logging host and key from the installed configuration
// (none installed: problem reports are not sent).
std::unique_ptr<BluetoothReport> makeAgentBluetoothReport(runloop::RunLoop& loop, QBSettingsManager& settings,
                                                          bluetooth::PairedDevices& paired, std::uint16_t vendorId,
                                                          const std::string& version, corv::QBAnalytics& analytics) {
  // Shared because the reportDictionary callback below keeps a copy of the pointer: the
  // environment then lives as long as the report that holds the callback, well past the end of
  // this function.
  auto environment = std::make_shared<BluetoothEnvironment>(BluetoothEnvironment::Sources::system(
      paired, version, vendorId, [](const std::string& line) { APP_LOG(1, "%s", line.c_str()); }));
  BluetoothReport::Environment e;
  e.loop = &loop;
  e.reportDictionary = [environment] { return environment->reportDictionary(); };
  e.bluetoothReport = [&analytics](const plist::Dictionary& report) { analytics.bluetoothReport(report); };
  e.globalSettings = [&settings] { return settings.accessGlobalSettings(); };
  e.updateGlobalSettings = [&settings](const plist::Dictionary& changes) { settings.updateGlobalSettings(changes); };
  e.now = [] { return std::chrono::system_clock::now(); };
  e.identifierFile = PathUtils::GetApplicationSupportFolder() / "com.corvane.BrivelSuite.plist";
  const plist::Result<plist::Value> configuration =
      plist::readPropertyListFile("/etc/corvane/com.corvane.manager.usagelogging.plist");
  // Each key is taken on its own. A file with Host but no APIKey sets the host and leaves apiKey
  // as the environment had it; a file that can't be read leaves both.
  if (configuration.ok()) {
    if (const plist::Value* host = configuration.value().get("Host")) e.host = host->stringOr("");
    if (const plist::Value* key = configuration.value().get("APIKey")) e.apiKey = key->stringOr("");
  }
  e.log = [](const std::string& line) { APP_LOG(2, "%s", line.c_str()); };
  return std::make_unique<BluetoothReport>(std::move(e));
}

std::shared_ptr<QBAgentAnalytics> agentAnalyticsOf(AgentCore& core, AgentServicesRoom& services) {
  // The defaults are set on the core's own analytics object, before the agent's analytics are made
  // over it.
  core.analytics.setUserDefaults(&core.userDefaults);
  return std::make_shared<QBAgentAnalytics>(core.analytics, *services.foreground, *services.featureServices);
}

}  // namespace

AgentAnalyticsRoom::AgentAnalyticsRoom(AgentCore& core, AgentServicesRoom& services)
    : agentAnalytics(agentAnalyticsOf(core, services)) {
  // Set in the body, not in the initializer list, because pairedBluetooth is declared after
  // agentAnalytics and exists only from here on. The maker refers to that member, so it may run
  // only while the room is there.
  agentAnalytics->setBluetoothReportMaker(
      [&loop = core.loop, &settings = core.settings, &paired = pairedBluetooth](corv::QBAnalytics& analytics) {
        return makeAgentBluetoothReport(loop, settings, paired, AgentCore::kMakerVendorId, AgentCore::kBundleVersion,
                                        analytics);
      });
}

}  // namespace agent
