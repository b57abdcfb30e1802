#pragma once
// One registration of a plug-in connected over the WebSocket server: who it is, which
// connection (its session), which application, whether it gets device events, and the tool
// and options it reported. Its event operations become the plug-in's messages, stamped by
// the host's clock and sent through the sender it was made with (its host) to the
// session's connection.

#include <cstdint>
#include <map>
#include <string>

#include "CrossPlatform/plugin_manager/src/GUID.h"
#include "CrossPlatform/plugin_manager/src/HostClock.h"
#include "CrossPlatform/plugin_manager/src/PluginManager.h"
#include "CrossPlatform/plugin_manager/src/PluginMessageSender.h"

class RegisteredPlugin {
 public:
  // `sender` outlives the record; `clock` is the host's.
  RegisteredPlugin(PluginMessageSender& sender, host_clock::Clock clock, const GUID& pluginGUID,
                   const GUID& sessionGUID, std::uint32_t processId, std::string executablePath);
  virtual ~RegisteredPlugin();
  RegisteredPlugin(const RegisteredPlugin&) = delete;
  RegisteredPlugin& operator=(const RegisteredPlugin&) = delete;

  virtual void ButtonEvent(std::uint32_t modelId, std::uint32_t unitId, const std::string& taskName,
                           PluginManager::ButtonState state);
  virtual void TouchEvent(bool touched, std::uint32_t modelId, std::uint32_t unitId, const std::string& taskName);
  virtual void TurnEvent(std::uint32_t modelId, std::uint32_t unitId, const std::string& taskName,
                         std::int32_t delta, std::int32_t ratchetDelta, const std::string& toolId,
                         const std::string& toolOption);
  virtual void ThumbwheelTurnEvent(std::uint32_t modelId, std::uint32_t unitId, std::uint32_t featureId,
                                   const std::string& taskName, PluginManager::GestureState state,
                                   std::int32_t delta, bool ratchet);
  virtual void Activate(bool activate, std::uint32_t processId);
  virtual void Enable(bool enabled);

  const GUID& PluginGUID() const { return pluginGUID_; }
  const GUID& SessionGUID() const { return sessionGUID_; }
  std::uint32_t PID() const { return processId_; }
  std::string ExecutablePath() const { return executablePath_; }
  std::string CurrentToolId() const { return currentToolId_; }
  bool isEnabled() const { return enabled_; }

  void SetCurrentToolId(const std::string& toolId);
  void SetCurrentToolOption(const std::string& option);
  void SetToolOption(const std::string& toolId, const std::string& option);
  // The option stored for a tool; empty when there is none (nothing is entered).
  std::string CurrentToolOption(const std::string& toolId) const;
  // "enable_plugin" with the enabled state, whatever it is.
  void SendEnableMessage();

 protected:
  void Send(const std::string& text) const;

 private:
  PluginMessageSender& sender_;
  host_clock::Clock clock_;
  GUID pluginGUID_;
  GUID sessionGUID_;
  std::uint32_t processId_;
  std::string executablePath_;
  std::string currentToolId_;
  bool enabled_ = true;
  std::map<std::string, std::string> toolOptions_;
};
