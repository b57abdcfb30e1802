// One class for ten mice, from two tables: the kinds of button these mice have, and per
// model which of them it has and which tasks its buttons never offer. Every button gets
// a control entry and a gesture-settings entry, built in the button's order.

#include <map>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/assignments/PerDeviceClassEntries.h"
#include "Mac/Daemon/assignments/DeviceDefaultsBuilder.h"
#include "Mac/Daemon/assignments/QBPerDeviceImplementation.h"
#include "Mac/Daemon/buttons/SettingsIdKey.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"

namespace assignments {
namespace {

constexpr const char* kTag = "QB1B04_Dev6545Implementation";

struct ButtonKind {
  std::uint32_t control;
  std::uint32_t gesture;  // the gesture-settings id
  const char* name;       // the gesture settings' display name
  std::int32_t task;
  std::vector<std::int32_t> recommended;
};

struct ModelButtons {
  std::vector<const char*> buttons;
  std::vector<std::int32_t> skip;  // tasks no button of the model offers
};

const std::map<std::string, ButtonKind>& mmButtonInfo() {
  static const std::map<std::string, ButtonKind> kinds{
      {"wh", {0x52, 10082, "Wheel Button", 58, {150, 73}}},
      {"wm", {0x52, 10082, "Wheel Button", 150, {58, 73}}},
      {"bk", {0x53, 20100, "Back Button", 153, {602, 63}}},
      {"fw", {0x56, 20200, "Forward Button", 61, {603, 64}}},
      {"tl", {0x5B, 20300, "Tilt Wheel Left", 63, {153, 602}}},
      {"tr", {0x5D, 20301, "Tilt Wheel Right", 64, {61, 603}}},
      {"th", {0x59, 20305, "Thumb Button", 150, {58}}},
      {"mc", {0x98, 20306, "Mission Control Button", 150, {158, 67, 110}}},
      {"zm", {0x5E, 20307, "Zoom Button", 50, {159}}},
  };
  return kinds;
}

const std::map<std::uint32_t, ModelButtons>& mmDeviceInfo() {
  const std::vector<std::int32_t> skip{156, 157, 196, 50};
  static const std::map<std::uint32_t, ModelButtons> models{
      {0x4101B, {{"wh", "tl", "tr", "bk", "fw", "th"}, skip}},
      {0x8C408, {{"bk", "fw"}, skip}},
      {0x8C069, {{"wm", "tl", "tr", "bk", "fw"}, skip}},
      {0x41028, {{"wh", "bk", "fw"}, skip}},
      {0x4101D, {{"wm", "tl", "tr"}, skip}},
      {0x8C062, {{"wm", "tl", "tr"}, skip}},
      {0x4101A, {{"wh", "tl", "tr", "bk", "fw", "th", "zm"}, {156, 157, 196}}},
      {0x41025, {{"wh", "tl", "tr", "bk", "fw"}, skip}},
      {0x41017, {{"tl", "tr", "bk", "fw", "wm"}, skip}},
      {0x41024, {{"wh"}, skip}},
  };
  return models;
}

// The custom gesture's offer on every button of these mice.
const std::vector<std::int32_t>& customGestureExcluded() {
  static const std::vector<std::int32_t> excluded{156, 157, 196, 50};
  return excluded;
}

std::vector<std::uint32_t> modelIds() {
  std::vector<std::uint32_t> ids;
  for (const auto& [model, buttons] : mmDeviceInfo()) ids.push_back(model);
  return ids;
}

// The defaults and removed offers are built from the two tables; the table holds the reset.
const DeviceDefaultsTable& dev6545Corrections() {
  static const DeviceDefaultsTable table{.corrections = {.resetTask = 222}};
  return table;
}

const PerDeviceClassRow& dev6545Class() {
  static const PerDeviceClassRow row{
      .className = kTag,
      .pseudoId = 0x6545,
      .modelIds = modelIds(),
      .logStyle = LogStyle::Bare,
      .countsInstances = false,
      .defaults = &dev6545Corrections(),
  };
  return row;
}

class QB1B04_Dev6545Implementation : public QBPerDeviceImplementation {
 public:
  using QBPerDeviceImplementation::QBPerDeviceImplementation;

  void postSetupDevicePidDictContext(const plist::Dictionary&, const plist::Dictionary&, int) override {
    corv::trace(kTag, 2, "postSetupDevice");
  }
  void onDisconnected() override { corv::trace(kTag, 2, "onDisconnected"); }
  void onDeviceRemoved() override { corv::trace(kTag, 2, "onDeviceRemoved"); }

  std::optional<plist::Dictionary> defaultFeatureSettings(const plist::Dictionary*) override {
    corv::trace(kTag, 2, "defaultFeatureSettings for device 0x%08x", dravikDevice().modelId());
    plist::Dictionary gestureOfControl;
    plist::Dictionary preferences;
    const ModelButtons* model = modelButtons();
    if (model) {
      const DeviceDefaultsBuilder builder(&dravikDevice());
      for (const ButtonKind* kind : buttons(*model)) {
        gestureOfControl.set(settingsIdKey(kind->control), kind->gesture);
        preferences.set(settingsIdKey(kind->control),
                        builder.controlEntry({.controlId = kind->control,
                                              .defaultTask = kind->task,
                                              .recommended = kind->recommended,
                                              .excluded = model->skip}));
        preferences.set(settingsIdKey(kind->gesture),
                        builder.gestureSettingsEntry({.gestureSettingsId = kind->gesture,
                                                      .controlId = kind->control,
                                                      .name = kind->name,
                                                      .defaultSet = 0,
                                                      .customExcluded = customGestureExcluded()}));
      }
    }
    return plist::Dictionary{{"ControlIDToGestureSettingsControlID", std::move(gestureOfControl)},
                             {"controlIDPreferences", std::move(preferences)}};
  }

  std::optional<plist::Array> removedDeviceSettings() override {
    Corrections corrections;
    if (const ModelButtons* model = modelButtons()) {
      for (const ButtonKind* kind : buttons(*model)) {
        corrections.removed.push_back({kind->control, false, 222});
        corrections.removed.push_back({kind->gesture, true, 222});
      }
    }
    return DeviceDefaultsBuilder::removedSettings(corrections);
  }

 private:
  const ModelButtons* modelButtons() const {
    auto found = mmDeviceInfo().find(dravikDevice().modelId());
    return found == mmDeviceInfo().end() ? nullptr : &found->second;
  }
  static std::vector<const ButtonKind*> buttons(const ModelButtons& model) {
    std::vector<const ButtonKind*> kinds;
    for (const char* key : model.buttons) kinds.push_back(&mmButtonInfo().at(key));
    return kinds;
  }
};

}  // namespace

bool enterQB1B04_Dev6545Classes(PerDeviceClasses& classes) {
  return classes.add(dev6545Class(), [](QBDravikDevice& device, const PerDeviceClassRow& row) {
    return std::make_shared<QB1B04_Dev6545Implementation>(device, row);
  });
}

}  // namespace assignments
