#pragma once
// The root of the plug-in messages, both directions: one JSON object keyed by
// "message_type". PluginMessage adds a GUID and a number, whose meaning each kind gives.

#include <cstdint>
#include <string>

#include "CrossPlatform/plugin_manager/src/GUID.h"

class JSONMessage {
 public:
  virtual ~JSONMessage() = default;
  // The message as compact JSON text (empty for the kinds plug-ins send).
  virtual std::string ToJSON() const = 0;
};

class PluginMessage : public JSONMessage {
 public:
  PluginMessage(const GUID& guid, std::uint32_t number) : guid_(guid), number_(number) {}

  // Parses one text frame of a plug-in: a new message of the kind its "message_type"
  // names ("register", "tool_change", "tool_update", "generic_response"), or null for
  // anything else (logged, or, with `why`, told there instead). The caller owns the result.
  static JSONMessage* ParsePluginMessage(const std::string& text, std::string* why = nullptr);

  const GUID& Guid() const { return guid_; }
  std::uint32_t Number() const { return number_; }

 private:
  GUID guid_;
  std::uint32_t number_;
};
