#include "Mac/Daemon/actions/AppleScriptRunner.h"

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/actions/ActionInjector.h"

namespace {

// The modifier keys that can be held, by HID usage: left Control, Shift, Alt, Super.
constexpr std::uint8_t kHoldableModifiers[] = {224, 225, 226, 227};

}  // namespace

void AppleScriptRunner::PostModifiersPostUp(ActionInjector& injector, const std::vector<std::int64_t>& modifiers,
                                            bool up) {
  for (std::int64_t entry : modifiers) {
    const auto usage = static_cast<std::uint8_t>(entry & 0xFF);
    for (std::uint8_t modifier : kHoldableModifiers) {
      if (modifier != usage) continue;
      // Which key is held stays out of the log.
      corv::trace("AppleScriptRunner", 3, "modifier key %s", up ? "up" : "down");
      injector.postHidKey(usage, {}, up);
    }
  }
}
