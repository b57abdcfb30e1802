#pragma once
// The JSON frames of one message type a test plug-in reported as received, in order.

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "CrossPlatform/plugin_manager/tests/ClientProcess.h"

namespace plugin_test {

inline std::vector<nlohmann::json> ReceivedFrames(const ClientProcess* client, const std::string& type) {
  std::vector<nlohmann::json> frames;
  if (!client) return frames;
  for (const std::string& text : client->After("received ")) {
    nlohmann::json frame = nlohmann::json::parse(text, nullptr, false);
    if (frame.is_object() && frame.value("message_type", "") == type) frames.push_back(frame);
  }
  return frames;
}

}  // namespace plugin_test
