#pragma once
// Dual-platform keyboard (feature 0x4530) for one device object: writes nothing to the
// keyboard. The first time a keyboard is found in its Windows layout (at connection or by
// its platform-change event) the user gets a desktop notice saying so, once per presence
// of the device; a click on the notice or on its "About" action opens the help page on
// choosing the layout, in the user's language.

#include <cstdint>
#include <string>

#include "CrossPlatform/vurov/Source/Feature4530DualPlatform.h"
#include "Mac/Daemon/features/QBEventsListener.h"
#include "Platform/desktop/UserNotifications.h"

class QB4530EventsProtocol {
 public:
  virtual ~QB4530EventsProtocol() = default;
  virtual void onPlatformChangeEvent(int newPlatformSetting) = 0;
};

class QB4530EventsListener : public QBEventsListener<vurov::IIFeature4530DualPlatform::Report, QB4530EventsProtocol> {
 public:
  using QBEventsListener::QBEventsListener;
  void onPlatformChangeEvent(short platform) override {
    forward([&](QB4530EventsProtocol& target) { target.onPlatformChangeEvent(platform); });
  }
};

class QB4530FeatureImplementation
    : public QBListeningFeatureImplementationFrame<QB4530FeatureImplementation, vurov::IFeature4530DualPlatform,
                                                   QB4530EventsListener, QB4530EventsProtocol>,
      public QB4530EventsProtocol {
 public:
  static constexpr int kFeatureID = 0x4530;
  static constexpr const char* kClassName = "QB4530FeatureImplementation";
  static constexpr const char* kDaemonKeyWindowsLayoutAlertShown = "windowsLayoutAlertShown";
  static constexpr const char* kNoticeOwnerKey = "QB4530FeatureImplementationObject";
  // The notice's action: a click on it counts as the action button.
  static constexpr const char* kAboutAction = "about";
  static constexpr int kWindowsPlatform = 1;
  static constexpr const char* kHelpPageName = "local-corvane_keyboard_select";

  // How a notice was activated, as the handler sees it.
  enum ActivationType { kNoInteraction = 0, kContentsClicked = 1, kActionButtonClicked = 2 };

  explicit QB4530FeatureImplementation(FeatureDeviceServices& device);
  ~QB4530FeatureImplementation() override;

  void onConnected(bool settingsRetained) override;
  void onDisconnected() override;
  void onDeviceRemoved() override;
  void setupDevicePidDictContext(const plist::Dictionary&, const plist::Dictionary&, int) override;
  std::optional<plist::Dictionary> defaultFeatureSettings(const plist::Dictionary*) override;
  void onPlatformChangeEvent(int newPlatformSetting) override;

  // A notice activated, with the desktop's activation type and action.
  void onUserNotification(const desktop::UserNotice& notice, int activationType, const std::string& action);
  // Opens the help page of the user's language.
  void showLayoutWebPage();

  // The help page's file URL for a locale, none without a page; `resources` is the
  // agent's resources folder. The page of the language and region ("<name>-ja-JP.html"),
  // else of the language, else the English one of the region, else the English one; the
  // URL has no query, so it names a file that exists.
  static std::optional<std::string> layoutWebPageURL(const std::string& resources, const std::string& localeIdentifier);

 private:
  void stopObservingNotices();
  std::uint64_t ownerToken() const;

  desktop::UserNotifications* notifications_ = nullptr;
  desktop::UserNotifications::HandlerId handlerId_ = 0;
};
