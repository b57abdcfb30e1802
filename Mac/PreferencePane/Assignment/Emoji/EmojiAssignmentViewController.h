#pragma once
// The emoji editor of the emoji tasks (627, and 217-220 each under its own class): the
// catalogue in tabs by group behind a tab bar of pictures, the first tab led by the
// recommended emoji, a search by name that shows its results in a tab of their own, and
// the chosen emoji with its name. A choice writes "emojidata" (the emoji) and
// "emojidataname" (its catalogue name) under the control's current task, then reports the
// change on the next turn of the main loop; a double click also closes the assignment
// popup. The class also describes an emoji assignment in text for the popup and the pages.

#include <QLabel>
#include <QPointer>
#include <QStackedWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Mac/Common/FoundationAdditions/Locale.h"
#include "Mac/PreferencePane/Assignment/AssignmentOptionsControllerFactory.h"
#include "Mac/PreferencePane/Assignment/Editors/OptionEditorBase.h"
#include "Mac/PreferencePane/Assignment/Emoji/Controls/CorvaneEmojiSegmentedControlView.h"
#include "Mac/PreferencePane/Assignment/Emoji/EmojiData/EmojiList.h"
#include "Mac/PreferencePane/Assignment/Emoji/EmojiTabViewItemViewControllerCombined.h"
#include "Mac/PreferencePane/Controls/CorvaneSearchFieldView.h"

namespace prefpane {

class EmojiAssignmentViewController : public OptionEditorBase,
                                      public CorvaneSearchFieldViewDelegate,
                                      public EmojiTabViewItemViewControllerCombinedDelegate,
                                      public CorvaneEmojiSegmentedControlViewDelegate {
 public:
  static constexpr std::int64_t kSearchLimit = 16;

  // The catalogue, the tab bar's pictures and the texts come from `resources`; the emojis
  // chosen are recorded with `analytics` (none: nowhere); the tiles' tool tips, the
  // clicks' waits and the reports to the host on the next turn run on `loop`. All outlive
  // the editor.
  EmojiAssignmentViewController(std::int32_t taskId, std::shared_ptr<PrefDeviceModel> model, std::int32_t controlId,
                                const PaneResources& resources, runloop::RunLoop& loop, corv::QBAnalytics* analytics);
  ~EmojiAssignmentViewController() override;

  void setDelegate(AssignmentOptionsControllerDelegate* delegate) override;
  void populateContents() override;
  void populateRegularTabs();

  // Tab content and tab bar.
  void emojiValueChangedEmojiCode(EmojiTileButton* sender, const std::string& emojiCode) override;
  void emojiDoubleClickedEmojiCode(EmojiTileButton* sender, const std::string& emojiCode) override;
  void didSegmentClickedIndex(CorvaneEmojiSegmentedControlView* control, std::int64_t index) override;
  // The search field.
  void corvaneSearchFieldBecomeFirstResponder(CorvaneSearchFieldView* field) override;
  void searchFieldAction();
  void searchFieldDidStartSearching();
  void searchFieldDidEndSearching();

  // The catalogue of the user's locale among the resources, read afresh (null without one).
  static std::shared_ptr<EmojiList> getEmojiList(const PaneResources& resources,
                                                 const corv::Locale& locale = corv::Locale::current());
  // The emoji, two blanks and its name in the resources' catalogue with an upper-case first
  // letter.
  static std::string standardDescriptionTextForAssignmentData(const plist::Value* data,
                                                              const PaneResources& resources);
  // The editor class of one of the five tasks.
  static AssignmentOptionsEditorClass editorClassForTask(std::int32_t taskId);

  // What the editor shows.
  CorvaneEmojiSegmentedControlView* emojiSectionsControl() const { return emojiSectionsControl_; }
  QStackedWidget* emojiTabView() const { return emojiTabView_; }
  CorvaneSearchFieldView* emojiSearchField() const { return emojiSearchField_; }
  QLabel* selectedEmojiLabel() const { return selectedEmojiLabel_; }
  QLabel* selectedEmojiNameLabel() const { return selectedEmojiNameLabel_; }
  QLabel* groupNameLabel() const { return groupNameLabel_; }
  int emojiListTrailingConstraint() const { return emojiListTrailing_; }
  EmojiTabViewItemViewControllerCombined* tabController(std::size_t index) const;
  std::size_t tabCount() const { return tabs_.size(); }
  std::int32_t currentAssignmentTaskID() const { return currentAssignmentTaskID_; }
  std::int64_t selectedTabIndex() const { return selectedTabIndex_; }
  const std::optional<std::string>& currentEmoji() const { return currentEmoji_; }
  const EmojiList* emojiList() const { return emojiList_.get(); }
  // The code points of each assignment reported to analytics, in order.
  const std::vector<std::string>& analyticsReports() const { return analyticsReports_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void awakeFromNib();
  void emojiClickedEmojiCode(EmojiTileButton* sender, const std::string& emojiCode);
  void showSelectedEmojiName(const QString& name);
  void addTab(std::vector<std::vector<EmojiDataRef>> sections, std::vector<std::string> titles, bool sticky);
  void clearEmojiTabView();
  void populateSearchResultTab(std::vector<EmojiDataRef> results);
  void resetSearchField();

  const PaneResources& resources_;
  runloop::RunLoop& loop_;  // the tiles' tool tips, the clicks' waits, the reports
  std::uint32_t productId_ = 0;
  std::uint32_t unitId_ = 0;
  std::uint32_t extendedModelId_ = 0;
  std::int32_t controlID_;
  std::int32_t currentAssignmentTaskID_;
  corv::QBAnalytics* analytics_;
  QPointer<CorvaneEmojiSegmentedControlView> emojiSectionsControl_;
  QPointer<QStackedWidget> emojiTabView_;
  QPointer<QLabel> selectedEmojiLabel_;
  QPointer<QLabel> selectedEmojiNameLabel_;
  QPointer<QLabel> groupNameLabel_;
  QPointer<CorvaneSearchFieldView> emojiSearchField_;
  int emojiListTrailing_ = 0;
  std::vector<std::unique_ptr<EmojiTabViewItemViewControllerCombined>> tabs_;
  std::int64_t selectedTabIndex_ = 0;
  std::shared_ptr<EmojiList> emojiList_;
  std::size_t emojiListCount_ = 0;
  std::optional<std::string> currentEmoji_;
  bool searching_ = false;
  std::vector<std::string> analyticsReports_;
};

}  // namespace prefpane
