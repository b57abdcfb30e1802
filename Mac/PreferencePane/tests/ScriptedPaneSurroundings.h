#pragma once
// What a pane needs around it when no agent answers: a manual loop, a scripted agent bus,
// the host's defaults in a temporary folder, the link, a recording host and the log.

#include "Mac/Common/tests/TempDir.h"
#include "Mac/PreferencePane/AgentLink/QBUIDaemonInterface.h"
#include "Mac/PreferencePane/tests/RecordingHost.h"
#include "Mac/PreferencePane/tests/ScriptedAgentBus.h"
#include "Platform/defaults/UserDefaults.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace prefpane::testing {

struct ScriptedPaneSurroundings {
  corv::testing::TempDir folder;
  runloop::ManualRunLoop loop;
  ScriptedAgentBus bus;
  defaults::UserDefaults hostDefaults{"com.corvane.brivel", folder / "defaults"};
  QBUIDaemonInterface link{{&loop, &bus, &hostDefaults, folder / "daemon.plist"}};
  RecordingHost host;
  CapturedLog log;
};

}  // namespace prefpane::testing
