#pragma once
// The window's usage events (button clicks, cancelled confirmations, the developer-mode
// opt-in), named as analytics names them. The window's analytics object has no
// environment in this process (its events and uploads are the agent's), so each event is
// written to the window's log as "analytics: <event>".

namespace prefpane::WindowAnalytics {

void recordEvent(const char* event);

}  // namespace prefpane::WindowAnalytics
