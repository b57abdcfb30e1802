#pragma once
// What the window's assignment popups and option editors are made with: the window's link to
// the agent and the maker of the capture fields' keyboard grabs. The window makes them; they
// outlive every page, popup and editor made with them. Pages hand them to the popups they
// open, popups to the editors they make.
//
// May call: nothing (references only).

namespace prefpane {

class KeyboardGrabMaker;
class QBUIDaemonInterface;

struct EditorServices {
  QBUIDaemonInterface& link;
  KeyboardGrabMaker& keyboardGrabs;
};

}  // namespace prefpane
