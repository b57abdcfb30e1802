/*
 * Runs the popup in which the user picks the task of one control and edits that task's options.
 * Opening fills the radio list from the control's settings, then places and fades in the view,
 * with the task's editor if it has one. A pick is written into the delegate's preferences and
 * copied to the replicated controls before the delegate is told. Frames are computed from the
 * list, the notes and the editor, so the list must be filled and the editor's size known first.
 * The list is disabled during moves, and steps that must wait are queued with later().
 */
#include "Mac/PreferencePane/Assignment/Popup/AssignmentPopupViewController.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGraphicsOpacityEffect>

#include <algorithm>
#include <cmath>

#include "Mac/Common/Analytics/QBAnalytics.h"
#include "Mac/CorvUIControls/Deferred.h"
#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"
#include "Mac/PreferencePane/AgentLink/QBDaemonProxy.h"
#include "Mac/PreferencePane/AgentLink/QBUIDaemonInterface.h"
#include "Mac/PreferencePane/Assignment/AssignmentKeys.h"
#include "Mac/PreferencePane/Assignment/AssignmentModalNotice.h"
#include "Mac/PreferencePane/Assignment/AssignmentPictures.h"
#include "Mac/PreferencePane/Assignment/Lists/AssignmentListReader.h"
#include "Mac/PreferencePane/Assignment/Lists/AssignmentMergeUtility.h"
#include "Mac/PreferencePane/Assignment/Lists/OfferedAssignments.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Helpers/PaneResources.h"
#include "Mac/PreferencePane/Helpers/PrefDeviceModel.h"
#include "Mac/PreferencePane/Helpers/WindowAnalytics.h"

namespace prefpane::assignment {

namespace {
constexpr const char* kTag = "AssignmentPopupViewController";
using G = AssignmentPopupGeometry;

// The popup's own spacings (its interface file's constants).
constexpr double kTextTop = 16;
constexpr double kTextHeight = 20;
// The text ends at 16 + 20 = 36, which leaves 8 points between it and the list.
constexpr double kListTop = 44;
constexpr double kListLeft = 16;
constexpr double kMoreBottom = 12;
constexpr double kMoreHeight = 24;
constexpr double kMoreWidth = 96;
constexpr double kNoteToLine = 8;
constexpr double kNoteToBottom = 12;
constexpr double kApplyToAllWidth = 120;
constexpr double kSmallScrollerWidth = 11;
constexpr int kMoveMilliseconds = 250;

constexpr std::int64_t kTaskSearch = 45;
constexpr std::int64_t kTaskMultiPlatformSearch = 177;
constexpr std::int64_t kTaskMacScreenCapture = 155;
constexpr std::int64_t kTaskWeChatScreenCapture = 40003;
constexpr std::int64_t kTaskEmoji = 627;
constexpr std::int64_t kTaskGestureButton = 156;
constexpr std::int32_t kKeyboardDeviceType = 0;
constexpr std::uint32_t kDialKeyboard = 0x6B350;
// Tasks for which notice settings are handed out. The next list is a subset of it: those tasks
// raise the notice at the moment they are picked.
constexpr std::int64_t kNoticeTasks[] = {50, 156, 407, 601, 604, 623};
constexpr std::int64_t kHorizontalScrollingNoticeTasks[] = {623, 407, 50};

// The fallback stands in for a missing value and for one that is not an integer. Searches by id
// pass -1, so an entry without an id is not mistaken for task 0.
std::int64_t integerOf(const plist::Value* value, std::int64_t fallback = 0) {
  return value ? value->readInteger().value_or(fallback) : fallback;
}
bool flagOf(const plist::Dictionary& entry, const char* key) {
  const plist::Value* value = entry.get(key);
  return value && value->readBool().value_or(false);
}
std::string stringOf(const plist::Dictionary& entry, const char* key) {
  const plist::Value* value = entry.get(key);
  return value && value->asString() ? *value->asString() : std::string();
}
// The result points into the array given and is good only until that array is changed or refilled.
const plist::Dictionary* entryWithTask(const plist::Array& entries, std::int64_t task) {
  for (const plist::Value& entry : entries)
    if (entry.asDict() && integerOf(entry.get("taskId"), -1) == task) return entry.asDict();
  return nullptr;
}
}  // namespace

AssignmentPopupViewController::AssignmentPopupViewController(std::string nibName, std::shared_ptr<PrefDeviceModel> model,
                                                             ControlId controlId, bool forceListOpen,
                                                             const TaskIdMappings& taskIdMappings,
                                                             const EditorServices& services)
    : nibName_(std::move(nibName)),
      model_(std::move(model)),
      controlId_(std::move(controlId)),
      forceListOpen_(forceListOpen),
      mappings_(taskIdMappings),
      services_(services) {
  // A numeric control is keyed in the settings the way a task id is, so 196 becomes "0xc4"; a
  // named control such as "press" keeps its name.
  controlKey_ = std::holds_alternative<std::int32_t>(controlId_) ? taskKeyOfTaskId(std::get<std::int32_t>(controlId_))
                                                                  : std::get<std::string>(controlId_);
  configurable_ = [](std::int32_t) { return true; };
  // The link is captured by reference and must outlive this popup. The proxy is asked for at each
  // call, so a link that is down gives no defaults then but may give them later.
  defaultData_ = [&link = services.link](std::int32_t taskId) -> std::optional<plist::Dictionary> {
    std::shared_ptr<QBDaemonProxy> proxy = link.daemonProxy();
    if (!proxy) return std::nullopt;
    return proxy->defaultAssignmentDataForTask(taskId);
  };
}

AssignmentPopupViewControllerClass AssignmentPopupViewController::popupClass(const EditorServices& services) {
  // The services are copied into the factory, so it can be kept after the caller's own object is
  // gone.
  return [services](const std::string& nib, std::shared_ptr<PrefDeviceModel> model, std::int32_t controlId,
                 bool forceListOpen,
                 const TaskIdMappings& mappings) -> std::unique_ptr<AssignmentPopupViewControllerProtocol> {
    return std::make_unique<AssignmentPopupViewController>(nib, std::move(model), controlId, forceListOpen, mappings,
                                                           services);
  };
}

AssignmentPopupViewController::~AssignmentPopupViewController() {
  sorted_.clear();
  // A popup still open when its page goes: the page may be half gone, so the editor's
  // last word reaches no one.
  delegate_ = nullptr;
  // This runs after the delegate is cleared, so anything the editor reports while it shuts down
  // finds no delegate and changes no settings.
  if (editor_) {
    editor_->deInit();
    editor_.reset();
  }
  if (move_) move_->stop();
  if (fadeIn_) fadeIn_->stop();
  paneLog(kTag, 3, "[AssignmentPopupViewController dealloc]");
}

std::int32_t AssignmentPopupViewController::controlNumber() const {
  // A named control has no number and reports 0; its settings are reached through controlKey_
  // instead.
  return std::holds_alternative<std::int32_t>(controlId_) ? std::get<std::int32_t>(controlId_) : 0;
}

void AssignmentPopupViewController::later(std::function<void(AssignmentPopupViewController&)> step) {
  // The guarded pointer is tested when the step finally runs, so a step queued just before the
  // popup is destroyed does nothing.
  QPointer<AssignmentPopupViewController> self(this);
  corv::ui::performLater(this, [self, step = std::move(step)] {
    if (self) step(*self);
  });
}

// --- the view ------------------------------------------------------------------------

AssignmentPopupView* AssignmentPopupViewController::view() {
  // The widgets are made on the first call and reused afterwards. Until then their pointers are
  // null, which is why methods that can be called early test them.
  if (view_) return view_;
  view_ = new AssignmentPopupView;
  view_->setObjectName(QString::fromStdString(nibName_));
  view_->setAction([this](AssignmentPopupView* v) { popupViewAction(v); });
  // The popup is drawn dark, its texts light, as the window's popups are.
  view_->setRoundedPopupViewBackgroundColor(CorvaneAdditions::ostrelBlack());
  view_->setRoundedPopupViewLineColor(CorvaneAdditions::ostrelDarkGray());
  contents_ = new QWidget(view_);
  contents_->setObjectName("contentsView");
  currentText_ = new QLabel(contents_);
  currentText_->setObjectName("currentAssignmentText");
  // The palette is set on the contents widget because its labels inherit it, so the light text
  // needs setting once.
  QPalette light = contents_->palette();
  light.setColor(QPalette::WindowText, CorvaneAdditions::ostrelWhite());
  contents_->setPalette(light);
  table_ = new CorvaneCategorizedRadioTableView(contents_);
  table_->setObjectName("assignmentTable");
  moreLess_ = new QPushButton(contents_);
  moreLess_->setObjectName("moreLessButton");
  QObject::connect(moreLess_, &QPushButton::clicked, this, [this] { moreOrLessButtonWasPressed(); });
  showMoreLessTitle();
  applyToAllButton_ = new QPushButton(QString::fromStdString(localizedStringForKey("Apply to all")), contents_);
  applyToAllButton_->setObjectName("applyToAllButton");
  applyToAllButton_->setVisible(applyToAllVisible_);
  QObject::connect(applyToAllButton_, &QPushButton::clicked, this, [this] {
    if (delegate_) delegate_->applyToAllClicked();
  });
  bottomNote_ = new QLabel(contents_);
  bottomNote_->setObjectName("bottomText");
  bottomNote_->setWordWrap(true);
  bottomNote_->hide();
  // A list forced open is already complete, so there is nothing for the button to expand or
  // collapse.
  if (forceListOpen_) moreLess_->hide();
  return view_;
}

void AssignmentPopupViewController::setApplyToAllButtonVisible(bool visible) {
  // The wish is remembered as well as applied, so it can be set before the view exists; view()
  // then creates the button to match.
  applyToAllVisible_ = visible;
  if (applyToAllButton_) applyToAllButton_->setVisible(visible);
}

void AssignmentPopupViewController::popupViewAction(AssignmentPopupView* popup) {
  paneLog(kTag, 3, "[AssignmentPopupViewController popupViewAction]");
  if (!delegate_) return;
  // Clearing the action first means that a second dismissal, started by the close request below,
  // does not come back here. A missing action is also how a queued fade-in recognises that the
  // popup has been dismissed.
  popup->setAction({});
  if (fadeIn_) fadeIn_->stop();
  delegate_->requestPopupClose(popup->reasonForDismissing());
}

void AssignmentPopupViewController::deInit() {
  // Clicks that still arrive at the list after this no longer reach radioAction().
  if (table_) table_->setAction({});
}

void AssignmentPopupViewController::setModal(bool modal) {
  if (view_) view_->setModalMode(modal);
}

double AssignmentPopupViewController::superviewHeight() const {
  return view_ && view_->parentWidget() ? view_->parentWidget()->height() : 0;
}
double AssignmentPopupViewController::superviewWidth() const {
  // Without a page there is no right edge to keep off, so a huge width makes that limit
  // ineffective.
  return view_ && view_->parentWidget() ? view_->parentWidget()->width() : 1e9;
}

corv::ui::Rect AssignmentPopupViewController::currentFrame() const {
  // Qt measures from the top and the popup's geometry from the bottom, so the page's height is
  // needed to convert. A frame taken before the view has a parent is therefore not comparable with
  // one taken after.
  return view_ ? corv::ui::fromQt(QRectF(view_->geometry()), superviewHeight()) : corv::ui::Rect{};
}

// --- opening ---------------------------------------------------------------------------

void AssignmentPopupViewController::populateAssignmentWithPosition(QPoint topLeftInPage) {
  // The widgets have to exist before the list's action, the note and the layout below can touch
  // them.
  view();
  table_->setAction([this](CorvaneCategorizedRadioTableView*) { radioAction(); });
  requested_ = corv::ui::fromQt(QPointF(topLeftInPage), superviewHeight());
  // The width starts again at 392 for each opening. From here calculateRequiredViewWidth() can
  // only raise it, so the popup does not shrink when a narrower list follows.
  base_.width = G::kInitialWidth;
  allowPopulating_ = true;
  if (!bottomText_.empty()) {
    bottomNote_->setText(QString::fromStdString(bottomText_));
    QPalette palette = bottomNote_->palette();
    palette.setColor(QPalette::WindowText, CorvaneAdditions::ostrelLightGray());  // 5.5:1 on the popup's black
    bottomNote_->setPalette(palette);
    bottomNote_->show();
    moreLess_->hide();
  }
  // Allowed before the layout pass, which can already start the fade-in.
  view_->setRoundedPopupViewAllowDismissing(1);
  updateViewToAccommodateInternalUIUserClicked(true, false);
  updateMoreLessButtonEnabledState();
  // Shown only once laid out: its list's rows and headers get their widths from the
  // popup's frame.
  if (!fadeStarted_) {
    // Reached when the layout pass above has not started the fade. A task without an editor only
    // queues its repositioning, for instance, whereas one with an editor has already been placed
    // and is fading in.
    repositionFrameNoAnimation(requiredFrame());
    fadeIn([](AssignmentPopupViewController& self) { self.setAnimationInProgress(false); });
  }
  view_->show();
  view_->raise();
}

void AssignmentPopupViewController::moveToOrigin(QPoint topLeftInPage) {
  if (!view_) return;
  requested_ = corv::ui::fromQt(QPointF(topLeftInPage), superviewHeight());
  // The size is kept and only the corner moves. The right-edge limit is applied again, so the
  // popup can land left of the point asked for.
  const corv::ui::Rect current = currentFrame();
  repositionFrameNoAnimation(G::requiredFrame(requested_, current.size(), superviewWidth()));
}

QSize AssignmentPopupViewController::preferredViewSize() const {
  return QSize(static_cast<int>(std::lround(required_.width)), static_cast<int>(std::lround(required_.height)));
}

// --- settings --------------------------------------------------------------------------

plist::Dictionary& AssignmentPopupViewController::preferences() {
  // Without a delegate, callers still get a dictionary they may write to. It is emptied at each
  // such call, so nothing written there is carried over to the next.
  static plist::Dictionary none;
  if (!delegate_) {
    none = plist::Dictionary();
    return none;
  }
  return delegate_->preferences();
}

// The entry is a pointer into the delegate's live preferences, not a copy. Fetch it again after
// anything that may add or replace values there, as the readers of assignment data below do.
const plist::Dictionary* AssignmentPopupViewController::controlEntry() const {
  if (!delegate_) return nullptr;
  const plist::Dictionary* controls = delegate_->preferences().getDict(kAssignmentKeyControlIDPreferences);
  return controls ? controls->getDict(controlKey_) : nullptr;
}

// Unlike assignTask(), this creates nothing: a control without an entry gives null, and callers
// then leave the settings alone.
plist::Dictionary* AssignmentPopupViewController::mutableControlEntry() {
  if (!delegate_) return nullptr;
  plist::Value* controls = delegate_->preferences().get(kAssignmentKeyControlIDPreferences);
  plist::Value* entry = controls && controls->isDict() ? controls->get(controlKey_) : nullptr;
  return entry ? entry->asDict() : nullptr;
}

// Nullopt means that nothing readable is stored, which is not the same as a stored task 0. Callers
// that only need a number turn both into 0.
std::optional<std::int64_t> AssignmentPopupViewController::currentAssignment() const {
  const plist::Dictionary* entry = controlEntry();
  const plist::Value* value = entry ? entry->get(kAssignmentKeyCurrentAssignment) : nullptr;
  return value ? value->readInteger() : std::nullopt;
}

std::string AssignmentPopupViewController::localizedStringForKey(const std::string& key) const {
  // Texts given to this popup take precedence over the window's resources.
  if (const auto it = localized_.find(key); it != localized_.end()) return it->second;
  return services_.resources.XlocalizedStringForKey(key);
}

std::int64_t AssignmentPopupViewController::emojiTaskIDConvertor(std::int64_t taskId) const {
  if (taskId != kTaskEmoji) return taskId;
  const std::int64_t current = currentAssignment().value_or(0);
  // One row, 627, stands for tasks 217 to 220. With 218 stored the row reads as 218, so it is
  // found as the current task; with 50 stored it stays 627.
  return current >= 217 && current <= 220 ? current : kTaskEmoji;
}

// --- the task list ---------------------------------------------------------------------

// A row shows the task itself, the emoji row one of the emoji tasks, or a row of another
// id under the same task name (the lists name their tasks, and a few names have several ids).
bool AssignmentPopupViewController::rowStandsForTask(std::int64_t tag, std::int64_t task) const {
  if (emojiTaskIDConvertor(tag) == task) return true;
  const std::optional<std::string> name = mappings_.nameForTaskId(task);
  return tag != task && name && mappings_.nameForTaskId(tag) == name;
}

plist::Array AssignmentPopupViewController::defaultsAndRecommendedAssignments(bool all) const {
  // A list name in the control's entry takes precedence over its own dictionary of tasks, which is
  // consulted only when no name is given.
  const plist::Dictionary* entry = controlEntry();
  const plist::Value* list = entry ? entry->get(kDaemonKeyAssignmentList) : nullptr;
  return defaultsAndRecommendedAssignmentsListName(
      all, list && list->asString() ? std::optional<std::string>(*list->asString()) : std::nullopt);
}

plist::Array AssignmentPopupViewController::defaultsAndRecommendedAssignmentsListName(
    bool all, const std::optional<std::string>& listName) const {
  const plist::Dictionary* control = controlEntry();
  plist::Array entries;
  if (listName) {
    std::optional<std::string> defaultTask;
    if (control)
      if (const plist::Value* d = control->get(kDaemonKeyDefaultTask); d && d->asString()) defaultTask = *d->asString();
    AssignmentListReader reader(services_.resources);
    entries = reader.listFromAssignmentListDefaultTaskTaskIdMappingsLocalizedStringForKey(
        *listName, defaultTask, mappings_, [this](const std::string& key) { return localizedStringForKey(key); });
  } else if (const plist::Dictionary* assignments = control ? control->getDict(kAssignmentKeyAssignments) : nullptr) {
    entries = entriesOfOfferedAssignments(*assignments, mappings_,
                                          [this](const std::string& key) { return localizedStringForKey(key); });
  }
  // Merging comes before the split into groups, so the further entries are grouped by the same
  // rules as the control's own.
  AssignmentMergeUtility::mergeAdditionalAssignmentsFromArrayIntoArrayReplaceCategories(additional_, entries,
                                                                                       {"recommended"});
  plist::Array defaults, recommended, main, last;
  // One entry with a category is enough to treat the whole list as categorised. The default flag,
  // the recommendation rank and the sorting below are then not used, because the merged order is
  // what counts.
  const bool categorised = std::any_of(entries.begin(), entries.end(), [](const plist::Value& e) {
    return e.asDict() && !stringOf(*e.asDict(), "category").empty();
  });
  for (plist::Value& value : entries) {
    const plist::Dictionary* e = value.asDict();
    if (!e) continue;
    if (categorised) {
      if (stringOf(*e, "category") == "recommended")
        recommended.push_back(value);
      else if (flagOf(*e, "last"))
        last.push_back(value);
      else
        main.push_back(value);
      continue;
    }
    // Only the first default is kept; another one is logged and left out of the list. The tests
    // run in order, so an entry flagged both recommended and last ends up among the recommended.
    if (flagOf(*e, "default")) {
      if (defaults.empty())
        defaults.push_back(value);
      else
        paneLog(kTag, 1, "-- cannot have multiple default tasks.");
    } else if (integerOf(e->get(kDaemonKeyRecommendedAssignment)) > 0) {
      recommended.push_back(value);
    } else if (flagOf(*e, "last")) {
      last.push_back(value);
    } else {
      main.push_back(value);
    }
  }
  if (!categorised) {
    // Lower ranks come first, and the stable sort keeps equal ranks in list order: ranks 3, 1, 1
    // become 1, 1, 3 with the two ones unswapped.
    std::stable_sort(recommended.begin(), recommended.end(), [](const plist::Value& a, const plist::Value& b) {
      return integerOf(a.get(kDaemonKeyRecommendedAssignment)) < integerOf(b.get(kDaemonKeyRecommendedAssignment));
    });
    std::stable_sort(main.begin(), main.end(), [](const plist::Value& a, const plist::Value& b) {
      return stringOf(*a.asDict(), "localizedTaskName") < stringOf(*b.asDict(), "localizedTaskName");
    });
  }
  // The collapsed list is the default followed by the recommended tasks. With all set, the main
  // group and then the last group are added beneath them.
  plist::Array result = std::move(defaults);
  for (auto* group : {&recommended, &main, &last}) {
    if (!all && group != &recommended) continue;
    for (plist::Value& v : *group) result.push_back(std::move(v));
  }
  return result;
}

void AssignmentPopupViewController::populateAssignmentRadioMatrix() {
  // The flag works once: the fill at the end clears it, and opening, expanding or picking sets it
  // again. Several layout paths can ask for a fill, and the repeated requests stop here.
  if (!allowPopulating_) {
    paneLog(kTag, 3, "-- matrix already populated. Exiting");
    return;
  }
  table_->setRadioCellTextOffsetY(4);
  table_->categoryHeadersUpperCase = true;
  std::int64_t current = currentAssignment().value_or(0);
  // Only the local value changes, so row 177 is selected on a keyboard while the settings still
  // hold 45. Nothing is written by merely opening the popup.
  if (current == kTaskSearch && model_ && model_->deviceType == kKeyboardDeviceType) {
    current = kTaskMultiPlatformSearch;
    paneLog(kTag, 3, "Task is vurov::TaskId::Search on a keyboard device. Upgrading to MultiPlatformSearch.");
  }
  currentText_->setText(QString::fromStdString(localizedStringForKey(mappings_.nameForTaskId(current).value_or(""))));
  // When a single task is to be shown, the full list is needed too, because that task may lie
  // outside the collapsed one.
  sorted_ = defaultsAndRecommendedAssignments(expanded_ || forceListOpen_ || onlyShowCurrentTask_);
  if (onlyShowCurrentTask_) {
    std::erase_if(sorted_, [&](const plist::Value& e) { return integerOf(e.get("taskId"), -1) != current; });
    setViewExpanded(false);
  } else {
    determineViewExpandedStateForCurrentTaskId(current);
  }
  // A task the list does not offer (stored by an older list, another computer, or a
  // model's default the list lacks) is still what the control does: it heads the list,
  // selected, so that opening the popup shows it and changes nothing.
  if (currentAssignment() && !std::any_of(sorted_.begin(), sorted_.end(), [&](const plist::Value& e) {
        return rowStandsForTask(integerOf(e.get("taskId"), -1), current);
      })) {
    paneLog(kTag, 3, "-- current task %lld is not listed: shown at the top", static_cast<long long>(current));
    // The default flag has an effect later: it makes isSelectedTaskDefaultOrRecommended() accept
    // this row, so the button that collapses the list is not disabled on its account. Having no
    // category, the row also gets no header.
    plist::Dictionary shown{{"taskId", current},
                            {"localizedTaskName", localizedStringForKey(mappings_.nameForTaskId(current).value_or(""))},
                            {"default", true}};
    sorted_.insert(sorted_.begin(), plist::Value(std::move(shown)));
  }

  // The row of the current task: its own, else one under its name.
  std::optional<std::int64_t> shownTask;
  // An exact match ends the search at once. A row that only shares the task's name is remembered,
  // the first such row winning, and is used if no exact match follows.
  for (const plist::Value& e : sorted_) {
    const std::int64_t task = integerOf(e.get("taskId"), -1);
    if (emojiTaskIDConvertor(task) == current) {
      shownTask = task;
      break;
    }
    if (!shownTask && rowStandsForTask(task, current)) shownTask = task;
  }

  table_->removeAllRows();
  std::string previousCategory;
  for (const plist::Value& value : sorted_) {
    const plist::Dictionary* e = value.asDict();
    if (!e) continue;
    QString openedHeader;
    // A header is added wherever the category differs from the one before it, so the entries have
    // to arrive grouped by category.
    if (const plist::Value* category = e->get("category"); category && category->asString() &&
                                                           *category->asString() != previousCategory) {
      std::string text = stringOf(*e, "localizedCategoryName");
      if (text.empty()) text = localizedStringForKey(*category->asString());
      openedHeader = QString::fromStdString(text);
      table_->addCategoryHeaderWithString(openedHeader);
      previousCategory = *category->asString();
    }
    std::int64_t tag = integerOf(e->get("taskId"));
    // If row 40003 is already present, an entry for 155 takes its tag and then drops out as a
    // duplicate below. The two never show together, and if 155 is the current task, the selection
    // falls on row 40003.
    if (tag == kTaskMacScreenCapture && table_->hasRadioWithTag(kTaskWeChatScreenCapture)) tag = kTaskWeChatScreenCapture;
    const std::string name = stringOf(*e, "localizedTaskName");
    paneLog(kTag, 4, "-- adding item with name: %s", name.c_str());
    if (table_->hasRadioWithTag(static_cast<std::uint32_t>(tag))) {
      paneLog(kTag, 1, "-- duplicate task ID: %lld", static_cast<long long>(tag));
      if (!openedHeader.isEmpty()) table_->removeCategoryHeaderWithString(openedHeader);
    } else {
      table_->addRadioButtonWithStringWithTag(QString::fromStdString(name), static_cast<std::uint32_t>(tag));
    }
    // The comparison uses the entry's own id but the selection uses the tag, since the two differ
    // when the tag was replaced above.
    if (shownTask && integerOf(e->get("taskId"), -1) == *shownTask) {
      table_->setSelectedTag(static_cast<std::int32_t>(tag));
      paneLog(kTag, 3, "-- selecting item with name: %s", name.c_str());
    }
  }
  allowPopulating_ = false;
  table_->reloadData();
}

const AssignmentOptionsEditorClass* AssignmentPopupViewController::selectedClass() const {
  // Null means either that no row is selected or that the selected task has no editor.
  if (!table_ || table_->selectedTag() < 0) return nullptr;
  return services_.optionEditors.findClassFromTid(emojiTaskIDConvertor(table_->selectedTag()));
}

void AssignmentPopupViewController::determineViewExpandedStateForCurrentTaskId(std::int64_t current) {
  // This can open the list but never closes it, so an expansion chosen by the user survives a
  // refill.
  if (expanded_) return;
  const plist::Dictionary* listed = entryWithTask(sorted_, current);
  const AssignmentOptionsEditorClass* editor = services_.optionEditors.findClassFromTid(current);
  bool expand = false;
  if (!listed) {
    expand = true;
    paneLog(kTag, 3, "Task %d is not found in default / recommended, and controller can remain collapsed. Need to expand.",
            static_cast<int>(current));
  } else if (editor && !editor->canRemainCollapsed && editor->assignmentScrollBarOnLeft) {
    expand = true;
    paneLog(kTag, 3, "Task %d is %s in default / recommended, or controller requires expanding. Need to expand.",
            static_cast<int>(current), "listed");
  }
  if (!expand) return;
  setViewExpanded(true);
  // The entries were fetched for the collapsed list, so they have to be fetched again now that the
  // rest is wanted.
  sorted_ = defaultsAndRecommendedAssignments(true);
}

void AssignmentPopupViewController::setViewExpanded(bool expanded) {
  // The first call has no earlier state and counts as unchanged. If the popup opens expanded and
  // the user then collapses it, the values are true and true, then true and false.
  previousExpanded_ = previousExpandedSet_ ? expanded_ : expanded;
  previousExpandedSet_ = true;
  expanded_ = expanded;
  showMoreLessTitle();
}

// "More" or "Less" with its chevron, as the popup stands: also before any expanding, or a
// popup that opens collapsed shows a blank button.
void AssignmentPopupViewController::showMoreLessTitle() {
  if (!moreLess_) return;
  moreLess_->setText(QString::fromStdString(localizedStringForKey(expanded_ ? "Less" : "More")));
  showControlPicture(services_.resources, moreLess_, moreLessChevron(expanded_, true));
}

void AssignmentPopupViewController::moreOrLessButtonWasPressed() {
  setViewExpanded(!expanded_);
  paneLog(kTag, 3, "[AssignmentPopupViewController moreOrLessButtonWasPressed] - new state = %s",
          expanded_ ? "expanded" : "collapsed");
  // Without this the refill would be refused, and the list would keep the rows of the previous
  // state.
  allowPopulating_ = true;
  updateViewToAccommodateInternalUIUserClicked(false, true);
}

bool AssignmentPopupViewController::isSelectedTaskDefaultOrRecommended() const {
  if (sorted_.empty()) {
    paneLog(kTag, 0, "self.arraySortedAssignments is nil!!!");
    return false;
  }
  const plist::Dictionary* e = table_ ? entryWithTask(sorted_, table_->selectedTag()) : nullptr;
  // These are the same marks that put an entry into the collapsed list, so true means that the
  // selected row would still be there after collapsing.
  return e && (flagOf(*e, "default") || stringOf(*e, "category") == "recommended" ||
               integerOf(e->get(kDaemonKeyRecommendedAssignment)) > 0);
}

void AssignmentPopupViewController::updateMoreLessButtonEnabledState() {
  if (!expanded_ || !moreLess_) return;
  if (table_->selectedTag() < 0) {
    paneLog(kTag, 0, "-- no radio button selected!");
    return;
  }
  // Collapsing must not hide the selected row, so the button is enabled only when that row belongs
  // to the collapsed list. An open editor whose class cannot remain collapsed also keeps it
  // disabled.
  bool enabled = isSelectedTaskDefaultOrRecommended();
  if (editor_ && editorTask_) {
    const AssignmentOptionsEditorClass* open = services_.optionEditors.findClassFromTid(*editorTask_);
    if (open && open->assignmentScrollBarOnLeft && !open->canRemainCollapsed) enabled = false;
  }
  moreLess_->setEnabled(enabled);
  showControlPicture(services_.resources, moreLess_, moreLessChevron(true, enabled));
  QPalette palette = moreLess_->palette();
  palette.setColor(QPalette::ButtonText, enabled ? CorvaneAdditions::ostrelCiano() : CorvaneAdditions::ostrelLightGray());
  moreLess_->setPalette(palette);
}

// --- choosing --------------------------------------------------------------------------

void AssignmentPopupViewController::radioAction() {
  allowPopulating_ = true;
  if (table_->selectedTag() < 0) {
    paneLog(kTag, 0, "-- no radio button selected!");
    return;
  }
  if (!table_->isEnabled()) {
    paneLog(kTag, 0, "-- table view is disabled. Why can we click on it??");
    return;
  }
  const std::int64_t task = emojiTaskIDConvertor(table_->selectedTag());
  // previousTaskId_ is set when a selection is shown, on opening as well, so clicking the row that
  // is already current writes and reports nothing.
  if (task == previousTaskId_) {
    paneLog(kTag, 3, "-- selecting already selected task - no change needed. Exiting.");
    return;
  }
  // From here on, parameters created for a task count as a change by the user; see the reader of
  // assignment data.
  userPicked_ = true;
  // Fetched together with the task it belongs to, so that createDefaultAssignmentDataForTask() can
  // use the answer without asking the agent again. It is ignored there if the ids differ.
  defaultAssignmentData_ = defaultData_ ? defaultData_(static_cast<std::int32_t>(task)) : std::nullopt;
  defaultAssignmentDataTask_ = static_cast<std::int32_t>(task);
  if (taskDataIsComplete(task)) {
    pendingTask_.reset();
    assignTask(task);
  } else {
    // Its editor shows, and the task is assigned once the editor has given it what it needs.
    paneLog(kTag, 3, "-- task %lld needs its editor's value first: not assigned yet", static_cast<long long>(task));
    // The settings keep the old task for now. settingsUpdatedWithContext() assigns this one when
    // the editor reports a change and the data has become complete; another pick replaces it or
    // clears it.
    pendingTask_ = task;
  }
  currentText_->setText(QString::fromStdString(localizedStringForKey(mappings_.nameForTaskId(task).value_or(""))));
  if (std::find(std::begin(kHorizontalScrollingNoticeTasks), std::end(kHorizontalScrollingNoticeTasks), task) !=
      std::end(kHorizontalScrollingNoticeTasks)) {
    // The notice settings are empty unless this flag is set, so it goes first. They are also
    // chosen by the stored assignment, which is why this comes after assignTask().
    notificationShow_ = true;
    showModalNotificationForHost(this, this, kTag);
  }
  updateSelectedTaskUserClicked(false, true);
  updateMoreLessButtonEnabledState();
}

bool AssignmentPopupViewController::taskDataIsComplete(std::int64_t task) const {
  const AssignmentOptionsEditorClass* editor = services_.optionEditors.findClassFromTid(task);
  // A task without an editor, or whose editor class has no completeness check, needs no further
  // data. Otherwise the check decides, and it is handed null when nothing is stored for the task.
  if (!editor || !editor->assignmentDataIsComplete) return true;
  const plist::Dictionary* entry = controlEntry();
  const plist::Dictionary* data = entry ? entry->getDict(kAssignmentKeyAssignmentData) : nullptr;
  return editor->assignmentDataIsComplete(data ? data->get(taskKeyOfTaskId(task)) : nullptr);
}

// The order matters: the delegate hears of the change while the old task is still stored, then the
// new one is written and replicated, and only then is the update announced. One announcement thus
// covers this control and its copies.
void AssignmentPopupViewController::assignTask(std::int64_t task) {
  if (applyToAllVisible_) applyToAllBadge_ = true;
  const std::uint32_t modelId = model_ ? model_->modelId : 0;
  const std::uint32_t extendedModelId = model_ ? model_->extendedModelId : 0;
  const auto taskId = static_cast<std::uint32_t>(task);
  // The three named dial actions of this model are reported by name. Other controls are reported
  // by number, which would be 0 for a named one.
  if (modelId == kDialKeyboard && (controlKey_ == "press" || controlKey_ == "pressandrotate" || controlKey_ == "rotate")) {
    WindowAnalytics::record(services_.analytics, "vantor_remap " + controlKey_ + " " + taskKeyOfTaskId(task),
                            [&](corv::QBAnalytics& analytics) {
                              analytics.vantorEventRemappedToTaskForProductExtended(controlKey_, taskId, modelId,
                                                                                    extendedModelId);
                            });
  } else {
    const AssignmentWindow* shown = window();
    const bool colvet = shown && shown->isInColvetEditingMode();
    WindowAnalytics::record(services_.analytics, "button_remap " + controlKey_ + " " + taskKeyOfTaskId(task),
                            [&](corv::QBAnalytics& analytics) {
                              analytics.buttonRemappedToTaskForProductExtendedColvet(
                                  plist::Value(static_cast<std::int64_t>(controlNumber())), taskId, modelId,
                                  extendedModelId, colvet);
                            });
  }
  if (delegate_) delegate_->settingsWillChangeForControlIdAndTaskId(controlNumber(), task);
  if (delegate_) {
    // Missing or malformed levels are replaced by empty dictionaries on the way down, so a control
    // without stored settings can still be assigned a task.
    plist::Value& controls = delegate_->preferences()[kAssignmentKeyControlIDPreferences];
    if (!controls.isDict()) controls = plist::Dictionary();
    plist::Value& entry = (*controls.asDict())[controlKey_];
    if (!entry.isDict()) entry = plist::Dictionary();
    entry.set(kAssignmentKeyCurrentAssignment, task);
    paneLog(kTag, 3, "-- updating self.preferences[%s][%s][%s] at %p = %d", kAssignmentKeyControlIDPreferences,
            controlKey_.c_str(), kAssignmentKeyCurrentAssignment, static_cast<void*>(&delegate_->preferences()),
            static_cast<int>(task));
  }
  replicateControlIDs();
  if (delegate_) {
    paneLog(kTag, 3, "-- settings updated in self.preferences at %p", static_cast<void*>(&delegate_->preferences()));
    delegate_->settingsUpdated();
  }
}

void AssignmentPopupViewController::replicateControlIDs() {
  if (!table_ || table_->selectedTag() < 0) {
    paneLog(kTag, 0, "-- no radio button selected!");
    return;
  }
  const plist::Dictionary* entry = controlEntry();
  // The entry itself names the controls that follow it; without such a list there is nothing to
  // do. A non-null entry also implies a delegate, which the access below relies on.
  const plist::Array* targets = entry ? entry->getArray(kDaemonKeyReplicateAssignmentToControlIds) : nullptr;
  if (!targets) return;
  const plist::Value data = entry->get(kAssignmentKeyAssignmentData) ? *entry->get(kAssignmentKeyAssignmentData)
                                                                      : plist::Value(plist::Dictionary());
  // Both the data and the ids are copied out first, because the loop changes the same preferences
  // they were read from.
  const std::vector<plist::Value> ids = *targets;
  plist::Value* controls = delegate_->preferences().get(kAssignmentKeyControlIDPreferences);
  for (const plist::Value& id : ids) {
    const std::optional<std::int64_t> r = id.readInteger();
    if (!r) continue;
    plist::Value* target = controls->get(taskKeyOfTaskId(*r));
    // Controls that have no entry are passed over; replication updates settings but does not
    // create any.
    if (!target || !target->isDict()) continue;
    target->set(kAssignmentKeyCurrentAssignment, static_cast<std::int64_t>(table_->selectedTag()));
    target->set(kAssignmentKeyAssignmentData, data);  // a value copy: independent of this control's
  }
}

// Called when an editor has changed values. A waiting task is assigned if its data is now
// complete, an incomplete one is not announced, and a plain change of the current task's values is
// replicated and passed on with its context.
void AssignmentPopupViewController::settingsUpdatedWithContext(std::int32_t context) {
  if (!delegate_) return;
  if (pendingTask_) {
    if (!taskDataIsComplete(*pendingTask_)) {
      paneLog(kTag, 3, "-- task %lld still lacks its editor's value: nothing stored", static_cast<long long>(*pendingTask_));
      return;
    }
    const std::int64_t task = *pendingTask_;
    // Cleared before the assignment, so that a report arriving during it is not taken for the same
    // waiting task again. assignTask() announces the change itself, hence the return afterwards.
    pendingTask_.reset();
    assignTask(task);
    return;
  }
  if (const std::optional<std::int64_t> current = currentAssignment(); current && !taskDataIsComplete(*current)) {
    paneLog(kTag, 3, "-- task %lld lacks its editor's value: its last one stays stored", static_cast<long long>(*current));
    return;
  }
  if (applyToAllVisible_) applyToAllBadge_ = true;
  replicateControlIDs();
  delegate_->settingsUpdatedWithContext(context);
}

void AssignmentPopupViewController::enableAssignmentRadios(bool enabled) {
  if (table_) table_->setEnabled(enabled);
}

void AssignmentPopupViewController::createDefaultAssignmentDataForTask(std::int32_t taskId) {
  plist::Dictionary* entry = mutableControlEntry();
  const plist::Dictionary* data = entry ? entry->getDict(kAssignmentKeyAssignmentData) : nullptr;
  if (!data)
    paneLog(kTag, 3, "==> Assignment data section for controlId: %s does not exist yet. Creating it.", controlKey_.c_str());
  else
    paneLog(kTag, 3, "==> Assignment data section for controlId: %s and taskId: %d does not exist yet. Creating it.",
            controlKey_.c_str(), taskId);
  // With no entry for the control there is no place for the defaults, and nothing is created.
  if (!entry || !defaultData_) return;
  // The agent's defaults of this task: those fetched at the choice when they were for it.
  if (!defaultAssignmentData_ || defaultAssignmentDataTask_ != taskId) {
    defaultAssignmentData_ = defaultData_(taskId);
    defaultAssignmentDataTask_ = taskId;
  }
  if (!defaultAssignmentData_) return;
  // Adding the section can move values inside the entry, so pointers taken before this call, here
  // or in a caller, must not be used after it.
  plist::Value& section = (*entry)[kAssignmentKeyAssignmentData];
  if (!section.isDict()) section = plist::Dictionary();
  section.set(taskKeyOfTaskId(taskId), *defaultAssignmentData_);
}

std::optional<plist::Value> AssignmentPopupViewController::readControlIDPreferencesAssignmentDataForTaskForKeySettingsUpdated(
    std::int32_t taskId, const std::string& key, bool& settingsUpdated) {
  const std::string taskKey = taskKeyOfTaskId(taskId);
  const plist::Dictionary* entry = controlEntry();
  const plist::Dictionary* data = entry ? entry->getDict(kAssignmentKeyAssignmentData) : nullptr;
  if (!data || !data->contains(taskKey)) {
    createDefaultAssignmentDataForTask(taskId);
    // Parameters made for the task the control already does, while the popup opens, are
    // the agent's own defaults and no change of the user's: they go out with the next one.
    if (userPicked_) settingsUpdated = true;
    // Both pointers are read again because creating the defaults may have changed the dictionaries
    // they pointed into. If the agent gave none, the data is still absent and the result is
    // nullopt.
    entry = controlEntry();
    data = entry ? entry->getDict(kAssignmentKeyAssignmentData) : nullptr;
  }
  const plist::Dictionary* task = data ? data->getDict(taskKey) : nullptr;
  const plist::Value* value = task ? task->get(key) : nullptr;
  paneLog(kTag, 3, "-- read preferences[%s][%s][%s][%s][%s] = %s", kAssignmentKeyControlIDPreferences,
          controlKey_.c_str(), kAssignmentKeyAssignmentData, taskKey.c_str(), key.c_str(),
          value ? value->describe().c_str() : "nil");
  return value ? std::optional<plist::Value>(*value) : std::nullopt;
}

void AssignmentPopupViewController::setControlIDPreferencesAssignmentDataForTaskForKeyWithValue(std::int32_t taskId,
                                                                                               const std::string& key,
                                                                                               plist::Value value) {
  const std::string taskKey = taskKeyOfTaskId(taskId);
  plist::Dictionary* entry = mutableControlEntry();
  const plist::Dictionary* data = entry ? entry->getDict(kAssignmentKeyAssignmentData) : nullptr;
  // The task's defaults go in first, so a single written key joins a full set of parameters
  // instead of standing alone.
  if (!data || !data->contains(taskKey)) createDefaultAssignmentDataForTask(taskId);
  entry = mutableControlEntry();
  plist::Value* section = entry ? entry->get(kAssignmentKeyAssignmentData) : nullptr;
  plist::Value* task = section && section->isDict() ? section->get(taskKey) : nullptr;
  if (!task || !task->isDict()) return;  // nothing to write into: the agent gave no defaults
  paneLog(kTag, 3, "-- write preferences[%s][%s][%s][%s][%s] = %s", kAssignmentKeyControlIDPreferences,
          controlKey_.c_str(), kAssignmentKeyAssignmentData, taskKey.c_str(), key.c_str(), value.describe().c_str());
  // This changes the stored value but tells no one; the change is replicated and announced through
  // settingsUpdatedWithContext().
  task->set(key, std::move(value));
}

std::optional<plist::Dictionary> AssignmentPopupViewController::notificationDialogSettingsForReason(std::uint32_t) {
  const std::int64_t current = currentAssignment().value_or(0);
  const bool noticeTask =
      std::find(std::begin(kNoticeTasks), std::end(kNoticeTasks), current) != std::end(kNoticeTasks);
  // No notice is expressed as an empty dictionary, not as nullopt.
  if (!notificationShow_ || !delegate_ || !delegate_->notificationSettings() || !noticeTask) return plist::Dictionary();
  plist::Dictionary settings = *delegate_->notificationSettings();
  const std::string format = localizedStringForKey("Virtual Horisontal Scrolling Warning Text");
  const std::string name = localizedStringForKey(mappings_.nameForTaskId(current).value_or(""));
  std::string info = format;
  // The first placeholder is two characters long and is replaced by the task's text; a format
  // without one is used as it is. The settings are a copy, so the delegate's template keeps its
  // wording.
  if (const auto at = info.find("%@"); at != std::string::npos) info.replace(at, 2, name);
  settings.set("notificationInfo", info);
  return settings;
}

plist::Dictionary AssignmentPopupViewController::currentPopupSettings() const {
  // A chosen task not assigned yet is not the control's: the assigned one is.
  const std::int64_t task =
      pendingTask_ ? currentAssignment().value_or(0) : emojiTaskIDConvertor(table_ ? table_->selectedTag() : 0);
  // The result has the shape of the full preferences but holds this control alone, and of its data
  // the part for this one task, if there is any.
  plist::Dictionary control{{kAssignmentKeyCurrentAssignment, task}};
  const plist::Dictionary* entry = controlEntry();
  const plist::Dictionary* data = entry ? entry->getDict(kAssignmentKeyAssignmentData) : nullptr;
  if (const plist::Value* taskData = data ? data->get(taskKeyOfTaskId(task)) : nullptr)
    control.set(kAssignmentKeyAssignmentData, plist::Dictionary{{taskKeyOfTaskId(task), *taskData}});
  plist::Dictionary settings{{kAssignmentKeyControlIDPreferences, plist::Dictionary{{controlKey_, control}}}};
  if (editor_)
    if (std::optional<plist::Dictionary> more = editor_->additionalAssignmentSettings())
      for (const auto& [key, value] : *more) {
        plist::Value* mine = settings.get(key);
        if (mine && mine->isDict() && value.isDict()) {
          // Dictionaries present on both sides are merged level by level; elsewhere the editor's
          // value wins. With {a: {x: 1}} here and {a: {y: 2}} from the editor, the result is {a:
          // {x: 1, y: 2}}. A std::function is used because the step calls itself.
          std::function<void(plist::Value&, const plist::Value&)> merge = [&](plist::Value& into, const plist::Value& from) {
            for (const auto& [k, v] : *from.asDict()) {
              plist::Value* there = into.get(k);
              if (there && there->isDict() && v.isDict())
                merge(*there, v);
              else
                into.set(k, v);
            }
          };
          merge(*mine, value);
        } else {
          settings.set(key, value);
        }
      }
  return settings;
}

// --- editors ---------------------------------------------------------------------------

bool AssignmentPopupViewController::taskNeedsEditor(std::int64_t taskId) const {
  // Both conditions count: an editor class has to be registered for the task, and configurable_
  // has to allow it. By default it allows any task.
  return services_.optionEditors.findClassFromTid(taskId) && configurable_ &&
         configurable_(static_cast<std::int32_t>(taskId));
}

void AssignmentPopupViewController::setAnimationInProgress(bool running) {
  // The list is disabled for as long as the mark is set, so no pick arrives in the middle of a
  // move. Each path that sets it must therefore end in one that clears it, or the list stays dead.
  animating_ = running;
  if (table_) table_->setEnabled(!running);
}

void AssignmentPopupViewController::updateSelectedTaskUserClicked(bool first, bool userClicked) {
  notificationShow_ = true;
  if (table_->selectedTag() < 0) {
    // Nothing is assigned yet: the list waits for the user's pick, which alone writes.
    paneLog(kTag, 0, "-- no radio button selected!");
    repositionFrameWithCompletionHandler({});
  } else {
    const std::int64_t task = emojiTaskIDConvertor(table_->selectedTag());
    // The first selection shown after opening is the stored one, not a pick, so it raises no
    // notice. noneSelected_ tells a task 0 that was really shown from the initial 0.
    if (previousTaskId_ == 0 && !noneSelected_) notificationShow_ = false;
    previousTaskId_ = task;
    noneSelected_ = task == 0;
    const bool sameEditor = editor_ && editorTask_ && *editorTask_ == task;
    if (!taskNeedsEditor(task)) {
      if (animating_) {
        paneLog(kTag, 3, "[AssignmentPopupViewController updateSelectedTask] - animation already in progress. Not "
                         "updating task again.");
      } else {
        // Set when the popup opens or an editor is about to go. The queued repositioning clears it
        // again, even if the frame turns out not to change.
        if (first || editor_) setAnimationInProgress(true);
        removeOptionsControllerAdjustMatrix(true, true);
        later([](AssignmentPopupViewController& self) { self.repositionFrameWithCompletionHandler({}); });
      }
    } else if (!animating_) {
      const bool recommended = isSelectedTaskDefaultOrRecommended();
      if (expanded_) {
        if (sameEditor) {
          // The right editor is already open, as after expanding the list, so only the frame has
          // to follow the list's new height.
          setAnimationInProgress(true);
          repositionFrameWithCompletionHandler({});
        } else {
          if (!first) setAnimationInProgress(true);
          addOptionsControllerAnimated(static_cast<std::int32_t>(task), !first);
        }
      } else if (first) {
        setAnimationInProgress(true);
        // A selected task outside the collapsed list would have no visible row, so the list opens
        // with it.
        if (!recommended) setViewExpanded(true);
        addOptionsControllerAnimated(static_cast<std::int32_t>(task), false);
        updateMoreLessButtonEnabledState();
      } else {
        setAnimationInProgress(true);
        if (!recommended) {
          setViewExpanded(true);
          allowPopulating_ = true;
        }
        // True only if the list was expanded just above and an editor with the scroll bar on the
        // left is about to join it. The frame then moves for the longer list first, and the editor
        // is added when that move has ended.
        const bool twoStep = twoStepAnimationRequired();
        populateAssignmentRadioMatrix();
        if (!twoStep) {
          later([task](AssignmentPopupViewController& self) {
            // Checked when the step runs, not when it is queued. If the editor is already open
            // only the frame is adjusted, otherwise the editor is created.
            if (self.editor_ && self.editorTask_ == task)
              self.repositionFrameWithCompletionHandler({});
            else
              self.addOptionsControllerAnimated(static_cast<std::int32_t>(task), true);
            self.updateMoreLessButtonEnabledState();
          });
        } else {
          repositionFrameWithCompletionHandler([this, task] {
            addOptionsControllerAnimated(static_cast<std::int32_t>(task), true);
            updateMoreLessButtonEnabledState();
          });
        }
      }
    }
  }
  if (!userClicked)
    later([](AssignmentPopupViewController& self) {
      // Queued so that the list has its final size by then; a row the user has just clicked is in
      // view already and is not scrolled to.
      if (self.table_ && self.table_->selectedTag() >= 0)
        self.table_->scrollToTag(static_cast<std::uint32_t>(self.table_->selectedTag()));
    });
}

void AssignmentPopupViewController::removeOptionsControllerAdjustMatrix(bool unassign, bool adjust) {
  if (!editor_) {
    paneLog(kTag, 3, "-- there is no options controller currently set");
    return;
  }
  // Taken before the reset below, since the apply-to-all button's place depends on which editor is
  // leaving.
  const std::int32_t task = editorTask_.value_or(0);
  paneLog(kTag, 3, "-- current controller: editor of task %d", task);
  // An editor leaving because another task was chosen is told to unassign. One that leaves with
  // the popup is told that the popup is closing, if it responds to that.
  if (unassign)
    editor_->unassignAction();
  else if (editor_->respondsToPopupIsClosing())
    editor_->popupIsClosing();
  editor_->deInit();
  // The view is detached and deleted while its editor still exists, so the editor must not use it
  // after deInit().
  if (QWidget* v = editor_->view()) v->setParent(nullptr), delete v;
  editor_.reset();
  editorTask_.reset();
  if (adjust) adjustRadioMatrixWidth();
  if (task == kTaskGestureButton && applyToAllVisible_) applyToAllTrailing_ = G::kApplyToAllTrailing;
  layOutContents();
}

bool AssignmentPopupViewController::twoStepAnimationRequired() const {
  // The four conditions together mean that the list is open, no editor is shown yet, and the one
  // to come needs the list narrowed beside it.
  const AssignmentOptionsEditorClass* selected = selectedClass();
  return table_->selectedTag() >= 0 && expanded_ && !editor_ && selected && selected->assignmentScrollBarOnLeft;
}

void AssignmentPopupViewController::addOptionsControllerAnimated(std::int32_t taskId, bool animated) {
  paneLog(kTag, 3, "[AssignmentPopupViewController addOptionsController: taskID = %d]", taskId);
  auto& registry = services_.optionEditors;
  bool previousFullWidth = false;
  bool replaced = false;
  if (editor_ && editorTask_) {
    if (*editorTask_ == taskId) {
      paneLog(kTag, 3, "-- controller is already open. Ignoring.");
      setAnimationInProgress(false);
      return;
    }
    // Looked up before the removal, which forgets the open editor's task.
    const AssignmentOptionsEditorClass* open = registry.findClassFromTid(*editorTask_);
    previousFullWidth = open && open->requiresFullWidth;
    replaced = true;
    paneLog(kTag, 3, "-- there is already another options controller open. Closing it.");
    removeOptionsControllerAdjustMatrix(true, true);
  }
  editor_ = registry.createControllerFromTidDeviceModelControlID(taskId, model_, controlNumber(), services_);
  if (!editor_) {
    // A task whose editor cannot be made shows the list alone.
    setAnimationInProgress(false);
    repositionFrameWithCompletionHandler({});
    return;
  }
  editorTask_ = taskId;
  // The delegate is set before the view is requested, so the editor can already read its settings
  // while building itself.
  editor_->setDelegate(this);
  const AssignmentOptionsEditorClass* editorClass = registry.findClassFromTid(taskId);
  // requiredFrame() takes its width from this size once an editor exists, so it has to be known by
  // then. An editor 300 wide gives 300 + 224 = 524, plus 11 + 16 when its class does not put the
  // scroll bar on the left, which makes 551.
  editorSize_ = editor_->requiredOptionsViewSize();
  QWidget* editorView = editor_->view();
  editorView->setParent(contents_);
  editorView->show();
  corv::ui::Rect frame = requiredFrame();
  if (editorClass && !editorClass->assignmentScrollBarOnLeft) frame.width += kSmallScrollerWidth + G::kScrollBarExtra;
  required_ = frame.size();
  // A growing editor starts at no width and is shown during the move; any other stays hidden until
  // the move has ended. showEditorWhole() finishes both cases.
  const bool grow = (editorClass && editorClass->requiresFullWidth) || (previousExpanded_ && expanded_ && replaced);
  const corv::ui::Rect before = currentFrame();
  // A popup that has not begun to fade in is not visible yet, so it is put at its final frame
  // directly and the fade replaces the move.
  if (!animated || !fadeStarted_) {
    repositionFrameNoAnimation(frame);
    fadeIn([](AssignmentPopupViewController& self) {
      paneLog(kTag, 3, "===> frame fade in animation completed (added options)");
      self.setAnimationInProgress(false);
    });
  } else {
    if (grow) editorView->resize(0, editorSize_.height());
    else editorView->setVisible(false);
    later([frame, before, previousFullWidth](AssignmentPopupViewController& self) {
      self.previousExpanded_ = self.expanded_;
      self.setAnimationInProgress(true);
      if (!previousFullWidth) self.adjustRadioMatrixWidth();
      // No animation would run for an unchanged frame, so its completion would never come; the
      // editor is shown and the mark cleared here instead.
      if (frame == before) {
        paneLog(kTag, 3, "===> assignment popup frame has not changed! No need for repositioning.");
        self.showEditorWhole();
        self.setAnimationInProgress(false);
        return;
      }
      self.repositionFrameWithAnimation(frame, [&self] {
        self.showEditorWhole();
        self.setAnimationInProgress(false);
      });
    });
  }
  // The button's right edge goes from 8 to 542 points off the contents' right edge while this
  // editor is open. Removing the editor puts it back.
  if (taskId == kTaskGestureButton && applyToAllVisible_) applyToAllTrailing_ = G::kApplyToAllTrailingBesideGestureEditor;
  layOutContents();
  // Filled last, when the editor has its delegate, its parent and its place.
  editor_->populateContents();
}

// The editor at its full size and shown, once the frame that makes room for it has moved:
// an editor that grew with the frame starts at no width, one that waited starts hidden.
void AssignmentPopupViewController::showEditorWhole() {
  if (editor_)
    if (QWidget* v = editor_->view()) {
      v->resize(editorSize_);
      v->setVisible(true);
    }
  layOutContents();
}

// --- layout ----------------------------------------------------------------------------

double AssignmentPopupViewController::tableHeight() const {
  // Counts the rows of the list, not the part in view, so it is meaningful only after the list has
  // been filled.
  double h = 0;
  for (const auto& row : table_->contents())
    h += row.type == CorvaneCategorizedRadioTableView::kHeader ? CorvaneCategorizedRadioTableView::kHeaderHeight
                                                               : CorvaneCategorizedRadioTableView::kRadioHeight;
  return h;
}

double AssignmentPopupViewController::calculateRequiredViewHeight() const {
  // With a list of 200 and the button the height is 16 + 44 + 200 + 12 + 24 = 296. An editor 300
  // high adds 300 - 200 and makes 396, and editors count for no more than 330.
  const double list = G::listAreaHeight(tableHeight());
  double h = kTextTop + kListTop + list;
  // isHidden() reports an explicit hide, so it is right even before the popup is first shown, when
  // isVisible() would be false for all its parts.
  if (moreLess_ && !moreLess_->isHidden()) h += kMoreBottom + kMoreHeight;
  if (bottomNote_ && !bottomNote_->isHidden()) h += bottomNote_->sizeHint().height() + kNoteToLine + kNoteToBottom;
  if (editor_ && editorSize_.height() > list) h += std::min<double>(editorSize_.height(), G::kMaximumListHeight) - list;
  paneLog(kTag, 3, "[AssignmentPopupViewController requiredViewHeight] = %f", h);
  return h;
}

double AssignmentPopupViewController::calculateRequiredViewWidth() {
  const QFontMetrics metrics(table_->font());
  double w = 0;
  // The widest row decides, with 40 points added to its text. A text of 400 gives 440, plus 11 if
  // the list scrolls, plus 32 for both sides: 483. That exceeds 392 and becomes the new minimum,
  // while a text of 200 leaves 392 in place.
  for (const auto& row : table_->contents()) w = std::max<double>(w, metrics.horizontalAdvance(row.string) + 40);
  if (G::requiresScrolling(tableHeight())) w += kSmallScrollerWidth;
  w = std::max<double>(w, QFontMetrics(currentText_->font()).horizontalAdvance(currentText_->text()));
  const double total = 2 * kListLeft + w;
  if (total > base_.width) base_.width = total;
  return std::max(total, base_.width);
}

corv::ui::Rect AssignmentPopupViewController::requiredFrame() {
  const double height = calculateRequiredViewHeight();
  // With an editor open the list's texts no longer matter: the width is the editor's plus the 224
  // points to its left.
  const double width = editor_ ? editorSize_.width() + G::kEditorLeft : calculateRequiredViewWidth();
  const corv::ui::Rect frame = G::requiredFrame(requested_, {width, height}, superviewWidth());
  paneLog(kTag, 3, "[AssignmentPopupViewController requiredFrame] new frame size = (%f, %f)", frame.width, frame.height);
  return frame;
}

void AssignmentPopupViewController::adjustRadioMatrixWidth() {
  const AssignmentOptionsEditorClass* selected = selectedClass();
  if (selected && selected->assignmentScrollBarOnLeft) {
    // In a popup 624 wide this leaves 624 - 16 - 203 = 405 to the right of the list, which is its
    // final room of 203. The width cap itself follows in a queued step.
    listRight_ = required_.width - kListLeft - G::kListWidthBesideEditor;
    later([](AssignmentPopupViewController& self) {
      self.listWidth_ = G::kListWidthBesideEditor;
      self.layOutContents();
    });
  } else {
    // 1000 serves as no real limit: the layout takes the smaller of this and the room left, which
    // is 392 - 16 - 16 = 360 in a popup of the initial width.
    listWidth_ = G::kListWidthAlone;
    listRight_ = kListLeft;
  }
  listScrolls_ = G::requiresScrolling(tableHeight());
  layOutContents();
}

void AssignmentPopupViewController::updateViewToAccommodateInternalUIUserClicked(bool first, bool userClicked) {
  // The fill comes first because the heights below are counted from its rows. The list's width is
  // adjusted last, once it is settled whether an editor is open.
  populateAssignmentRadioMatrix();
  const double document = tableHeight();
  paneLog(kTag, 3, "-- required scroll view height: %f", G::listAreaHeight(document));
  required_.height = calculateRequiredViewHeight();
  base_.height = required_.height;
  listScrolls_ = G::requiresScrolling(document);
  paneLog(kTag, 3, "-- assignments list requires scrolling: %s document view height should be: %f",
          listScrolls_ ? "yes" : "no", document);
  updateSelectedTaskUserClicked(first, userClicked);
  adjustRadioMatrixWidth();
}

void AssignmentPopupViewController::layOutContents() {
  // Places the parts from the stored margins, widths and sizes and changes none of these, so it
  // can be repeated for each step of a move.
  if (!view_ || !contents_) return;
  // QRect built from two corner points includes the second one, hence the 1 taken off: a view 392
  // wide without margins ends at 391 and is 392 wide.
  const QRect bounds = view_->rect();
  contents_->setGeometry(QRect(QPoint(static_cast<int>(margins_.left), static_cast<int>(margins_.top)),
                               QPoint(bounds.width() - 1 - static_cast<int>(margins_.right),
                                      bounds.height() - 1 - static_cast<int>(margins_.bottom))));
  const int width = contents_->width();
  currentText_->setGeometry(static_cast<int>(kListLeft), static_cast<int>(kTextTop), width - 2 * static_cast<int>(kListLeft),
                            static_cast<int>(kTextHeight));
  const double list = G::listAreaHeight(tableHeight());
  const double listWidth = std::max(0.0, std::min(listWidth_, width - kListLeft - listRight_));
  // The list's top is kListTop from the view's; the text's top margin stays below it.
  const int listTop = static_cast<int>(kListTop);
  table_->setGeometry(static_cast<int>(kListLeft), listTop, static_cast<int>(listWidth), static_cast<int>(list));
  table_->setVerticalScrollBarPolicy(listScrolls_ ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  // The running y stacks the button and then the note beneath the list. A hidden button takes no
  // space, so the note moves up, in step with calculateRequiredViewHeight().
  int y = listTop + static_cast<int>(list) + static_cast<int>(kTextTop);
  if (!moreLess_->isHidden()) {
    moreLess_->setGeometry(static_cast<int>(kListLeft), y, static_cast<int>(kMoreWidth), static_cast<int>(kMoreHeight));
    y += static_cast<int>(kMoreHeight + kMoreBottom);
  }
  if (applyToAllButton_ && !applyToAllButton_->isHidden())
    applyToAllButton_->setGeometry(width - static_cast<int>(applyToAllTrailing_ + kApplyToAllWidth),
                                   static_cast<int>(kTextTop), static_cast<int>(kApplyToAllWidth),
                                   static_cast<int>(kTextHeight));
  if (!bottomNote_->isHidden())
    bottomNote_->setGeometry(static_cast<int>(kListLeft), y,
                             width - 2 * static_cast<int>(kListLeft), bottomNote_->sizeHint().height());
  if (editor_) {
    QWidget* v = editor_->view();
    // A visible editor of width 0 is one that is still growing, and it keeps that width until
    // showEditorWhole() resizes it. A hidden one gets its full width at once.
    const int w = v->width() > 0 || !v->isVisible() ? editorSize_.width() : 0;
    v->setGeometry(static_cast<int>(G::kEditorLeft), (contents_->height() - editorSize_.height()) / 2, w,
                   editorSize_.height());
  }
}

// The fade-in runs on the view's opacity effect, the one its page fades it out with when it
// closes: the effect stays, at full opacity, and a dismissal stops the fade-in.
void AssignmentPopupViewController::fadeIn(std::function<void(AssignmentPopupViewController&)> done) {
  auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view_->graphicsEffect());
  if (!effect) {
    effect = new QGraphicsOpacityEffect(view_);
    view_->setGraphicsEffect(effect);
  }
  // Made transparent before the popup is shown, so it does not flash up at full opacity while the
  // animation is still queued.
  effect->setOpacity(0);
  // Set here and not when the animation starts, so layouts in between count the popup as opened
  // and do not begin a second fade.
  fadeStarted_ = true;
  later([done = std::move(done)](AssignmentPopupViewController& self) {
    if (!self.view_ || !self.view_->hasAction()) return;  // dismissed before it could fade in
    auto* fade = new QVariantAnimation(&self);
    self.fadeIn_ = fade;
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setDuration(kMoveMilliseconds);
    fade->setEasingCurve(QEasingCurve::InOutQuad);
    QPointer<AssignmentPopupView> v = self.view_;
    QObject::connect(fade, &QVariantAnimation::valueChanged, &self, [v](const QVariant& value) {
      if (auto* e = v ? qobject_cast<QGraphicsOpacityEffect*>(v->graphicsEffect()) : nullptr)
        e->setOpacity(value.toDouble());
    });
    QPointer<AssignmentPopupViewController> weak(&self);
    QObject::connect(fade, &QVariantAnimation::finished, &self, [weak, done, v] {
      // What was put in during the fade (an editor opened with the popup) draws itself now:
      // it was left undrawn until clicked.
      if (v)
        for (QWidget* part : v->findChildren<QWidget*>()) part->update();
      if (weak) done(*weak);
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
  });
}

void AssignmentPopupViewController::repositionFrameNoAnimation(const corv::ui::Rect& frame) {
  // Margins left over from an interrupted move would shift the contents inside the new frame, so
  // they are cleared with it.
  margins_ = {};
  required_ = frame.size();
  view_->setGeometry(corv::ui::toQt(frame, superviewHeight()).toRect());
  layOutContents();
}

void AssignmentPopupViewController::repositionFrameWithCompletionHandler(std::function<void()> handler) {
  const corv::ui::Rect current = currentFrame();
  const corv::ui::Rect target = requiredFrame();
  required_ = target.size();
  paneLog(kTag, 3, "[AssignmentPopupViewController repositionFrame] new frame size = (%f, %f)", target.width,
          target.height);
  if (current == target) {
    paneLog(kTag, 3, "--- frame already repositioned. No changes in coordinates / size.");
    // Nothing moves, so nothing will end the running mark: it ends here.
    setAnimationInProgress(false);
    return;
  }
  if (!fadeStarted_) {
    repositionFrameNoAnimation(target);
    fadeIn([](AssignmentPopupViewController& self) {
      paneLog(kTag, 3, "===> assignment popup frame faded in");
      self.setAnimationInProgress(false);
    });
    return;
  }
  // The list is disabled from the moment the move is queued, not just while it runs.
  setAnimationInProgress(true);
  later([target, handler = std::move(handler)](AssignmentPopupViewController& self) {
    self.repositionFrameWithAnimation(target, [&self, handler] {
      // The handler runs before the mark is cleared. A second step queued by it sets the mark
      // again itself when it starts.
      if (handler) handler();
      self.setAnimationInProgress(false);
    });
  });
}

void AssignmentPopupViewController::repositionFrameWithAnimation(const corv::ui::Rect& target,
                                                                 std::function<void()> completion) {
  paneLog(kTag, 3, "repositionFrameWithAnimation to (%f, %f, %f, %f)", target.x, target.y, target.width, target.height);
  // A stopped animation does not emit finished(), so the earlier move's completion is dropped, and
  // the one given here has to end the running mark.
  if (move_) move_->stop();
  const G::Move move = G::moveFrom(currentFrame(), target);
  // The view takes the union of both frames at once while the margins hold the contents over the
  // old one, so nothing jumps. Widening from 392 to 600 starts with a right margin of 208, has 104
  // halfway and ends at 0.
  margins_ = move.start;
  view_->setGeometry(corv::ui::toQt(move.unionFrame, superviewHeight()).toRect());
  layOutContents();
  paneLog(kTag, 3, "-- animation STARTING...");
  auto* animation = new QVariantAnimation(this);
  move_ = animation;
  animation->setStartValue(0.0);
  animation->setEndValue(1.0);
  animation->setDuration(kMoveMilliseconds);
  // The controller is the context of both connections, so Qt drops them when it is destroyed and
  // neither callback runs on a popup that is gone.
  QObject::connect(animation, &QVariantAnimation::valueChanged, this, [this, move](const QVariant& value) {
    const double t = value.toDouble();
    auto step = [t](double a, double b) { return a + (b - a) * t; };
    margins_ = {step(move.start.left, move.target.left), step(move.start.bottom, move.target.bottom),
                step(move.start.right, move.target.right), step(move.start.top, move.target.top)};
    layOutContents();
  });
  QObject::connect(animation, &QVariantAnimation::finished, this, [this, target, completion] {
    paneLog(kTag, 3, "-- animation DONE.");
    // The view shrinks from the union frame to the target and the margins go to zero in the same
    // step, so the contents stay where the last animation step left them. The completion comes
    // after that and sees the final geometry.
    margins_ = {};
    view_->setGeometry(corv::ui::toQt(target, superviewHeight()).toRect());
    layOutContents();
    paneLog(kTag, 3, "-- ...enabled left/bottom/right/top constraints.");
    paneLog(kTag, 3, "-- repositioning frame DONE.");
    if (completion) completion();
  });
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace prefpane::assignment
