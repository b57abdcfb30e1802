#pragma once
// The tag protocol between an outside log viewer and this build: the viewer posts
// "com.corvane.xlog.request" with the "Command" "RequestTags" or "IncludeTags"; the host
// process observes it and calls, for every log library build it holds, notifyLogTags or
// processIncludeLogTagsOSX. The answer to "RequestTags" is "com.corvane.xlog.info".

#include "CrossPlatform/xlog/src/xlog.h"
#include "Platform/ipc/Notification.h"
#include "Platform/ipc/NotificationCenter.h"

namespace XLOG_NAMESPACE {

inline constexpr const char* kXLogRequestNotification = "com.corvane.xlog.request";
inline constexpr const char* kXLogInfoNotification = "com.corvane.xlog.info";

// Posts this build's tags on `center`: every tag seen on a console candidate line and the
// enabled tags. Posts nothing before the first tag has been seen.
void notifyLogTags(ipc::NotificationCenter& center);

// Applies an "IncludeTags" request: the tags it names for this build's module are enabled
// and only enabled tags show their console lines above the tracing level.
void processIncludeLogTagsOSX(const ipc::Notification& notification);

}  // namespace XLOG_NAMESPACE
