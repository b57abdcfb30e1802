#pragma once
// The messages plug-ins send the host. Each kind parses itself from the document that
// PluginMessage::ParsePluginMessage read; a parser returns a new message or null (logged).

#include <map>
#include <string>

#include "CrossPlatform/plugin_manager/src/JSONMessage.h"
#include "CrossPlatform/plugin_manager/src/RapidJsonUtils.h"

// "register": the plug-in's GUID, the process id of its application, that application's version.
class RegistrationMessage : public PluginMessage {
 public:
  RegistrationMessage(const GUID& pluginGUID, std::uint32_t processId, std::string applicationVersion);
  ~RegistrationMessage() override;
  static JSONMessage* ParsePluginMessage(Corvane::RapidJsonUtils::RapidJsonDoc& document);

  std::string ToJSON() const override { return {}; }
  const GUID& PluginGUID() const { return Guid(); }
  std::uint32_t PID() const { return Number(); }
  std::string ApplicationVersion() const { return applicationVersion_; }

 private:
  std::string applicationVersion_;
};

// "tool_change": the session's plug-in switched to another tool.
class ToolChangeMessage : public JSONMessage {
 public:
  ToolChangeMessage(const GUID& sessionGUID, std::string toolId);
  ~ToolChangeMessage() override;
  static JSONMessage* ParsePluginMessage(Corvane::RapidJsonUtils::RapidJsonDoc& document);

  std::string ToJSON() const override { return {}; }
  const GUID& SessionGUID() const { return sessionGUID_; }
  const std::string& ToolId() const { return toolId_; }

 private:
  GUID sessionGUID_;
  std::string toolId_;
};

// "tool_update": the current tool's options, and a task the agent is to play.
class ToolUpdateMessage : public JSONMessage {
 public:
  struct ToolValue {
    enum Kind : std::uint32_t { Number = 0, Text = 1, NoValue = 2 };
    ToolValue() = default;
    ToolValue(const ToolValue& other);
    ToolValue& operator=(const ToolValue& other);
    bool operator==(const ToolValue& other) const;

    Kind kind = NoValue;
    float number = 0;
    std::string text;
  };
  using ToolOptions = std::map<std::string, ToolValue>;

  ToolUpdateMessage(const GUID& sessionGUID, std::string toolId, ToolOptions options, std::string playTask);
  ToolUpdateMessage(const ToolUpdateMessage& other);
  ~ToolUpdateMessage() override;
  static JSONMessage* ParsePluginMessage(Corvane::RapidJsonUtils::RapidJsonDoc& document);

  std::string ToJSON() const override { return {}; }
  const GUID& SessionGUID() const { return sessionGUID_; }
  const std::string& ToolId() const { return toolId_; }
  const std::string& PlayTask() const { return playTask_; }
  const ToolOptions& Options() const { return options_; }

 private:
  GUID sessionGUID_;
  std::string toolId_;
  std::string playTask_;
  ToolOptions options_;
};

// "generic_response": a plug-in's answer to the agent, passed on as it came.
class GenericResponseMessage : public JSONMessage {
 public:
  GenericResponseMessage(const GUID& sessionGUID, std::string name, std::string message, std::string extra);
  ~GenericResponseMessage() override;
  static JSONMessage* ParsePluginMessage(Corvane::RapidJsonUtils::RapidJsonDoc& document);

  std::string ToJSON() const override { return {}; }
  const GUID& SessionGUID() const { return sessionGUID_; }
  const std::string& Name() const { return name_; }
  const std::string& Message() const { return message_; }
  const std::string& Extra() const { return extra_; }

 private:
  GUID sessionGUID_;
  std::string name_;
  std::string message_;
  std::string extra_;
};
