/*
 * Builds the table that turns task ids into name keys and back, starting from a fixed list and
 * filling two maps through add(). The device type affects a single entry, the sensitivity task,
 * whose name is chosen while the table is built. The two maps are written together but are not
 * exact inverses, because an overwritten entry in one leaves its old partner in the other. Both
 * lookups report a missing key as an empty optional.
 */
#include "Mac/PreferencePane/Helpers/TaskIdMappings.h"

namespace prefpane {

namespace {

constexpr std::int64_t kSensitivityTask = 601;
// Null marks the one pair whose name is settled at build time; it must be replaced before it
// reaches add(), since a std::string cannot be made from a null pointer.
constexpr const char* kSensitivityName = nullptr;  // stands for the device type's name

// The name may be null, for the sensitivity pair only.
struct Pair {
  std::int64_t taskId;
  const char* name;
};

// In this order; a later pair replaces an earlier one with the same id or name.
constexpr Pair kPairs[] = {
    {157, "Pivex"}, {150, "MultiPlatformAppSwitch"}, {158, "AppExpose"}, {110, "Launchpad"},
    {159, "SmartZoom"}, {160, "LookUp"}, {156, "GestureButton"}, {153, "MultiPlatformBack"},
    {61, "Forward"}, {58, "MiddleButton"}, {0, "TaskNone"}, {73, "KeystrokeAssignment"},
    {155, "MacScreenCapture"}, {67, "ShowDesktop"}, {6, "PreviousSong"}, {5, "NextSong"},
    {1, "VolumeUp"}, {2, "VolumeDown"}, {112, "BrightnessUp"}, {111, "BrightnessDown"},
    {50, "WheelZoom"}, {kSensitivityTask, kSensitivityName}, {602, "PreviousDesktop"}, {603, "NextDesktop"},
    {604, "ModifiersAction"}, {605, "ClickAction"}, {606, "AdvancedClickAction"}, {4, "PlayPause"},
    {3, "Mute"}, {607, "OpenApplicationAction"}, {69, "OpenDocumentAction"}, {70, "OpenFolderAction"},
    {71, "OpenWebpageAction"}, {63, "ScrollLeft"}, {64, "ScrollRight"}, {301, "SwitchBetweenSpaces"},
    {308, "SwitchBetweenPages"}, {302, "NavigateBetweenTabsInBrowser"}, {303, "NavigateBetweenApps"},
    {403, "AppNavigation"}, {304, "Zoom"}, {305, "VolumeControl"}, {306, "BrightnessControl"},
    {307, "ShowHideNotifications"}, {400, "WindowsNavigationGesture"}, {401, "MediaControlGesture"},
    {402, "FreePanGesture"}, {500, "CustomGesture"}, {501, "NullGesture"}, {404, "DocumentGesture"},
    {405, "HorizontalScrolling"}, {406, "ChoiceDisabled"}, {45, "Search"}, {502, "LeftRightCustomKeystroke"},
    {193, "BacklightDown"}, {194, "BacklightUp"}, {10, "Calculator"}, {68, "ScreenLock"},
    {611, "Minimize"}, {625, "Maximize"}, {626, "OpenBrivel"}, {612, "FullScreen"},
    {613, "NotificationsToggle"}, {614, "MiddleButtonSoftwareBased"}, {196, "PrecisionMode"},
    {253, "DPIAdjustWithFeedback"}, {151, "Launchpad"}, {178, "MissionControl"}, {152, "RightClick"},
    {179, "Launchpad"}, {177, "MultiPlatformSearch"}, {186, "InputLanguage"}, {197, "MacAppSwitch"},
    {213, "MultiPlatformAppSwitch2"}, {504, "UpDownCustomKeyStrokeAssignment"}, {801, "Copy"}, {802, "Cut"},
    {803, "Paste"}, {804, "Undo"}, {805, "Redo"}, {505, "UndoRedo"}, {2001, "FinderSearch"}, {13, "Eject"},
    {627, "Emoji"}, {628, "EmojiWeChat"}, {241, "MuteMicrophone"}, {223, "PrintScreen2"}, {216, "Dictation"},
    {217, "UnicodeEmoji1"}, {218, "UnicodeEmoji2"}, {219, "UnicodeEmoji3"}, {220, "UnicodeEmoji4"},
    {221, "UnicodeEmojiMenu"}, {629, "WeChat1"}, {630, "WeChat2"}, {631, "WeChat3"}, {632, "WeChat4"},
    {628, "WeChatEmoji"}, {222, "MultiPlatformAppSwitch3"}, {242, "MacDoNotDisturb"}, {236, "StandardDelete"},
    {237, "StandardHome"}, {238, "StandardEnd"}, {239, "StandardPageUp"}, {240, "StandardPageDown"},
};

}  // namespace

// Type 5 gives 601 the name "TrackballSensitivity", and type 255 gives "MouseSensitivity". Only
// the chosen name is entered, so looking up the other one in the same table finds nothing.
TaskIdMappings TaskIdMappings::defaultsForDeviceType(std::uint32_t deviceType) {
  const char* sensitivity = deviceType == kTrackballDeviceType ? "TrackballSensitivity" : "MouseSensitivity";
  TaskIdMappings table;
  for (const Pair& pair : kPairs) table.add(pair.taskId, pair.name ? pair.name : sensitivity);
  return table;
}

// Overwrites in each direction separately and removes nothing. Id 628 comes first as "EmojiWeChat"
// and later as "WeChatEmoji": the id then gives "WeChatEmoji", while both names still give 628.
void TaskIdMappings::add(std::int64_t taskId, const std::string& name) {
  names_[taskId] = name;
  ids_[name] = taskId;
  // Counts replaced pairs too, so it can exceed the size of either map. Equality compares this
  // count as well: adding a pair the table already holds makes it differ from its former self.
  ++pairs_;
}

std::optional<std::string> TaskIdMappings::nameForTaskId(std::int64_t taskId) const {
  const auto it = names_.find(taskId);
  if (it == names_.end()) return std::nullopt;
  return it->second;
}

// Absence cannot be told by a zero, because 0 is a real id, that of "TaskNone".
std::optional<std::int64_t> TaskIdMappings::taskIdForName(const std::string& name) const {
  const auto it = ids_.find(name);
  if (it == ids_.end()) return std::nullopt;
  return it->second;
}

}  // namespace prefpane
