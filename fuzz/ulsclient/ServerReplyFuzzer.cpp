// The analytics host's reply to a delivered request: its tunables, applied to the registry.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/TempFolder.h"
#include "ulsclient/Registry.h"
#include "ulsclient/ServerReply.h"
#include "ulsclient/Tunables.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static const fuzzing::TempFolder data("fuzz-ulsclient-reply");
  ::setenv("XDG_DATA_HOME", data.path().c_str(), 1);
  uls::setDefaultTunables();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const nlohmann::json reply = uls::applyServerReply(std::string(reinterpret_cast<const char*>(data), size));
  (void)reply;
  // Whatever the host says, the tunables stay within their bounds.
  if (uls::MAXLINEBUF < uls::kMinLineBuf || uls::MAXLINEBUF > uls::kMaxLineBuf) std::abort();
  if (uls::PHONEHOMESECONDS < uls::kMinPhoneHomeSeconds) std::abort();
  return 0;
}
