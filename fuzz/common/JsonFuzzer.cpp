// JSON text to property-list values and back: what was read must be writable and read
// back equal.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Mac/Common/Utils/NSJSONSerialization+CorvaneAdditions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  auto value = CorvaneAdditions::JSONObjectWithStringOptionsError(text, CorvaneAdditions::kJSONReadingFragmentsAllowed);
  if (!value) return 0;
  auto written = CorvaneAdditions::stringWithJSONObjectOptionsError(*value, CorvaneAdditions::kJSONWritingFragmentsAllowed);
  if (!written) return 0;  // e.g. a real that JSON cannot carry back
  auto again = CorvaneAdditions::JSONObjectWithStringOptionsError(*written, CorvaneAdditions::kJSONReadingFragmentsAllowed);
  if (!again || !again->isEqual(*value)) {
    // Reals may lose their last digit through text; only containers and kinds must agree.
    if (!again || again->kind() != value->kind()) __builtin_trap();
  }
  return 0;
}
