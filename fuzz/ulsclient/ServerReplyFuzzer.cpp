// The analytics host's reply to a delivered request: its tunables, applied to the registry.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/ulsclient/FuzzedClient.h"
#include "ulsclient/ServerReply.h"

namespace {

using fuzzing::FuzzedClient;

FuzzedClient& client() {
  static FuzzedClient made("fuzz-ulsclient-reply");
  return made;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  client();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedClient& fuzzed = client();
  const std::string body(reinterpret_cast<const char*>(data), size);
  const nlohmann::json reply = uls::applyServerReply(body, fuzzed.parts);
  (void)reply;
  // Whatever the host says, the tunables stay within their bounds.
  const uls::Tunables& tunables = fuzzed.tunables;
  if (tunables.maxLineBuf < uls::kMinLineBuf || tunables.maxLineBuf > uls::kMaxLineBuf) std::abort();
  if (tunables.phoneHomeSeconds < uls::kMinPhoneHomeSeconds) std::abort();
  return 0;
}
