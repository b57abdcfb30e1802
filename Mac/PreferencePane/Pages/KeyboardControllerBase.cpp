/*
 * Keeps a keyboard page in step with the agent. Settings dictionaries fill the checkboxes, a
 * checkbox action sends the settings back, and the host data in dictPreferences becomes channel
 * rows and lights. One table of keys and outlet hooks drives both filling and collecting, so the
 * two cover the same checkboxes. When the connection state changes, the host data is read first
 * and the row refresh is queued after it, because the rows are drawn from that dictionary.
 * Outlets, rows and lights can be null and are tested before use.
 */
#include "Mac/PreferencePane/Pages/KeyboardControllerBase.h"

#include <QTimer>

#include "Mac/Common/Analytics/QBAnalytics.h"
#include "Mac/CorvUIControls/CorvaneCheckboxView.h"
#include "Mac/CorvUIControls/NamedImages.h"
#include "Mac/CorvUIControls/UIStrings.h"
#include "Mac/PreferencePane/AgentLink/QBDaemonProxy.h"
#include "Mac/PreferencePane/AgentLink/QBUIDaemonInterface.h"
#include "Mac/PreferencePane/Assignment/AssignmentPictures.h"
#include "Mac/PreferencePane/Pages/AgentValues.h"
#include "Mac/PreferencePane/Pages/ControllerClass.h"
#include "Mac/PreferencePane/Pages/PageFades.h"
#include "Mac/PreferencePane/Pages/PageShell.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"
#include "Mac/PreferencePane/Helpers/WindowAnalytics.h"

namespace prefpane {

namespace {

constexpr const char* kTag = "KeyboardControllerBase";
constexpr const char* kDashes = "----------------------------------------";
// Has to follow the table's order: getCurrentUISettingsForProfilePath uses this index to leave out
// a hidden layout checkbox.
constexpr std::size_t kLayoutKey = 4;  // the last of the keys below

using Outlet = QAbstractButton* (KeyboardControllerBase::*)() const;
// The outlet is a pointer to a virtual member, so a call through it still reaches the subclass's
// override.
struct KeyboardCheckbox {
  const char* key;
  Outlet outlet;
};
// The keyboard's checkboxes, in the order they are filled and collected.
constexpr KeyboardCheckbox kCheckboxes[] = {
    {kDaemonKeyFnKeyInversion, &KeyboardControllerBase::getUseFKeysAsStandardOutlet},
    {kDaemonKeyCapsLockOsd, &KeyboardControllerBase::getEnableCapsLockOsdOutlet},
    {kDaemonKeyCapsLockMenuBarIcon, &KeyboardControllerBase::getEnableCapsLockMenuBarIconOutlet},
    {kDaemonKeyBacklightOsd, &KeyboardControllerBase::getEnableBacklightOsdOutlet},
    {kDaemonKeyAlwaysStayInMacKeyboardLayout, &KeyboardControllerBase::getAlwaysStayInMacKeyboardLayoutOutlet},
};

// The row's bus type for a host's: with platform texts a Kestrin receiver (5) shows as such.
std::int32_t rowBusType(std::optional<std::int64_t> hostBus, bool withPlatforms) {
  // Hosts and rows number their buses differently: host 1 becomes row 2, while host 3 or 4 becomes
  // row 1. An absent bus is taken as -1 and ends at the default 0.
  switch (hostBus.value_or(-1)) {
    case 3:
    case 4: return 1;
    case 1: return 2;
    case 5: return withPlatforms ? 5 : 0;
    default: return 0;
  }
}

QString text(const plist::Dictionary* d, const char* key) {
  // A value that is not found becomes an empty string, so callers can join several parts without
  // testing each one.
  const std::string* s = agentvalues::string(d, key);
  return s ? QString::fromStdString(*s) : QString();
}

}  // namespace

// A Corvane checkbox is read through its own state, and a state other than On counts as off. Other
// buttons use Qt's checked flag, and a null box is off.
bool KeyboardControllerBase::checkboxIsOn(const QAbstractButton* box) {
  if (!box) return false;
  if (const auto* corvane = qobject_cast<const CorvaneCheckboxView*>(box))
    return corvane->state() == CorvaneCheckboxView::On;
  return box->isChecked();
}

void KeyboardControllerBase::setCheckbox(QAbstractButton* box, bool on) {
  if (!box) return;
  if (auto* corvane = qobject_cast<CorvaneCheckboxView*>(box))
    corvane->setState(on ? CorvaneCheckboxView::On : CorvaneCheckboxView::Off);
  else box->setChecked(on);
}

QWidget* KeyboardControllerBase::loadNib() {
  // The view comes first: a subclass that creates its picture label in loadKeyboardNib has nothing
  // to fill before that.
  QWidget* view = loadKeyboardNib();
  reloadDeviceImages();
  return view;
}

void KeyboardControllerBase::reloadDeviceImages() {
  SlidingTabBaseViewController::reloadDeviceImages();
  QLabel* picture = getDeviceImage();
  if (!picture) return;
  PageShell* pane = shell();
  const auto model = pane ? pane->findDeviceByPid(modelId()) : nullptr;
  if (!model) {
    paneLog(kTag, 0, "[KeyboardControllerBase reloadDeviceImages] unable to find device model for PID: 0x%08x unitId: 0x%08x",
            modelId(), unitId());
    return;
  }
  // Set before the two lookups, so the label carries the name even if neither of them finds a
  // picture.
  picture->setProperty("imageName", QString::fromStdString(model->imageName));
  if (const auto image = corv::ui::imageNamed(QString::fromStdString(model->imageName))) {
    picture->setPixmap(*image);
    return;
  }
  // Else the window's own picture of that name.
  const QPixmap own = assignmentPicture(resources(), model->imageName, picture->devicePixelRatioF() > 1.0);
  if (!own.isNull()) picture->setPixmap(own);
}

bool KeyboardControllerBase::showAllDevices() const {
  const auto value = agentLink().daemonPrefForKey(QBUIDaemonInterface::kDaemonPrefKeyShowAllDevices);
  // A preference that is missing or cannot be read as a flag counts as off.
  return value && agentvalues::flag(&*value).value_or(false);
}

void KeyboardControllerBase::setAllPreferencesForProfilePath(const plist::Dictionary& settings, const std::string&) {
  const bool showAll = showAllDevices();
  for (std::size_t i = 0; i < std::size(kCheckboxes); ++i) {
    QAbstractButton* box = (this->*kCheckboxes[i].outlet)();
    if (!box) continue;
    const std::optional<bool> value = agentvalues::flag(settings.get(kCheckboxes[i].key));
    // A key missing from the settings hides its checkbox. With showAll the checkbox stays as it is
    // and is set to off instead.
    if (!showAll && !value) {
      box->hide();
      // Entry 0 is the F-keys checkbox, the one entry that has a separate label to hide with it.
      if (i == 0)
        if (QWidget* label = getUseFKeysAsStandardLabelOutlet()) label->hide();
      continue;
    }
    setCheckbox(box, value.value_or(false));
  }
}

std::optional<plist::Dictionary> KeyboardControllerBase::getCurrentUISettingsForProfilePath(const std::string&) {
  // Starts from an empty dictionary, so the result holds checkbox keys only. A page without
  // checkboxes returns an empty dictionary, not an empty optional.
  plist::Dictionary settings;
  paneLog(kTag, 3, "%s", kDashes);
  paneLog(kTag, 3, "Keyboard settings:");
  for (std::size_t i = 0; i < std::size(kCheckboxes); ++i) {
    const KeyboardCheckbox& checkbox = kCheckboxes[i];
    QAbstractButton* box = (this->*checkbox.outlet)();
    if (!box) {
      paneLog(kTag, 3, "-- %s: the page has no checkbox", checkbox.key);
      continue;
    }
    // A hidden checkbox is reported, but for the layout's.
    if (i == kLayoutKey && box->isHidden()) continue;
    const bool on = checkboxIsOn(box);
    settings.set(checkbox.key, plist::Value(on));
    paneLog(kTag, 3, "-- %s: %s", checkbox.key, on ? "YES" : "NO");
  }
  paneLog(kTag, 3, "%s", kDashes);
  return settings;
}

void KeyboardControllerBase::valueChanged(QObject* sender) {
  // The settings go out whoever the sender is, even null; the sender only decides whether an event
  // is recorded afterwards.
  sendCurrentUISettingsToDaemon();
  // The layout and F-keys checkboxes record their events (a hidden one none).
  QAbstractButton* layout = getAlwaysStayInMacKeyboardLayoutOutlet();
  QAbstractButton* fKeys = getUseFKeysAsStandardOutlet();
  if (sender && sender == layout && !layout->isHidden()) {
    const bool on = checkboxIsOn(layout);
    WindowAnalytics::record(editorServices().analytics,
                            on ? "keep_in_mac_layout" : "keep_in_mac_layout_dont", [&](corv::QBAnalytics& analytics) {
      analytics.keepInMacLayoutEnabledForProductExtended(on, modelId(), extendedModelId());
    });
  } else if (sender && sender == fKeys && !fKeys->isHidden()) {
    const bool on = checkboxIsOn(fKeys);
    WindowAnalytics::record(editorServices().analytics,
                            on ? "use_f1_f12_as_standard_function" : "use_f1_f12_as_programmed_function",
                            [&](corv::QBAnalytics& analytics) {
                              analytics.treatFKeysAsStandardFuncKeysEnabledForProductExtended(on, modelId(),
                                                                                              extendedModelId());
                            });
  }
}

void KeyboardControllerBase::deviceChanged(const PrefDeviceModel* device) {
  if (!device || device->modelId != modelId()) return;
  SlidingTabBaseViewController::deviceChanged(device);
  const char* className = pageClass().name();
  if (device->powerState == 1 || device->powerState == 2) {
    // Only a real change reads the host data again. From a cached 0, the states 1, 1, 2 refresh on
    // the first 1 and on the 2, while the repeated 1 is just logged.
    if (device->powerState != cachedConnectionState) {
      paneLog(kTag, 3, "KeyboardController (%s) - device is now %s.", className, device->powerStateText.c_str());
      refreshPlatformInfo();
      refreshRows();
    } else {
      paneLog(kTag, 3, "KeyboardController (%s) - device is now %s (received multiple times).", className,
              device->powerStateText.c_str());
    }
  }
  paneLog(kTag, 3, "KeyboardController (%s) - device connection state is %s.", className,
          device->powerStateText.c_str());
  // Stored for states other than 1 and 2 as well, so the sequence 1, 0, 1 refreshes both times the
  // state becomes 1.
  cachedConnectionState = device->powerState;
}

void KeyboardControllerBase::refreshPlatformInfo() {
  const std::shared_ptr<QBDaemonProxy> agent = proxy();
  if (!agent) return;
  // Only the host and platform entries are taken over; the rest of dictPreferences stays
  // untouched. A key absent from the agent's answer keeps its previous value.
  const plist::Dictionary stored = agent->getDeviceSettingsUnitId(modelId(), unitId());
  for (const char* key : {kDaemonKeyHostsInfo, kDaemonKeyPlatformInfo})
    if (const plist::Value* value = stored.get(key)) dictPreferences.set(key, *value);
  paneLog(kTag, 3, "Refreshing platform info.");
  const plist::Value* hosts = dictPreferences.get(kDaemonKeyHostsInfo);
  const plist::Value* platforms = dictPreferences.get(kDaemonKeyPlatformInfo);
  paneLog(kTag, 3, "-- hosts: %s", hosts ? hosts->describe().c_str() : "(null)");
  paneLog(kTag, 3, "-- platforms: %s", platforms ? platforms->describe().c_str() : "(null)");
}

void KeyboardControllerBase::refreshRows() {
  paneLog(kTag, 3, "-- refreshing the host rows");
  // The lambda captures the bare page, so the anchor serves both as the timer's context and as a
  // guarded pointer: once it is destroyed, the call is dropped.
  QPointer<QObject> page = lifeAnchor();
  QTimer::singleShot(0, lifeAnchor(), [this, page] {
    if (page) refreshRowsNow();
  });
}

void KeyboardControllerBase::refreshRowsNow() {
  // Rows, lights, hosts and platforms are matched by index. A row with no host entry, or with one
  // that is not paired, is disabled and shows the NoPairedHost text, so without host data all rows
  // end up that way.
  const plist::Value* hostsValue = dictPreferences.get(kDaemonKeyHostsInfo);
  const plist::Array* hosts = hostsValue ? hostsValue->asArray() : nullptr;
  const plist::Value* platformsValue = dictPreferences.get(kDaemonKeyPlatformInfo);
  const plist::Array* platforms = platformsValue ? platformsValue->asArray() : nullptr;
  auto hostAt = [&](std::size_t i) -> const plist::Dictionary* {
    return hosts && i < hosts->size() ? (*hosts)[i].asDict() : nullptr;
  };
  // Found in a pass of its own before the rows are filled, because a current host anywhere in the
  // list decides the rename, delete and move buttons of every paired row.
  bool anyCurrent = false;
  for (std::size_t i = 0; hosts && i < hosts->size(); ++i)
    if (const plist::Dictionary* host = hostAt(i); host && agentvalues::flag(host->get("IsCurrentHost")).value_or(false))
      anyCurrent = true;

  PageShell* pane = shell();
  const auto active = pane ? pane->activeDevice() : nullptr;
  // While the active device waits for its delayed removal no row counts as current, so the
  // highlight goes and the lights fade out. anyCurrent is not affected by this.
  const bool leaving = active && active->delayedRemovalRequired;
  for (std::size_t i = 0; i < hoplineRows.size(); ++i) {
    HoplineRow* row = hoplineRows[i];
    if (!row) continue;
    QWidget* light = i < bKeys.size() ? bKeys[i].data() : nullptr;
    const plist::Dictionary* host = hostAt(i);
    const bool paired = host && agentvalues::flag(host->get("HostIsPaired")).value_or(false);
    const bool current = host && !leaving && agentvalues::flag(host->get("IsCurrentHost")).value_or(false);
    const bool withPlatform = platforms && i < platforms->size();
    if (paired) {
      QString platform;
      // Platform text is shown only if the platforms array reaches this row. A non-zero OSKind
      // takes the host's own name and version, for example "A" and "2" as "A 2"; otherwise the
      // platforms entry is used if it is a string.
      if (withPlatform) {
        if (agentvalues::integer(host->get("OSKind")).value_or(0) != 0)
          platform = text(host, "OSName") + " " + text(host, "OSVersion");
        else if (const std::string* s = (*platforms)[i].asString()) platform = QString::fromStdString(*s);
        paneLog(kTag, 3, "Platform: %s", platform.toUtf8().constData());
      }
      row->setPlatform(platform);
      row->setName(text(host, "Name"));
      row->setEnabled(true);
      row->setRenameEnabled(anyCurrent);
      row->setDeleteEnabled(anyCurrent);
      row->setBusType(rowBusType(agentvalues::integer(host->get("BusType")), withPlatform));
    } else {
      row->setPlatform(QString());
      row->setName(paneLocalizedString(resources(), "NoPairedHost"));
      row->setEnabled(false);
      row->setRenameEnabled(false);
      row->setDeleteEnabled(false);
    }
    // Has to follow setEnabled, since enabling a row does not bring its colours back.
    row->setIsCurrentHost(current);
    if (light) {
      // The light of the channel in use shows; the others go, in 0.1 s.
      if (current) {
        light->show();
        if (channelLightsFaded())
          PageFades::setOpacity(light, 0.0);
        else
          PageFades::fadeInAnimation(light, kChannelLightSeconds)->start(QAbstractAnimation::DeleteWhenStopped);
      } else if (!light->isHidden()) {
        // Hiding waits for the end of the animation, or the fade would not be seen. A light that
        // is already hidden never gets here, so later refreshes do not fade it again.
        QPointer<QWidget> going = light;
        auto* fade = PageFades::fadeOutAnimation(light, kChannelLightSeconds);
        QObject::connect(fade, &QAbstractAnimation::finished, light, [going] {
          if (going) going->hide();
        });
        fade->start(QAbstractAnimation::DeleteWhenStopped);
      }
    }
    // Overrides the value set for paired rows above: the channel in use keeps its delete button
    // disabled.
    if (current) row->setDeleteEnabled(false);
    const bool reorder = anyCurrent && paired;
    // With a current host and three paired rows, row 0 can only move down, row 1 both ways and row
    // 2 only up. An unpaired row cannot move.
    row->setUpArrowEnabled(i != 0 && reorder);
    row->setDownArrowEnabled(i != 2 && reorder);
  }
}

void KeyboardControllerBase::refreshSettings() {
  refreshDeviceSettings();
  SlidingTabBaseViewController::refreshSettings();
}

}  // namespace prefpane
