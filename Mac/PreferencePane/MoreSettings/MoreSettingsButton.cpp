/*
 * Turns a press and release of a device page's button into an open sheet. attach() creates one
 * handler per button; it notes the time of the press and, on the click, passes the held time, the
 * current modifier keys and the pane's services to moreSettingsClicked(). That builds the device's
 * page, asks addsLoggingPage() about the logging page and hands both to the pane. The handler
 * keeps page and pane as plain references, so both must outlive it.
 */
#include "Mac/PreferencePane/MoreSettings/MoreSettingsButton.h"

#include <QApplication>

#include "Mac/PreferencePane/MoreSettings/MoreSettingsKeys.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsLoggingViewController.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsPageFactory.h"
#include "Mac/PreferencePane/Pages/DeviceViewController.h"
#include "Mac/PreferencePane/Helpers/DaemonGlobalSettingsKey.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsWindow.h"

namespace prefpane {

namespace {
constexpr const char* kAttachedProperty = "moreSettingsButtonAttached";
}

bool MoreSettingsButton::addsLoggingPage(Qt::KeyboardModifiers modifiers, bool logCollectionEnabled,
                                         std::chrono::steady_clock::duration held) {
  // Shift or Control alone is not enough. The hold test below is strict: 3000 ms does not add the
  // page, 3001 ms does.
  const bool shiftAndControl = modifiers.testFlag(Qt::ShiftModifier) && modifiers.testFlag(Qt::ControlModifier);
  return shiftAndControl || logCollectionEnabled || held > kLongPress;
}

void MoreSettingsButton::moreSettingsClicked(DeviceViewController& page, MoreSettingsWindow& pane,
                                             const MoreSettingsServices& services, Qt::KeyboardModifiers modifiers,
                                             std::chrono::steady_clock::duration held) {
  if (services.analytics) services.analytics->moreButtonClicked();
  auto devicePage = makeMoreSettingsPage(moreSettingsClassOf(page.pageClass()), page.pageClass(), services);
  // Stays false without an agent or global settings, which leaves the keys and the hold time to
  // decide.
  bool logCollection = false;
  if (MoreSettingsAgentRef agent = services.agent ? services.agent() : nullptr)
    if (auto global = agent->getDeviceSettings(kDaemonGlobalSettingsKey, kDaemonGlobalSettingsKey))
      logCollection = global->getBool(kDaemonKeyLogCollectionEnabled);
  std::vector<MoreSettingsWindow::MoreSettingsPage> additional;
  if (addsLoggingPage(modifiers, logCollection, held))
    additional.push_back(std::make_shared<MoreSettingsLoggingViewController>(services, page.modelId(), page.unitId()));
  pane.showMoreSettingsWithAdditionalSettings(std::move(devicePage), std::move(additional));
}

MoreSettingsButton::MoreSettingsButton(QAbstractButton* button, DeviceViewController& page, MoreSettingsWindow& pane)
    : QObject(button), button_(button), page_(page), pane_(pane) {
  // Press and click read the same loop clock, so their difference is a true duration.
  QObject::connect(button, &QAbstractButton::pressed, this, [this] { pressedAt_ = pane_.mainLoop().now(); });
  QObject::connect(button, &QAbstractButton::clicked, this, [this] {
    const auto held = pane_.mainLoop().now() - pressedAt_;
    moreSettingsClicked(page_, pane_, MoreSettingsServices::ofPane(pane_), QApplication::keyboardModifiers(), held);
  });
}

void MoreSettingsButton::attach(DeviceViewController& page, MoreSettingsWindow& pane) {
  QAbstractButton* button = page.moreSettingsButtonOutlet;
  // The mark lives on the button itself, so a second attach() stops here; a second handler would
  // open the sheet twice per click.
  if (!button || button->property(kAttachedProperty).toBool()) return;
  button->setProperty(kAttachedProperty, true);
  // The button is the QObject parent and deletes the handler with itself.
  new MoreSettingsButton(button, page, pane);
}

}  // namespace prefpane
