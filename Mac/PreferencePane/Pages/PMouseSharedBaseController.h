#pragma once
// The base of the newer mouse pages, whose third tab (index 2) is the cross-computer tab:
// it hosts the cross-computer view and keeps the mouse's "travexSettings" in step with
// the agent: the feature's switch and its discovery of other computers with the discovery
// sheet, adding and removing hosts, the keyboards that can be linked to the mouse, the
// clipboard, screen-corner, Ctrl-key and menu-bar settings, the tab's own defaults and
// the page buttons per tab. Every Travex control change goes through valueChanged(),
// whose page merges getCurrentUISettingsForProfilePath() into the settings it writes.
//
// Subclasses build the view in loadNib() with the tab row, the side picture, the restore,
// more-settings and learn-more buttons and a PView in PViewOutlet. Main thread.

#include <QPointer>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "Mac/PreferencePane/Pages/MouseWithHotspotsBaseController.h"
#include "Mac/PreferencePane/Pages/Travex/DSheetViewController.h"
#include "Mac/PreferencePane/Pages/Travex/PViewController.h"
#include "Mac/PreferencePane/Pages/Travex/QBTravexConfiguration.h"
#include "Mac/PreferencePane/Pages/Travex/QBUIMonitorConfigurationView.h"
#include "Platform/runloop/RunLoop.h"

namespace prefpane {

class PMouseSharedBaseController : public MouseWithHotspotsBaseController,
                                   public QBUIMonitorConfigurationViewDelegate,
                                   public DiscoverySheetDelegate,
                                   public PViewControllerDelegate {
 public:
  static constexpr std::int64_t kTravexTabIndex = 2;
  static constexpr std::uint32_t kTrackballModelId = 0x6B01D;
  static constexpr std::size_t kHostChannels = 3;
  // The agent's discovery pass lasts 10 s; a start the agent leaves unanswered (no report
  // of the pass for this long after the last) ends the sheet on its failure page.
  static constexpr std::chrono::seconds kDiscoveryAnswerTimeout{15};

  // The agent's cross-computer commands ("travexCommand").
  enum TravexCommand : std::int64_t {
    kStartDiscovery = 1,
    kStopDiscovery = 2,
    kQueryHostsConnectedState = 4,
    kDisconnectAllHosts = 5,
    kSyncSettingsWhenConnected = 6,
  };
  enum DiscoveryMode : std::int32_t { kModeEnabling = 0, kModeAddingHosts = 1 };

  using MouseWithHotspotsBaseController::MouseWithHotspotsBaseController;
  ~PMouseSharedBaseController() override;

  // Keyboards never offered for linking.
  static bool isUnlinkableKeyboard(std::uint32_t productId);

  // Outlets the subclass sets in loadNib().
  QPointer<PView> PViewOutlet;
  QPointer<QWidget> dividerBeforeTravexButton;
  QPointer<QAbstractButton> learnMoreButton;
  // The page's button that opens its guided tour again, on the pages with a tour; shown on
  // every tab but the cross-computer one.
  QPointer<QAbstractButton> featureTourButton;
  // Taken from the cross-computer controller in awakeFromNib().
  QPointer<QBUIThumbSwitch> enableEdgeSwitching;
  QPointer<QBUIMonitorConfigurationView> monitorConfigurationView;
  QPointer<CorvanePopupButtonView> linkToKeyboardOutlet;
  QPointer<CorvanePopupButtonView> clipboardSyncOutlet;
  QPointer<CorvanePopupButtonView> hotCornersOutlet;
  QPointer<CorvanePopupButtonView> ctrlKeyEnabledOutlet;
  QPointer<CorvaneCheckboxView> showTravexInMenuBarOutlet;
  QPointer<RMSkinnedView> darkConfigurationViewBackgroundOutlet;

  // Set by pages opened from a linked-pair keyboard's page.
  bool didComeFromKeyboard = false;
  bool initialDiscovery = false;
  DiscoveryMode discoveryMode = kModeEnabling;
  std::string discoverySession;
  // Linkable keyboards in popup order: {"device_id", "unit_id", "name"}.
  std::vector<plist::Dictionary> keyboardList;

  const plist::Dictionary& currentTravexDictionary() const { return currentTravexDictionary_; }
  const std::shared_ptr<QBTravexConfiguration>& currentTravexConfiguration() const { return currentTravexConfiguration_; }
  bool isCurrentlyPerformingDiscovery() const { return isCurrentlyPerformingDiscovery_; }
  bool wasEnabledBeforeDiscoveryStarted() const { return wasEnabledBeforeDiscoveryStarted_; }
  std::int32_t numberOfAddedBackHosts() const { return numberOfAddedBackHosts_; }
  DSheetViewController* discoverySheetViewController() const { return discoverySheet_.get(); }
  PViewController* travexController() const { return PViewOutlet ? PViewOutlet->myViewController() : nullptr; }

  // Overrides of the bases.
  void transitionFromTabToIndex(std::int64_t index) override;
  virtual void restoreDefaultSettingsClicked();
  // LEARN MORE: on the cross-computer tab the tab's own presentation of the feature, on the
  // others the page's help address.
  void learnMoreClicked();
  // The device's support page: the maker's support address and the page class's support
  // key for the device's variant; nullopt without a support address.
  std::optional<std::string> helpAddress() const;
  void restoreDefaultSettings() override;
  void prepareDefaultSettings(plist::Dictionary& defaults) override;
  void refreshSettings() override;
  std::optional<plist::Dictionary> getCurrentUISettingsForProfilePath(const std::string& path) override;
  void setAllPreferencesForProfilePath(const plist::Dictionary& settings, const std::string& path) override;
  void viewWillSlideOnScreenFromController(DeviceViewController* previous) override;
  void viewDidSlideOnScreen() override;
  void dataFromDaemonViaVC(const plist::Dictionary& userInfo) override;
  void deviceChanged(const PrefDeviceModel* device) override;
  void deviceAdded(const PrefDeviceModel& device) override;

  // The switch, discovery and its sheet.
  void enableEdgeSwitchingCheckboxWasClicked(QObject* sender);
  void startDiscoveryProcess(QObject* sender) override;
  void startStopDiscovery(bool start);
  void discoveryStarted();
  void discoveryCompleted();
  void discoveryTimedOut();
  void abortDiscovery() override;
  void retryDiscovery() override;
  void terminateDiscoveryNow() override;
  void goToTroubleshootingSectionOfHelp() override;
  bool isTrackball() override { return modelId() == kTrackballModelId; }

  // The tab's content.
  void updateAllTravexUI();
  void updateKBLinkUI();
  virtual void updateTravexUIForSelectedHost(QBTravexHost*) {}
  virtual bool isTravexSupported() { return false; }
  // The agent reports a cross-computer configuration for the device ("travexSettings").
  bool agentServesCrossComputerControl() const;
  void storeUpdatedSettings(QBTravexConfiguration& configuration);
  void monitorDragDidStart(QBTravexHost* host) override { updateTravexUIForSelectedHost(host); }
  void monitorDragDidEndWithUpdatedConfiguration(QBTravexHost*, QBTravexConfiguration& configuration) override {
    storeUpdatedSettings(configuration);
  }
  void onDeleteHostClicked(QBTravexHost& host) override;
  void onAddHostClicked() override;
  std::uint32_t modelId() const override { return DeviceViewController::modelId(); }
  // The tab's and the arrangement editor's: the window's page shown.
  const DeviceViewController* pageShownByWindow() const override;
  corv::QBAnalytics* analytics() const override;
  void syncSettingsWhenConnected(bool sync);
  void queryHostsConnectedState();
  void refreshGlobalSettings();
  void showTravexTabIfRegistered();
  void updateButtonsVisibility(std::uint64_t tabIdentifier);
  // The page's tab identifier changed (its observers see the new value).
  void setTabIdentifier(std::uint64_t identifier);

  // Control actions.
  void linkedKeyboardSelectionChanged(CorvanePopupButtonView* sender) override;
  void clipboardSyncSelectionChanged(CorvanePopupButtonView* sender);
  void ctrlKeyEnabledSelectionChanged(CorvanePopupButtonView* sender);
  void hotCornersSelectionChanged(CorvanePopupButtonView* sender);
  void showTravexIconOnMenuBarChanged(CorvaneCheckboxView* sender);
  // From the tab, which hands itself over: the page reads its own controls.
  void clipboardSyncSelectionChanged(PViewController*) override { clipboardSyncSelectionChanged(clipboardSyncOutlet); }
  void ctrlKeyEnabledSelectionChanged(PViewController*) override { ctrlKeyEnabledSelectionChanged(ctrlKeyEnabledOutlet); }
  void hotCornersSelectionChanged(PViewController*) override { hotCornersSelectionChanged(hotCornersOutlet); }
  void showTravexIconOnMenuBarChanged(PViewController*) override {
    showTravexIconOnMenuBarChanged(showTravexInMenuBarOutlet.data());
  }
  void betaToTravexChange() { showTravexTabIfRegistered(); }

 protected:
  QWidget* loadNib() override;
  void awakeFromNib() override;
  // Builds the subclass's view; the base's loadNib() runs it, then asks for the hosts'
  // connected states.
  virtual QWidget* loadPageNib() { return MouseWithHotspotsBaseController::loadNib(); }

 private:
  void writeTravexSettings(const plist::Dictionary& settings);
  void sendTravexCommand(std::int64_t command, std::optional<plist::Dictionary> parameters);
  std::size_t configuredHostsCount() const;
  // Whether `hosts` (the configuration's "hostsinfos") holds the three channels. No
  // configuration yet is no fault and says nothing; a wrong count is said once, until a
  // sound configuration has been read.
  bool hostsAreSound(const plist::Array* hosts);
  void discoveryEnded();
  void reportTravexEnabledAfterInitialDiscovery();
  void handleDeviceAddedOrRemoved(const plist::Dictionary& userInfo, bool added);
  void handleSettingsChanged(const plist::Dictionary& userInfo);
  void handleConnectionChanged(const plist::Dictionary& userInfo);
  void handleHostAdded(const plist::Dictionary& userInfo);
  // The cross-computer events, with this page's product and the discovery run's session.
  void recordTravexEnabled(bool enabled) const;
  enum class DiscoveryEvent { Started, Ended, Canceled };
  void recordDiscovery(DiscoveryEvent event) const;
  bool switchIsOn() const;
  void updateTravexTabButton();
  // The deadline for the agent's next report of the discovery, on the window's loop.
  void armDiscoveryDeadline();
  void cancelDiscoveryDeadline();
  void discoveryDeadlinePassed();

  plist::Dictionary currentTravexDictionary_;
  bool unsoundHostsSaid_ = false;
  std::shared_ptr<QBTravexConfiguration> currentTravexConfiguration_ = std::make_shared<QBTravexConfiguration>();
  std::shared_ptr<DSheetViewController> discoverySheet_;
  bool isCurrentlyPerformingDiscovery_ = false;
  runloop::SourceRef discoveryDeadline_;
  bool wasEnabledBeforeDiscoveryStarted_ = false;
  std::int32_t numberOfAddedBackHosts_ = 0;
};

}  // namespace prefpane
