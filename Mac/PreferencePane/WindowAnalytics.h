#pragma once
// The window's usage events (button clicks, cancelled confirmations, the developer-mode
// opt-in), named as analytics names them. Each event is written to the window's log as
// "analytics: <event>" and handed to the window's analytics object, which records it
// (through the upload client, as the agent's events go) only while the user has opted in:
// the opt-in is the suite's one answer, read from the same files the agent reads.
//
// An event that has a row of its own in the analytics object (a button of the
// confirmations, the add-devices sheet, the learn-more links) is recorded as that row; any
// other event text is "<category> <name> <data...>" where it starts with a category the
// framework knows ("ui", "settings"), else "<name> <data...>" of the "ui" category.

#include <string>

#include "Platform/plist/Value.h"

namespace runloop {
class RunLoop;
}

namespace prefpane::WindowAnalytics {

// Gives the process's analytics framework the window's environment (the suite's opt-in
// files under the user's folders, the installed upload client unless CORV_ULSCLIENT names
// another program) and makes the window's analytics object. Once per process; later calls
// change nothing.
void install(runloop::RunLoop& mainLoop);

// The event dictionary an event text becomes.
plist::Dictionary eventDictionary(const std::string& event);

void recordEvent(const char* event);

}  // namespace prefpane::WindowAnalytics
