/*
 * Edits a pair of key combinations, one for each direction of a turn, with a Kind supplying the
 * task number, the texts and two switches: whether the function can be named and whether captures
 * are stored after a delay. Each direction is a dictionary of modifiers and key under the task. A
 * capture reaches validKeyCombination, which calls store at once or through a timer; store changes
 * a copy of the dictionary, writes it back and announces the update. Name edits take their own
 * timer to updateSettings, and deInit finishes a pending one. Work done without a delegate has no
 * effect.
 */
#include "Mac/PreferencePane/Assignment/Editors/KeystrokeDirectionsAssignmentViewController.h"

#include "Mac/Common/Analytics/QBAnalytics.h"
#include "Mac/CorvUIControls/Deferred.h"
#include "Mac/CorvUIControls/HIDUtils.h"
#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"
#include "Mac/CorvUIControls/UIStrings.h"
#include "Mac/PreferencePane/Assignment/Editors/KeystrokeEditorParts.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Helpers/PaneResources.h"
#include "Mac/PreferencePane/Helpers/PrefDeviceModel.h"
#include "Mac/PreferencePane/Helpers/WindowAnalytics.h"

namespace prefpane {

using namespace keystrokeparts;

namespace {
constexpr int kSide = 8;
constexpr int kTop = 12;
constexpr int kTextHeight = 20;
constexpr int kTextToField = 6;
constexpr int kFieldHeight = 32;
constexpr int kFieldToText = 12;
constexpr int kBottom = 12;
constexpr const char* kPressKeyCombination = "(Press Key Combination)";

// Cuts blanks, tabs and line ends from both ends and keeps those inside. For "  Zoom in " the
// first kept character is at 2 and the last at 8, so 8 - 2 + 1 = 7 characters remain, "Zoom in".
// Text of blanks alone gives an empty string, and the early return keeps npos out of the
// arithmetic.
std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}
}  // namespace

// The initializers are positional, so they must follow the order of the members of Kind. The two
// closing flags are hasName and delayedStore: this kind has no name field and stores its captures
// through the timer.
const KeystrokeDirectionsAssignmentViewController::Kind KeystrokeDirectionsAssignmentViewController::kUpDown{
    504, "KeystrokeUpDownAssignmentViewController", "KeystrokeUpDownAssignmentView", "Turn up", "Turn down",
    "Turn Up", "Turn Down", false, true};
// The opposite switches: a name field is built, and each capture is stored directly from the
// field's callback.
const KeystrokeDirectionsAssignmentViewController::Kind KeystrokeDirectionsAssignmentViewController::kLeftRight{
    502, "KeystrokeLeftRightAssignmentViewController", "KeystrokeLeftRightAssignmentView", "Turn right", "Turn left",
    "Turn Right", "Turn Left", true, false};

KeystrokeDirectionsAssignmentViewController::KeystrokeDirectionsAssignmentViewController(
    const Kind& kind, std::shared_ptr<PrefDeviceModel> model, std::int32_t controlId, KeyboardGrabMaker& grabs,
    const PaneResources& resources, runloop::RunLoop& loop, corv::QBAnalytics* analytics)
    : kind_(kind), controlId_(controlId), resources_(resources), loop_(loop), analytics_(analytics) {
  if (model) {
    productId_ = model->modelId;
    unitId_ = model->unitId;
    extendedModelId_ = model->extendedModelId;
  }
  view_ = new QWidget;
  view_->setObjectName(kind.viewName);
  int y = kTop;
  const int width = kWidth - 2 * kSide;
  if (kind.hasName) {
    auto* title = new QLabel(QString::fromStdString(resources.XlocalizedStringForKey("Name your function")), view_);
    title->setGeometry(kSide, y, width, kTextHeight);
    y += kTextHeight + kTextToField;
    name_ = new QLineEdit(view_);
    name_->setObjectName("textFieldCustomFunctionName");
    name_->setPlaceholderText(QString::fromStdString(resources.XlocalizedStringForKey("Custom function")));
    name_->setGeometry(kSide, y, width, kFieldHeight);
    paintBackground(name_, CorvaneAdditions::ostrelDarkGray());
    // textEdited is emitted for the user's typing but not for setText, so showing the stored name
    // in populateContents does not start the store timer.
    QObject::connect(name_, &QLineEdit::textEdited, this, [this] { controlTextDidChange(); });
    y += kFieldHeight + kFieldToText;
  }
  // Adds one titled capture field at y and moves y past it by 20 + 6 + 32 + 12 = 70. The
  // background and field are passed by reference so that the same code fills either pair of
  // members. The field sits inside its background, which is what gets repainted on a change of
  // focus.
  auto addField = [&](const char* titleKey, QPointer<QWidget>& background,
                      QPointer<CorvaneKeystrokeCaptureStaticTextFieldView>& field) {
    auto* title = new QLabel(QString::fromStdString(resources.XlocalizedStringForKey(titleKey)), view_);
    title->setGeometry(kSide, y, width, kTextHeight);
    y += kTextHeight + kTextToField;
    background = new QWidget(view_);
    background->setGeometry(kSide, y, width, kFieldHeight);
    paintBackground(background, CorvaneAdditions::ostrelDarkGray());
    field = new CorvaneKeystrokeCaptureStaticTextFieldView(grabs, background);
    field->setGeometry(0, 0, width, kFieldHeight);
    field->setKeyStrokeDelegate(this);
    y += kFieldHeight + kFieldToText;
  };
  addField(kind.firstTitle, firstBackground_, first_);
  addField(kind.secondTitle, secondBackground_, second_);
  first_->setObjectName("firstField");
  second_->setObjectName("secondField");
  // The last addField left a gap below itself that is taken off again before the bottom margin is
  // added. With the name, y runs 12, 82, 152, 222 and the height is 222 - 12 + 12 = 222; without
  // it, y ends at 152 and so does the height.
  view_->resize(kWidth, y - kFieldToText + kBottom);
  paneLog(kind.className, 3, "%s custom keystroke - Required frame height: %f", kind.hasName ? "Left / Right" : "Up / Down",
          static_cast<double>(view_->height()));
}

KeystrokeDirectionsAssignmentViewController::~KeystrokeDirectionsAssignmentViewController() {
  // Both timers' callbacks use this object through a plain pointer, so they are cancelled before
  // it goes. A name still waiting is not stored here; deInit does that, and has to be called
  // beforehand. The fields are shut down before the view that contains them is deleted.
  killTextChangerTimer();
  if (storeTimer_) storeTimer_->cancel();
  if (first_) first_->deInit();
  if (second_) second_->deInit();
  delete view_.data();
}

// Gives null for a field that is neither of this editor's two, which lets the focus handler ignore
// it.
QWidget* KeystrokeDirectionsAssignmentViewController::backgroundOf(CorvaneKeystrokeCaptureStaticTextFieldView* field) const {
  return field == first_ ? firstBackground_.data() : field == second_ ? secondBackground_.data() : nullptr;
}

void KeystrokeDirectionsAssignmentViewController::populateContents() {
  // The queued work can outlive the editor, hence the guarded pointer. The delegate is checked
  // here once for the helper calls below as well.
  QPointer<KeystrokeDirectionsAssignmentViewController> self(this);
  corv::ui::performLater(this, [self] {
    if (!self || !self->delegate_) return;
    // Both kinds use the same two storage keys: the first field is "right" and the second "left",
    // so in the up and down editor "Turn up" is found under "right".
    self->populateKeystrokeEntryFieldForDirection(self->first_, "right");
    self->populateKeystrokeEntryFieldForDirection(self->second_, "left");
    if (!self->kind_.hasName) return;
    bool seeded = false;
    const auto name = self->delegate_->readControlIDPreferencesAssignmentDataForTaskForKeySettingsUpdated(
        self->kind_.taskId, "userEnteredName", seeded);
    // Without a stored name the line edit is left alone, so its placeholder stays visible.
    if (name && name->asString() && !name->asString()->empty()) {
      self->name_->setText(QString::fromStdString(*name->asString()));
      self->name_->selectAll();
    }
    if (seeded) self->delegate_->settingsUpdated();
  });
}

// Fills one field from the dictionary stored for its direction. It uses the delegate unchecked, so
// the caller must have made sure there is one. A key that is missing or 0 leaves the prompt, in
// gray, and a stored combination is shown in white.
void KeystrokeDirectionsAssignmentViewController::populateKeystrokeEntryFieldForDirection(
    CorvaneKeystrokeCaptureStaticTextFieldView* field, const char* direction) {
  field->setNoKeyCombinationStringValue(QString::fromStdString(resources_.XlocalizedStringForKey(kPressKeyCombination)));
  bool seeded = false;
  const auto data =
      delegate_->readControlIDPreferencesAssignmentDataForTaskForKeySettingsUpdated(kind_.taskId, direction, seeded);
  const plist::Value* key = data ? data->get("keystroke") : nullptr;
  const std::int64_t usage = key ? key->readInteger().value_or(0) : 0;
  if (usage != 0) {
    // The dictionary is known to exist here, since a usage other than 0 came out of it.
    const std::vector<std::int32_t> modifiers = usagesOf(data->get("modifiers"));
    paneLog(kind_.className, 3, "-- current %s key modifiers: %s", kind_.hasName ? "left" : "up",
            describe(modifiers).c_str());
    paneLog(kind_.className, 3, "-- current %s key code: %d", kind_.hasName ? "left" : "up", static_cast<int>(usage));
    field->setStringValue(
        HIDUtils::getDisplayedKeyCombinationWithModifiersWithKeyHIDCode(corv::ui::UIStrings::of(*field), modifiers,
                                                                        static_cast<std::int32_t>(usage)));
    field->setTextFieldTextColor(CorvaneAdditions::ostrelWhite());
  } else {
    field->setTextFieldTextColor(CorvaneAdditions::ostrelMediumGray());
  }
  if (seeded) delegate_->settingsUpdated();
}

void KeystrokeDirectionsAssignmentViewController::textFieldFocusChangeWithFocus(
    CorvaneKeystrokeCaptureStaticTextFieldView* field, bool focus) {
  QWidget* background = backgroundOf(field);
  if (!background) return;  // another editor's field
  paneLog(kind_.className, 3, "%s entry field %s the focus", field == first_ ? kind_.firstLog : kind_.secondLog,
          focus ? "got" : "lost");
  paintBackground(background, fieldBackground(focus));
}

void KeystrokeDirectionsAssignmentViewController::validKeyCombination(CorvaneKeystrokeCaptureStaticTextFieldView* field) {
  const std::vector<std::int32_t> modifiers = field->modifiersHIDCodes();
  const std::uint32_t key = field->keyHIDCode();
  paneLog(kind_.className, 3, "-- HID modifiers: %s", describe(modifiers).c_str());
  paneLog(kind_.className, 3, "-- HID key code : %d", static_cast<int>(key));
  // Any field other than the second counts as the first. The flag picks the storage key now and,
  // in store, the field to repaint and the direction recorded.
  const bool up = field != second_;
  const char* direction = up ? "right" : "left";
  // Direct storing finishes before this callback returns. The delayed path works on the copies of
  // the codes taken above, so what the field holds when the timer fires does not matter.
  if (!kind_.delayedStore) {
    store(direction, modifiers, key, up);
    return;
  }
  if (storeTimer_) storeTimer_->cancel();
  storeTimer_ = startOneShot(loop_, this, kUpDownStoreDelay,
                             [this, direction, modifiers, key, up] { store(direction, modifiers, key, up); });
}

// Writes one direction and then brings its field to the finished look. The steps after the early
// returns depend on the write: when there is no delegate or no dictionary for the direction, the
// field keeps its colors and nothing is recorded.
void KeystrokeDirectionsAssignmentViewController::store(const char* direction, std::vector<std::int32_t> modifiers,
                                                        std::uint32_t key, bool up) {
  if (!delegate_) return;
  bool seeded = false;
  // The existing dictionary is read first and only two of its entries are replaced, so whatever
  // else it holds for this direction survives the write. Writing a fresh dictionary would drop
  // those entries.
  std::optional<plist::Value> data =
      delegate_->readControlIDPreferencesAssignmentDataForTaskForKeySettingsUpdated(kind_.taskId, direction, seeded);
  if (!data || !data->isDict()) return;  // nothing to copy, nothing stored
  data->set("modifiers", arrayOfUsages(modifiers));
  data->set("keystroke", static_cast<std::int64_t>(key));
  delegate_->setControlIDPreferencesAssignmentDataForTaskForKeyWithValue(kind_.taskId, direction, std::move(*data));
  delegate_->settingsUpdated();
  CorvaneKeystrokeCaptureStaticTextFieldView* field = up ? first_ : second_;
  // Calls the focus handler directly to paint the background as unfocused once the combination is
  // stored. The text then turns white, as populateContents would show it, because the field may
  // still be in the gray used for the prompt.
  textFieldFocusChangeWithFocus(field, false);
  field->setTextFieldTextColor(CorvaneAdditions::ostrelWhite());
  // Recording is limited to the kind with delayed storing on the thumb wheel's control. On other
  // controls, and in the left and right editor, the combination is stored without being recorded.
  if (kind_.delayedStore && static_cast<std::uint32_t>(controlId_) == kThumbWheelControl) {
    if (const auto text = HIDUtils::getAnalyticsNormalizedKeyCombinationWithModifiersWithKeyHIDCode(
            corv::ui::UIStrings::of(*field), modifiers, static_cast<std::int32_t>(key))) {
      thumbwheelCaptures_.push_back(up);
      const std::string keystroke = text->toStdString();
      WindowAnalytics::record(analytics_,
                              "thumbwheel_keystroke_assignment " + keystroke + (up ? " turn_up" : " turn_down"),
                              [&](corv::QBAnalytics& analytics) {
                                analytics.thumbwheelKeystrokeAssignedForUpForProductExtendedUnit(
                                    keystroke, up, productId_, extendedModelId_, unitId_);
                              });
    }
  }
}

void KeystrokeDirectionsAssignmentViewController::controlTextDidChange() {
  // Each edit restarts the wait, so the name is stored once after a pause in typing and not at
  // every letter.
  killTextChangerTimer();
  textChangeTimer_ = startOneShot(loop_, this, kNameDelay, [this] { updateSettings(); });
}

void KeystrokeDirectionsAssignmentViewController::killTextChangerTimer() {
  if (textChangeTimer_) textChangeTimer_->cancel();
  // Dropping the reference as well leaves no finished or cancelled timer behind, so this may be
  // called repeatedly and with no timer running.
  textChangeTimer_.reset();
}

// Stores the trimmed name where the kind has one, then announces the update. For the kind without
// a name it only announces, which is what deInit causes there.
void KeystrokeDirectionsAssignmentViewController::updateSettings() {
  if (!delegate_) return;
  if (kind_.hasName && name_) {
    const std::string name = trimmed(name_->text().toStdString());
    // Text equal to the placeholder counts as no name given, so it is neither stored nor
    // announced. An emptied field differs from a placeholder such as "Custom function" and is
    // stored as an empty name, replacing an earlier one; the description function below treats
    // that as no name.
    if (name == name_->placeholderText().toStdString()) return;
    delegate_->setControlIDPreferencesAssignmentDataForTaskForKeyWithValue(kind_.taskId, "userEnteredName", name);
  }
  delegate_->settingsUpdated();
}

// The waiting timer is replaced by an immediate store, so a name typed just before closing is
// kept. This needs the delegate still to be set, so the host must call it before clearing that.
void KeystrokeDirectionsAssignmentViewController::deInit() {
  killTextChangerTimer();
  updateSettings();
  if (first_) first_->deInit();
  if (second_) second_->deInit();
}

AssignmentOptionsEditorClass keystrokeUpDownEditorClass() {
  AssignmentOptionsEditorClass editor;
  // Gives no text of its own whatever the data holds, as this kind has no name to show.
  editor.customDescriptionTextForAssignmentData = [](const plist::Value*, const corv::ui::UIStrings&,
                                                    const PaneResources&) {
    return std::optional<std::string>();
  };
  editor.create = [](std::shared_ptr<PrefDeviceModel> model, std::int32_t controlId,
                     const EditorServices& services) -> std::unique_ptr<AssignmentOptionsControllerFactoryProtocol> {
    return std::make_unique<KeystrokeUpDownAssignmentViewController>(
        std::move(model), controlId, services.keyboardGrabs, services.resources, services.loop, services.analytics);
  };
  return editor;
}

AssignmentOptionsEditorClass keystrokeLeftRightEditorClass() {
  AssignmentOptionsEditorClass editor;
  // The user's name of the custom function, when there is one.
  editor.customDescriptionTextForAssignmentData = [](const plist::Value* data, const corv::ui::UIStrings&,
                                                    const PaneResources&) -> std::optional<std::string> {
    const plist::Value* name = data ? data->get("userEnteredName") : nullptr;
    if (!name || !name->asString() || name->asString()->empty()) return std::nullopt;
    return *name->asString();
  };
  editor.create = [](std::shared_ptr<PrefDeviceModel> model, std::int32_t controlId,
                     const EditorServices& services) -> std::unique_ptr<AssignmentOptionsControllerFactoryProtocol> {
    return std::make_unique<KeystrokeLeftRightAssignmentViewController>(
        std::move(model), controlId, services.keyboardGrabs, services.resources, services.loop, services.analytics);
  };
  return editor;
}

}  // namespace prefpane
