#include "Mac/Daemon/actions/AppleScriptRunner.h"

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/actions/ActionInjector.h"

namespace {

struct NamedModifier {
  std::uint8_t usage;
  const char* name;
};

// The modifier keys that can be held, by HID usage.
constexpr NamedModifier kHoldableModifiers[] = {
    {224, "Control"},
    {225, "Shift"},
    {226, "Option"},
    {227, "Command"},
};

}  // namespace

void AppleScriptRunner::PostModifiersPostUp(const std::vector<std::int64_t>& modifiers, bool up) {
  for (std::int64_t entry : modifiers) {
    const auto usage = static_cast<std::uint8_t>(entry & 0xFF);
    for (const NamedModifier& modifier : kHoldableModifiers) {
      if (modifier.usage != usage) continue;
      corv::trace("AppleScriptRunner", 3, "key %s %s", up ? "up" : "down", modifier.name);
      ActionInjector::shared().postHidKey(usage, {}, up);
    }
  }
}
