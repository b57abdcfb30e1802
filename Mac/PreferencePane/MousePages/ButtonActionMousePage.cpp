/*
 * Translates between the device's action codes and the task ids of the page's control description.
 * Unlike a page that echoes its settings, it keeps only that description in dictPreferences: the
 * constructor builds it, fillControls changes the current tasks in it, and collectSettings turns
 * them back into codes in a fresh dictionary. The tables below drive both directions, so a task
 * has to be in them to survive the round trip.
 */
#include "Mac/PreferencePane/MousePages/ButtonActionMousePage.h"

#include <cstdio>

#include "Mac/Common/Settings/SettingsKeys.h"

namespace prefpane::mousepages {

namespace {

constexpr const char* kButtonActionValues = "buttonActionValues";
constexpr const char* kControlIDPreferences = "controlIDPreferences";
constexpr const char* kCurrentAssignment = "currentAssignment";
// These keys and the device's numbers further down are separate numberings: the tilt wheel is one
// control here, "0x03", but two numbers there, "4" and "5".
constexpr const char* kCentreButton = "0x01";
constexpr const char* kWheelButton = "0x02";
constexpr const char* kTiltWheel = "0x03";
// The device's button numbers under "buttonActionValues".
constexpr const char* kWheelButtonNumber = "3";
constexpr const char* kTiltLeftNumber = "4";
constexpr const char* kTiltRightNumber = "5";
constexpr const char* kCentreButtonNumber = "6";

// A button's task and its action code.
struct ButtonAction {
  std::int64_t task;
  std::int64_t code;
};
// Searched by task and by code, the first match winning, so both columns have to stay free of
// duplicates.
constexpr ButtonAction kButtonActions[] = {
    {150, 2}, {158, 3}, {110, 5}, {160, 7}, {58, 203}, {159, 1},
};

// A tilt task and the codes of its two directions.
struct TiltAction {
  std::int64_t task;
  std::int64_t left;
  std::int64_t right;
};
// Each direction has its own code, yet the pair stands for one task: 301 is sent as 102 and 103.
constexpr TiltAction kTiltActions[] = {
    {308, 100, 101},
    {301, 102, 103},
    {405, 104, 105},
};

// A control's offered task and its markers.
struct Offered {
  std::int64_t task;
  const char* marker;  // "default", "last" or null
};
struct Control {
  const char* key;
  const char* name;
  std::int64_t defaultTask;
  std::vector<Offered> offered;
};
// A button task added here also needs a row in kButtonActions, and a tilt task one in
// kTiltActions; otherwise it can be chosen but collectSettings sends no code for it.
const Control kControls[] = {
    {kCentreButton, "Center Button", 150, {{150, "default"}, {158, nullptr}, {110, nullptr}, {160, nullptr}, {58, nullptr}, {159, nullptr}}},
    {kWheelButton, "Wheel Button", 159, {{159, "default"}, {158, nullptr}, {110, nullptr}, {160, nullptr}, {58, nullptr}, {150, nullptr}}},
    {kTiltWheel, "Tilt Wheel", 308, {{308, "default"}, {301, nullptr}, {405, "last"}}},
};

// Lower-case hex with at least two digits: 58 becomes "0x3a" and 308 becomes "0x134".
std::string taskKey(std::int64_t task) {
  char key[24];
  std::snprintf(key, sizeof key, "0x%02llx", static_cast<unsigned long long>(task));
  return key;
}

std::optional<std::int64_t> codeForTask(std::int64_t task) {
  for (const ButtonAction& a : kButtonActions)
    if (a.task == task) return a.code;
  return std::nullopt;
}

std::optional<std::int64_t> taskForCode(std::int64_t code) {
  for (const ButtonAction& a : kButtonActions)
    if (a.code == code) return a.task;
  return std::nullopt;
}

// The result points into `preferences`, so a change through it changes the working copy itself;
// null when the entry is missing.
plist::Dictionary* controlNamed(plist::Dictionary& preferences, const char* key) {
  plist::Value* controls = preferences.get(kControlIDPreferences);
  plist::Value* entry = controls ? controls->get(key) : nullptr;
  return entry ? entry->asDict() : nullptr;
}

std::optional<std::int64_t> currentTask(plist::Dictionary& preferences, const char* key) {
  const plist::Dictionary* entry = controlNamed(preferences, key);
  const plist::Value* task = entry ? entry->get(kCurrentAssignment) : nullptr;
  return task ? task->asInt64() : std::nullopt;
}

}  // namespace

// The description has to stand before the first fill, since fillControls only updates entries that
// are already there and creates none.
ButtonActionMousePage::ButtonActionMousePage(std::string nib, std::uint32_t modelId,
                                             std::shared_ptr<PrefDeviceModel> model, const ControllerClass& pageClass, const EditorServices& services)
    : MousePage(std::move(nib), modelId, std::move(model), pageClass, services) {
  dictPreferences = defaultPreferences();
}

plist::Dictionary ButtonActionMousePage::defaultPreferences() {
  plist::Dictionary controls;
  for (const Control& control : kControls) {
    plist::Dictionary offered;
    for (const Offered& task : control.offered) {
      plist::Dictionary markers;
      // A task without a marker is still offered, with an empty dictionary under its key.
      if (task.marker) markers.set(task.marker, plist::Value(true));
      offered.set(taskKey(task.task), plist::Value(std::move(markers)));
    }
    controls.set(control.key, plist::Value::dict({{"assignments", plist::Value(std::move(offered))},
                                                  {kCurrentAssignment, control.defaultTask},
                                                  {"name", control.name}}));
  }
  return plist::Dictionary{{kControlIDPreferences, plist::Value(std::move(controls))}};
}

bool ButtonActionMousePage::scrollDirectionState() const {
  return scrollDirectionIndexOutlet && scrollDirectionIndexOutlet->selectedIndex() == 1;
}

std::int64_t ButtonActionMousePage::scrollDirectionIndex(const plist::Dictionary& settings) {
  return settingInteger(settings, kDaemonKeyScrollDirectionNatural) == 1 ? 1 : 0;
}

void ButtonActionMousePage::fillControls(const plist::Dictionary& settings, const std::string&) {
  if (scrollDirectionIndexOutlet) scrollDirectionIndexOutlet->selectItemAtIndex(scrollDirectionIndex(settings));
  setSlider(trackingSpeedOutlet, pointerSpeedInForce(settings));
  setCheckbox(swapButtonsOutlet, settingInteger(settings, kDaemonKeySecondaryClickValue) == 4);
  updateSwapButtonsImage();
  const plist::Dictionary* codes = settings.getDict(kButtonActionValues);
  // Settings without codes leave the current tasks as they were.
  if (!codes) return;
  if (plist::Dictionary* tilt = controlNamed(dictPreferences, kTiltWheel)) {
    // Only the left number is read, but either code of a pair is accepted: 103 under "4" selects
    // task 301, and the next collect sends 102 and 103. An unknown code keeps the tilt task
    // already held.
    const std::int64_t left = settingInteger(*codes, kTiltLeftNumber);
    for (const TiltAction& a : kTiltActions)
      if (left == a.left || left == a.right) tilt->set(kCurrentAssignment, plist::Value(a.task));
  }
  for (auto [control, number] : {std::pair{kWheelButton, kWheelButtonNumber}, std::pair{kCentreButton, kCentreButtonNumber}}) {
    plist::Dictionary* entry = controlNamed(dictPreferences, control);
    if (!entry) continue;
    // Here an unknown code clears the current task instead, so collectSettings leaves that
    // button's number out and does not send an older task's code.
    if (const auto task = taskForCode(settingInteger(*codes, number))) entry->set(kCurrentAssignment, plist::Value(*task));
    else entry->remove(kCurrentAssignment);
  }
}

plist::Dictionary ButtonActionMousePage::collectSettings(const std::string&) {
  plist::Dictionary settings;
  plist::Dictionary codes;
  settings.set(kDaemonKeyScrollDirectionNatural, plist::Value(scrollDirectionState()));
  settings.set(kDaemonKeySecondaryClickValue, plist::Value(checkboxOn(swapButtonsOutlet) ? 4 : 5));
  if (const auto tilt = currentTask(dictPreferences, kTiltWheel))
    for (const TiltAction& a : kTiltActions)
      if (a.task == *tilt) {
        codes.set(kTiltLeftNumber, plist::Value(a.left));
        codes.set(kTiltRightNumber, plist::Value(a.right));
      }
  // Task 159 on the wheel button goes out as code 1 under "3"; a button with no current task, or
  // one without a code, is skipped.
  for (auto [control, number] : {std::pair{kWheelButton, kWheelButtonNumber}, std::pair{kCentreButton, kCentreButtonNumber}})
    if (const auto task = currentTask(dictPreferences, control))
      if (const auto code = codeForTask(*task)) codes.set(number, plist::Value(*code));
  settings.set(kDaemonKeyTrackingSpeed, plist::Value(trackingSpeedOutlet ? trackingSpeedOutlet->value() : 0));
  // The key is set even when no code was found, with an empty dictionary.
  settings.set(kButtonActionValues, plist::Value(std::move(codes)));
  return settings;
}

// The description is rebuilt first because a later fill without codes would keep the old tasks;
// this also brings back a current task that an unknown code had cleared.
void ButtonActionMousePage::restoreDefaultSettings() {
  dictPreferences = defaultPreferences();
  MousePage::restoreDefaultSettings();
  DeviceViewController::refreshSettings();
}

}  // namespace prefpane::mousepages
