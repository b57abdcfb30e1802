// Phone home and campaign requests (Upload::PhoneHome): GET "/phonehome?" or "/campaign?"
// with the request parameters as the query.

#include "ulsclient/ClientSettings.h"
#include "ulsclient/Debug.h"
#include "ulsclient/EventUpload.h"
#include "ulsclient/Seams.h"
#include "ulsclient/RequestParameters.h"
#include "ulsclient/ServerReply.h"
#include "ulsclient/Transfer.h"

namespace uls {

nlohmann::json Upload::PhoneHome(const ClientParts& client, bool campaign, const std::string& campaignText) {
  nlohmann::json parameters = nlohmann::json::object();
  addParameterData(parameters, client);
  std::string query = queryText(parameters);
  const std::string extra = campaignQueryText(campaignText);
  if (!extra.empty()) query += "&" + extra;
  Transfer transfer(client.settings, client.seams.transferTimeout, (campaign ? "/campaign?" : "/phonehome?") + query);
  const TransferResult result = transfer.perform();
  if (result.code != CURLE_OK) {
    client.debug.line("curl fail");
    client.debug.raw("curl_easy_perform() failed:" + result.error);
    return {{"error", static_cast<int>(result.code)}};
  }
  client.debug.line("curl success");
  nlohmann::json reply;
  // Only an answer the host gave as a success may change the tunables.
  if (result.delivered()) reply = applyServerReply(result.body, client);
  else client.debug.format("reply status %ld ignored", result.status);
  if (!campaign) return {{"error", 0}};
  if (!reply.is_object() || !reply.contains("campaign")) return nullptr;
  return reply["campaign"];
}

}  // namespace uls
