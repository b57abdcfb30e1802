/*
 * Turns a control's press and release into mouse button events, with modifier keys pressed before
 * the button and let go after it. The click classes build on one another: the command click makes
 * a modifiers list and passes it to the advanced click, which folds it into the event flags and
 * hands on to the base click, where performClick chooses the button. What a press reads from the
 * data stays in the object for the release to use. The middle and right click tasks bypass this
 * path and post their button directly.
 */
#include "Mac/Daemon/actions/ClickActions.h"

#include "Mac/Daemon/actions/BuiltInActionClasses.h"
#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/actions/ActionClassOf.h"
#include "Mac/Daemon/actions/ActionInjector.h"
#include "Mac/Daemon/actions/AssignmentDataReading.h"
#include "Mac/Daemon/actions/LinuxChords.h"
#include "Mac/Daemon/actions/QBActionRegistry.h"

namespace {

// Waited before each click after the first, so a triple click asks for two waits, 100 ms in all.
constexpr auto kMultiClickGap = std::chrono::milliseconds(50);
constexpr std::int32_t kCommandLeftClickTask = 1101;

using Button = ActionInjector::MouseButton;

struct ModifierFlag {
  std::int64_t usage;
  std::uint64_t flag;
};

// Only the usages 224 to 227, the left-hand modifier keys of the HID keyboard page, have a row;
// another number in the data adds no flag.
constexpr ModifierFlag kModifierFlags[] = {
    {224, ActionInjector::kControl},
    {225, ActionInjector::kShift},
    {226, ActionInjector::kOption},
    {227, ActionInjector::kCommand},
};

// Wraps the flags in a chord without a virtual key just to get their HID usages. With no flags it
// posts nothing, so a plain click sends no keyboard event.
void postModifiers(ActionInjector& injector, std::uint64_t flags, bool up) {
  if (flags == 0) return;
  injector.postHidKey(0, KeyChord{std::nullopt, flags}.modifierUsages(), up);
}

}  // namespace

AssignmentData QBClickAction::defaultAssignmentDataForTask(std::int32_t) {
  return plist::Value::dict({{"click", 0}, {"name", "click"}});
}

AssignmentData QBClickAction::defaultAssignmentDataForDirection(const plist::Value& direction) {
  return plist::Value::dict({{"name", "click"}, {"click", 0}, {"direction", direction}});
}

void QBClickAction::executeActionKeyPressWithData(const AssignmentData& data, QBDravikDevice*, bool pressed,
                                                  std::int32_t controlId) {
  if (pressed) {
    ctrlID_ = controlId;
    // The release skips this and reuses the stored type, so the button that went down is the one
    // that comes up. Null data keeps the type of the press before; data without a readable "click"
    // number means a left click.
    if (!data.isNull()) {
      const plist::Value* click = data.get("click");
      clickType_ = click ? static_cast<std::int32_t>(click->readInteger().value_or(0)) : 0;
    }
  }
  corv::trace("QBClickAction", 3, "[QBClickAction executeActionKeyPressWithData] pressed: %d", pressed ? 1 : 0);
  performClick(clickType_, pressed, eventFlags_);
}

void QBClickAction::performClick(std::int32_t clickType, bool pressed, std::uint64_t flags) {
  ActionInjector& injector = this->injector();
  switch (clickType) {
    case kDoubleClick:
    case kTripleClick: {
      // The whole burst, modifiers included, is done on the press, so the release has nothing left
      // to let go.
      if (!pressed) return;
      postModifiers(injector, flags, false);
      injector.postMouseButton(Button::Left, true);
      injector.postMouseButton(Button::Left, false);
      const int clicks = clickType == kDoubleClick ? 2 : 3;
      // Starts at 2 because the first click is already out: a double click runs the loop once, a
      // triple click twice (states 2 and 3).
      for (int state = 2; state <= clicks; ++state) {
        injector.wait(kMultiClickGap);
        injector.postMouseButton(Button::Left, true);
        injector.postMouseButton(Button::Left, false);
      }
      postModifiers(injector, flags, true);
      return;
    }
    // Also takes numbers outside ClickType: a stored 7, for example, acts as a left click.
    default: {
      const Button button = clickType == kRightClick ? Button::Right : Button::Left;
      if (pressed) {
        postModifiers(injector, flags, false);
        injector.postMouseButton(button, true);
      } else {
        // The button goes up while the modifiers are still held, so a drag ends under the same
        // modifiers it began with.
        injector.postMouseButton(button, false);
        postModifiers(injector, flags, true);
      }
      return;
    }
  }
}

AssignmentData QBAdvancedClickAction::defaultAssignmentDataForTask(std::int32_t) {
  return plist::Value::dict({{"click", 0}, {"modifiers", plist::Array{}}, {"name", "advancedClick"}});
}

AssignmentData QBAdvancedClickAction::defaultAssignmentDataForDirection(const plist::Value& direction) {
  return plist::Value::dict(
      {{"name", "advancedClick"}, {"click", 0}, {"modifiers", plist::Array{}}, {"direction", direction}});
}

// Usages 224 and 225, for example, give kControl | kShift. A repeated entry changes nothing, as
// the flags are ORed in.
void QBAdvancedClickAction::addModifierFlags(const std::vector<std::int64_t>& modifiers) {
  for (std::int64_t entry : modifiers) {
    for (const ModifierFlag& modifier : kModifierFlags) {
      if (modifier.usage == entry) eventFlags_ |= modifier.flag;
    }
  }
}

void QBAdvancedClickAction::executeActionKeyPressWithData(const AssignmentData& data, QBDravikDevice* device,
                                                          bool pressed, std::int32_t controlId) {
  if (pressed) {
    ctrlID_ = controlId;
    if (!data.isNull()) modifiers_ = modifierList(data);
  }
  corv::trace("QBAdvancedClickAction", 3,
              "[QBAdvancedClickAction executeActionKeyPressWithData] pressed: %d (control ID: %d)", pressed ? 1 : 0,
              controlId);
  // Must run before the base class call, which hands eventFlags_ to performClick.
  addModifierFlags(modifiers_);
  QBClickAction::executeActionKeyPressWithData(data, device, pressed, controlId);
}

void QBCommandLeftClick::executeActionKeyPressWithData(const AssignmentData&, QBDravikDevice* device, bool pressed,
                                                       std::int32_t controlId) {
  // The chord table's modifiers for the task; the click itself is a plain left click.
  const std::optional<KeyChord> chord = context_.chords.chordForId(kCommandLeftClickTask);
  plist::Value modifiers;
  // If the table has no chord for task 1101, usage 227 (kCommand above) is held instead.
  for (std::uint8_t usage : chord ? chord->modifierUsages() : std::vector<std::uint8_t>{227}) {
    modifiers.push_back(static_cast<int>(usage));
  }
  // The caller's data is ignored. This one has no "click" entry, so the base class reads 0, the
  // left button.
  plist::Value fixedData;
  fixedData.set("modifiers", std::move(modifiers));
  QBAdvancedClickAction::executeActionKeyPressWithData(fixedData, device, pressed, controlId);
}

void QBActionMiddleClick::executeActionKeyPressWithData(const AssignmentData&, QBDravikDevice*, bool pressed,
                                                        std::int32_t controlId) {
  if (pressed) ctrlID_ = controlId;
  injector().postMouseButton(Button::Middle, pressed);
}

// There is no pressed state to follow here, so down and up go out together and the button cannot
// be held. A right button that stays down with the control comes from QBClickAction with click
// type 3.
void QBActionRightClick::executeActionWithData(const ActionContext& context, const AssignmentData&, QBDravikDevice*,
                                               std::int32_t) {
  context.injector.postMouseButton(Button::Right, true);
  context.injector.postMouseButton(Button::Right, false);
}

const ActionClassRows& clickActionClasses() {
  static const ActionClassRows rows = {
      {actionClass<QBClickAction>(), 605},       {actionClass<QBAdvancedClickAction>(), 606},
      {actionClass<QBCommandLeftClick>(), 1101}, {actionClass<QBActionMiddleClick>(), 614},
      {actionClass<QBActionMiddleClick>(), 58},  {actionClass<QBActionRightClick>(), 152},
  };
  return rows;
}
