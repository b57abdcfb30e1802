#pragma once
// Where a plug-in's record sends its messages: the connection of a session, through the
// host that registered the plug-in.

#include <string>

#include "CrossPlatform/plugin_manager/src/GUID.h"

class PluginMessageSender {
 public:
  // Queues one text frame for the connection of a session; nothing when there is none.
  virtual void SendMessageToPlugin(const GUID& sessionGUID, const std::string& message) = 0;

 protected:
  ~PluginMessageSender() = default;
};
