/*
 * Brings the stored entries of the keys 0xe2 and 0xe3 back in line by comparing them with a trio
 * of list names. Small helpers look up a key's entry and test its list name or its task, and each
 * test that holds adds one partial setting to the result. Nothing is written here: the changes go
 * back to the caller as an array. The maker binds one trio of lists to the keyboards it creates.
 */
#include "Mac/Daemon/assignments/BacklightCorrectingKeyboard.h"

#include "Mac/Common/Settings/SettingsKeys.h"

namespace assignments {
namespace {

constexpr const char* kAssignmentList = "assignmentList";
constexpr const char* kDownKey = "0xe2";
constexpr const char* kUpKey = "0xe3";
constexpr std::int64_t kBacklightDown = 193;
constexpr std::int64_t kBacklightUp = 194;

// Null when the preferences or the key's own entry is missing; namesList and carriesTask accept
// that null and answer false, so a key that was never stored gets no change.
const plist::Dictionary* storedEntry(const plist::Dictionary& settings, const char* key) {
  const plist::Dictionary* preferences = settings.getDict(kDaemonKeyControlIDPreferences);
  return preferences ? preferences->getDict(key) : nullptr;
}

bool namesList(const plist::Dictionary* entry, const char* list) {
  const plist::Value* value = entry ? entry->get(kAssignmentList) : nullptr;
  const std::string* text = value ? value->asString() : nullptr;
  return text && *text == list;
}

bool carriesTask(const plist::Dictionary* entry, std::int64_t task) {
  const plist::Value* value = entry ? entry->get(kDaemonKeyCurrentAssignment) : nullptr;
  return value && value->readInteger() == task;
}

// A path whose last element is a dictionary with just the member to change, for example
// preferences, "0xe2", {current assignment: 193}.
plist::Value change(const char* key, const char* member, plist::Value value) {
  return plist::Array{kDaemonKeyControlIDPreferences, key, plist::Dictionary{{member, std::move(value)}}};
}

}  // namespace

BacklightCorrectingKeyboard::BacklightCorrectingKeyboard(QBDravikDevice& device, const PerDeviceClassRow& row,
                                                         const BacklightLists& lists)
    : QBPerDeviceImplementation(device, row), lists_(lists) {}

// Every test reads the settings as they came in, not the changes gathered so far. With swapped
// tasks, 194 on 0xe2 and 193 on 0xe3, both task tests therefore hold and the result sets 193 and
// 194. The optional always holds an array, even an empty one.
std::optional<plist::Array> BacklightCorrectingKeyboard::changedDeviceSettings(const plist::Dictionary& existing) {
  const plist::Dictionary* down = storedEntry(existing, kDownKey);
  const plist::Dictionary* up = storedEntry(existing, kUpKey);
  plist::Array changes;
  if (namesList(down, lists_.shared)) changes.push_back(change(kDownKey, kAssignmentList, lists_.down));
  if (namesList(up, lists_.shared)) changes.push_back(change(kUpKey, kAssignmentList, lists_.up));
  if (carriesTask(down, kBacklightUp))
    changes.push_back(change(kDownKey, kDaemonKeyCurrentAssignment, kBacklightDown));
  if (carriesTask(up, kBacklightDown)) changes.push_back(change(kUpKey, kDaemonKeyCurrentAssignment, kBacklightUp));
  return changes;
}

// The lambda captures the lists by reference and the keyboard keeps a reference too, so they must
// outlive the maker and every keyboard it makes.
PerDeviceMaker backlightCorrectingKeyboardMaker(const BacklightLists& lists) {
  return [&lists](QBDravikDevice& device, const PerDeviceClassRow& row) {
    return std::make_shared<BacklightCorrectingKeyboard>(device, row, lists);
  };
}

}  // namespace assignments
