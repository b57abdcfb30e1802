// A page's message text: either no message or one with a text command.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Mac/Onboarder/OnboarderMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto message = onboarder::OnboarderMessage::fromJSON(std::string_view(reinterpret_cast<const char*>(data), size));
  if (message && message->command.size() > size) std::abort();
  return 0;
}
