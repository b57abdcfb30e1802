#pragma once
// What a guided tour reaches outside itself: the agent, its tutorial presentation, the
// analytics, the window (device names, pictures, texts, scale, the popup) and the desktop
// (links). The window that starts the tours hands in its own; tests hand in theirs.

#include <QUrl>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Mac/Common/Gui/Image.h"
#include "Mac/PreferencePane/Onboarding/Tours/TourAgent.h"
#include "Mac/PreferencePane/Onboarding/Tours/TourPluginCatalogue.h"
#include "Mac/PreferencePane/Onboarding/Tours/TourPresentation.h"
#include "Mac/PreferencePane/Onboarding/Tours/TourTutorialSheet.h"
#include "Platform/ipc/NotificationCenter.h"
#include "Platform/plist/Value.h"
#include "Platform/runloop/RunLoop.h"

namespace corv::ui {
class UIStrings;
}

namespace onboarder::tours {

struct TourServices {
  std::shared_ptr<TourAgent> agent;
  // A new presentation core for the device (model id, extended id); null when none can be
  // made or the device has no presentation package at all.
  std::function<std::unique_ptr<TourPresentation>(std::uint32_t, std::uint32_t)> makePresentation;
  // The dismissal record (model id, unit id, "dataKey", "statusKey", "deviceName").
  std::function<void(std::uint32_t, std::uint32_t, const plist::Dictionary&)> recordDismissal;
  std::function<void(const std::string& app, const std::optional<std::string>& publisher)> pluginAlreadyInstalled;
  // The popup's refresh at a tour's end; true asks it to switch application-specific settings on.
  std::function<void(bool enable)> updateAppSS;
  std::function<double()> backingScaleFactor;
  // The name of the connected device of that model and unit; none when it is not connected.
  std::function<std::optional<std::string>(std::uint32_t, std::uint32_t)> connectedDeviceName;
  std::function<std::optional<corv::Image>(const std::string& name, bool retina)> image;
  std::function<std::string(const std::string& key)> localizedString;
  std::function<void(const QUrl&)> openLink;
  std::function<void(const std::string& line)> systemLog;
  TourIconSource icons;
  runloop::RunLoop* loop = nullptr;  // required: the window's (a tour made without it is refused)
  // Required as the loop: the window's controls' texts, which the tour's sheet hands the
  // controls it lays out before it is placed.
  std::shared_ptr<const corv::ui::UIStrings> controlTexts;
  // Where the set-up of a tour that came up waits (the sheet shown, the set-up): empty, the
  // next turn of `loop`. With CORV_BRIVEL_HOLD_TOUR_SETUP set in its environment the window
  // holds it until the sheet has gone, so that a test closes the sheet before the set-up runs.
  std::function<void(QWidget* sheet, std::function<void()> setup)> deferSetup;
  static constexpr const char* kHoldTourSetupVariable = "CORV_BRIVEL_HOLD_TOUR_SETUP";

  // The application scan's background work (a worker of the window's thread pool).
  std::function<void(std::function<void()>)> runInBackground;
  // The application scan's analytics (name, publisher, the tour's first-run flag), and an
  // installation's per plug-in (device, unit, application, publisher, by the suite's maker,
  // not white-listed, developer mode).
  std::function<void(bool found, const std::string& name, const std::string& publisher, bool init)> applicationScanned;
  std::function<void(bool succeeded, std::uint32_t model, std::uint32_t unit, const std::string& app,
                     const std::string& publisher, bool corv, bool naked, bool developer)>
      pluginInstallOutcome;
  // Where the plug-in install notifications come from (the user's distributed notifications).
  ipc::NotificationCenter* notifications = nullptr;
  // The notice over the tour's sheet that one application was chosen twice.
  std::function<void(const std::string& text, QWidget* sheet)> showDuplicateNotice;
  // The account service's note that the active device's settings changed.
  std::function<void()> settingsChanged;
  // A tutorial sheet of its own over the tour (the dial keyboard's); none when none can be made.
  std::function<std::unique_ptr<TourTutorialSheet>(TourTutorialSheetDelegate*)> makeTutorialSheet;
  std::function<std::optional<std::uint32_t>(std::uint32_t, std::uint32_t)> connectedDeviceExtendedId;
  // The brand-token lookup of the settings bundle (XlocalizedStringForKey).
  std::function<std::string(const std::string& key)> brandedString;
};

}  // namespace onboarder::tours
