/*
 * Builds a keyboard page's widgets from its catalogue row and moves settings between them and a
 * dictionary. loadKeyboardNib has to run first, since filling, collecting and the base's outlet
 * getters all look up the widgets it makes. The row's baseReadsCheckboxes flag decides who fills
 * and collects: the base class through the outlets, or this class through boxes_, in which case
 * the outlets answer null. filling_ and timeoutMoved_ keep a slider moved by code apart from one
 * moved by the user.
 */
#include "Mac/PreferencePane/KeyboardPages/LegacyKeyboardPage.h"

#include "Mac/PreferencePane/KeyboardPages/KeyboardPageNotices.h"
#include "Mac/PreferencePane/Pages/AgentValues.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"

namespace prefpane::keyboardpages {

namespace {

constexpr int kPageWidth = 900;
constexpr int kPageHeight = 520;

// The English text of each checkbox, by its settings key.
const char* checkboxText(std::string_view key) {
  if (key == "enableBacklight") return "Enable backlighting";
  if (key == "useFKeysAsStandard") return "Use F1, F2, etc. keys as standard function keys";
  if (key == "enableCapsLockOsd") return "Show Caps Lock status on screen";
  if (key == "enableCapsLockMenuBarIcon") return "Show Caps Lock status in the menu bar";
  if (key == "enableBacklightOsd") return "Show backlight status on screen";
  if (key == "alwaysStayInMacKeyboardLayout") return "Always stay in the Mac keyboard layout";
  // A key not listed above gets an empty text, so a new checkbox key in a row needs its line here
  // too.
  return "";
}

// A missing key, or one of another type, reads as 0.
std::int64_t integerOf(const plist::Dictionary& settings, const char* key) {
  const plist::Value* value = settings.get(key);
  // A number is tried first and a flag second, so a setting stored either way can be compared with
  // 0.
  if (const auto i = agentvalues::integer(value)) return *i;
  return agentvalues::flag(value).value_or(false) ? 1 : 0;
}

}  // namespace

LegacyKeyboardPage::LegacyKeyboardPage(std::string nibName, std::uint32_t modelId,
                                       std::shared_ptr<PrefDeviceModel> model, const KeyboardPageClass& pageClass, const EditorServices& services)
    : KeyboardControllerBase(std::move(nibName), modelId, std::move(model), pageClass, services),
      identity_(pageClass.identity()) {}

QCheckBox* LegacyKeyboardPage::checkboxForKey(const std::string& key) const {
  const auto found = boxes_.find(key);
  // Null both for a key the row lacks and for a box Qt has already destroyed, as the map holds
  // QPointers.
  return found == boxes_.end() ? nullptr : found->second.data();
}

QAbstractButton* LegacyKeyboardPage::baseOutlet(const char* key) const {
  return identity_.baseReadsCheckboxes ? checkboxForKey(key) : nullptr;
}

QWidget* LegacyKeyboardPage::getUseFKeysAsStandardLabelOutlet() const {
  return identity_.baseReadsCheckboxes ? fKeysLabel_.data() : nullptr;
}

// The picture on the left, the settings in a column on the right, in the row's order.
QWidget* LegacyKeyboardPage::loadKeyboardNib() {
  auto* view = new QWidget;
  view->setObjectName(identity_.nib);
  view->resize(kPageWidth, kPageHeight);
  deviceImage_ = new QLabel(view);
  deviceImage_->setObjectName("deviceImage");
  deviceImage_->setGeometry(20, 60, 440, 300);
  int y = 80;
  for (const LegacyOutlet& outlet : identity_.legacyOutlets) {
    if (std::string_view(outlet.key) == kTimeoutKey) {
      auto* slider = new QSlider(Qt::Horizontal, view);
      slider->setObjectName(outlet.outlet);
      // The slider holds step numbers, not seconds; secondsToTick and tickToSeconds convert.
      // Taking the ends from the first and last entries relies on the table being in ascending
      // step order.
      slider->setRange(backlightTimeoutSteps().front().step, backlightTimeoutSteps().back().step);
      slider->setTickPosition(QSlider::TicksBelow);
      slider->setGeometry(520, y, 300, 30);
      QObject::connect(slider, &QSlider::valueChanged, lifeAnchor(), [this, slider] {
        // QSlider emits valueChanged for setValue as well. Without this test, filling the page
        // would mark the time-out as moved and report a change the user never made.
        if (filling_) return;
        timeoutMoved_ = true;
        valueChanged(slider);
      });
      timeout_ = slider;
    } else {
      auto* box = new QCheckBox(paneLocalizedString(resources(), checkboxText(outlet.key)), view);
      box->setObjectName(outlet.outlet);
      box->setGeometry(500, y, 380, 30);
      // clicked comes from the user and not from setChecked, so the boxes need no filling_ test
      // here.
      QObject::connect(box, &QAbstractButton::clicked, lifeAnchor(), [this, box] { valueChanged(box); });
      boxes_[outlet.key] = box;
      if (identity_.baseReadsCheckboxes && std::string_view(outlet.key) == "useFKeysAsStandard") {
        // The checkbox's text in a label of its own, which hides with it.
        fKeysLabel_ = new QLabel(box->text(), view);
        fKeysLabel_->setObjectName("useFKeysAsStandardLabelOutlet");
        fKeysLabel_->setGeometry(524, y + 26, 360, 20);
        box->setText(QString());
        // Makes room for the label, which starts 26 below the box's top. With the box at y 80 the
        // label is at 106 and the next outlet at 140 instead of 120.
        y += 20;
      }
    }
    y += 40;
  }
  return view;
}

void LegacyKeyboardPage::setAllPreferencesForProfilePath(const plist::Dictionary& settings, const std::string& path) {
  if (identity_.baseReadsCheckboxes) {
    KeyboardControllerBase::setAllPreferencesForProfilePath(settings, path);
    return;
  }
  filling_ = true;
  for (const LegacyOutlet& outlet : identity_.legacyOutlets)
    if (QCheckBox* box = checkboxForKey(outlet.key)) setCheckbox(box, integerOf(settings, outlet.key) != 0);
  if (timeout_) {
    const plist::Value* stored = settings.get(kTimeoutKey);
    // The stored number is kept beside the slider because the slider can only show steps. A
    // missing key shows as the tick for 0 seconds but stays nullopt here, so that collecting does
    // not invent the key.
    storedTimeout_ = stored ? std::optional<std::int64_t>(integerOf(settings, kTimeoutKey)) : std::nullopt;
    timeoutMoved_ = false;
    timeout_->setValue(secondsToTick(static_cast<int>(storedTimeout_.value_or(0))));
    QCheckBox* backlight = checkboxForKey(kBacklightKey);
    // The time-out can be changed only while backlighting is on; a row without the backlight
    // checkbox leaves the slider disabled.
    timeout_->setEnabled(backlight && checkboxIsOn(backlight));
  }
  filling_ = false;
}

std::optional<plist::Dictionary> LegacyKeyboardPage::getCurrentUISettingsForProfilePath(const std::string& path) {
  if (identity_.baseReadsCheckboxes) return KeyboardControllerBase::getCurrentUISettingsForProfilePath(path);
  plist::Dictionary settings;
  for (const LegacyOutlet& outlet : identity_.legacyOutlets)
    if (QCheckBox* box = checkboxForKey(outlet.key)) settings.set(outlet.key, plist::Value(checkboxIsOn(box)));
  if (timeout_) {
    // There are three outcomes: a moved slider gives the seconds of its step, an untouched one
    // gives back the stored number even if it lies between steps, and an untouched one with
    // nothing stored leaves the key out.
    if (timeoutMoved_) settings.set(kTimeoutKey, plist::Value(std::int64_t{tickToSeconds(timeout_->value())}));
    else if (storedTimeout_) settings.set(kTimeoutKey, plist::Value(*storedTimeout_));
  }
  return settings;
}

void LegacyKeyboardPage::valueChanged(QObject* sender) {
  // The slider follows the backlight box at once, before the base class handles the change.
  if (timeout_ && sender == checkboxForKey(kBacklightKey)) timeout_->setEnabled(checkboxIsOn(checkboxForKey(kBacklightKey)));
  KeyboardControllerBase::valueChanged(sender);
}

void LegacyKeyboardPage::viewDidSlideOnScreen() {
  KeyboardControllerBase::viewDidSlideOnScreen();
  if (slideInNotice()) showNewSoftwareInappNotification();
}

void LegacyKeyboardPage::downloadNewSoftwareInfoButtonAction(QWidget*) {
  if (slideInNotice()) showNewSoftwareNoticeSheetFor(*this, identity_.className);
}

void LegacyKeyboardPage::newSoftwareInstallNotification(const ipc::Notification&) {
  if (slideInNotice()) showNewSoftwareInappNotification();
}

}  // namespace prefpane::keyboardpages
