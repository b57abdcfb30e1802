#include "Mac/PreferencePane/KeyboardPages/TouchVideoPage.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

#include <algorithm>

#include "Mac/PreferencePane/AgentLink/QBDaemonProxy.h"
#include "Mac/PreferencePane/KeyboardPages/KeyboardPageNotices.h"
#include "Mac/PreferencePane/Pages/AgentValues.h"
#include "Mac/PreferencePane/Pages/PageShell.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"
#include "Mac/PreferencePane/KeyboardPages/TouchSettingsAnalytics.h"

namespace prefpane::keyboardpages {

namespace {

constexpr int kPageWidth = 900;
constexpr int kPageHeight = 520;
constexpr int kTabRowHeight = 40;
constexpr int kRowHeight = 50;
constexpr int kZoneX = 340;
constexpr int kControlX = 560;
constexpr int kZones = 7;  // the most zones a tab of these pages has

// The touchpad's popups by name.
constexpr const char* kTapToClick = "tapToClickIndexOutlet";
constexpr const char* kSecondaryClick = "secondaryClickIndexOutlet";
constexpr const char* kThreeFingerDrag = "threeFingerDragIndexOutlet";
constexpr const char* kSwipePages = "swipePagesIndexOutlet";
constexpr const char* kSwipeScreens = "swipeScreensIndexOutlet";
constexpr const char* kMissionControl = "missionControlIndexOutlet";
constexpr const char* kAppExpose = "appExposeIndexOutlet";
constexpr const char* kScrollDirection = "scrollDirectionIndexOutlet";
constexpr const char* kMiddleClick = "middleClickIndexOutlet";
// The touch mouse's gesture popups, which share the double taps and the lower click.
constexpr const char* kTouchMouseGestures[] = {"smartZoomIndexOutlet", "missionControlIndexOutlet",
                                               "appExposeIndexOutlet", "launchpadIndexOutlet", "lookupIndexOutlet"};
constexpr int kLowerClick = 2;
constexpr int kGestureOff = 3;

const TouchPageTable& tableOf(const PageIdentity& identity) {
  const TouchPageTable* table = touchPageTableNamed(identity.className);
  if (!table) throw std::logic_error(std::string("no touch table for ") + identity.className);
  return *table;
}

}  // namespace

TouchVideoPage::TouchVideoPage(std::string nibName, std::uint32_t modelId, std::shared_ptr<PrefDeviceModel> model,
                               const KeyboardPageClass& pageClass, const EditorServices& services)
    : ViewWithVideoController(std::move(nibName), modelId, std::move(model), pageClass, services),
      identity_(pageClass.identity()),
      table_(tableOf(pageClass.identity())) {}

TouchVideoPage::~TouchVideoPage() = default;

CorvanePopupButtonView* TouchVideoPage::choice(const std::string& outlet) const {
  const auto found = choices_.find(outlet);
  return found == choices_.end() ? nullptr : found->second.data();
}

QSlider* TouchVideoPage::slider(const std::string& outlet) const {
  const auto found = sliders_.find(outlet);
  return found == sliders_.end() ? nullptr : found->second.data();
}

// The video on the left with the download view over it, a hover zone per row beside the
// controls of the tab shown, the controls in rows on each tab.
QWidget* TouchVideoPage::loadNib() {
  auto* view = new QWidget;
  view->setObjectName(identity_.nib);
  view->resize(kPageWidth, kPageHeight);
  auto* row = new ButtonRowView(view);
  row->setObjectName("buttonRow");
  const int tabWidth = 180;
  row->setGeometry(kPageWidth - tabWidth * static_cast<int>(table_.tabTitles.size()) - 20, 0,
                   tabWidth * static_cast<int>(table_.tabTitles.size()), kTabRowHeight);
  auto* tabs = new QStackedWidget(view);
  tabs->setObjectName("tabView");
  tabs->setGeometry(kControlX - 200, kTabRowHeight, kPageWidth - kControlX + 200, kPageHeight - kTabRowHeight);
  for (std::size_t t = 0; t < table_.tabTitles.size(); ++t) {
    auto* tab = new CorvaneHighlightedButton(row);
    tab->setObjectName(QString("tab%1").arg(t));
    tab->setGeometry(static_cast<int>(t) * tabWidth, 0, tabWidth, kTabRowHeight);
    tab->setAttributedTitle(corv::ui::AttributedString(paneLocalizedString(resources(), table_.tabTitles[t])));
    auto* item = new QWidget;
    item->setObjectName(QString("tabItem%1").arg(t + 1));
    tabs->addWidget(item);
  }
  row->awakeFromNib();
  buttonRowViewOutlet = row;
  tabViewOutlet = tabs;

  for (std::size_t i = 0; i < table_.controls.size(); ++i) {
    const TouchChoice& control = table_.controls[i];
    const auto tab = std::upper_bound(table_.firstControlOfTab.begin(), table_.firstControlOfTab.end(), i) -
                     table_.firstControlOfTab.begin() - 1;
    QWidget* page = tabs->widget(static_cast<int>(tab));
    const int y = 20 + kRowHeight * static_cast<int>(i - table_.firstControlOfTab[tab]);
    auto* label = new QLabel(paneLocalizedString(resources(), control.outlet), page);
    label->setGeometry(20, y, 180, 30);
    if (control.isSlider()) {
      auto* s = new QSlider(Qt::Horizontal, page);
      s->setObjectName(control.outlet);
      s->setRange(0, 100);
      s->setGeometry(200, y, 300, 30);
      QObject::connect(s, &QSlider::valueChanged, &anchor_, [this, s] {
        if (!filling_) valueChanged(s);
      });
      sliders_[control.outlet] = s;
      continue;
    }
    auto* popup = new CorvanePopupButtonView(page);
    popup->setObjectName(control.outlet);
    for (const char* item : control.items) popup->addItemWithTitle(paneLocalizedString(resources(), item));
    popup->selectItemAtIndex(0);
    popup->setGeometry(200, y, 300, 30);
    popup->setTarget(&anchor_);
    popup->setAction([this](CorvanePopupButtonView* sender) { choiceChanged(sender); });
    popup->setDelegate(&pullDowns_);
    choices_[control.outlet] = popup;
  }
  for (int tag = 1; tag <= kZones; ++tag) {
    auto* zone = new corv::ImageViewHover(view);
    zone->setObjectName(QString("zone%1").arg(tag));
    zone->setTag(tag);
    zone->setGeometry(kZoneX, kTabRowHeight + 20 + kRowHeight * (tag - 1), 16, 30);
    zone->awakeFromNib();
  }
  const PageShell* pane = shell();
  const ChapterPlayer::Maker* players = chapterPlayers_ ? &chapterPlayers_
                                        : pane          ? &pane->pagePlayers().chapters
                                                        : nullptr;
  player = new ChapterLooper(view, players && *players ? (*players)() : nullptr);
  player->setObjectName("player");
  player->setGeometry(20, 60, 300, 300);
  downloadViewOutlet = new QWidget(view);
  downloadViewOutlet->setObjectName("downloadView");
  downloadViewOutlet->setGeometry(20, 60, 300, 300);
  auto* download = new QPushButton(paneLocalizedString(resources(), "DOWNLOAD NOW"), downloadViewOutlet);
  download->setGeometry(60, 140, 180, 32);
  downloadNowButton = download;
  softwareUpdateStatusOutlet = new QLabel(downloadViewOutlet);
  softwareUpdateStatusOutlet->setGeometry(20, 190, 260, 24);
  loadMovieIfNecessary();
  return view;
}

int TouchVideoPage::index(const char* outlet) const {
  const CorvanePopupButtonView* popup = choice(outlet);
  return popup ? static_cast<int>(popup->selectedIndex()) : -1;
}

void TouchVideoPage::select(const char* outlet, int item) {
  if (CorvanePopupButtonView* popup = choice(outlet)) popup->selectItemAtIndex(item);
}

// On: an item the table writes as on.
bool TouchVideoPage::isOn(const char* outlet) const {
  for (const TouchChoice& control : table_.controls)
    if (std::string_view(control.outlet) == outlet) return itemIsOn(control, index(outlet));
  return false;
}

void TouchVideoPage::choiceChanged(CorvanePopupButtonView* sender) {
  if (!sender) return;
  const std::string outlet = sender->objectName().toStdString();
  if (isTouchpad()) touchpadInterlocks(outlet);
  else touchMouseInterlocks(outlet);
  valueChanged(sender);
}

// Three-finger drag and the three-finger swipes exclude one another; one-finger drag goes
// with tap to click.
void TouchVideoPage::touchpadInterlocks(const std::string& outlet) {
  if (outlet == kTapToClick) {
    if (!isOn(kTapToClick)) disableOneFingerDrag();
    updateSecondaryClickPopupText();
  } else if (outlet == kSecondaryClick) {
    updateSecondaryClickPopupText();
  } else if (outlet == kThreeFingerDrag) {
    if (!isOn(kThreeFingerDrag)) return;
    if (isOn(kMissionControl)) select(kMissionControl, 1);
    if (isOn(kAppExpose)) select(kAppExpose, 1);
    if (index(kSwipePages) == 1) select(kSwipePages, 3);
    else if (index(kSwipePages) == 2) select(kSwipePages, 0);
    if (isOn(kSwipeScreens) && index(kSwipeScreens) == 0) select(kSwipeScreens, 1);
  } else if (outlet == kSwipePages) {
    if (index(kSwipePages) != 1 && index(kSwipePages) != 2) return;
    if (isOn(kSwipeScreens) && index(kSwipeScreens) == 0) select(kSwipeScreens, 1);
    select(kThreeFingerDrag, 1);
  } else if (outlet == kSwipeScreens) {
    if (index(kSwipeScreens) != 0) return;
    if (isOn(kSwipePages)) select(kSwipePages, 0);
    select(kThreeFingerDrag, 1);
  } else if (outlet == kMissionControl || outlet == kAppExpose) {
    const char* other = outlet == kMissionControl ? kAppExpose : kMissionControl;
    if (!isOn(outlet.c_str())) return;
    if (isOn(other)) select(other, index(outlet.c_str()));
    if (index(outlet.c_str()) == 0) select(kThreeFingerDrag, 1);
  }
}

// Swiping pages with more than one finger and swiping full-screen applications exclude one
// another; the double taps and the lower click go to one gesture at most, and the lower
// click not to a gesture while middle click is on.
void TouchVideoPage::touchMouseInterlocks(const std::string& outlet) {
  if (outlet == kSwipePages) {
    if (isOn(kSwipePages) && index(kSwipePages) != 0) select(kSwipeScreens, 1);
  } else if (outlet == kSwipeScreens) {
    if (index(kSwipeScreens) == 0 && isOn(kSwipePages) && index(kSwipePages) != 0) select(kSwipePages, 0);
  } else if (outlet == kMiddleClick) {
    touchMouseGestureConflicts(choice(kMiddleClick), kLowerClick);
  } else {
    CorvanePopupButtonView* sender = choice(outlet);
    const bool gesture = std::any_of(std::begin(kTouchMouseGestures), std::end(kTouchMouseGestures),
                                     [&](const char* g) { return outlet == g; });
    if (!gesture || !sender) return;
    const int item = static_cast<int>(sender->selectedIndex());
    if (item == kLowerClick && index(kMiddleClick) == 0) select(kMiddleClick, 1);
    touchMouseGestureConflicts(sender, item);
  }
}

void TouchVideoPage::touchMouseGestureConflicts(CorvanePopupButtonView* sender, int item) {
  for (const char* gesture : kTouchMouseGestures) {
    CorvanePopupButtonView* popup = choice(gesture);
    if (!popup || popup == sender) continue;
    if (popup->selectedIndex() < 0) {
      if (popup->titleOfSelectedItem()) popup->selectItemWithTitle(popup->titleOfSelectedItem());
      else popup->selectItemAtIndex(kGestureOff);
    }
    if (popup->selectedIndex() == item) popup->selectItemAtIndex(kGestureOff);
  }
}

// One-finger drag lives in the global settings; the agent merges this one key into them.
void TouchVideoPage::disableOneFingerDrag() {
  auto agent = proxy();
  if (!agent) return;
  agent->setDeviceSettingsUnitIdSettings(kGlobalSettings, kGlobalSettings,
                                         plist::Dictionary{{kOneFingerDragKey, plist::Value(false)}});
}

void TouchVideoPage::updateSecondaryClickPopupText() {
  CorvanePopupButtonView* popup = choice(kSecondaryClick);
  if (!popup || !isTouchpad()) return;
  popup->replaceItemAtIndex(0, paneLocalizedString(resources(),
                                                   isOn(kTapToClick) ? "Tap or click with 2 fingers" : "Click with 2 fingers"));
  if (popup->selectedIndex() == 0) popup->selectItemAtIndex(0);
}

void TouchVideoPage::globalSettingsChanged(const plist::Dictionary& globalSettings) {
  if (!agentvalues::flag(globalSettings.get(kOneFingerDragKey)).value_or(false)) return;
  if (!isOn(kTapToClick)) select(kTapToClick, 0);
  updateSecondaryClickPopupText();
  sendCurrentUISettingsToDaemon();
}

std::int64_t TouchVideoPage::writtenValue(const TouchChoice& control, bool) const {
  const int item = index(control.outlet);
  const std::int64_t value =
      item >= 0 && item < static_cast<int>(control.valueOfItem.size()) ? control.valueOfItem[item] : 0;
  // The touchpad's two-finger secondary click, and its off state, without tap to click.
  if (isTouchpad() && std::string_view(control.outlet) == kSecondaryClick && value == 0 && !isOn(kTapToClick))
    return 3;
  return value;
}

std::optional<plist::Dictionary> TouchVideoPage::getCurrentUISettingsForProfilePath(const std::string&) {
  plist::Dictionary settings;
  for (const char* key : table_.writtenKeys)
    for (const TouchChoice& control : table_.controls) {
      if (std::string_view(key) == control.flagKey) {
        if (control.isSlider()) {
          const QSlider* s = slider(control.outlet);
          settings.set(key, plist::Value(std::int64_t{s ? s->value() : 0}));
        } else {
          settings.set(key, plist::Value(isOn(control.outlet)));
        }
      } else if (control.valueKey && std::string_view(key) == control.valueKey) {
        settings.set(key, plist::Value(writtenValue(control, isOn(control.outlet))));
      }
    }
  return settings;
}

void TouchVideoPage::setAllPreferencesForProfilePath(const plist::Dictionary& settings, const std::string&) {
  filling_ = true;
  for (const TouchChoice& control : table_.controls) {
    if (control.isSlider()) {
      if (QSlider* s = slider(control.outlet))
        s->setValue(static_cast<int>(agentvalues::integer(settings.get(control.flagKey)).value_or(0)));
      continue;
    }
    select(control.outlet, itemForStored(control, settings));
  }
  updateSecondaryClickPopupText();
  filling_ = false;
}

void TouchVideoPage::valueChanged(QObject* sender) {
  ViewWithVideoController::valueChanged(sender);
  recordAnalytics(sender);
}

void TouchVideoPage::recordAnalytics(const QObject* sender) const {
  if (!sender) return;
  const std::string outlet = sender->objectName().toStdString();
  for (const TouchChoice& control : table_.controls) {
    if (outlet != control.outlet || !control.analyticsEvent) continue;
    const char* event = control.analyticsEvent;
    const auto asValue = [](std::int64_t v) { return static_cast<std::uint32_t>(v < 0 ? 0 : v); };
    corv::QBAnalytics* analytics = editorServices().analytics;
    switch (control.analyticsValue) {
      case AnalyticsValue::None: return;
      case AnalyticsValue::FirstItem:
        recordTouchSwitch(analytics, event, index(control.outlet) == 0, modelId(), extendedModelId());
        break;
      case AnalyticsValue::SecondItem:
        recordTouchSwitch(analytics, event, index(control.outlet) == 1, modelId(), extendedModelId());
        break;
      case AnalyticsValue::SelectedItem:
        recordTouchValue(analytics, event, asValue(index(control.outlet)), modelId(), extendedModelId());
        break;
      case AnalyticsValue::SliderValue:
        recordTouchValue(analytics, event, asValue(slider(control.outlet)->value()), modelId(), extendedModelId());
        break;
    }
  }
}

std::int64_t TouchVideoPage::videoChapterFromTag(std::int64_t tag) const {
  if (!tabViewOutlet) return kNoVideo;
  const int tab = tabViewOutlet->currentIndex() + 1;
  const plist::Dictionary settings = const_cast<TouchVideoPage*>(this)->getCurrentUISettingsForProfilePath("").value();
  const bool natural = index(kScrollDirection) == 1;
  for (const ChapterRule& rule : table_.chapters) {
    if (rule.tab != tab || rule.tag != tag) continue;
    if (!rule.key) return rule.constant;
    const plist::Value* stored = settings.get(rule.key);
    const std::int64_t value = stored && stored->asBool() ? (*stored->asBool() ? 1 : 0)
                                                          : agentvalues::integer(stored).value_or(0);
    for (const ChapterByValue& chapter : rule.byValue)
      if (chapter.value == value) return natural ? chapter.natural : chapter.standard;
    return kNoVideo;
  }
  return kNoVideo;
}

void TouchVideoPage::viewDidSlideOnScreen() {
  ViewWithVideoController::viewDidSlideOnScreen();
  if (!isTouchpad()) showNewSoftwareInappNotification();
}

void TouchVideoPage::downloadNewSoftwareInfoButtonAction(QWidget*) {
  if (!isTouchpad()) showNewSoftwareNoticeSheetFor(*this, identity_.className);
}

void TouchVideoPage::newSoftwareInstallNotification(const ipc::Notification&) {
  if (!isTouchpad()) showNewSoftwareInappNotification();
}

}  // namespace prefpane::keyboardpages
