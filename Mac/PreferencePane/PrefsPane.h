#pragma once
// The settings window's principal class: the hub of the window. It owns the device list,
// the pages shown and the account controller, is the agent link's delegate, reads the
// launch arguments and takes the web sign-in's callback. The host drives its life cycle.
//
// May call: the agent link (QBUIDaemonInterface and its proxy), the account controller
// (QBSSO), the permissions window, the host (PaneHost), the host's defaults, the
// controls library (CorvUIControls). Main thread.
//
// Its method groups live in files of their own: PrefsPane.cpp (life cycle and link),
// PrefsPane+DeviceList.cpp (the device list).

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include "Mac/CorvUIControls/CorvaneProgressIndicator.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "Mac/PreferencePane/AgentLink/QBUIDaemonInterface.h"
#include "Mac/PreferencePane/LaunchRequest.h"
#include "Mac/PreferencePane/QBSSO.h"
#include "Mac/PreferencePane/host/PreferencePane.h"
#include "Platform/runloop/RunLoop.h"

namespace defaults {
class UserDefaults;
}

namespace prefpane {

class QBUserPermissionsWindowController;

inline constexpr std::uint32_t kNoDevicesConnectedViewPid = 0;
inline constexpr std::uint32_t kDeviceSelectorViewPid = 1;
inline constexpr std::uint32_t kDaemonGlobalSettingsKey = 0xFFFF;

// The window's record of one listed device (what the window needs of the agent's record).
struct PrefDeviceModel {
  std::uint32_t modelId = 0;
  std::uint32_t unitId = 0;
  std::uint32_t extendedModelId = 0;
  std::int32_t deviceType = 0;
  std::string name;
  static PrefDeviceModel createWithAKDevice(const plist::Dictionary& record);
};

class PrefsPane final : public brivel::PreferencePane,
                        public QBUIDaemonInterfaceDelegate,
                        public QBSSODelegate {
 public:
  struct Context {
    brivel::PaneHost* host = nullptr;
    runloop::RunLoop* loop = nullptr;
    QBUIDaemonInterface* link = nullptr;
    defaults::UserDefaults* hostDefaults = nullptr;  // the host application's defaults
    QBUserPermissionsWindowController* permissions = nullptr;
  };

  static constexpr const char* kUIRestartedCounterKey = "uiRestartedCounter";
  static constexpr const char* kDeviceUIRestartedCountKey = "deviceUIRestartedCount";
  static constexpr const char* kDeveloperModeOnKey = "DeveloperModeOn";
  // The delay between selection and the first agent call.
  static constexpr std::chrono::milliseconds kFirstAgentCallDelay{1500};

  explicit PrefsPane(Context context);  // initWithBundle
  ~PrefsPane() override;

  // The last pane made, or null.
  static PrefsPane* sharedInstance();

  // The pane life cycle.
  std::string mainNibName() const override { return "PrefsPane"; }
  void assignMainView() override;
  QWidget* mainView() override { return mainView_; }
  void mainViewDidLoad() override;
  void willSelect() override;
  void didSelect() override;
  void willUnselect() override;
  void didUnselect() override;
  void handleGetURLEvent(const std::string& url) override;

  // The agent link's delegate.
  void proxyDidConnect(const std::shared_ptr<QBDaemonProxy>& proxy) override;
  void proxyWasDisconnected() override;
  void proxyCouldNotConnectLoginItemsNotification() override;
  void proxyCouldNotConnectWithError(const LinkError& error) override;

  // The account controller's delegate.
  void updateLoggedInUI(bool signedIn) override;

  void daemonConnected(const std::shared_ptr<QBDaemonProxy>& proxy);

  // The device list.
  bool populateAttachedDevices(bool showAll, const std::shared_ptr<QBDaemonProxy>& proxy);
  const PrefDeviceModel* findDeviceByPid(std::uint32_t pid) const;
  const PrefDeviceModel* activeDevice() const;
  void setActiveDevice(const PrefDeviceModel* device);
  const std::vector<PrefDeviceModel>& devices() const { return devices_; }

  // Shows the page of a product id, 0 (no devices) or 1 (device selector).
  void changeViewController(std::uint32_t pid);
  std::uint32_t currentPageId() const { return currentPageId_; }
  bool hasCurrentPage() const { return hasCurrentPage_; }

  const LaunchRequest& launchRequest() const { return launchRequest_; }
  QBSSO& sso() { return *sso_; }

 private:
  void setUIRestartCounterForProxy(const std::shared_ptr<QBDaemonProxy>& proxy, const PrefDeviceModel& device);
  void resetInstallationShownFlags(const std::shared_ptr<QBDaemonProxy>& proxy);

  Context context_;
  std::unique_ptr<QBSSO> sso_;
  std::vector<PrefDeviceModel> devices_;
  std::optional<size_t> selection_;
  LaunchRequest launchRequest_;
  QPointer<QWidget> mainView_;
  QPointer<CorvaneProgressIndicator> spinner_;
  QPointer<QLabel> pageLabel_;
  bool isShortWindow_ = false;
  bool hasCurrentPage_ = false;
  std::uint32_t currentPageId_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace prefpane
