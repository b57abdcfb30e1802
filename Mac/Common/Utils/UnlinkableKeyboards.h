#pragma once
// Keyboards that the cross-computer settings never offer for linking to a mouse, by
// model id.

#include <cstdint>
#include <map>

namespace corv {

// Built once, never changed: model id -> true.
const std::map<std::uint32_t, bool>& unlinkable_keyboards();

}  // namespace corv
