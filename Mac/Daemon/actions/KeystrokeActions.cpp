/*
 * Types keystrokes, holds modifiers for a control and sends window commands. A press or release
 * arrives in executeActionKeyPressWithData; the keystroke class first picks the data for the
 * current language, then posts HID usages through the injector, while the window classes react to
 * the press alone. Modifiers put down by a press stay down until the release call, so both calls
 * must reach the same object, which remembers them in modifiers_. keystrokeActionClasses ties the
 * classes to their task ids.
 */
#include "Mac/Daemon/actions/KeystrokeActions.h"

#include <algorithm>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/actions/ActionClassOf.h"
#include "Mac/Daemon/actions/ActionInjector.h"
#include "Mac/Daemon/actions/ActionPlatform.h"
#include "Mac/Daemon/actions/AssignmentDataReading.h"
#include "Mac/Daemon/actions/AppleScriptRunner.h"
#include "Mac/Daemon/actions/BuiltInActionClasses.h"
#include "Mac/Daemon/actions/ChordPosting.h"
#include "Mac/Daemon/actions/QBActionRegistry.h"
#include "Mac/Daemon/actions/WindowCommands.h"

namespace {

constexpr auto kKeyHoldTime = std::chrono::milliseconds(50);

// A source's language; none without the source.
std::string languageOf(const std::function<std::string()>& source) { return source ? source() : std::string(); }

// Keeps the low byte of an entry, so 0x700E0 becomes 0xE0 (224).
std::vector<std::uint8_t> usages(const std::vector<std::int64_t>& list) {
  std::vector<std::uint8_t> result;
  for (std::int64_t entry : list) result.push_back(static_cast<std::uint8_t>(entry & 0xFF));
  return result;
}

}  // namespace

AssignmentData QBKeystrokeAction::defaultAssignmentDataForTask(std::int32_t) {
  return plist::Value::dict({{"keystroke", 0}, {"modifiers", plist::Array{}}, {"name", "keystroke"}});
}

// An entry that is found replaces the data whole; nothing is merged, so it must carry its own
// keystroke and modifiers. A missing or non-string language_key counts as system_language, and any
// other unknown value returns the data unchanged.
AssignmentData QBKeystrokeAction::languageSpecificAssignmentData(const AssignmentData& data,
                                                                 bool* usedLanguageEntry) const {
  if (usedLanguageEntry) *usedLanguageEntry = false;
  const plist::Value* languages = data.get("languages");
  if (!languages || !languages->isDict()) return data;
  const std::string languageKey = data.get("language_key") && data.get("language_key")->isString()
                                      ? *data.get("language_key")->asString()
                                      : "system_language";
  const plist::Value* entry = nullptr;
  if (languageKey == "keyboard_layout") {
    entry = languages->get(languageOf(context_.platform.languages.keyboardLayoutLanguage));
  } else if (languageKey == "system_language") {
    const std::string language = languageOf(context_.platform.languages.preferredLanguage);
    entry = languages->get(language);
    // A preferred language of de-CH is looked up as written first and then as de, so a regional
    // entry wins over the general one. The keyboard layout's language gets no such second try.
    if (!entry && language.size() >= 2) entry = languages->get(language.substr(0, 2));
  }
  if (!entry) return data;
  if (usedLanguageEntry) *usedLanguageEntry = true;
  return *entry;
}

void QBKeystrokeAction::executeActionKeyPressWithData(const AssignmentData& data, QBDravikDevice*, bool pressed,
                                                      std::int32_t controlId) {
  if (pressed) ctrlID_ = controlId;
  std::int64_t key = 0;
  bool languageSpecific = false;
  // Null data leaves modifiers_ from the earlier call, so a release without data still lifts what
  // the press put down.
  if (!data.isNull()) {
    const AssignmentData specific = languageSpecificAssignmentData(data, &languageSpecific);
    modifiers_ = modifierList(specific);
    if (const plist::Value* keystroke = specific.get("keystroke")) key = keystroke->readInteger().value_or(0);
  }
  corv::trace("QBKeystrokeAction", 3, "[QBKeystrokeAction executeActionKeyPressWithData] pressed: %d (language specific: %s)",
              pressed ? 1 : 0, languageSpecific ? "YES" : "NO");
  ActionInjector& injector = this->injector();
  const auto keyUsage = static_cast<std::uint8_t>(key & 0xFF);
  if (pressed) {
    injector.postHidKey(keyUsage, usages(modifiers_), false);
    injector.wait(kKeyHoldTime);
    // The key goes up with an empty modifier list, which leaves the modifiers held until the
    // release branch lifts them. Usage 0 means there is no key, only modifiers, and so nothing to
    // lift here.
    if (keyUsage != 0) injector.postHidKey(keyUsage, {}, true);
  } else {
    injector.postHidKey(0, usages(modifiers_), true);
  }
}

namespace {

// On the press: the window command to the platform's window manager, or the desktop's
// chord for the task.
void windowCommand(const ActionContext& context, WindowCommand command, std::int32_t taskId) {
  WindowCommands* windowManager = context.platform.windowCommands.get();
  // The chord is also posted when the window manager is there but perform answers false.
  if (!windowManager || !windowManager->perform(command)) postChordForId(context.injector, context.chords, taskId);
}

}  // namespace

void QBMinimizeAction::executeActionKeyPressWithData(const AssignmentData&, QBDravikDevice*, bool pressed,
                                                     std::int32_t controlId) {
  if (!pressed) return;
  ctrlID_ = controlId;
  windowCommand(context_, WindowCommand::Minimize, 611);
}

void QBFullScreenAction::executeActionKeyPressWithData(const AssignmentData&, QBDravikDevice*, bool pressed,
                                                       std::int32_t controlId) {
  if (!pressed) return;
  ctrlID_ = controlId;
  windowCommand(context_, WindowCommand::ToggleFullScreen, 612);
}

void QBMaximizeAction::executeActionKeyPressWithData(const AssignmentData&, QBDravikDevice*, bool pressed,
                                                     std::int32_t controlId) {
  if (!pressed) return;
  ctrlID_ = controlId;
  windowCommand(context_, WindowCommand::ToggleMaximized, 625);
}

AssignmentData QBModifiersAction::defaultAssignmentDataForTask(std::int32_t) {
  return plist::Value::dict({{"modifiers", plist::Array{}}, {"name", "modifiers"}});
}

void QBModifiersAction::executeActionKeyPressWithData(const AssignmentData& data, QBDravikDevice*, bool pressed,
                                                      std::int32_t controlId) {
  if (pressed) {
    ctrlID_ = controlId;
    // Read on the press only: the release then lifts the same modifiers even if the assignment was
    // edited in between.
    if (!data.isNull()) modifiers_ = modifierList(data);
  }
  corv::trace("QBModifiersAction", 3, "[QBModifiersAction executeActionKeyPressWithData] pressed: %d", pressed ? 1 : 0);
  AppleScriptRunner::PostModifiersPostUp(injector(), modifiers_, !pressed);
}

const ActionClassRows& keystrokeActionClasses() {
  // Ids 611, 612 and 625 are also the chord ids given to windowCommand above, so a change must be
  // made in both places.
  static const ActionClassRows rows = {
      {actionClass<QBKeystrokeAction>(), 73},   {actionClass<QBMinimizeAction>(), 611},
      {actionClass<QBFullScreenAction>(), 612}, {actionClass<QBMaximizeAction>(), 625},
      {actionClass<QBModifiersAction>(), 604},
  };
  return rows;
}
