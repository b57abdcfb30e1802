#include "Mac/PreferencePane/Pages/Dial/CTViewController.h"

#include <QPropertyAnimation>

#include <cctype>

#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"
#include "Mac/PreferencePane/Assignment/PluginLocalizedStringReader.h"
#include "Mac/PreferencePane/Assignment/Plugins/PluginFiles.h"
#include "Mac/PreferencePane/Pages/AgentValues.h"
#include "Mac/PreferencePane/Pages/Dial/CTView.h"
#include "Mac/PreferencePane/Pages/Dial/DialPicture.h"
#include "Mac/PreferencePane/Pages/PageFades.h"
#include "Mac/PreferencePane/Pages/SlidingTabBaseViewController.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"
#include "Mac/PreferencePane/Pages/PageShell.h"
#include "Mac/PreferencePane/Helpers/TaskIdMappings.h"

namespace prefpane {

namespace {

constexpr const char* kTag = "Untagged";

// Where the nib puts the dial's parts: the picture, a zone per action over it (turn: the
// ring's upper half, its left and right parts down to the middle too; press: the cap, which
// lies over both halves; press and turn: the ring's lower half) and the texts under it.
constexpr QRect kPictureFrame{40, 30, DialPicture::kSide, DialPicture::kSide};
constexpr std::array<QRect, 3> kZoneFrames{{{40, 30, 260, 130}, {110, 100, 120, 120}, {40, 160, 260, 130}}};
constexpr std::size_t kPressZone = 1;
constexpr int kTextTop = 320;
constexpr int kTextRowHeight = 34;
// Each row: the action's name, then its task's text.
constexpr int kLabelWidth = 160;

int indexOfTag(int tag) {
  for (size_t i = 0; i < CTViewController::kActions.size(); ++i)
    if (CTViewController::kActions[i].tag == tag) return static_cast<int>(i);
  return -1;
}

}  // namespace

CTViewController::CTViewController(std::string nibName, const PaneResources& resources)
    : nibName_(std::move(nibName)),
      resources_(resources),
      dictTaskIdMappings_(TaskIdMappings::defaultsForDeviceType(kGenericDeviceType)) {
  buildView();
  for (const auto& zone : hoverZones_) zone->deactivateOnExit(true);
}

CTViewController::~CTViewController() {
  if (popup_) popup_->deInit();
}

void CTViewController::buildView() {
  view_ = new QWidget;
  view_->setObjectName(QString::fromStdString(nibName_));
  view_->resize(kWidth, kHeight);
  auto* picture = new QLabel(view_);
  picture->setObjectName("dialImage");
  picture->setGeometry(kPictureFrame);
  picture->setPixmap(DialPicture::dial());
  // The picture and the overlays only show: the zones above them take the pointer.
  picture->setAttribute(Qt::WA_TransparentForMouseEvents);
  for (size_t i = 0; i < kActions.size(); ++i) {
    const QString action = QString::fromLatin1(kActions[i].name);
    auto* overlay = new QLabel(view_);
    overlay->setObjectName(action + "Overlay");
    overlay->setGeometry(kPictureFrame);
    overlay->setPixmap(DialPicture::overlay(kActions[i].tag));
    overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    overlay->hide();
    overlays_[i] = overlay;
    auto* zone = new corv::ImageViewHover(view_);
    zone->setObjectName(action + "Zone");
    zone->setTag(kActions[i].tag);
    zone->setGeometry(kZoneFrames[i]);
    zone->setDelegate(this);
    zone->awakeFromNib();
    hoverZones_[i] = zone;
    const int rowTop = kTextTop + kTextRowHeight * static_cast<int>(i);
    auto* label = new CorvaneTextFieldView(view_);
    label->setObjectName(action + "ActionLabel");
    label->setGeometry(kPictureFrame.x(), rowTop, kLabelWidth, kTextRowHeight);
    label->setTextFieldTextColor(CorvaneAdditions::ostrelWhite());
    label->setStringValue(paneLocalizedString(resources_, kActionLabelKeys[i]));
    actionLabels_[i] = label;
    auto* text = new CorvaneTextFieldView(view_);
    text->setObjectName(action + "TaskText");
    text->setGeometry(kPictureFrame.x() + kLabelWidth, rowTop, kPictureFrame.width() + 40, kTextRowHeight);
    taskTextFields_[i] = text;
  }
  // The cap takes the pointer where it lies over the ring's halves.
  if (hoverZones_[kPressZone]) hoverZones_[kPressZone]->raise();
}

corv::ImageViewHover* CTViewController::hoverZone(int tag) const {
  const int i = indexOfTag(tag);
  return i < 0 ? nullptr : hoverZones_[i].data();
}
QLabel* CTViewController::overlay(int tag) const {
  const int i = indexOfTag(tag);
  return i < 0 ? nullptr : overlays_[i].data();
}
CorvaneTextFieldView* CTViewController::taskTextField(int tag) const {
  const int i = indexOfTag(tag);
  return i < 0 ? nullptr : taskTextFields_[i].data();
}

CorvaneTextFieldView* CTViewController::actionLabel(int tag) const {
  const int i = indexOfTag(tag);
  return i < 0 ? nullptr : actionLabels_[i].data();
}

CTView* CTViewController::hostView() const { return view_ ? dynamic_cast<CTView*>(view_->parentWidget()) : nullptr; }

SlidingTabBaseViewController* CTViewController::host() const {
  CTView* v = hostView();
  return v ? v->hostingDeviceViewController() : nullptr;
}

std::optional<std::int32_t> CTViewController::taskIdFromMappingKey(const std::string& key) {
  if (key.size() < 3) return std::nullopt;
  const std::string digits = key.substr(2);
  if (digits.size() > 8) return std::nullopt;
  std::uint32_t id = 0;
  for (const char c : digits) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    id = id * 16 + static_cast<std::uint32_t>(std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                                                                                         : std::tolower(c) - 'a' + 10);
  }
  return static_cast<std::int32_t>(id);
}

void CTViewController::addMappingFromTaskIdToTaskName(std::int32_t taskId, const std::string& name) {
  dictTaskIdMappings_.addMappingFromTaskIdToTaskName(taskId, name);
}

std::map<std::string, std::string> CTViewController::takePluginMappings() {
  SlidingTabBaseViewController* page = host();
  const plist::Dictionary* dial = page ? agentvalues::dict(&page->dictPreferences, kDialSettingsKey) : nullptr;
  plist::Dictionary plugins;
  if (const plist::Dictionary* mappings = agentvalues::dict(dial, kTaskMappingsKey))
    for (const auto& [key, value] : *mappings) {
      const std::optional<std::int32_t> id = taskIdFromMappingKey(key);
      const std::string* name = value.asString();
      if (!id || !name) {
        paneLog(kTag, 3, "-- dial task mapping '%s' skipped", key.c_str());
        continue;
      }
      addMappingFromTaskIdToTaskName(*id, *name);
      plugins.set(key, *name);
    }
  // The plug-ins' own texts of their tasks; none while the agent cannot be asked, when the
  // window's task names stand in.
  std::map<std::string, std::string> texts;
  if (plugins.empty() || !page) return texts;
  AgentPluginFiles files(page->agentLink());
  if (const auto read = page->editorServices().pluginTexts.readLocalizedTextsFromTaskMappings(plugins, files))
    for (const auto& [reference, text] : *read)
      if (const std::string* value = text.asString()) texts[reference] = *value;
  return texts;
}

void CTViewController::setAllPreferencesForProfilePath(const plist::Dictionary&, const std::string&) {
  SlidingTabBaseViewController* page = host();
  if (!page) return;
  const std::map<std::string, std::string> texts = takePluginMappings();
  const plist::Dictionary* events =
      agentvalues::dict(agentvalues::dict(&page->dictPreferences, kDialSettingsKey), kEventsKey);
  for (size_t i = 0; i < kActions.size(); ++i) {
    CorvaneTextFieldView* field = taskTextFields_[i];
    if (!field) continue;
    const std::optional<std::int64_t> task =
        agentvalues::integer(agentvalues::dict(events, kActions[i].name), kDaemonKeyCurrentAssignment);
    std::string text;
    if (task) {
      const std::optional<std::string> name = dictTaskIdMappings_.nameForTaskId(*task);
      const auto plugin = name ? texts.find(*name) : texts.end();
      text = plugin != texts.end() ? plugin->second
                                   : SlidingTabBaseViewController::localizedTaskName(
                                         resources_, page->shell(), corv::ui::UIStrings::of(*field), *task,
                                         static_cast<std::uint32_t>(page->deviceType()));
    }
    field->setTextFieldTextColor(CorvaneAdditions::ostrelCiano());
    field->setStringValue(QString::fromStdString(text));
  }
}

void CTViewController::imageViewWasHoveredForTag(int tag) {
  for (size_t i = 0; i < kActions.size(); ++i) {
    const bool hovered = kActions[i].tag == tag;
    if (hoverZones_[i] && hovered != hoverZones_[i]->isActive()) hoverZones_[i]->setActive(hovered);
    if (tag >= 1 && tag <= 3 && overlays_[i]) overlays_[i]->setVisible(hovered);
  }
}

void CTViewController::imageViewWasLeftForTag(int) {
  for (const auto& zone : hoverZones_)
    if (zone && zone->isActive()) return;
  for (const auto& overlay : overlays_)
    if (overlay) overlay->hide();
}

void CTViewController::imageViewHoverClicked(corv::ImageViewHover* zone) {
  if (!zone) return;
  paneLog(kTag, 3, "Clicked on hover zone with tag: %d", zone->tag());
  if (popup_) {
    paneLog(kTag, 3, "-- assignment popup already open, closing it");
    requestPopupClose(1);
    return;
  }
  paneLog(kTag, 3, "===> About to open a new popup!");
  SlidingTabBaseViewController* page = host();
  CTView* tab = hostView();
  if (!page || !tab) return;
  const int i = indexOfTag(zone->tag());
  const std::string action = i < 0 ? std::string() : kActions[i].name;
  page->setBackgroundUIElementsEnabled(false);
  const std::map<std::string, std::string> texts = takePluginMappings();

  const plist::Dictionary* events =
      agentvalues::dict(agentvalues::dict(&page->dictPreferences, kDialSettingsKey), kEventsKey);
  dictAssignmentPreferences = plist::Dictionary{};
  dictAssignmentPreferences.set(kDaemonKeyControlIDPreferences, plist::Value(events ? *events : plist::Dictionary{}));

  PageShell* pane = page->shell();
  popup_ = std::make_unique<assignment::AssignmentPopupViewController>(
      kAssignmentPopupNibName, pane ? pane->findDeviceByPid(page->modelId()) : nullptr, action,
      shouldForceAssignmentsListOpen(), dictTaskIdMappings_, page->editorServices());
  popup_->setWindow(pane);
  popup_->setLocalizedEntries(texts);
  popup_->setDelegate(this);
  CorvaneRectangularPopupView* popupView = popup_->view();
  PageFades::setOpacity(popupView, 0.0);
  popupView->setParent(tab);
  if (zone->tag() == 3 && !page->currentConfiguredProfilePath.empty()) {
    popup_->setOnlyShowCurrentTask(true);
    popup_->setBottomText(paneLocalizedString(resources_, kChangeInAllApplicationsKey).toStdString());
  }
  popup_->populateAssignmentWithPosition(
      QPoint(static_cast<int>(kPopupX), static_cast<int>(kPopupTopInset)));
  paneLog(kTag, 3, "Just created new popup view: %p", static_cast<void*>(popupView));
}

void CTViewController::requestPopupClose(std::int32_t) {
  paneLog(kTag, 3, "Entering request popup close...");
  CorvaneRectangularPopupView* popupView = popup_ ? popup_->view() : nullptr;
  if (!popupView) {
    paneLog(kTag, 3, "===> popup view is nil!");
    return;
  }
  paneLog(kTag, 3, "About to remove popup view: %p", static_cast<void*>(popupView));
  assignment::AssignmentPopupViewController* closing = popup_.get();
  QPropertyAnimation* fade =
      PageFades::fadeAnimation(popupView, PageFades::opacity(popupView), 0.0, kPopupCloseSeconds);
  QObject::connect(fade, &QAbstractAnimation::finished, this, [this, closing] {
    if (popup_.get() != closing) return;
    std::unique_ptr<assignment::AssignmentPopupViewController> popup = std::move(popup_);
    SlidingTabBaseViewController::releasePopup(*popup);
    if (SlidingTabBaseViewController* page = host()) page->setBackgroundUIElementsEnabled(true);
  });
  fade->start(QAbstractAnimation::DeleteWhenStopped);
  paneLog(kTag, 3, "...leaving request popup close");
}

// The popup changed the dial's events in its copy: they go back into the page's settings,
// which the page writes whole.
void CTViewController::settingsUpdated() {
  SlidingTabBaseViewController* page = host();
  if (!page) return;
  const plist::Dictionary* events = agentvalues::dict(&dictAssignmentPreferences, kDaemonKeyControlIDPreferences);
  plist::Value& dial = page->dictPreferences[kDialSettingsKey];
  if (!dial.isDict()) dial = plist::Dictionary();
  dial.asDict()->set(kEventsKey, plist::Value(events ? *events : plist::Dictionary{}));
  page->sendCurrentUISettingsToDaemon();
  setAllPreferencesForProfilePath(page->dictPreferences, page->currentConfiguredProfilePath);
}

void CTViewController::setBackgroundUIElementsEnabled(bool enabled) {
  paneLog(kTag, 3, "Setting background UI elements for CTView to: %s", enabled ? "ENABLED" : "DISABLED");
  for (const auto& zone : hoverZones_)
    if (zone) zone->setEnabled(enabled);
}

}  // namespace prefpane
