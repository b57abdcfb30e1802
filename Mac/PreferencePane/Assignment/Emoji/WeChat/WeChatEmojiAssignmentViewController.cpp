/*
 * Shows the stored WeChat code and writes a newly clicked one back through the delegate. The
 * constructor builds the panel from its form, populateContents reads the stored values and places
 * the grid, and the grid calls emojiValueChanged for each click. populateContents creates
 * controller_, so it has to run before a click can be handled, and the delegate has to be set
 * before it for the stored choice to appear. currentEmoji_ links the two: it starts as the stored
 * code and then follows the clicks, so only a real change is recorded for analytics.
 */
#include "Mac/PreferencePane/Assignment/Emoji/WeChat/WeChatEmojiAssignmentViewController.h"

#include "Mac/Common/Analytics/QBAnalytics.h"
#include "Mac/Common/AppKitAdditions/NSFont+CorvaneAdditions.h"
#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"
#include "Mac/PreferencePane/Assignment/Emoji/Controls/EmojiPickerPalette.h"
#include "Mac/PreferencePane/Assignment/Emoji/EmojiEditorSteps.h"
#include "Mac/PreferencePane/Assignment/Emoji/WeChat/WeChatEmojiCodes.h"
#include "Mac/PreferencePane/Helpers/PrefDeviceModel.h"
#include "Mac/PreferencePane/Helpers/WindowAnalytics.h"
#include "ui_WeChatEmojiAssignmentView.h"

namespace prefpane {

using emojisteps::kEmojiData;
using emojisteps::kEmojiDataName;

WeChatEmojiAssignmentViewController::WeChatEmojiAssignmentViewController(std::int32_t taskId,
                                                                         std::shared_ptr<PrefDeviceModel> model,
                                                                         std::int32_t controlId,
                                                                         runloop::RunLoop& loop,
                                                                         corv::QBAnalytics* analytics,
                                                                         corv::Locale locale)
    : loop_(loop), taskId_(taskId), controlID_(controlId), analytics_(analytics), locale_(std::move(locale)) {
  if (model) {
    productId_ = model->modelId;
    unitId_ = model->unitId;
    extendedModelId_ = model->extendedModelId;
  }
  view_ = new QWidget;
  // Only the pointers are local: setupUi makes the widgets children of view_, which owns them, and
  // the two needed later are kept.
  Ui::WeChatEmojiAssignmentView layout;
  layout.setupUi(view_);
  emojipalette::paintDark(view_);
  selectedEmojiLabel_ = layout.selectedEmojiLabel;
  emojiTabView_ = layout.emojiTabView;
  QPalette teal = selectedEmojiLabel_->palette();
  teal.setColor(QPalette::Window, CorvaneAdditions::corvaneTealColor());
  selectedEmojiLabel_->setPalette(teal);
}

WeChatEmojiAssignmentViewController::~WeChatEmojiAssignmentViewController() {
  if (timerButtonPressed_) timerButtonPressed_->cancel();
  // The controller deletes its grid, a child of emojiTabView_, before the rest of the panel goes
  // with view_.
  controller_.reset();
  delete view_.data();
}

void WeChatEmojiAssignmentViewController::populateContents() {
  selectedEmojiLabel_->setFont(
      CorvaneFonts::installedFont("CorvText-Regular", 14).value_or(CorvaneFonts::bestUIFontOfSize(14)));
  QPalette palette = selectedEmojiLabel_->palette();
  palette.setColor(QPalette::WindowText, CorvaneAdditions::ostrelCiano());
  selectedEmojiLabel_->setPalette(palette);
  controller_ = std::make_unique<WeChatEmojiViewItemViewController>(loop_);
  if (delegate_) {
    bool created = false;
    const auto code = delegate_->readControlIDPreferencesAssignmentDataForTaskForKeySettingsUpdated(taskId_, kEmojiData, created);
    // Without a stored string defaultEmoji stays unset and no tile starts selected.
    if (code && code->asString()) {
      controller_->defaultEmoji = *code->asString();
      currentEmoji_ = *code->asString();
    }
    const auto name = delegate_->readControlIDPreferencesAssignmentDataForTaskForKeySettingsUpdated(taskId_, kEmojiDataName, created);
    selectedEmojiLabel_->setText(name && name->asString() ? QString::fromStdString(*name->asString()) : QString());
    if (created) delegate_->settingsUpdated();
  }
  controller_->setDelegate(this);
  // view() builds the tiles from emojiArray and defaultEmoji on its first call, so both must be
  // set by then.
  controller_->emojiArray = wechatcodes::listForLocale(locale_);
  QWidget* grid = controller_->view();
  grid->setParent(emojiTabView_);
  grid->setGeometry(0, 0, WeChatEmojiViewItemViewController::kWidth, WeChatEmojiViewItemViewController::kHeight);
  // setParent hides a widget, so the grid has to be shown again.
  grid->show();
}

void WeChatEmojiAssignmentViewController::emojiValueChanged(EmojiTileButton* sender) {
  selectedEmojiLabel_->setText(sender->text());
  const int tag = sender->property("tag").toInt();
  // The tag is the code's index in the list: 0 in the English list stores [Smile] while the label
  // shows Smile.
  if (tag < 0 || static_cast<std::size_t>(tag) >= controller_->emojiArray.size()) return;
  const std::string code = controller_->emojiArray[static_cast<std::size_t>(tag)];
  // Clicking the current code again adds no analytics record, but the values below are stored and
  // reported all the same.
  if (code != currentEmoji_) {
    currentEmoji_ = code;
    analyticsReports_.push_back(code);
    WindowAnalytics::record(analytics_, "wechat_emoji_assignment " + code + " button " + std::to_string(controlID_),
                            [&](corv::QBAnalytics& analytics) {
                              analytics.wechatEmojiAssignedForProductExtendedButtonID(code, productId_, extendedModelId_,
                                                                                      controlID_);
                            });
  }
  if (delegate_) {
    delegate_->setControlIDPreferencesAssignmentDataForTaskForKeyWithValue(taskId_, kEmojiData, code);
    delegate_->setControlIDPreferencesAssignmentDataForTaskForKeyWithValue(taskId_, kEmojiDataName,
                                                                           sender->text().toStdString());
  }
  const bool doubleClick = sender->clickCount() >= 2;
  // Comes after the two stores, so that the new values are in place when the host hears of the
  // change.
  if (delegate_) emojisteps::reportLater(loop_, this, doubleClick);
  if (doubleClick) {
    if (timerButtonPressed_) timerButtonPressed_->cancel();
    timerButtonPressed_.reset();
  } else {
    timerButtonPressed_ = loop_.addTimer(emojisteps::kSingleClickWait, [] {});
  }
}

AssignmentOptionsEditorClass WeChatEmojiAssignmentViewController::editorClassForTask(std::int32_t taskId) {
  AssignmentOptionsEditorClass editor;
  // Describes an assignment by its stored word; no data, no such key or a value that is not a
  // string gives no description.
  editor.customDescriptionTextForAssignmentData = [](const plist::Value* data, const corv::ui::UIStrings&,
                                                    const PaneResources&) -> std::optional<std::string> {
    const plist::Value* name = data ? data->get(kEmojiDataName) : nullptr;
    if (!name || !name->asString()) return std::nullopt;
    return *name->asString();
  };
  // taskId is captured by value because the callable is used after this function has returned. The
  // locale is left to its default, the current one.
  editor.create = [taskId](std::shared_ptr<PrefDeviceModel> model,
                           std::int32_t controlId,
                           const EditorServices& services) -> std::unique_ptr<AssignmentOptionsControllerFactoryProtocol> {
    return std::make_unique<WeChatEmojiAssignmentViewController>(taskId, std::move(model), controlId, services.loop,
                                                                 services.analytics);
  };
  return editor;
}

}  // namespace prefpane
