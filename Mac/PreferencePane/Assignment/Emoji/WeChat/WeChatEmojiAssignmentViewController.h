#pragma once
// The WeChat code editor of the WeChat emoji tasks (628, and 629-632 each under its own
// class): a grid of the WeChat codes of the user's language, the chosen one's word above
// it. A click stores "emojidata" (the code with its brackets) and "emojidataname" (the
// word) under the editor's own task, whatever the control's current task, and reports the
// change on the next turn of the main loop; a double click also closes the popup.

#include <QLabel>
#include <QPointer>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Mac/Common/FoundationAdditions/Locale.h"
#include "Mac/PreferencePane/Assignment/AssignmentOptionsControllerFactory.h"
#include "Mac/PreferencePane/Assignment/Editors/OptionEditorBase.h"
#include "Mac/PreferencePane/Assignment/Emoji/WeChat/WeChatEmojiViewItemViewController.h"
#include "Platform/runloop/RunLoop.h"

namespace prefpane {

class WeChatEmojiAssignmentViewController : public OptionEditorBase, public WeChatEmojiViewItemViewControllerDelegate {
 public:
  // The emojis chosen are recorded with `analytics` (none: nowhere); the tiles' tool tips, the
  // clicks' waits and the reports to the host on the next turn run on `loop`. Both outlive
  // the editor.
  WeChatEmojiAssignmentViewController(std::int32_t taskId, std::shared_ptr<PrefDeviceModel> model, std::int32_t controlId,
                                      runloop::RunLoop& loop, corv::QBAnalytics* analytics,
                                      corv::Locale locale = corv::Locale::current());
  ~WeChatEmojiAssignmentViewController() override;

  QSize requiredOptionsViewSize() override { return QSize(392, 355); }
  void populateContents() override;
  void emojiValueChanged(EmojiTileButton* sender) override;

  static AssignmentOptionsEditorClass editorClassForTask(std::int32_t taskId);

  QLabel* selectedEmojiLabel() const { return selectedEmojiLabel_; }
  WeChatEmojiViewItemViewController* controller() const { return controller_.get(); }
  const std::optional<std::string>& currentEmoji() const { return currentEmoji_; }
  std::int32_t taskId() const { return taskId_; }
  const std::vector<std::string>& analyticsReports() const { return analyticsReports_; }

 private:
  runloop::RunLoop& loop_;  // the tiles' tool tips, the clicks' waits, the reports
  std::int32_t taskId_;
  std::uint32_t productId_ = 0;
  std::uint32_t unitId_ = 0;
  std::uint32_t extendedModelId_ = 0;
  std::int32_t controlID_;
  corv::QBAnalytics* analytics_;
  corv::Locale locale_;
  QPointer<QWidget> emojiTabView_;
  QPointer<QLabel> selectedEmojiLabel_;
  std::unique_ptr<WeChatEmojiViewItemViewController> controller_;
  runloop::SourceRef timerButtonPressed_;
  std::optional<std::string> currentEmoji_;
  std::vector<std::string> analyticsReports_;
};

}  // namespace prefpane
