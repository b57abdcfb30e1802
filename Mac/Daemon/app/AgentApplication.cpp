#include "Mac/Daemon/app/AgentApplication.h"

#include <signal.h>

#include <sdbus-c++/sdbus-c++.h>

#include <chrono>

#include "CrossPlatform/travex/lib/core_cpp/CommandLineParser.h"
#include "Mac/Daemon/Utils/AgentLog.h"
#include "Mac/Daemon/app/AgentAccountRoom.h"
#include "Mac/Daemon/app/AgentActionsRoom.h"
#include "Mac/Daemon/app/AgentAnalyticsRoom.h"
#include "Mac/Daemon/app/AgentApplicationRoom.h"
#include "Mac/Daemon/app/AgentCampaignsRoom.h"
#include "Mac/Daemon/app/AgentClipboardRoom.h"
#include "Mac/Daemon/app/AgentCore.h"
#include "Mac/Daemon/app/AgentCrossComputerRoom.h"
#include "Mac/Daemon/app/AgentDevicesRoom.h"
#include "Mac/Daemon/app/AgentForegroundRoom.h"
#include "Mac/Daemon/app/AgentInputRoom.h"
#include "Mac/Daemon/app/AgentOnScreenRoom.h"
#include "Mac/Daemon/app/AgentPermissionsRoom.h"
#include "Mac/Daemon/app/AgentPluginsRoom.h"
#include "Mac/Daemon/app/AgentServicesRoom.h"
#include "Mac/Daemon/app/AgentSettingsInterfaceRoom.h"
#include "Mac/Daemon/app/AgentStartFailure.h"
#include "Mac/Daemon/app/AgentStatusItemRoom.h"
#include "Mac/Daemon/app/AgentUpdatesRoom.h"
#include "Mac/Daemon/app/AgentWindowApplication.h"
#include "Platform/runloop/SelfEndedThreads.h"

namespace agent {

namespace {

// The agent: the core, then each room over the core and the rooms before it, in the order
// they need one another; they end in the reverse order, the core last.
int runAgent(AgentWindowApplication& windows) {
  try {
    AgentCore core(windows);
    AgentInputRoom input(core);
    AgentOnScreenRoom onScreen(core);
    AgentActionsRoom actions(core, input, onScreen);
    AgentServicesRoom services(core);
    AgentPermissionsRoom permissions(core, services);
    AgentCrossComputerRoom crossComputer(core, services);
    AgentPluginsRoom plugins(core, input, services);
    AgentAnalyticsRoom analytics(core, services);
    AgentDevicesRoom devices({core, input, onScreen, actions, services, crossComputer, plugins, analytics});
    AgentCampaignsRoom campaigns(core, *devices.devices);
    AgentUpdatesRoom updates(core, onScreen);
    AgentAccountRoom account(core, actions, services);
    AgentStatusItemRoom statusItem(core, input, onScreen, services, permissions);
    AgentSettingsInterfaceRoom settingsInterface({core, onScreen, actions, services, crossComputer, permissions,
                                                  statusItem, plugins, analytics, devices, campaigns, updates,
                                                  account});
    AgentClipboardRoom clipboard(core, input, crossComputer);
    AgentForegroundRoom foreground(core, services);
    AgentApplicationRoom application({core, input, onScreen, services, devices, account, settingsInterface});
    core.run([&application] { application.delegate.applicationDidFinishLaunching(); });
    return 0;
  } catch (const AgentStartFailure& failure) {
    return failure.status;
  }
}

}  // namespace

int runAgentApplication(int argc, char** argv) {
  // The termination signals are blocked before Qt starts threads of its own (the X
  // connection's reader), which would otherwise take them and end the agent unasked.
  const sigset_t signals = AgentCore::terminationSignals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  AgentWindowApplication windows(argc, argv);
  // The named arguments Qt left: "--log_directory=<folder>" names the folder the
  // cross-computer core's container (the core's) reads the log configuration from.
  try {
    corvane::CommandLineParser::Instance().ProcessCommandLine(argc, argv);
  } catch (const corvane::CommandLineParser::parse_error& e) {
    APP_LOG(1, "%s: the arguments from there on are ignored", e.what());
  }
  int status = 1;
  try {
    status = runAgent(windows);
  } catch (const sdbus::Error& e) {
    // A connection the agent still sets up fails when the session bus has gone meanwhile.
    APP_LOG(0, "the session bus went away while the agent started: %s; this one exits", e.what());
  }
  // Threads that ended on their own (a tunnel released on its own queue) exit before the
  // libraries they used clean up at exit.
  if (const size_t letGo = runloop::self_ended_threads::joinAll(std::chrono::seconds(10)))
    APP_LOG(0, "%zu threads were still ending when the agent stopped; it exits without them", letGo);
  return status;
}

}  // namespace agent
