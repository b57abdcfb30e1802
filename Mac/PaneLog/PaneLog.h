#pragma once
// The settings window's log: the `prefpane` build of the log library, one module tag per
// class, levels 0 (errors), 3 (traces) and 4 (verbose traces). Tests install a sink that
// receives every line as well.

#include <functional>
#include <string>

namespace ipc {
class NotificationCenter;
struct Notification;
}  // namespace ipc

namespace prefpane {

void paneLog(const char* tag, unsigned level, const char* format, ...) __attribute__((format(printf, 3, 4)));

using PaneLogSink = std::function<void(const std::string& tag, unsigned level, const std::string& line)>;
// Receives every line besides the log library; empty removes it. Main thread only.
void setPaneLogSink(PaneLogSink sink);

// Switches the window's own log on (to its log file, at file level 4) or off.
void paneEnableLogging(bool on);

// The log tool's requests: the window's log tags published on `center`, and an
// "IncludeTags" request applied to the window's log.
void paneNotifyLogTags(ipc::NotificationCenter& center);
void paneIncludeLogTags(const ipc::Notification& request);

}  // namespace prefpane
