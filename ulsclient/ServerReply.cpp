#include "ulsclient/ServerReply.h"

#include "ulsclient/Debug.h"
#include "ulsclient/Registry.h"
#include "ulsclient/Seams.h"
#include "ulsclient/Tunables.h"

namespace uls {

nlohmann::json applyServerReply(const std::string& body, const ClientParts& client) {
  try {
    nlohmann::json reply = nlohmann::json::parse(body);
    for (const TunableRow& row : kTunableRows) client.registry.ResetRegistry(reply, row.key, row.member);
    client.tunables.applyJitter(client.seams.random);
    return reply;
  } catch (const std::exception&) {
    client.debug.raw("exception processing returned json\n" + body);
    return nullptr;
  }
}

}  // namespace uls
