#include "CrossPlatform/travex/lib/orsolo/src/NodeStoreReply.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <cmath>
#include <set>
#include <string>

#include "CrossPlatform/travex/lib/orsolo/src/LayerLog.h"
#include "Platform/net/Exception.h"

namespace corvane::orsolo {
namespace {

std::string JoinAddresses(const rapidjson::Value& addresses) {
  std::string text;
  for (const auto& address : addresses.GetArray()) {
    if (!text.empty()) text += ", ";
    text += address.IsString() ? address.GetString() : "?";
  }
  return text.empty() ? "NONE" : text;
}

uint16_t PortOf(const rapidjson::Value& data) {
  if (!data.IsObject() || !data.HasMember("discovery") || !data["discovery"].IsObject() ||
      !data["discovery"].HasMember("port") || !data["discovery"]["port"].IsNumber()) {
    NET_THROW("value::data::discovery::port is not a number.");
  }
  const rapidjson::Value& port = data["discovery"]["port"];
  if (port.IsUint64()) return static_cast<uint16_t>(port.GetUint64());
  if (port.IsInt64()) return static_cast<uint16_t>(static_cast<uint64_t>(port.GetInt64()));
  double value = std::trunc(port.GetDouble());
  if (!std::isfinite(value) || std::fabs(value) >= 9.2e18) NET_THROW("value::data::discovery::port is out of range.");
  return static_cast<uint16_t>(static_cast<uint64_t>(static_cast<int64_t>(value)));
}

}  // namespace

std::vector<net::SocketAddress> NodeStoreReply::Read(std::string_view body) {
  if (body.size() > kMaxBodySize) NET_THROW("Reply of %zu bytes refused: more than %zu.", body.size(), kMaxBodySize);
  rapidjson::Document reply;
  reply.Parse(body.data(), body.size());
  if (reply.HasParseError()) {
    NET_THROW("JSON: %s (at %zu)", rapidjson::GetParseError_En(reply.GetParseError()), reply.GetErrorOffset());
  }
  if (!reply.IsObject() || !reply.HasMember("items") || !reply["items"].IsArray()) NET_THROW("value::items is empty.");
  std::vector<net::SocketAddress> addresses;
  std::set<std::string> seen;
  const auto& items = reply["items"].GetArray();
  for (rapidjson::SizeType i = 0; i < items.Size(); ++i) {
    try {
      const rapidjson::Value& item = items[i];
      if (!item.IsObject() || !item.HasMember("data") || !item["data"].IsString()) {
        NET_THROW("value::items[%u]::data is not a string.", i);
      }
      rapidjson::Document data;
      data.Parse(item["data"].GetString(), item["data"].GetStringLength());
      if (data.HasParseError()) {
        NET_THROW("value::items[%u]::data: %s", i, rapidjson::GetParseError_En(data.GetParseError()));
      }
      uint16_t port = PortOf(data);
      if (!data.HasMember("addresses") || !data["addresses"].IsArray()) {
        NET_THROW("value::items[%u]::data::addresses is empty.", i);
      }
      const rapidjson::Value& list = data["addresses"];
      ORSOLO_LOG(kDebug, "Received peer subkey: %s, addresses: %s, port: %u.\n",
                 item.HasMember("subkey") && item["subkey"].IsString() ? item["subkey"].GetString() : "",
                 JoinAddresses(list).c_str(), port);
      for (const auto& text : list.GetArray()) {
        if (!text.IsString()) continue;
        net::SocketAddress address;
        try {
          address = net::SocketAddress::FromText(text.GetString(), port);
        } catch (const net::Exception&) {
          ORSOLO_LOG(kWarning, "Skipped peer address %s: not an IPv4 address.\n", text.GetString());
          continue;
        }
        if (!seen.insert(address.ToString()).second) continue;
        if (addresses.size() == kMaxAddresses) {
          ORSOLO_LOG(kWarning, "Peer addresses beyond %zu ignored.\n", kMaxAddresses);
          return addresses;
        }
        addresses.push_back(address);
      }
    } catch (...) {
      ORSOLO_LOG_CAUGHT();
    }
  }
  return addresses;
}

}  // namespace corvane::orsolo
