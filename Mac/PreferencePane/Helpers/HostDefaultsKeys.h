#pragma once
// The keys of the host application's defaults that the window keeps: the shell writes
// them, the pages read them.
//
// May call: nothing.

namespace prefpane {

// How many times the window has been started.
inline constexpr const char* kHostUIRestartedCounterKey = "uiRestartedCounter";

}  // namespace prefpane
