/*
 * Shows a stored key combination in a capture field and writes a newly captured one back through
 * the delegate. Filling is deferred: populateContents queues the work, which reads the modifiers
 * and the key and turns them into display text. In the other direction the field calls
 * validKeyCombination, which copies the codes and starts a short timer, and the timer's callback
 * stores both values, announces the update and records the assignment. The delegate must therefore
 * still be set when the queued work or the timer runs, or nothing happens.
 */
#include "Mac/PreferencePane/Assignment/Editors/KeystrokeAssignmentViewController.h"

#include <QTimer>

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
constexpr const char* kTag = "KeystrokeAssignmentViewController";
constexpr int kTitleTop = 12;
constexpr int kTitleHeight = 20;
constexpr int kTitleToField = 8;
constexpr int kFieldHeight = 32;
constexpr int kFieldToDescription = 8;
constexpr int kBottom = 12;
constexpr int kSide = 8;

}  // namespace

KeystrokeAssignmentViewController::KeystrokeAssignmentViewController(std::shared_ptr<PrefDeviceModel> model,
                                                                     std::int32_t controlId, KeyboardGrabMaker& grabs,
                                                                     const PaneResources& resources,
                                                                     runloop::RunLoop& loop,
                                                                     corv::QBAnalytics* analytics)
    : controlId_(controlId), resources_(resources), loop_(loop), analytics_(analytics) {
  // Without a model the three ids keep their initial 0, and the assignment is recorded with those.
  if (model) {
    productId_ = model->modelId;
    unitId_ = model->unitId;
    extendedModelId_ = model->extendedModelId;
  }
  view_ = new QWidget;
  view_->setObjectName("KeystrokeAssignmentView");
  title_ = new QLabel(QString::fromStdString(resources.XlocalizedStringForKey("Keystroke assignment")), view_);
  background_ = new QWidget(view_);
  background_->setObjectName("skinnedViewKeystrokeBackground");
  field_ = new CorvaneKeystrokeCaptureStaticTextFieldView(grabs, background_);
  field_->setObjectName("textFieldOutlet");
  description_ = new QLabel(QString::fromStdString(resources.XlocalizedStringForKey(
                                "Click the field, then press the keys of the combination.")),
                            view_);
  description_->setWordWrap(true);
  // Comes last because it places and paints the widgets created above and makes this editor the
  // field's delegate.
  awakeFromNib();
}

KeystrokeAssignmentViewController::~KeystrokeAssignmentViewController() {
  // The pending store is dropped, not carried out. The field is shut down while it still exists,
  // since it is a descendant of the view and goes with it. The view is held by a QPointer, so if
  // something else destroyed it first this deletes null, which does nothing.
  if (storeTimer_) storeTimer_->cancel();
  if (field_) field_->deInit();
  delete view_.data();
}

void KeystrokeAssignmentViewController::awakeFromNib() {
  field_->setKeyStrokeDelegate(this);
  paintBackground(background_, CorvaneAdditions::ostrelDarkGray());
  const int width = kWidth;
  description_->setFixedWidth(width - 2 * kSide);
  // The wrapped text's height depends on its width, so the width is settled first: 240 - 2 * 8 =
  // 224. The field then starts at 12 + 20 + 8 = 40 and the description at 40 + 32 + 8 = 80. A
  // description 32 high gives a view of 80 + 32 + 12 = 124, so a longer translation makes the view
  // taller instead of being cut off.
  const int descriptionHeight = description_->heightForWidth(width - 2 * kSide);
  title_->setGeometry(kSide, kTitleTop, width - 2 * kSide, kTitleHeight);
  const int fieldTop = kTitleTop + kTitleHeight + kTitleToField;
  background_->setGeometry(kSide, fieldTop, width - 2 * kSide, kFieldHeight);
  field_->setGeometry(0, 0, width - 2 * kSide, kFieldHeight);
  description_->setGeometry(kSide, fieldTop + kFieldHeight + kFieldToDescription, width - 2 * kSide,
                            descriptionHeight);
  view_->resize(width, fieldTop + kFieldHeight + kFieldToDescription + descriptionHeight + kBottom);
}

QSize KeystrokeAssignmentViewController::requiredOptionsViewSize() { return view_->size(); }

void KeystrokeAssignmentViewController::populateContents() {
  // The work runs later, when the editor may be gone or its delegate cleared, so it holds a
  // guarded pointer and checks both before touching anything.
  QPointer<KeystrokeAssignmentViewController> self(this);
  corv::ui::performLater(this, [self] {
    if (!self || !self->delegate_) return;
    paneLog(kTag, 3, "[KeystrokeAssignmentViewController popuplateContents]");
    self->field_->setNoKeyCombinationStringValue(
        QString::fromStdString(self->resources_.XlocalizedStringForKey("(Press Key Combination)")));
    bool seeded = false;
    const auto modifiers = self->delegate_->readControlIDPreferencesAssignmentDataForTaskForKeySettingsUpdated(
        kTaskId, "modifiers", seeded);
    const auto key =
        self->delegate_->readControlIDPreferencesAssignmentDataForTaskForKeySettingsUpdated(kTaskId, "keystroke", seeded);
    const std::int64_t usage = key ? key->readInteger().value_or(0) : 0;
    // A key usage of 0 stands for no combination. Stored modifiers without a key are not shown,
    // and the field is left with the prompt set above.
    if (usage != 0) {
      const std::vector<std::int32_t> usages = usagesOf(modifiers ? &*modifiers : nullptr);
      paneLog(kTag, 3, "-- current key modifiers: %s", describe(usages).c_str());
      paneLog(kTag, 3, "-- current key code: %d", static_cast<int>(usage));
      self->field_->setStringValue(
          HIDUtils::getDisplayedKeyCombinationWithModifiersWithKeyHIDCode(corv::ui::UIStrings::of(*self->field_),
                                                                          usages, static_cast<std::int32_t>(usage)));
    }
    // Announced once at the end, after both reads, instead of after each one.
    if (seeded) self->delegate_->settingsUpdated();
  });
}

void KeystrokeAssignmentViewController::deInit() {
  if (field_) field_->deInit();
}

void KeystrokeAssignmentViewController::textFieldFocusChangeWithFocus(CorvaneKeystrokeCaptureStaticTextFieldView*,
                                                                      bool focus) {
  paneLog(kTag, 3, "Keystroke entry field %s the focus", focus ? "got" : "lost");
  paintBackground(background_, fieldBackground(focus));
}

void KeystrokeAssignmentViewController::validKeyCombination(CorvaneKeystrokeCaptureStaticTextFieldView* field) {
  // The codes are copied now because the callback runs later, when the field may already hold
  // something else.
  const std::vector<std::int32_t> modifiers = field->modifiersHIDCodes();
  const std::uint32_t key = field->keyHIDCode();
  paneLog(kTag, 3, "-- HID modifiers: %s", describe(modifiers).c_str());
  paneLog(kTag, 3, "-- HID key code : %d", static_cast<int>(key));
  QPointer<KeystrokeAssignmentViewController> self(this);
  auto store = [self, modifiers, key] {
    if (!self || !self->delegate_) return;
    // Modifiers and key belong together, so both are written before the single update; announcing
    // between them would expose a new modifier set with the old key.
    self->delegate_->setControlIDPreferencesAssignmentDataForTaskForKeyWithValue(kTaskId, "modifiers",
                                                                                  arrayOfUsages(modifiers));
    self->delegate_->setControlIDPreferencesAssignmentDataForTaskForKeyWithValue(kTaskId, "keystroke",
                                                                                  static_cast<std::int64_t>(key));
    self->delegate_->settingsUpdated();
    // The combination may have no normalized text. It is stored all the same, and only the
    // recording is skipped.
    if (const auto text = HIDUtils::getAnalyticsNormalizedKeyCombinationWithModifiersWithKeyHIDCode(
            corv::ui::UIStrings::of(*self->field_), modifiers, static_cast<std::int32_t>(key)))
      WindowAnalytics::record(self->analytics_, "keystroke_assignment " + text->toStdString(),
                              [&](corv::QBAnalytics& analytics) {
                                analytics.keystrokeAssignedForProductExtended(text->toStdString(), self->productId_,
                                                                              self->extendedModelId_);
                              });
  };
  // A new capture replaces a store still waiting, so of two combinations captured within 100 ms
  // only the second is written and announced.
  if (storeTimer_) storeTimer_->cancel();
  storeTimer_ = startOneShot(loop_, this, kStoreDelay, store);
}

std::optional<std::string> KeystrokeAssignmentViewController::customDescriptionTextForAssignmentData(
    const plist::Value* data, const corv::ui::UIStrings& texts, const PaneResources& resources) {
  const plist::Value* key = data ? data->get("keystroke") : nullptr;
  const std::int64_t usage = key ? key->readInteger().value_or(0) : 0;
  // Covers missing data, a missing key and a key that yields no integer, since each ends up as 0.
  // Past this line data cannot be null, because a usage other than 0 was read from it, so the next
  // statement may use it unchecked.
  if (usage == 0) return resources.XlocalizedStringForKey("KeystrokeNone");
  return HIDUtils::getDisplayedKeyCombinationWithModifiersWithKeyHIDCode(texts, usagesOf(data->get("modifiers")),
                                                                        static_cast<std::int32_t>(usage))
      .toStdString();
}

AssignmentOptionsEditorClass KeystrokeAssignmentViewController::editorClass() {
  AssignmentOptionsEditorClass editor;
  editor.customDescriptionTextForAssignmentData = &customDescriptionTextForAssignmentData;
  editor.create = [](std::shared_ptr<PrefDeviceModel> model, std::int32_t controlId,
                     const EditorServices& services) -> std::unique_ptr<AssignmentOptionsControllerFactoryProtocol> {
    // The grabs, texts and loop are handed on as references and the analytics as a pointer, so
    // what the services refer to has to live as long as the editor made here.
    return std::make_unique<KeystrokeAssignmentViewController>(std::move(model), controlId, services.keyboardGrabs,
                                                               services.resources, services.loop, services.analytics);
  };
  return editor;
}

}  // namespace prefpane
