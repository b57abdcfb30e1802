/*
 * Formats a log line once and hands the same text to the log library and then to the sink, if one
 * is set. The other functions pass their requests on to the library.
 */
#include "Mac/PaneLog/PaneLog.h"

#include <cstdarg>
#include <cstdio>

#include "CrossPlatform/xlog/src/XLogTagProtocol.h"
#include "CrossPlatform/xlog/src/xlog.h"

namespace prefpane {

namespace {
PaneLogSink& sink() {
  static PaneLogSink instance;
  return instance;
}
}  // namespace

void setPaneLogSink(PaneLogSink s) { sink() = std::move(s); }

void paneLog(const char* tag, unsigned level, const char* format, ...) {
  char line[2048];
  va_list args;
  va_start(args, format);
  // Longer lines are cut to 2047 characters and the closing NUL.
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  // Passed as an argument to "%s", since the finished line may itself hold percent signs.
  xTrace2a(tag, level, "", "%s", line);
  if (sink()) sink()(tag, level, line);
}

void paneEnableLogging(bool on) { EnableLogging(on); }

void paneNotifyLogTags(ipc::NotificationCenter& center) { notifyLogTags(center); }

void paneIncludeLogTags(const ipc::Notification& request) { processIncludeLogTagsOSX(request); }

}  // namespace prefpane
