#include "Mac/Common/Utils/UnlinkableKeyboards.h"

namespace corv {

namespace {
// The keyboard whose Fn and Fn-left-click chord belongs to the settings window.
constexpr std::uint32_t kUnlinkableKeyboardModelId = 0x6B353;
}  // namespace

const std::map<std::uint32_t, bool>& unlinkable_keyboards() {
  static const std::map<std::uint32_t, bool> keyboards{{kUnlinkableKeyboardModelId, true}};
  return keyboards;
}

}  // namespace corv
