#include "Mac/PreferencePane/WindowAnalytics.h"

#include "Mac/PreferencePane/PaneLog.h"

namespace prefpane::WindowAnalytics {

void recordEvent(const char* event) { paneLog("PrefsPane", 3, "analytics: %s", event); }

}  // namespace prefpane::WindowAnalytics
