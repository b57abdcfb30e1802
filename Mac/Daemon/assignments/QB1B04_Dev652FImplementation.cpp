#include "Mac/Daemon/assignments/QB1B04_Dev652FImplementation.h"
#include "Mac/Daemon/assignments/PerDeviceClassEntries.h"

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Common/Settings/SettingsKeys.h"
#include "Mac/Daemon/actions/EmojiActions.h"
#include "Mac/Daemon/assignments/ControlRows.h"
#include "Mac/Daemon/features/QBPluginHost.h"
#include "Mac/Daemon/buttons/QB1B04AssignmentTables.h"
#include "Mac/Daemon/buttons/SettingsIdKey.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"
#include "Mac/Daemon/devices/SettingsDictionaries.h"

namespace assignments {
namespace {

using namespace rows;

constexpr std::int32_t kFirstWeChatEmojiTask = 628;
constexpr std::int32_t kLastWeChatEmojiTask = 632;

plist::Value emojiKeyData(QBDravikDevice* device) {
  return QB1B04AssignmentTables::keyboardDev652FAssignmentsData(device);
}

ControlRow emojiKey(std::uint32_t control, const char* taskName, std::int32_t task, const char* list) {
  ControlRow row = key(control, taskName, task, list);
  row.taskData = emojiKeyData;
  return row;
}

const DeviceDefaultsTable& dev652FDefaults() {
  static const DeviceDefaultsTable table{
      .controls =
          {
              key(0x6e, "ShowDesktop", 67, "2B365_F4KeyAssignmentList"),
              key(0x10a, "PrintScreen2", 223, "2B365_F5KeyAssignmentList"),
              key(0x11c, "MuteMicrophone", 241, "2B365_F6KeyAssignmentList"),
              key(0xe4, "PreviousSong", 6, "2B365_F7KeyAssignmentList"),
              key(0xe5, "PlayPause", 4, "2B365_F8KeyAssignmentList"),
              key(0xe6, "NextSong", 5, "2B365_F9KeyAssignmentList"),
              key(0xe7, "Mute", 3, "2B365_F10KeyAssignmentList"),
              key(0xe8, "VolumeDown", 2, "2B365_F11KeyAssignmentList"),
              key(0xe9, "VolumeUp", 1, "2B365_F12KeyAssignmentList"),
              key(0x103, "Dictation", 216, "2B365_DictationKeyAssignmentList"),
              emojiKey(0x104, "UnicodeEmoji1", 217, "2B365_UnicodeEmojiKeyAssignmentList"),
              emojiKey(0x105, "UnicodeEmoji2", 218, "2B365_UnicodeEmojiKeyAssignmentList"),
              emojiKey(0x106, "UnicodeEmoji3", 219, "2B365_UnicodeEmojiKeyAssignmentList"),
              emojiKey(0x107, "UnicodeEmoji4", 220, "2B365_UnicodeEmojiKeyAssignmentList"),
              emojiKey(0x108, "UnicodeEmojiMenu", 221, "2B365_UnicodeEmojiMenuKeyAssignmentList"),
              singleTask(0x34, 98),
          },
  };
  return table;
}

// A key of the messaging application's profile. Its task is the plug-in's default for the
// control when `task` is negative.
enum class ProfileKeyData { None, PluginTask, Empty };
struct ProfileKey {
  std::uint32_t control;
  const char* defaultTaskName;  // null: none
  std::int32_t task;
  const char* list;
  ProfileKeyData data = ProfileKeyData::None;
};

constexpr std::int32_t kPluginDefault = -1;

// The application has no lists of its own for the previous and next keys.
const ProfileKey kWeChatProfile[] = {
    {0x6e, nullptr, 67, "2B365_WechatF4KeyAssignmentList"},
    {0x10a, "PrintScreen2", 223, "2B365_WechatF5KeyAssignmentList"},
    {0x11c, nullptr, 241, "2B365_WechatF6KeyAssignmentList"},
    {0xe4, "PreviousSong", 6, "2B365_F5KeyAssignmentList"},
    {0xe5, nullptr, 4, "2B365_WechatF8KeyAssignmentList"},
    {0xe6, "NextSong", 5, "2B365_F5KeyAssignmentList"},
    {0xe7, nullptr, 3, "2B365_WechatF10KeyAssignmentList"},
    {0xe8, nullptr, 2, "2B365_WechatF11KeyAssignmentList"},
    {0xe9, nullptr, 1, "2B365_WechatF12KeyAssignmentList"},
    {0x103, nullptr, 216, "2B365_WechatDictationKeyAssignmentList"},
    {0x104, nullptr, kPluginDefault, "2B365_UnicodeWechatEmojiKeyAssignmentList", ProfileKeyData::PluginTask},
    {0x105, nullptr, kPluginDefault, "2B365_UnicodeWechatEmojiKeyAssignmentList", ProfileKeyData::PluginTask},
    {0x106, nullptr, kPluginDefault, "2B365_UnicodeWechatEmojiKeyAssignmentList", ProfileKeyData::PluginTask},
    {0x107, nullptr, kPluginDefault, "2B365_UnicodeWechatEmojiKeyAssignmentList", ProfileKeyData::PluginTask},
    {0x108, nullptr, kPluginDefault, "2B365_UnicodeWechatEmojiMenuKeyAssignmentList", ProfileKeyData::Empty},
};

const PerDeviceClassRow& dev652FClass() {
  static const PerDeviceClassRow row =
      keyboardClass("QB1B04_Dev652FImplementation", 0x652F, 0x2B365, dev652FDefaults());
  return row;
}

}  // namespace

void QB1B04_Dev652FImplementation::setupDevicePidDictContext(const plist::Dictionary& globalSettings,
                                                             const plist::Dictionary& deviceSettings, int context) {
  QBPerDeviceImplementation::setupDevicePidDictContext(globalSettings, deviceSettings, context);
  dravikDevice().pluginHost().ProfilesEnabled(dravikDevice().pluginProfilesEnabledForOneOrMoreDevices());
}

plist::Dictionary QB1B04_Dev652FImplementation::defaultPluginAssignmentDataWithReaderPluginTasksID(
    PluginMetadataReader&, const std::string& pluginGuid, std::int32_t taskId) {
  if (pluginGuid != kWeChatPluginGUID || taskId < kFirstWeChatEmojiTask || taskId > kLastWeChatEmojiTask) return {};
  return plist::Dictionary{{settingsIdKey(static_cast<std::uint32_t>(taskId)),
                            QBWeChatEmojiDaemonAction::defaultAssignmentDataForTask(taskId)}};
}

plist::Dictionary QB1B04_Dev652FImplementation::settingsForPluginApplicationPath(const std::string& pluginGuid,
                                                                                const std::string& applicationPath) {
  const plist::Dictionary stored =
      dravikDevice().getDeviceSettingsForAppPathForSettingsGroup(applicationPath, "").value_or(plist::Dictionary());
  PluginMetadataReader reader(dravikDevice().featureServices(), dravikDevice().pluginHost(), dravikDevice().modelId(),
                              pluginGuid);
  plist::Dictionary entries;
  for (const ProfileKey& profileKey : kWeChatProfile) {
    const std::int32_t task =
        profileKey.task == kPluginDefault ? reader.defaultTaskIdForControlId(profileKey.control) : profileKey.task;
    plist::Dictionary entry;
    if (profileKey.defaultTaskName) entry.set("defaultTask", profileKey.defaultTaskName);
    entry.set(kDaemonKeyCurrentAssignment, task);
    entry.set("assignmentList", profileKey.list);
    if (profileKey.data == ProfileKeyData::PluginTask)
      entry.set("assignmentData", defaultPluginAssignmentDataWithReaderPluginTasksID(reader, pluginGuid, task));
    else if (profileKey.data == ProfileKeyData::Empty)
      entry.set("assignmentData", plist::Dictionary());
    entries.set(settingsIdKey(profileKey.control), std::move(entry));
  }
  plist::Dictionary settings{{kDaemonKeyControlIDPreferences, std::move(entries)}};
  settings_dictionaries::mergeMissing(settings, stored);
  return settings;
}

void QB1B04_Dev652FImplementation::updateProfileSettingsForPluginWithAppPath(const std::string& pluginGuid,
                                                                             const std::string& applicationPath) {
  dravikDevice().updateDeviceSettingsForAppPathForSettingsGroup(
      settingsForPluginApplicationPath(pluginGuid, applicationPath), applicationPath, "");
}

std::optional<plist::Array> QB1B04_Dev652FImplementation::changedDeviceSettings(const plist::Dictionary& existing) {
  const plist::Dictionary* profile =
      settings_dictionaries::dictAt(existing, {"profiles", "profileData", kWeChatApplicationPath});
  const std::string* guid = nullptr;
  if (profile)
    if (const plist::Value* value = profile->get("pluginGUID")) guid = value->asString();
  if (guid) updateProfileSettingsForPluginWithAppPath(*guid, kWeChatApplicationPath);
  return std::nullopt;
}

bool enterQB1B04_Dev652FClasses(PerDeviceClasses& classes) {
  return classes.add(dev652FClass(), [](QBDravikDevice& device, const PerDeviceClassRow& row) {
    return std::make_shared<QB1B04_Dev652FImplementation>(device, row);
  });
}

}  // namespace assignments
