#pragma once
// The updater's trace tags: the application and the update job (the launcher writes its
// own, "Process").

#include "Mac/Common/OtherAdditions/Trace.h"

namespace updater {

inline constexpr const char* kAppTag = "CorvMgrUpdaterApp";
inline constexpr const char* kJobTag = "UpdaterLib";

}  // namespace updater
