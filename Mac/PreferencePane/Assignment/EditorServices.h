#pragma once
// What the window's pages, assignment popups and option editors are made with: the window's
// link to the agent, the maker of the capture fields' keyboard grabs, the reader of the
// plug-ins' task texts (which keeps what it has read), the window's pictures and texts, its
// analytics object (null: the window records no usage events), the registry of its option
// editors, by task id, what opens the web and mail links and resource pages they show, and
// the names of the packed layouts the window carries for the pages that build their view
// from one, and the window's loop (the emoji pickers' tool tips). The window makes them; they outlive every page, popup and editor made with them.
// Pages hand them to the popups they open, popups to the editors they make.
//
// May call: nothing (references only).

#include <set>
#include <string>

namespace corv {
class QBAnalytics;
}
namespace corv::ui {
class SystemLinks;
}
namespace runloop {
class RunLoop;
}

namespace prefpane {

class AssignmentOptionsControllerFactory;
class KeyboardGrabMaker;
class PaneResources;
class PluginLocalizedStringReader;
class QBUIDaemonInterface;

struct EditorServices {
  QBUIDaemonInterface& link;
  KeyboardGrabMaker& keyboardGrabs;
  PluginLocalizedStringReader& pluginTexts;
  const PaneResources& resources;
  corv::QBAnalytics* analytics;
  const AssignmentOptionsControllerFactory& optionEditors;
  const corv::ui::SystemLinks& links;
  // A page whose packed layout is not among them shows an error and sends nothing.
  const std::set<std::string>& packedLayouts;
  runloop::RunLoop& loop;
};

}  // namespace prefpane
