#pragma once
// The window's usage events (button clicks, settings changes, assignments, the
// cross-computer tab's discovery runs), recorded through the window's analytics object
// (QBAnalytics, made with the window's environment by the pane's entry and handed down): the
// framework hands them to the upload client only while the user has opted in, the opt-in being
// the suite's one answer read from the same files the agent reads. Each event is also written
// to the window's log as "analytics: <description>".

#include <functional>
#include <memory>
#include <string_view>

namespace corv {
class QBAnalytics;
}

namespace runloop {
class RunLoop;
}

namespace prefpane::WindowAnalytics {

// The window's analytics object, made on its main loop with the window's environment (the
// suite's opt-in files under the user's folders, the installed upload client unless
// CORV_ULSCLIENT names another program). The loop outlives it.
std::unique_ptr<corv::QBAnalytics> makeAnalytics(runloop::RunLoop& mainLoop);

// Logs the description and hands `analytics` to `send`, which calls the event's own method;
// nothing is sent without an object.
void record(corv::QBAnalytics* analytics, std::string_view description,
            const std::function<void(corv::QBAnalytics&)>& send);
// An event without arguments: the analytics object's method for it.
void record(corv::QBAnalytics* analytics, std::string_view description, void (corv::QBAnalytics::*event)());

}  // namespace prefpane::WindowAnalytics
