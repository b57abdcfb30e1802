#include "Mac/PreferencePane/KeyboardPages/HotspotKeyboardPage.h"

#include <QStackedWidget>
#include <QStyle>

#include <cmath>

#include <filesystem>

#include "Mac/CorvUIControls/ButtonRowView.h"
#include "Mac/PreferencePane/AgentLink/QBDaemonProxy.h"
#include "Mac/PreferencePane/KeyboardPages/KeyboardPageNotices.h"
#include "Mac/PreferencePane/KeyboardPages/KeyboardPageView.h"
#include "Mac/PreferencePane/Pages/AgentValues.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Helpers/PaneResources.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"
#include "Mac/PreferencePane/Pages/PageShell.h"
#include "Mac/PreferencePane/Resources/PictureScript/DevicePictureGeometry.h"

namespace prefpane::keyboardpages {

namespace {

constexpr int kPictureTop = 60;
// The keyboard form's size, which the pictures are drawn from (a narrower room draws them
// smaller, in proportion).
constexpr int kFormWidth = 760;
constexpr int kPictureHeight = 300;
constexpr int kKeyRowTop = 90;
constexpr int kKeyWidth = 40;
constexpr int kKeyHeight = 30;

}  // namespace

HotspotKeyboardPage::HotspotKeyboardPage(std::string nibName, std::uint32_t modelId,
                                         std::shared_ptr<PrefDeviceModel> model, const KeyboardPageClass& pageClass, const EditorServices& services)
    : KeyboardWithHotspotsBaseController(std::move(nibName), modelId, std::move(model), pageClass, services),
      identity_(pageClass.identity()) {}

CorvaneBezierPathHotspotView* HotspotKeyboardPage::hotspotOutlet(const std::string& name) const {
  const auto found = hotspots_.find(name);
  return found == hotspots_.end() ? nullptr : found->second.data();
}

// The page's view as its layout holds it: the tab row over two tabs (keys, host channels),
// the picture, a hotspot per key of the row in tag order along the picture's key row, the
// Fn keys, the hover tip, the F-keys checkbox, the channel rows and their lights.
QWidget* HotspotKeyboardPage::loadKeyboardNib() {
  QWidget* view = makeKeyboardPageView(*this, identity_.className, kPageWidth, kPageHeight, tabTitles());
  root_ = view;
  // The picture at the top of the room its leading space leaves on both sides, in its middle.
  auto* picture = new QLabel(view);
  picture->setObjectName("sideDeviceImage");
  picture->setGeometry(static_cast<int>(identity_.offsets.firstTab), kPictureTop, pictureRoomOf(identity_),
                       kPictureHeight);
  picture->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  sideDeviceImage = picture;

  const auto& keys = identity_.hotspots;
  const int step = keys.empty() ? 0 : 700 / static_cast<int>(keys.size());
  int i = 0;
  for (const HotspotRow& key : keys) {
    auto* hotspot = new CorvaneBezierPathHotspotView(view);
    hotspot->setObjectName(key.outlet);
    hotspot->HotspotTag = key.tag;
    hotspot->setGeometry(static_cast<int>(identity_.offsets.firstTab) + 20 + step * i++, kKeyRowTop, kKeyWidth,
                         kKeyHeight);
    hotspot->setToolTip(paneLocalizedString(resources(), key.outlet));
    hotspots_[key.outlet] = hotspot;
  }
  // The Fn keys at their places on the form, on the picture as it is drawn.
  const QRect drawn = layOutKeysFromPictureGeometry(*picture);
  const double scale = double(drawn.width()) / kFormWidth;
  for (auto [outlet, name, x] : {std::tuple{&FnLeftHotspotOutlet, "FnLeft", 40}, std::tuple{&FnRightHotspotOutlet, "FnRight", 640}}) {
    if (outlet == &FnLeftHotspotOutlet && !hasLeftFnHotspot()) continue;
    auto* fn = new CorvaneBezierPathHotspotView(view);
    fn->setObjectName(name);
    fn->setGeometry(drawn.x() + static_cast<int>(std::lround(x * scale)),
                    drawn.y() + static_cast<int>(std::lround((kPictureHeight - 50) * scale)), 50, kKeyHeight);
    *outlet = fn;
  }
  auto* tip = new QWidget(view);
  tip->setObjectName("hoverTipView");
  tip->setGeometry(15, 0, 100, static_cast<int>(kHoverTipHeight));
  // The tip names the key under the pointer and may lie over it: the pointer's moves and
  // clicks go through it to the key.
  tip->setAttribute(Qt::WA_TransparentForMouseEvents);
  hoverTipView = tip;
  hoverTip = new QLabel(tip);

  QWidget* keysTab = tabViewOutlet->widget(0);
  auto* fKeys = new QCheckBox(paneLocalizedString(resources(), "Use F1-F12 as standard function keys"), keysTab);
  fKeys->setObjectName("useFKeysAsStandard");
  fKeys->move(40, kPictureTop + kPictureHeight + 40);
  QObject::connect(fKeys, &QAbstractButton::clicked, lifeAnchor(), [this, fKeys] { valueChanged(fKeys); });
  useFKeysAsStandardOutlet = fKeys;

  if (identity_.appSpecificSettingsButton) {
    auto* button = new CorvaneRoundedDualImageButtonView(view);
    button->setObjectName("appSpecificSettingsButton");
    button->setGeometry(20, 4, 200, 32);
    QObject::connect(button, &QAbstractButton::clicked, lifeAnchor(), [this] { appSpecificSettingsButtonClicked(); });
    appSpecificSettingsButtonOutlet = button;
  }
  // With the look the mouse pages' button has: made in code, a rounded button has no look of
  // its own and would draw its title alone.
  auto* restore = new CorvaneRoundedButtonView(QStringLiteral("secondaryButtonStyleSheet"), view);
  restore->setObjectName("restoreDefaults");
  restore->setTitle(paneLocalizedString(resources(), "RESTORE DEFAULTS"));
  restore->setGeometry(kPageWidth - 180, kPageHeight - 36, 160, 30);
  QObject::connect(restore, &QAbstractButton::clicked, lifeAnchor(), [this] { restoreDefaultSettingsClicked(); });
  restoreDefaultsButtonOutlet = restore;
  hoplineRows = makeChannelRows(resources(), *tabViewOutlet->widget(channelTabIndex()), identity_.channels);
  leds_ = makeChannelLights(*view, identity_.channels, kPictureTop + kPictureHeight + 10);
  addOwnParts(*view);
  return view;
}

QRect HotspotKeyboardPage::layOutKeysFromPictureGeometry(const QLabel& picture) {
  const QRect form(picture.x(), picture.y(), kFormWidth, kPictureHeight);
  const std::filesystem::path& folder = resources().bundle().resourcesPath;
  const char* name = mainPictureOf(identity_, extendedModelId());
  // Resources without a folder hold no pictures and no geometry.
  if (folder.empty() || !name) return form;
  std::string error;
  const auto geometry = DevicePictureGeometry::read(folder / (std::string(name) + ".geometry.json"), &error);
  if (!geometry) {
    paneLog(identity_.className, 3, "-- keys in their row: %s", error.c_str());
    return form;
  }
  // Where the label draws a picture of the record's size.
  const QRect drawn =
      QStyle::alignedRect(picture.layoutDirection(), picture.alignment(), geometry->size, picture.contentsRect())
          .translated(picture.pos());
  std::vector<CorvaneHotspotProtocol*> keys;
  for (const HotspotRow& key : identity_.hotspots) keys.push_back(hotspots_[key.outlet]);
  for (std::int64_t tag : geometry->layOutHotspots(drawn.topLeft(), keys))
    paneLog(identity_.className, 1, "-- the picture %s has no key of tag %lld", name, static_cast<long long>(tag));
  return drawn;
}

void HotspotKeyboardPage::awakeFromNib() {
  KeyboardWithHotspotsBaseController::awakeFromNib();
  for (const auto& [name, hotspot] : hotspots_) hotspot->awakeFromNib();
  for (CorvaneBezierPathHotspotView* fn : {FnLeftHotspotOutlet.data(), FnRightHotspotOutlet.data()})
    if (fn) fn->awakeFromNib();
  if (identity_.styledHotspotLineWidth) {
    const QColor colour = KeyboardPageClass::hotspotColourForVariant(identity_, 0);
    for (const HotspotRow& key : identity_.hotspots) {
      hotspots_[key.outlet]->setEnabledColor(colour);
      hotspots_[key.outlet]->setLineWidth(*identity_.styledHotspotLineWidth);
    }
  }
  setSlidingDelegate(this);

  // The rest of loading the view, in order.
  buttonRowViewOutlet->selectButtonWithIndex(0);
  prepareInitialTabAtIndex(0);
  for (std::size_t i = 0; i < hoplineRows.size(); ++i) hoplineRows[i]->setLabel(QString::number(i + 1));
  if (identity_.bluetoothMarkHidden && !identity_.parentClass)
    for (const auto& row : hoplineRows) row->hideBluetoothLogoInLabel();
  dictHotspotTagToControlID.clear();
  for (const HotspotRow& key : identity_.hotspots) dictHotspotTagToControlID[key.tag] = key.controlId;
  bKeys.assign(leds_.begin(), leds_.end());
  std::vector<CorvaneHotspotProtocol*> keys;
  for (const HotspotRow& key : identity_.hotspots) keys.push_back(hotspots_[key.outlet]);
  loadAndConfigureAssignmentHotspots(keys);
  if (identity_.hotspotColourPass) updateHotspotColor();
  // A subclass of a page: its parent's page is loaded, then its own marks and table.
  if (identity_.parentClass) {
    if (identity_.bluetoothMarkHidden)
      for (const auto& row : hoplineRows) row->hideBluetoothLogoInLabel();
    dictHotspotTagToControlID.clear();
    for (const HotspotRow& key : controlTableOf(identity_)) dictHotspotTagToControlID[key.tag] = key.controlId;
  }
  finishLoading();
}

double HotspotKeyboardPage::imageLeadingSpaceForTabIndex(std::int64_t index) {
  return index == 0 ? identity_.offsets.firstTab : identity_.offsets.otherTabs;
}

bool HotspotKeyboardPage::hoplineTabIsOpen() {
  return identity_.appSpecificSettingsButton ? currentTabIndex != 0 : false;
}

void HotspotKeyboardPage::hoplineTabOpenStateChanged(bool open) {
  if (appSpecificSettingsButtonOutlet) appSpecificSettingsButtonOutlet->setVisible(!open);
}

QWidget* HotspotKeyboardPage::appSpecificSettingsButton() const { return appSpecificSettingsButtonOutlet; }

void HotspotKeyboardPage::appSpecificSettingsButtonClicked() {
  if (PageShell* pane = shell()) pane->showAppSpecificSettingsPopup();
}

bool HotspotKeyboardPage::keepsOnboardingFlag() const {
  return identity_.slideIn == SlideIn::Onboarding || identity_.slideIn == SlideIn::OnboardingWithoutNotice;
}

void HotspotKeyboardPage::viewDidSlideOnScreen() {
  KeyboardWithHotspotsBaseController::viewDidSlideOnScreen();
  switch (identity_.slideIn) {
    case SlideIn::Nothing: return;
    case SlideIn::NewSoftwareNotice: showNewSoftwareInappNotification(); return;
    case SlideIn::Onboarding: onboardingSlideIn(true); return;
    case SlideIn::OnboardingWithoutNotice: onboardingSlideIn(false); return;
  }
}

// The tour once per device; with the notice, a page whose tour ran (or that makes way for
// the successor's support notice, which leaves the tour for a later showing) shows the
// new-software notice.
void HotspotKeyboardPage::onboardingSlideIn(bool withNotice) { offerDeviceTourOnce(*this, onboardingOpened, withNotice); }

void HotspotKeyboardPage::setAllPreferencesForProfilePath(const plist::Dictionary& settings, const std::string& path) {
  if (keepsOnboardingFlag())
    onboardingOpened = agentvalues::flag(settings.get(kOnboardingOpenedKey)).value_or(false);
  KeyboardWithHotspotsBaseController::setAllPreferencesForProfilePath(settings, path);
}

std::optional<plist::Dictionary> HotspotKeyboardPage::getCurrentUISettingsForProfilePath(const std::string& path) {
  std::optional<plist::Dictionary> settings = KeyboardWithHotspotsBaseController::getCurrentUISettingsForProfilePath(path);
  if (!keepsOnboardingFlag()) return settings;
  plist::Dictionary withFlag = settings.value_or(plist::Dictionary());
  withFlag.set(kOnboardingOpenedKey, plist::Value(onboardingOpened));
  return withFlag;
}

// Every hotspot of the page in the device variant's colour (variant 0's when it has none).
void HotspotKeyboardPage::updateHotspotColor() {
  PageShell* pane = shell();
  const auto device = pane ? pane->findDeviceByPid(modelId()) : nullptr;
  if (!device) {
    paneLog(identity_.className, 0, "[DeviceViewController updateHotspotColor] unable to find device model for PID: 0x%08x",
            modelId());
    return;
  }
  const QColor colour = KeyboardPageClass::hotspotColourForVariant(identity_, device->extendedModelId);
  if (!root_) return;
  for (QObject* child : root_->children())
    if (auto* hotspot = qobject_cast<CorvaneBezierPathHotspotView*>(child)) hotspot->setEnabledColor(colour);
}

void HotspotKeyboardPage::restoreDefaultSettingsClicked() {
  PageShell* pane = shell();
  if (!pane) return;
  const char* format = pluginRestoreConfirmationKey();
  auto agent = format ? proxy() : nullptr;
  if (!agent || currentConfiguredProfilePath.empty() ||
      !agent->getPluginInfoForApplicationPath(currentConfiguredProfilePath)) {
    pane->showRestoreDefaultPanel("RestoreDefaultsPanel");
    return;
  }
  const QString application = QString::fromStdString(std::filesystem::path(currentConfiguredProfilePath).stem().string());
  pane->showRestoreDefaultPanelWithConfirmationText(
      "RestoreDefaultsPanel",
      paneLocalizedString(resources(), format).replace(QStringLiteral("%@"), application));
}

bool HotspotKeyboardPage::restorePluginAssignmentsOfProfile() {
  auto agent = proxy();
  if (!agent || currentConfiguredProfilePath.empty()) return false;
  const std::optional<plist::Dictionary> info = agent->getPluginInfoForApplicationPath(currentConfiguredProfilePath);
  const std::string guid = info ? info->getString("pluginGUID") : std::string();
  if (guid.empty() || !isSupportedPlugin(guid)) return false;
  paneLog(identity_.className, 3, "-- restoring the assignments of plug-in %s for %s", guid.c_str(),
          currentConfiguredProfilePath.c_str());
  agent->restorePluginAssignmentsToDefaultForModelIdUnitIdPluginApplicationPath(modelId(), unitId(), guid,
                                                                              currentConfiguredProfilePath);
  refreshDeviceSettings();
  return true;
}

void HotspotKeyboardPage::downloadNewSoftwareInfoButtonAction(QWidget*) {
  if (identity_.slideIn == SlideIn::OnboardingWithoutNotice) return;
  showNewSoftwareNoticeSheetFor(*this, identity_.className);
}

void HotspotKeyboardPage::newSoftwareInstallNotification(const ipc::Notification&) {
  if (identity_.slideIn == SlideIn::OnboardingWithoutNotice) return;
  showNewSoftwareInappNotification();
}

}  // namespace prefpane::keyboardpages
