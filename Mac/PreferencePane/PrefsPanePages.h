#pragma once
// The pages the window registers, in the registry's order: the pseudo pages (no device
// connected, the device selector), then the mouse and keyboard pages. The shell knows
// every page room; the registry (Pages) knows none of them.
//
// May call: the page registry, the selector and the mouse and keyboard page rooms.

namespace prefpane {

class ControllerClassesFactory;

// Called once when the pane starts.
void registerPageControllers(ControllerClassesFactory& registry);

}  // namespace prefpane
