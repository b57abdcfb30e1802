#pragma once
// A window's agent link on a bus where no agent is ever found, for the pages and controllers
// a test, benchmark or fuzzer makes alone: they are handed a link, and it reaches no agent.
// Its retries wait on a loop nobody turns. The editor services pair it with the window's own
// keyboard grabs, a reader of plug-in texts of its own, a registry of the window's option
// editors of its own (a test may register its own classes into it), a link opener over a
// launcher that records what it would start and a set of packed layouts of its own, empty:
// a test, benchmark or fuzzer that makes mouse pages which build from one fills it before it
// makes them.

#include "Mac/PreferencePane/AgentLink/QBUIDaemonInterface.h"
#include "Mac/PreferencePane/Assignment/AssignmentOptionsControllerFactory.h"
#include "Mac/PreferencePane/Assignment/Capture/KeyboardGrab.h"
#include "Mac/PreferencePane/Assignment/EditorServices.h"
#include "Mac/PreferencePane/Assignment/PluginLocalizedStringReader.h"
#include "Mac/PreferencePane/tests/RecordedLinks.h"
#include "Mac/PreferencePane/tests/ScriptedAgentBus.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "Mac/PreferencePane/tests/KeylessResources.h"

#include <set>
#include <string>

namespace prefpane::testing {

struct NoAgentLink {
  runloop::ManualRunLoop loop;
  ScriptedAgentBus bus;  // never started
  QBUIDaemonInterface link{QBUIDaemonInterface::Context{&loop, &bus, nullptr, {}}};
  WindowKeyboardGrabs keyboardGrabs;
  PluginLocalizedStringReader pluginTexts;
  AssignmentOptionsControllerFactory optionEditors = AssignmentOptionsControllerFactory::withWindowEditors();
  RecordedLinks recorded;
  std::set<std::string> packedLayouts;
  EditorServices services{link,          keyboardGrabs,  pluginTexts,  prefpane::testing::keylessResources(), nullptr,
                          optionEditors, recorded.links, packedLayouts, loop};
};

}  // namespace prefpane::testing
