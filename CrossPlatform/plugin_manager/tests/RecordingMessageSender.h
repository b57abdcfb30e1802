#pragma once
// A sender of plug-in messages that keeps each one with its session, for records made
// without a host.

#include <string>
#include <utility>
#include <vector>

#include "CrossPlatform/plugin_manager/src/PluginMessageSender.h"

namespace plugin_test {

class RecordingMessageSender : public PluginMessageSender {
 public:
  void SendMessageToPlugin(const GUID& sessionGUID, const std::string& message) override {
    sent.emplace_back(sessionGUID.ToString(), message);
  }
  std::vector<std::pair<std::string, std::string>> sent;
};

}  // namespace plugin_test
