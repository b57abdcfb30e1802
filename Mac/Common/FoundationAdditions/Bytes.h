#pragma once
// Raw byte blocks as the additions pass them around.

#include <cstdint>
#include <vector>

namespace corv {

using Bytes = std::vector<std::uint8_t>;

}  // namespace corv
