#pragma once
// What the window's assignment popups and option editors are made with: the window's link to
// the agent, the maker of the capture fields' keyboard grabs and the reader of the plug-ins'
// task texts (which keeps what it has read). The window makes them; they
// outlive every page, popup and editor made with them. Pages hand them to the popups they
// open, popups to the editors they make.
//
// May call: nothing (references only).

namespace prefpane {

class KeyboardGrabMaker;
class PluginLocalizedStringReader;
class QBUIDaemonInterface;

struct EditorServices {
  QBUIDaemonInterface& link;
  KeyboardGrabMaker& keyboardGrabs;
  PluginLocalizedStringReader& pluginTexts;
};

}  // namespace prefpane
