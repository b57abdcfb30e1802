/*
 * Runs the emoji editor: it loads a catalogue, fills one tab per emoji group, swaps these for a
 * single result tab during a search, and writes the chosen emoji to the preferences through the
 * delegate. The controller's setDelegate should come before populateContents, which needs the
 * delegate and the task id found there to read the stored emoji. Tile clicks end in
 * emojiClickedEmojiCode, which updates the title, the analytics and the preferences. The stack
 * emojiTabView_ and the controllers in tabs_ are filled and emptied together.
 */
#include "Mac/PreferencePane/Assignment/Emoji/EmojiAssignmentViewController.h"

#include <QKeyEvent>

#include <algorithm>
#include <array>

#include "Mac/Common/Analytics/QBAnalytics.h"
#include "Mac/Common/AppKitAdditions/NSFont+CorvaneAdditions.h"
#include "Mac/Common/FoundationAdditions/NSLocale+CorvaneAdditions.h"
#include "Mac/CorvUIControls/NSColor+EmojiPickerAdditions.h"
#include "Mac/PreferencePane/Assignment/AssignmentKeys.h"
#include "Mac/PreferencePane/Assignment/Emoji/Controls/EmojiPickerPalette.h"
#include "Mac/PreferencePane/Assignment/Emoji/EmojiData/EmojiParser.h"
#include "Mac/PreferencePane/Assignment/Emoji/EmojiEditorSteps.h"
#include "Mac/PreferencePane/Assignment/Emoji/EmojiText.h"
#include "Mac/PreferencePane/Controls/ElidedText.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Helpers/PaneResources.h"
#include "Mac/PreferencePane/Helpers/PrefDeviceModel.h"
#include "Mac/PreferencePane/Helpers/WindowAnalytics.h"
#include "Platform/runloop/RunLoop.h"
#include "ui_EmojiAssignmentView.h"

namespace prefpane {

using emojipalette::paintDark;

namespace {

constexpr const char* kTag = "EmojiAssignmentViewController";
using emojisteps::kEmojiData;
using emojisteps::kEmojiDataName;
// Space kept between the tab list and the view's right edge once the search field has been
// entered.
constexpr int kSearchTrailing = 12;

// The catalogues there are, by region-neutral locale identifier; any other uses the first.
constexpr std::array<const char*, 9> kCatalogueLocales{"en_EN", "zh_CN", "zh_TW", "de_DE", "es_ES",
                                                       "fr_FR", "it_IT", "ja_JP", "nl_NL"};

struct TabImage {
  const char* group;
  const char* image;
};
// The tab bar's picture of a group; any other group's picture is named as the group.
constexpr TabImage kTabImages[] = {
    {"Smileys & Emotion", "Smileys _ Emotion"}, {"People & Body", "People _ Body"},
    {"Animals & Nature", "Animals _ Nature"},   {"Food & Drink", "Food"},
    {"Travel & Places", "Travel"},
};

// Matches the whole title exactly: "Food & Drink" gives "Food", while a title with no row, such as
// "Flags", comes back unchanged.
std::string imageNameOfGroup(const std::string& group) {
  for (const TabImage& row : kTabImages)
    if (group == row.group) return row.image;
  return group;
}

// The key is looked up as written and the translation is put in upper case afterwards, so the keys
// keep their normal spelling.
std::string localizedUpperTitle(const PaneResources& resources, const std::string& key) {
  return emojitext::localizedUpperCase(resources.XlocalizedStringForKey(key)).toStdString();
}

}  // namespace

EmojiAssignmentViewController::EmojiAssignmentViewController(std::int32_t taskId, std::shared_ptr<PrefDeviceModel> model,
                                                             std::int32_t controlId, const PaneResources& resources,
                                                             runloop::RunLoop& loop, corv::QBAnalytics* analytics)
    : resources_(resources), loop_(loop), controlID_(controlId), currentAssignmentTaskID_(taskId), analytics_(analytics) {
  // A null model is accepted and leaves the three ids at their initial values.
  if (model) {
    productId_ = model->modelId;
    unitId_ = model->unitId;
    extendedModelId_ = model->extendedModelId;
  }
  view_ = new QWidget;
  Ui::EmojiAssignmentView layout;
  layout.setupUi(view_);
  paintDark(view_);
  selectedEmojiLabel_ = layout.selectedEmojiLabel;
  selectedEmojiNameLabel_ = layout.selectedEmojiNameLabel;
  groupNameLabel_ = layout.groupNameLabel;
  emojiSearchField_ = layout.emojiSearchField;
  emojiSearchField_->setPlaceholderString(QString::fromStdString(resources.XlocalizedStringForKey("Search")));
  emojiSectionsControl_ = layout.emojiSectionsControl;
  emojiTabView_ = layout.emojiTabView;
  // Has to come last, because it styles and connects the widgets stored just above.
  awakeFromNib();
}

EmojiAssignmentViewController::~EmojiAssignmentViewController() {
  // The tab controllers go first, while the stack that holds their views still exists.
  tabs_.clear();
  // The view was created without a parent, so the controller deletes it itself.
  delete view_.data();
}

void EmojiAssignmentViewController::awakeFromNib() {
  selectedEmojiLabel_->setFont(emojitext::emojiFont(32));  // 24 points
  paintDark(selectedEmojiLabel_);
  selectedEmojiNameLabel_->setFont(CorvaneFonts::brownProBold(16));
  paintDark(selectedEmojiNameLabel_);
  groupNameLabel_->setFont(CorvaneFonts::brownProBold(12));
  paintDark(groupNameLabel_);
  groupNameLabel_->hide();
  emojiSearchField_->searchFieldBackgroundColor = EmojiPickerAdditions::tabBarBackgroundColor();
  emojiSearchField_->updateLayers();
  emojiSearchField_->setDelegate(this);
  emojiSearchField_->installEventFilter(this);
  // Passing this as the context ends the connection with the controller. Typing "a" and then "ab"
  // reports the start of a search once but runs searchFieldAction twice.
  QObject::connect(emojiSearchField_, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (!text.isEmpty() && !searching_) searchFieldDidStartSearching();
    searching_ = !text.isEmpty();
    searchFieldAction();
  });
}

// Follows the preferences down to this control's current assignment and takes that as the task id
// in place of the constructor's. A missing dictionary, entry or value, or one that isn't an
// integer, leaves the id unchanged.
void EmojiAssignmentViewController::setDelegate(AssignmentOptionsControllerDelegate* delegate) {
  OptionEditorBase::setDelegate(delegate);
  if (!delegate) return;
  const plist::Dictionary* controls = delegate->preferences().getDict(kAssignmentKeyControlIDPreferences);
  const plist::Dictionary* entry = controls ? controls->getDict(taskKeyOfTaskId(controlID_)) : nullptr;
  const plist::Value* current = entry ? entry->get(kAssignmentKeyCurrentAssignment) : nullptr;
  if (const auto task = current ? current->readInteger() : std::nullopt)
    currentAssignmentTaskID_ = static_cast<std::int32_t>(*task);
}

bool EmojiAssignmentViewController::eventFilter(QObject* watched, QEvent* event) {
  if (watched == emojiSearchField_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    // This clear still emits textChanged, whose handler resets searching_ and finds nothing to
    // search for; the next call then brings back the regular tabs.
    emojiSearchField_->clear();
    searchFieldDidEndSearching();
    // Returning true keeps the key press from reaching the field itself.
    return true;
  }
  return OptionEditorBase::eventFilter(watched, event);
}

// --- the catalogue and the tabs ------------------------------------------------------

std::shared_ptr<EmojiList> EmojiAssignmentViewController::getEmojiList(const PaneResources& resources,
                                                                       const corv::Locale& locale) {
  // A locale without an identifier becomes an empty string, which is not in the list and so leads
  // to the first catalogue. An identifier "de_DE" gives "EmojiDatabase_de_DE", while an unlisted
  // "pt_PT" gives "EmojiDatabase_en_EN".
  const std::string identifier = CorvaneAdditions::regionNeutralLocaleIdentifier(locale).value_or("");
  const bool known = std::find_if(kCatalogueLocales.begin(), kCatalogueLocales.end(), [&](const char* candidate) {
                       return identifier == candidate;
                     }) != kCatalogueLocales.end();
  const std::string name = std::string("EmojiDatabase_") + (known ? identifier : kCatalogueLocales[0]);
  auto list = EmojiParser().parseEmojiFile(resources.bundle().pathForResource(name, "txt"));
  // The list gets the locale asked for even when the fallback catalogue was read. A failed parse
  // is returned as null, which callers have to check.
  if (list) list->setLocale(locale);
  return list;
}

// An index past the last tab gives null, so callers have to check the result.
EmojiTabViewItemViewControllerCombined* EmojiAssignmentViewController::tabController(std::size_t index) const {
  return index < tabs_.size() ? tabs_[index].get() : nullptr;
}

// Sections and titles pair up by position, so both need the same length and order. The new tab
// takes the last place in the stack and in tabs_ alike.
void EmojiAssignmentViewController::addTab(std::vector<std::vector<EmojiDataRef>> sections,
                                           std::vector<std::string> titles, bool sticky) {
  auto tab = std::make_unique<EmojiTabViewItemViewControllerCombined>(loop_);
  tab->emojiArray = std::move(sections);
  tab->groupTitles = std::move(titles);
  tab->stickyHeader = sticky;
  tab->setDelegate(this);
  emojiTabView_->addWidget(tab->view());
  tabs_.push_back(std::move(tab));
}

void EmojiAssignmentViewController::clearEmojiTabView() {
  while (emojiTabView_->count() > 0) emojiTabView_->removeWidget(emojiTabView_->widget(0));
  // Taking a page out of a stacked widget doesn't delete it; dropping the controllers is a
  // separate step and comes after their views have left the stack.
  tabs_.clear();
}

void EmojiAssignmentViewController::populateRegularTabs() {
  // Without a catalogue no tabs are added.
  if (emojiList_ && emojiListCount_ > 0) {
    // The first tab carries two sections, the recommended emoji and group 0, so tab, group and
    // segment numbers stay equal: three groups make three tabs, and group 2 is in tab 2. This
    // needs an empty stack to start from. A group without data becomes an empty section.
    addTab({emojiList_->recommendedDataArray(), emojiList_->emojiDataArrayForGroupIndex(0).value_or(std::vector<EmojiDataRef>{})},
           {localizedUpperTitle(resources_, "Recommended"),
            localizedUpperTitle(resources_, emojiList_->emojiTitleForGroup(0).value_or(""))},
           false);
    for (std::size_t group = 1; group < emojiListCount_; ++group)
      addTab({emojiList_->emojiDataArrayForGroupIndex(group).value_or(std::vector<EmojiDataRef>{})},
             {localizedUpperTitle(resources_, emojiList_->emojiTitleForGroup(group).value_or(""))}, true);
  }
  // Returns to the tab chosen before a search cleared the stack; an index out of range is ignored.
  if (selectedTabIndex_ >= 0 && selectedTabIndex_ < emojiTabView_->count())
    emojiTabView_->setCurrentIndex(static_cast<int>(selectedTabIndex_));
}

void EmojiAssignmentViewController::populateContents() {
  emojiList_ = getEmojiList(resources_);
  // The count has to be set before populateRegularTabs, which builds nothing while it is 0.
  emojiListCount_ = emojiList_ ? emojiList_->emojiGroupCount() : 0;
  if (emojiListCount_ > 0) {
    // Segment 0 has a fixed picture; the others get theirs from the group's title.
    emojiSectionsControl_->setImageNameForSegment(resources_, std::string("Smileys _ Emotion"), 0);
    for (std::size_t group = 1; group < emojiListCount_; ++group)
      emojiSectionsControl_->setImageNameForSegment(
          resources_, imageNameOfGroup(emojiList_->emojiTitleForGroup(group).value_or("")),
          static_cast<std::int64_t>(group));
    emojiSectionsControl_->setDelegate(this);
  } else {
    paneLog(kTag, 1, "-[EmojiAssignmentViewController populateContents] no emoji catalogue");
  }
  populateRegularTabs();
  emojiSectionsControl_->setSelectedSegment(0);
  // Without a delegate the tabs are usable, but no stored emoji is read or shown.
  if (!delegate_) return;
  bool created = false;
  const auto stored =
      delegate_->readControlIDPreferencesAssignmentDataForTaskForKeySettingsUpdated(currentAssignmentTaskID_, kEmojiData, created);
  const std::string* emoji = stored ? stored->asString() : nullptr;
  // A missing value and one that isn't a string both count as no emoji, which leaves the label
  // empty.
  currentEmoji_ = emoji ? std::optional<std::string>(*emoji) : std::nullopt;
  selectedEmojiLabel_->setText(QString::fromStdString(currentEmoji_.value_or("")));
  const std::string name = emojiList_ && currentEmoji_ ? emojiList_->nameForEmoji(*currentEmoji_) : std::string();
  showSelectedEmojiName(emojitext::withUpperCaseFirstCharacter(QString::fromStdString(name)));
  // The read reports through created whether the delegate must be told of a change; this waits
  // until the label and name are up to date.
  if (created) delegate_->settingsUpdated();
}

// --- choosing ------------------------------------------------------------------------

// The picker's title: the chosen emoji's name, cut with an ellipsis when too long for its
// place (the whole name then its tool tip).
void EmojiAssignmentViewController::showSelectedEmojiName(const QString& name) {
  showElided(*selectedEmojiNameLabel_, name, *selectedEmojiNameLabel_);
}

// Takes the emoji from the button's text and its name from the tool tip. Clicking the same emoji
// twice writes the preferences twice but reports it to analytics once.
void EmojiAssignmentViewController::emojiClickedEmojiCode(EmojiTileButton* sender, const std::string& emojiCode) {
  sender->clearToolTip();
  const QString title = sender->text();
  const QString name = sender->toolTip().value_or(QString());
  selectedEmojiLabel_->setText(title);
  showSelectedEmojiName(emojitext::withUpperCaseFirstCharacter(name));
  // An empty currentEmoji_ compares unequal to any string, so the first choice counts as a change.
  if (title.toStdString() != currentEmoji_) {
    currentEmoji_ = title.toStdString();
    analyticsReports_.push_back(emojiCode);
    // An empty code is kept in analyticsReports_ but not sent to analytics.
    if (!emojiCode.empty())
      WindowAnalytics::record(analytics_,
                              "unicode_emoji_assignment " + emojiCode + " button " + std::to_string(controlID_),
                              [&](corv::QBAnalytics& analytics) {
                                analytics.unicodeEmojiAssignedForProductExtendedButtonID(emojiCode, productId_,
                                                                                         extendedModelId_, controlID_);
                              });
  }
  if (!delegate_) return;
  delegate_->setControlIDPreferencesAssignmentDataForTaskForKeyWithValue(currentAssignmentTaskID_, kEmojiData,
                                                                         title.toStdString());
  // The name is stored as the tool tip gives it, without the upper-case first letter used in the
  // title.
  delegate_->setControlIDPreferencesAssignmentDataForTaskForKeyWithValue(currentAssignmentTaskID_, kEmojiDataName,
                                                                         name.toStdString());
}

// The choice is written first and the report requested afterwards, so the report follows the new
// data. A double click takes the same steps and differs in passing true.
void EmojiAssignmentViewController::emojiValueChangedEmojiCode(EmojiTileButton* sender, const std::string& emojiCode) {
  emojiClickedEmojiCode(sender, emojiCode);
  if (delegate_) emojisteps::reportLater(loop_, this, false);
}

void EmojiAssignmentViewController::emojiDoubleClickedEmojiCode(EmojiTileButton* sender, const std::string& emojiCode) {
  emojiClickedEmojiCode(sender, emojiCode);
  if (delegate_) emojisteps::reportLater(loop_, this, true);
}

// --- tabs and search -----------------------------------------------------------------

void EmojiAssignmentViewController::resetSearchField() {
  emojiSearchField_->setSearchFieldBorderColor(EmojiPickerAdditions::unicodeEmojiSearchFieldNormalStateBorder());
  // Blocks textChanged while the text is cleared, so the handler doesn't run; that is why
  // searching_ is reset by hand below.
  const QSignalBlocker quiet(emojiSearchField_);
  emojiSearchField_->clear();
  searching_ = false;
}

void EmojiAssignmentViewController::didSegmentClickedIndex(CorvaneEmojiSegmentedControlView*, std::int64_t index) {
  resetSearchField();
  emojiSectionsControl_->setFocus();
  // One page is taken to mean the search result tab, so the groups are rebuilt. A catalogue with a
  // single group also ends up here and just gets its tab built again.
  if (emojiTabView_->count() == 1) {
    clearEmojiTabView();
    populateRegularTabs();
  }
  // Set after the rebuild, which selects the earlier tab; the clicked one then replaces it.
  selectedTabIndex_ = index;
  if (index >= 0 && index < emojiTabView_->count()) emojiTabView_->setCurrentIndex(static_cast<int>(index));
}

void EmojiAssignmentViewController::populateSearchResultTab(std::vector<EmojiDataRef> results) {
  const std::string title = localizedUpperTitle(resources_, "Search Results");
  // One section with one title, even when there are no results, so the stack holds a single page
  // during a search.
  addTab({std::move(results)}, {title}, true);
  groupNameLabel_->setText(QString::fromStdString(title));
}

void EmojiAssignmentViewController::corvaneSearchFieldBecomeFirstResponder(CorvaneSearchFieldView*) {
  // Entering the field replaces the groups with an empty result tab before anything is typed.
  clearEmojiTabView();
  populateSearchResultTab({});
  emojiListTrailing_ = kSearchTrailing;
  const QRect list = emojiTabView_->geometry();
  // Keeps the left edge and sets the width from the view: with the list at x 10 in a view 400
  // wide, 400 - 12 - 10 gives 378.
  emojiTabView_->setGeometry(list.x(), list.y(), view_->width() - emojiListTrailing_ - list.x(), list.height());
}

void EmojiAssignmentViewController::searchFieldAction() {
  const std::string text = emojiSearchField_->text().toStdString();
  // Empty text leaves the current tabs alone; the groups return through Escape or a click on a
  // segment.
  if (text.empty()) return;
  std::vector<EmojiDataRef> results =
      emojiList_ ? emojiList_->emojiDataArraySearchStringElementsNumber(text, kSearchLimit) : std::vector<EmojiDataRef>{};
  // The previous result tab has to go first, since addTab appends and the stack would otherwise
  // grow with each change of the text.
  clearEmojiTabView();
  populateSearchResultTab(std::move(results));
}

void EmojiAssignmentViewController::searchFieldDidStartSearching() {
  paneLog(kTag, 3, "-[EmojiAssignmentViewController searchFieldDidStartSearching:]");
}

// Searching doesn't touch selectedTabIndex_, so the rebuilt tabs open at the one shown before.
void EmojiAssignmentViewController::searchFieldDidEndSearching() {
  resetSearchField();
  emojiSectionsControl_->setFocus();
  clearEmojiTabView();
  populateRegularTabs();
}

// --- the class -----------------------------------------------------------------------

std::string EmojiAssignmentViewController::standardDescriptionTextForAssignmentData(const plist::Value* data,
                                                                                  const PaneResources& resources) {
  // Null data, a missing key and a value that isn't a string all lead to an empty emoji.
  const plist::Value* stored = data ? data->get(kEmojiData) : nullptr;
  const std::string emoji = stored && stored->asString() ? *stored->asString() : std::string();
  // Calls for the catalogue each time, as there is no controller here whose loaded list could be
  // used.
  const std::shared_ptr<EmojiList> list = getEmojiList(resources);
  const std::string name = list ? list->nameForEmoji(emoji) : std::string();
  // With no catalogue or no known name the emoji stands alone; with the name "grinning face" it is
  // followed by two spaces and "Grinning face".
  if (name.empty()) return emoji;
  return emoji + "  " + emojitext::withUpperCaseFirstCharacter(name);
}

// Fills a table of functions with which a caller can describe an assignment or create the editor
// without having an instance yet.
AssignmentOptionsEditorClass EmojiAssignmentViewController::editorClassForTask(std::int32_t taskId) {
  AssignmentOptionsEditorClass editor;
  editor.standardDescriptionTextForAssignmentData = [](const plist::Value* data, const PaneResources& resources) {
    return std::optional<std::string>(standardDescriptionTextForAssignmentData(data, resources));
  };
  // A copy of the function set above, so both descriptions give the same text.
  editor.emojiTaskDescriptionTextForAssignmentData = editor.standardDescriptionTextForAssignmentData;
  editor.customDescriptionTextForAssignmentData = [](const plist::Value*, const corv::ui::UIStrings&,
                                                    const PaneResources&) {
    // An empty string, not nullopt, so the caller receives a value.
    return std::optional<std::string>("");
  };
  // Captures the task id by value, because the function is called after this method has returned.
  editor.create = [taskId](std::shared_ptr<PrefDeviceModel> model,
                           std::int32_t controlId,
                           const EditorServices& services) -> std::unique_ptr<AssignmentOptionsControllerFactoryProtocol> {
    return std::make_unique<EmojiAssignmentViewController>(taskId, std::move(model), controlId, services.resources,
                                                           services.loop, services.analytics);
  };
  return editor;
}

}  // namespace prefpane
