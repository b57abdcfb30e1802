#include "ulsclient/ServerReply.h"

#include "ulsclient/Debug.h"
#include "ulsclient/Registry.h"
#include "ulsclient/Tunables.h"

namespace uls {

nlohmann::json applyServerReply(const std::string& body) {
  try {
    nlohmann::json reply = nlohmann::json::parse(body);
    for (const TunableRow& row : kTunableRows) ResetRegistry(reply, row.key, *row.tunable);
    applyTunableJitter();
    return reply;
  } catch (const std::exception&) {
    debugraw("exception processing returned json\n" + body);
    return nullptr;
  }
}

}  // namespace uls
