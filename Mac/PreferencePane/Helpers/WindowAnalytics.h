#pragma once
// The window's usage events (button clicks, settings changes, assignments, the
// cross-computer tab's discovery runs), recorded through the window's analytics object
// (QBAnalytics, made with the process's environment): the framework hands them to the upload
// client only while the user has opted in, the opt-in being the suite's one answer read from
// the same files the agent reads. Each event is also written to the window's log as
// "analytics: <description>".

#include <functional>
#include <string_view>

namespace corv {
class QBAnalytics;
}

namespace runloop {
class RunLoop;
}

namespace prefpane::WindowAnalytics {

// Gives the process's analytics framework the window's environment (the suite's opt-in
// files under the user's folders, the installed upload client unless CORV_ULSCLIENT names
// another program) and makes the window's analytics object, which it answers (none: the
// framework could not make it). Once per process; later calls change nothing and answer the
// same object.
corv::QBAnalytics* install(runloop::RunLoop& mainLoop);

// Logs the description and hands `analytics` to `send`, which calls the event's own method;
// nothing is sent without an object.
void record(corv::QBAnalytics* analytics, std::string_view description,
            const std::function<void(corv::QBAnalytics&)>& send);
// The same through the window's analytics object; nothing is sent before install() made it.
void record(std::string_view description, const std::function<void(corv::QBAnalytics&)>& send);
// An event without arguments: the analytics object's method for it.
void record(corv::QBAnalytics* analytics, std::string_view description, void (corv::QBAnalytics::*event)());
void record(std::string_view description, void (corv::QBAnalytics::*event)());

}  // namespace prefpane::WindowAnalytics
