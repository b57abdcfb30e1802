#pragma once
// The messages the host sends plug-ins, each written by its ToJSON as one compact JSON
// object whose members, their order and their types every plug-in relies on.

#include <string>
#include <vector>

#include "CrossPlatform/plugin_manager/src/InboundMessages.h"
#include "CrossPlatform/plugin_manager/src/PluginManager.h"

// "activate_plugin" / "deactivate_plugin" with the session.
class PluginActivationMessage : private JSONMessage {
 public:
  PluginActivationMessage(bool activate, const GUID& sessionGUID) : activate_(activate), sessionGUID_(sessionGUID) {}
  std::string ToJSON() const override;

 private:
  bool activate_;
  GUID sessionGUID_;
};

// "enable_plugin": whether the plug-in gets device events.
class PluginEnablingMessage : private JSONMessage {
 public:
  explicit PluginEnablingMessage(bool enabled) : enabled_(enabled) {}
  std::string ToJSON() const override;

 private:
  bool enabled_;
};

// "register_ack": the session given to a registration, its status, enabling and flags.
class RegistrationAcknowledgeMessage : public RegistrationMessage {
 public:
  RegistrationAcknowledgeMessage(const GUID& pluginGUID, const GUID& sessionGUID, std::uint32_t number,
                                 std::int32_t status, bool enable, const std::vector<std::string>& flags);
  ~RegistrationAcknowledgeMessage() override;
  std::string ToJSON() const override;

 private:
  GUID sessionGUID_;
  std::int32_t status_;
  bool enable_;
  std::vector<std::string> flags_;
};

// A device event: the device's model id (written as "device_id"), unit id and the feature
// that produced it.
class DeviceMessage : public PluginMessage {
 public:
  static constexpr std::uint32_t kDialFeature = 0x4600;
  static constexpr std::uint32_t kControlFeature = 0x1B04;

  DeviceMessage(std::uint32_t deviceId, std::uint32_t unitId, std::uint32_t featureId)
      : PluginMessage(GUID(), 0), deviceId_(deviceId), unitId_(unitId), featureId_(featureId) {}

 protected:
  std::uint32_t deviceId_;
  std::uint32_t unitId_;
  std::uint32_t featureId_;
};

// "controlid_click_event": a click of a control assigned to a plug-in task, at a time of
// the host's clock.
class ControlIdClickMessage : public DeviceMessage {
 public:
  ControlIdClickMessage(std::uint32_t deviceId, std::uint32_t unitId, std::string taskId,
                        PluginManager::ButtonState state, std::uint64_t timeStampMs)
      : DeviceMessage(deviceId, unitId, kControlFeature), taskId_(std::move(taskId)), state_(state),
        timeStampMs_(timeStampMs) {}
  std::string ToJSON() const override;

 private:
  std::string taskId_;
  PluginManager::ButtonState state_;
  std::uint64_t timeStampMs_;
};

// "vantor_touch_event": the dial was touched (1) or released (0).
class VantorTouchMessage : public DeviceMessage {
 public:
  VantorTouchMessage(std::uint32_t deviceId, std::uint32_t unitId, bool touched)
      : DeviceMessage(deviceId, unitId, kDialFeature), touchState_(touched ? 1 : 0) {}
  std::string ToJSON() const override;

 private:
  std::uint8_t touchState_;
};

// "vantor_turn_event": a dial turn with the plug-in's current tool and option, at a time of
// the host's clock.
class VantorTurnMessage : public DeviceMessage {
 public:
  VantorTurnMessage(std::uint32_t deviceId, std::uint32_t unitId, std::string taskId, std::string currentTool,
                    std::string currentToolOption, std::int32_t delta, std::int32_t ratchetDelta,
                    std::uint64_t timeStampMs)
      : DeviceMessage(deviceId, unitId, kDialFeature), taskId_(std::move(taskId)),
        currentTool_(std::move(currentTool)), currentToolOption_(std::move(currentToolOption)), delta_(delta),
        ratchetDelta_(ratchetDelta), timeStampMs_(timeStampMs) {}
  std::string ToJSON() const override;

 private:
  std::string taskId_;
  std::string currentTool_;
  std::string currentToolOption_;
  std::int32_t delta_;
  std::int32_t ratchetDelta_;
  std::uint64_t timeStampMs_;
};

// "thumbwheel_turn_event": a thumbwheel turn of a plug-in task, at a time of the host's
// clock.
class ThumbwheelTurnMessage : public DeviceMessage {
 public:
  ThumbwheelTurnMessage(std::uint32_t deviceId, std::uint32_t unitId, std::uint32_t featureId, std::string taskId,
                        std::int32_t delta, PluginManager::GestureState state, bool ratchet,
                        std::uint64_t timeStampMs)
      : DeviceMessage(deviceId, unitId, featureId), taskId_(std::move(taskId)), delta_(delta), state_(state),
        ratchet_(ratchet), timeStampMs_(timeStampMs) {}
  std::string ToJSON() const override;

 private:
  std::string taskId_;
  std::int32_t delta_;
  PluginManager::GestureState state_;
  bool ratchet_;
  std::uint64_t timeStampMs_;
};
