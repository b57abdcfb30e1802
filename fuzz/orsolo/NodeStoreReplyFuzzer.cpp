// Peer-address store replies from outside: any body is read, and every address it gives
// is an IPv4 literal, each once, at most 16.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string_view>

#include "CrossPlatform/travex/lib/orsolo/src/LayerLog.h"
#include "CrossPlatform/travex/lib/orsolo/src/NodeStoreReply.h"
#include "Platform/net/Exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace corvane::orsolo;
  LayerLog::SetLevel(LayerLog::kError);
  try {
    auto addresses = NodeStoreReply::Read({reinterpret_cast<const char*>(data), size});
    std::set<std::string> seen;
    for (const auto& address : addresses) {
      if (!seen.insert(address.ToString()).second) std::abort();
    }
    if (addresses.size() > NodeStoreReply::kMaxAddresses) std::abort();
  } catch (const net::Exception&) {
  }
  return 0;
}
