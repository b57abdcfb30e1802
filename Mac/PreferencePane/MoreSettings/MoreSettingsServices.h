#pragma once
// What the More Settings pages use of the window around them: the agent (through the
// window's link, asked afresh before each step), the window's loop (deferred writes and
// label timers), the user's distributed notifications, analytics, the account controller's
// settings-changed report, the device selected and the device page on screen, the link
// opener, the notice queue, the developer-mode banner, the application-specific settings
// popup, the machine's general settings, the window's log switch and its log
// configuration, the wall clock.
//
// MoreSettingsServices::ofPane fills each from the window that shows the sheet; tests hand in
// their own. The window's pictures and texts, its loop, its link opener, the root of its
// general settings and the texts its controls read are required: services are made with them
// (a root left empty or no control texts is refused with std::invalid_argument); the rest may
// be filled in after.

#include <QUrl>
#include <QWidget>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "Mac/CorvUIControls/SystemLinks.h"
#include "Mac/CorvUIControls/UIStrings.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsAgent.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsAnalytics.h"
#include "Mac/PreferencePane/Helpers/PrefDeviceModel.h"
#include "Mac/PreferencePane/Account/QBSSO.h"
#include "Mac/PreferencePane/Sheets/ModalSheetViewController.h"
#include "Platform/ipc/NotificationCenter.h"
#include "Platform/runloop/RunLoop.h"

namespace prefpane {

class AppSSPopupController;
class ControllerClassesFactory;
class DeviceViewController;
class MoreSettingsWindow;
class PaneResources;

struct MoreSettingsServices {
  // `resources`, `loop` and `links` outlive the pages; `generalSettingsRoot` is the file
  // system's root of the general settings ("/" on a machine); `controlTexts` what the pages'
  // controls read.
  MoreSettingsServices(const PaneResources& resources, runloop::RunLoop& loop, const corv::ui::SystemLinks& links,
                       std::filesystem::path generalSettingsRoot,
                       std::shared_ptr<const corv::ui::UIStrings> controlTexts);

  // The window's pictures and texts.
  const PaneResources& resources;
  // The window's loop: deferred writes, label timers, the notifications observed.
  runloop::RunLoop& loop;
  // What opens the pages' links.
  const corv::ui::SystemLinks& links;
  // The file system's root of the general settings.
  std::filesystem::path generalSettingsRoot;
  // The texts the pages' controls read: each page hands them to its view as it makes it (it
  // reads them before the sheet places it).
  std::shared_ptr<const corv::ui::UIStrings> controlTexts;
  std::function<MoreSettingsAgentRef()> agent;
  // The window's distributed notifications; none (a window made without them): nothing
  // observed.
  ipc::NotificationCenter* notifications = nullptr;
  MoreSettingsAnalytics* analytics = nullptr;
  // The account controller's settingsChanged; empty: not reported.
  std::function<void(const QBSSO::Response&)> settingsChanged;
  std::function<std::shared_ptr<PrefDeviceModel>()> activeDevice;
  std::function<DeviceViewController*()> currentView;
  // The pane's addModalNotificationWithViewController:withCompletionBlock:withParentWindow:.
  std::function<void(std::shared_ptr<ModalSheetViewController>, ModalSheetViewController::CompletionBlock, QWidget*)>
      addModalNotification;
  std::function<void(bool)> updateDevmodeStatus;
  std::function<AppSSPopupController*()> popup;
  // The folder of the user's defaults, where the log configuration "com.corvane.xlog" is.
  std::filesystem::path xlogDefaultsFolder;
  // The window's own log (prefpane::EnableLogging).
  std::function<void(bool)> enableWindowLog;
  std::function<std::chrono::system_clock::time_point()> now;
  // The window's version, for the software page.
  std::string version;
  // The window's page registry (the keyboard pages read their product id from it; they refuse
  // to be made without one).
  const ControllerClassesFactory* registry = nullptr;

  // Each service from the window and the system.
  static MoreSettingsServices ofPane(MoreSettingsWindow& pane);

  // The text of a key in the window's resources.
  QString localized(const char* key) const;
};

}  // namespace prefpane
