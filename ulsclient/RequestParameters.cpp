#include "ulsclient/RequestParameters.h"

#include <sstream>

#include "Platform/http/HttpClient.h"
#include "ulsclient/ClientSettings.h"
#include "ulsclient/ClientState.h"
#include "ulsclient/EventUpload.h"
#include "ulsclient/MD5.h"
#include "ulsclient/Registry.h"
#include "ulsclient/SystemData.h"
#include "ulsclient/Tunables.h"

namespace uls {

void Upload::addParameterData(nlohmann::json& object, const ClientParts& client) {
  Registry& registry = client.registry;
  object["clientid"] = registry.clientid();
  object["version"] = kSchema;
  object["tags"] = registry.getTags();
  object["ulsbuild"] = std::to_string(kBuildNumber);
  object["cidpid"] = kCidPid;
  OSData::GetOSVersionOnly(object, client.seams);
  object["app"] = client.state.savedApp();
  for (const TunableRow& row : kTunableRows) {
    std::string name = row.key;
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    object[name] = (client.tunables.*row.member).load();
  }
  object["auth"] = md5(registry.uploadid() + registry.clientid() + client.settings.secret);
}

std::string Upload::jsonval(const nlohmann::json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number_unsigned()) return std::to_string(value.get<std::uint64_t>());
  if (value.is_number_integer()) return std::to_string(static_cast<std::uint64_t>(value.get<std::int64_t>()));
  if (value.is_number_float()) return std::to_string(static_cast<std::uint64_t>(value.get<double>()));
  return {};
}

std::string queryText(const nlohmann::json& parameters) {
  std::string query;
  // The library's objects keep their members in ascending order of their names.
  for (const auto& [name, value] : parameters.items()) {
    const std::string text = Upload::jsonval(value);
    if (text.empty()) continue;
    if (!query.empty()) query += '&';
    query += corv::http::urlEncode(name) + "=" + corv::http::urlEncode(text);
  }
  return query;
}

std::string campaignQueryText(const std::string& campaignText) {
  std::istringstream pairs(campaignText);
  std::string pair, query;
  while (std::getline(pairs, pair, ' ')) {
    if (pair.empty()) continue;
    const auto equals = pair.find('=');
    std::string encoded = corv::http::urlEncode(pair.substr(0, equals));
    if (equals != std::string::npos) encoded += "=" + corv::http::urlEncode(pair.substr(equals + 1));
    if (!query.empty()) query += '&';
    query += encoded;
  }
  return query;
}

}  // namespace uls
