#pragma once
// The window over a running agent, for the assignment editor's process tests: the window's
// link and resources on a loop of the test's (handed to the popup as the window's), the simulated
// mouse's unit as the agent lists it, a test page that edits the mouse's settings as the
// agent gave them and sends them whole after each change (as the device pages do), and the
// assignment popup of the mouse's Back (0x53) laid out on that page.

#include <QWidget>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "Mac/PreferencePane/AgentLink/DBusAgentBus.h"
#include "Mac/PreferencePane/AgentLink/QBDaemonProxy.h"
#include "Mac/PreferencePane/AgentLink/QBUIDaemonInterface.h"
#include "Mac/PreferencePane/Assignment/AssignmentOptionsControllerFactory.h"
#include "Mac/PreferencePane/Assignment/AssignmentPopupDelegate.h"
#include "Mac/PreferencePane/Assignment/Capture/KeyboardGrab.h"
#include "Mac/PreferencePane/Assignment/EditorServices.h"
#include "Mac/PreferencePane/Assignment/PluginLocalizedStringReader.h"
#include "Mac/PreferencePane/Assignment/Popup/AssignmentPopupViewController.h"
#include "Mac/PreferencePane/Helpers/PaneResources.h"
#include "Mac/PreferencePane/Helpers/PrefDeviceModel.h"
#include "Mac/PreferencePane/Helpers/TaskIdMappings.h"
#include "Mac/PreferencePane/tests/ControlTexts.h"
#include "Mac/PreferencePane/tests/RecordedLinks.h"
#include "Mac/PreferencePane/tests/SteppedAnimationDriver.h"
#include "Platform/defaults/UserDefaults.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "testing/Patience.h"

namespace prefpane::testing {

class RecordingMousePage final : public AssignmentPopupDelegate {
 public:
  RecordingMousePage(std::shared_ptr<QBDaemonProxy> proxy, std::uint32_t pid, std::uint32_t unit)
      : proxy_(std::move(proxy)), pid_(pid), unit_(unit), settings_(proxy_->getDeviceSettingsUnitId(pid, unit)) {}
  plist::Dictionary& preferences() override { return settings_; }
  void settingsUpdated() override {
    ++sent;
    proxy_->setDeviceSettingsUnitIdSettings(pid_, unit_, settings_);
  }
  void settingsUpdatedWithContext(std::int32_t) override { settingsUpdated(); }
  void requestPopupClose(std::int32_t) override { ++closeRequests; }
  const std::optional<plist::Dictionary>& notificationSettings() const override { return notices_; }
  void setNotificationSettings(std::optional<plist::Dictionary> s) override { notices_ = std::move(s); }
  int sent = 0;
  int closeRequests = 0;

 private:
  std::shared_ptr<QBDaemonProxy> proxy_;
  std::uint32_t pid_, unit_;
  plist::Dictionary settings_;
  std::optional<plist::Dictionary> notices_;
};

class WindowOverAgent {
 public:
  WindowOverAgent(const std::filesystem::path& home, const std::string& sessionAddress,
                  const std::filesystem::path& resourcesDir)
      : paneBus(loop, sessionAddress, corv::testing::patience()),
        hostDefaults("com.corvane.brivel", home / "window-defaults"),
        link({&loop, &paneBus, &hostDefaults, home / "com.corvane.manager.daemon.plist"}),
        resources(resourcesDir, std::nullopt, corv::BrandDomains{}) {}

  // The unit of the agent's device of `modelId` once the agent lists it, within `limit`.
  std::optional<std::uint32_t> unitOf(QBDaemonProxy& proxy, std::uint32_t modelId, std::chrono::milliseconds limit) {
    for (auto until = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < until;
         std::this_thread::sleep_for(std::chrono::milliseconds(20)))
      for (const plist::Dictionary& record : proxy.getDeviceInfoList())
        if (static_cast<std::uint32_t>(record.getInteger("productId")) == modelId)
          return static_cast<std::uint32_t>(record.getInteger("unitId"));
    return std::nullopt;
  }

  runloop::ManualRunLoop loop;
  DBusAgentBus paneBus;
  defaults::UserDefaults hostDefaults;
  QBUIDaemonInterface link;
  WindowKeyboardGrabs keyboardGrabs;
  PluginLocalizedStringReader pluginTexts;
  PaneResources resources;
  AssignmentOptionsControllerFactory optionEditors = AssignmentOptionsControllerFactory::withWindowEditors();
  RecordedLinks recordedLinks;
  std::set<std::string> packedLayouts;  // no page is made
  // The window's link, own grabs, plug-in texts, resources, option editors and links.
  EditorServices services{link,          keyboardGrabs,       pluginTexts,  resources, nullptr,
                          optionEditors, recordedLinks.links, packedLayouts, loop};
};

// The popup of Back (0x53) of a mouse (device type 3) on a shown page view, made with the
// window's services.
struct BackPopupOnPage {
  BackPopupOnPage(AssignmentPopupDelegate& page, const EditorServices& services, std::uint32_t modelId,
                  std::uint32_t unit)
      : model(makeModel(modelId, unit)),
        popup("AssignmentPopupView", model, 0x53, false, TaskIdMappings::defaultsForDeviceType(3), services) {
    pageView.resize(900, 700);
    corv::ui::UIStrings::attach(pageView, installedControlTexts());
    pageView.show();
    popup.setDelegate(&page);
    popup.view()->setParent(&pageView);
    popup.populateAssignmentWithPosition({40, 40});
    driver.settle();
  }
  ~BackPopupOnPage() { popup.deInit(); }

  static std::shared_ptr<PrefDeviceModel> makeModel(std::uint32_t modelId, std::uint32_t unit) {
    auto model = std::make_shared<PrefDeviceModel>();
    model->modelId = modelId;
    model->unitId = unit;
    model->deviceType = 3;
    return model;
  }

  QWidget pageView;
  SteppedAnimationDriver driver;
  std::shared_ptr<PrefDeviceModel> model;
  assignment::AssignmentPopupViewController popup;
};

}  // namespace prefpane::testing
