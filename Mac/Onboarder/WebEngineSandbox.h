#pragma once
// Whether the web engine may start in this process. Its sandbox refuses to run for root
// and the engine then ends the whole process; the window asks here before it makes a web
// view and goes without one instead. Nothing here turns the sandbox off: only a sandbox
// switched off by the one who started the process (QTWEBENGINE_DISABLE_SANDBOX, or
// --no-sandbox in QTWEBENGINE_CHROMIUM_FLAGS) lets the engine run as root.

#include <sys/types.h>

#include <functional>
#include <string>

namespace onboarder {

class WebEngineSandbox {
 public:
  using Environment = std::function<const char*(const char* name)>;

  // Why the engine cannot start in this process; empty when it can.
  static std::string refusal();
  // The same for a process of that effective user with that environment.
  static std::string refusalFor(uid_t effectiveUser, const Environment& environment);
};

}  // namespace onboarder
