// A device page's part in the successor product's campaigns, over the fake agent whose
// campaign answers the test scripts: whether the notice comes up or only the page's
// buttons (campaign, taking part, installed, uninstalled, shown before, forced, a later
// window start), the campaign's texts, the number of taking-part devices, and what the
// download button does per product and campaign.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "Mac/PreferencePane/Notices/GenericModalNewSoftwareConfigNotificationViewController.h"
#include "Mac/PreferencePane/Pages/PageSettingsKeys.h"
#include "Mac/PreferencePane/Pages/SlidingTabBaseViewController.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"
#include "Mac/PreferencePane/tests/PaneOnFakeAgent.h"
#include "Mac/PreferencePane/tests/SteppedAnimationDriver.h"
#include "Mac/PreferencePane/tests/TestPageViews.h"
#include "Mac/PreferencePane/tests/KeylessResources.h"

namespace prefpane::testing {
namespace {

// Runs a small tabbed page in the real window and checks how it takes part in a campaign. The test
// scripts the agent's answers through script(), calls the page's methods, lets the window settle
// and then looks at the modal queue, the two buttons, the stored device settings and the recorded
// calls. Campaign answers are plain fields confined to the agent's thread, so a test changes them
// only through script(). Whether a notice appears also depends on two start counters, the window's
// in `hostDefaults` and the device's in its settings. SetUp has to register the page class and put
// both mice on the agent before the window is made.
constexpr std::uint32_t kTakingPart = 0x6B025;  // a product whose page downloads the successor
constexpr std::uint32_t kOtherMouse = 0x4082;   // one whose page does not

// The agent's campaign state; read and written on the agent's thread only.
struct ScriptedCampaigns final : agent::CampaignServices {
  std::int64_t campaign = 0;
  std::vector<std::string> devices;
  bool installed = false;
  bool force = false;
  std::map<std::string, std::string> texts;  // "title", "info", "ok", "cancel", "image"
  std::int64_t activeCampaign() override { return campaign; }
  std::vector<std::string> campaignDevices() override { return devices; }
  bool isVelmoraSoftwareInstalled() override { return installed; }
  bool forceShowDialogAgain() override { return force; }
  // A key that is not in `texts` gives nullopt, which stands for an agent without that text and
  // makes the page fall back to its own. The product id is ignored, so every product gets the same
  // texts.
  std::optional<std::string> noticeText(const std::string& which, std::uint32_t) override {
    const auto it = texts.find(which);
    return it == texts.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
};

// A tabbed page with the download and information buttons, hidden at load.
class CampaignPage final : public SlidingTabBaseViewController {
 public:
  using SlidingTabBaseViewController::SlidingTabBaseViewController;
  // Counts the notification in place of the base class's handling, so a test can tell how many
  // times it was delivered.
  void newSoftwareInstallNotification(const ipc::Notification&) override { ++installNotifications; }
  int installNotifications = 0;

 protected:
  // The buttons are children of the view, which owns them; the outlets only point at them. They
  // start hidden, so a visible button means the page chose to show it.
  QWidget* loadNib() override {
    QWidget* view = makeTabbedPageView(*this, "CampaignPage", 2);
    downloadNewSoftwareButtonOutlet = new CorvaneRoundedButtonView(view);
    downloadNewSoftwareInfoButtonOutlet = new CorvaneRoundedButtonView(view);
    downloadNewSoftwareButtonOutlet->hide();
    downloadNewSoftwareInfoButtonOutlet->hide();
    return view;
  }
};

// Both products share this one class, so any difference between them in the tests comes from the
// product id. It is also what makes the static_cast in open() valid.
FixedPageClass campaignPageClass{{"CampaignPage", {kTakingPart, kOtherMouse}, {3}, 1, {},
                                  [](const std::string& nib, std::uint32_t id, std::shared_ptr<PrefDeviceModel> model,
                                     const ControllerClass& c, const EditorServices& services) -> std::unique_ptr<DeviceViewController> {
                                    return std::make_unique<CampaignPage>(nib, id, std::move(model), c, services);
                                  }}};

class NewSoftwareOffer : public PaneOnFakeAgent {
 protected:
  // The order matters: page classes are registered and the devices listed before the window is
  // made, and both devices must be in the window before open() looks one up by product id.
  void SetUp() override {
    PaneOnFakeAgent::SetUp();
    if (IsSkipped()) return;
    pages.registerViewControllerForPid(campaignPageClass, kTakingPart);
    pages.registerViewControllerForPid(campaignPageClass, kOtherMouse);
    agent = std::make_unique<agent::testing::ServedAgent>(bus->address(), nullptr,
                                                          [this](agent::Neighbours& n) { n.campaigns = campaigns; });
    // A copy of `taking`, held jointly with the agent, so changes made to `taking` after this do
    // not reach the agent. The rig belongs to the agent's thread, hence onLoop for the three
    // registrations.
    live = std::make_shared<agent::testing::FakeDeviceObject>(taking);
    live->mergesWrites = true;
    agent->onLoop([&] {
      agent->rig().devices.servedModelIds.insert(kTakingPart);
      agent->rig().api->addDevice(*live);
      agent->rig().devices.liveDevices.push_back(live);
    });
    addDevice(other);
    PrefsPane::Context context{&host, &loop, link.get(), &hostDefaults, permissions.get(), keyboardGrabs, &pluginTexts, &pages};
    context.resources = &prefpane::testing::keylessResources();
    context.controlTexts = prefpane::testing::installedControlTexts();
    context.links = &prefpane::testing::unreadLinks().links;
    context.generalSettingsRoot = folder.path();
    context.notifications = paneNotifications.get();
    context.deviceSupportLinks = [this] {
      DeviceSupportLinks links;
      links.velmoraPage = "https://www.corvane.example/velmora";
      // Records the address and reports success, so no browser is started and the tests read
      // `opened` instead.
      links.openLink = [this](const std::string& address) {
        opened.push_back(address);
        return true;
      };
      return links;
    };
    pane = std::make_unique<PrefsPane>(std::move(context));
    openMadePaneAndGrow();
    ASSERT_TRUE(turnUntil([&] { return pane->devices().size() == 2; }));
    open(kTakingPart);
  }
  // `page` points into the window and does not own the controller, so it is cleared before the
  // base takes the window down.
  void TearDown() override {
    page = nullptr;
    PaneOnFakeAgent::TearDown();
  }
  // The page changes over some turns of the loop, so `page` is taken only once the window reports
  // the new id. If that never happens the assertion returns early and `page` keeps its earlier
  // value.
  void open(std::uint32_t pid) {
    pane->setActiveDevice(pane->findDeviceByPid(pid));
    pane->changeViewController(pid);
    ASSERT_TRUE(turnUntil([&] { return pane->currentPageId() == pid; }));
    page = static_cast<CampaignPage*>(pane->currentViewController());
    settle();
  }
  void settle() { settleWindow(driver, loop); }
  void script(std::function<void(ScriptedCampaigns&)> change) {
    agent->onLoop([&] { change(*campaigns); });
  }
  void storeDeviceSettings(std::uint32_t pid, std::uint32_t unit, const plist::Dictionary& values) {
    agent->onLoop([&] { agent->rig().api->setDeviceSettingsUnitIdSettings(pid, unit, values); });
  }
  // Waits for the agent first so that writes the page has already sent are included. `out` is
  // filled on the agent's thread and returned straight afterwards, which relies on onLoop
  // finishing the work before it returns.
  plist::Dictionary deviceSettings(std::uint32_t pid, std::uint32_t unit) {
    syncWithAgent();
    plist::Dictionary out;
    agent->onLoop([&] { out = agent->rig().api->getDeviceSettingsUnitId(pid, unit); });
    return out;
  }
  // Looks only at the front of the modal queue and gives null when it is empty or holds another
  // kind of sheet. The pointer is good only while the queue keeps the sheet, so tests call this
  // again after each step.
  GenericModalNewSoftwareConfigNotificationViewController* notice() {
    const auto& sheets = pane->modalQueue().arrayModalViewControllers();
    return sheets.empty() ? nullptr
                          : dynamic_cast<GenericModalNewSoftwareConfigNotificationViewController*>(sheets.front().get());
  }
  // Not the opposite of buttonsHidden: with one button visible and the other hidden, both are
  // false. Tests therefore check the two of them.
  bool buttonsShown() const {
    return !page->downloadNewSoftwareButtonOutlet->isHidden() && !page->downloadNewSoftwareInfoButtonOutlet->isHidden();
  }
  bool buttonsHidden() const {
    return page->downloadNewSoftwareButtonOutlet->isHidden() && page->downloadNewSoftwareInfoButtonOutlet->isHidden();
  }
  std::size_t callsOf(const char* method) {
    syncWithAgent();
    return agent->recordedCalls(method).size();
  }

  std::shared_ptr<ScriptedCampaigns> campaigns = std::make_shared<ScriptedCampaigns>();
  agent::testing::FakeDeviceObject taking = fakeMouse(kTakingPart, "Campaign Mouse");
  agent::testing::FakeDeviceObject other = fakeMouse(kOtherMouse, "Test Mouse");
  std::shared_ptr<agent::testing::FakeDeviceObject> live;  // the taking-part mouse as the agent holds it
  SteppedAnimationDriver driver;
  std::vector<std::string> opened;
  CampaignPage* page = nullptr;
};

// `display` and `offer` are separate answers. On the counter's own start
// isDisplayNewSoftwareNotification is true and yet no notice comes up; forcing then gives only the
// buttons, and without forcing there is nothing. Every row runs on the same page and device, so
// each one has to write all the state it depends on.
TEST_F(NewSoftwareOffer, TheDecisionBetweenNoticeButtonsAndNothing) {
  enum Offer { kNothing, kButtons, kNotice };
  struct Case {
    const char* what;
    std::int64_t campaign;
    bool takingPart;
    bool installed;
    bool uninstalled;
    bool hasRun;
    bool force;
    bool laterStart;  // the window started again since the device got its counter
    bool display;
    Offer offer;
  } const cases[] = {
      {"no campaign", 0, true, false, false, false, false, true, false, kNothing},
      {"beta, a later start", 1, true, false, false, false, false, true, true, kNotice},
      {"release, a later start", 2, true, false, false, false, false, true, true, kNotice},
      {"release, not taking part", 2, false, false, false, false, false, true, false, kNothing},
      {"release, installed", 2, true, true, false, false, false, true, false, kNothing},
      // The page still offers the download to whoever removed the successor product.
      {"release, uninstalled", 2, true, false, true, false, false, true, false, kButtons},
      {"release, shown before", 2, true, false, false, true, false, true, false, kButtons},
      {"release, shown before but forced", 2, true, false, false, true, true, true, true, kNotice},
      {"release, the counter's own start, forced", 2, true, false, false, false, true, false, true, kButtons},
      {"release, the counter's own start", 2, true, false, false, false, false, false, true, kNothing},
  };
  const std::uint32_t unit = taking.unit;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    script([&](ScriptedCampaigns& s) {
      s.campaign = c.campaign;
      // When the mouse is not taking part the list names the other mouse and is not left empty, so
      // the page has to match its own id and not merely find a list.
      s.devices = c.takingPart ? std::vector<std::string>{"0x6B025"} : std::vector<std::string>{"0x4082"};
      s.installed = c.installed;
      s.force = c.force;
    });
    // The uninstalled flag is kept apart from the device's own settings, so it needs its own
    // write. False is written too; otherwise the true of the uninstalled row would carry over into
    // the rows after it.
    agent->onLoop([&] {
      agent->rig().api->setDeviceSettingsUnitIdSettings(0xFFFF, 0xFFFF,
                                                        plist::Dictionary{{"newSoftwareUninstalled", c.uninstalled}});
    });
    // Resets what an earlier notice recorded. The device's counter is always 4, so the window's 5
    // below means a later start and 4 means the start in which the device got its counter.
    storeDeviceSettings(kTakingPart, unit,
                        plist::Dictionary{{"newSoftwareNotificationHasRun", c.hasRun}, {"deviceUIRestartedCount", 4.0}});
    hostDefaults.set(PrefsPane::kUIRestartedCounterKey, plist::Value(c.laterStart ? 5.0 : 4.0));
    // An earlier row may have left the buttons visible, which would pass for an offer in this one.
    page->downloadNewSoftwareButtonOutlet->hide();
    page->downloadNewSoftwareInfoButtonOutlet->hide();

    page->showNewSoftwareInappNotification();
    settle();
    EXPECT_EQ(page->isDisplayNewSoftwareNotification(), c.display);
    // Narrower than the decision to display: with the successor installed it is still true, while
    // `display` is false.
    EXPECT_EQ(page->isNewSoftwareCampaign(), c.takingPart && c.campaign != 0);
    if (c.offer != kNotice) {
      EXPECT_EQ(notice(), nullptr);
      EXPECT_EQ(buttonsShown(), c.offer == kButtons);
      EXPECT_EQ(buttonsHidden(), c.offer == kNothing);
      // Without a notice the flag must stay as stored, or the device would lose its one unforced
      // showing without having seen it.
      EXPECT_EQ(deviceSettings(kTakingPart, unit).getBool("newSoftwareNotificationHasRun"), c.hasRun);
      continue;
    }
    ASSERT_NE(notice(), nullptr);
    // The page's write reaches the agent some time after the sheet appears, so the setting is
    // polled and not read once.
    EXPECT_TRUE(turnUntil([&] { return deviceSettings(kTakingPart, unit).getBool("newSoftwareNotificationHasRun"); }))
        << "recorded as shown";
    EXPECT_TRUE(buttonsHidden()) << "the buttons wait for the notice";
    // Even a refusal leads to the buttons: closing the notice is what brings them out, not
    // accepting it.
    QTest::mouseClick(notice()->cancelButtonOutlet(), Qt::LeftButton);
    settle();
    EXPECT_EQ(notice(), nullptr);
    EXPECT_TRUE(buttonsShown()) << "offered on the page once the notice closed";
  }
}

TEST_F(NewSoftwareOffer, ASecondCallWhileTheNoticeIsUpDoesNothing) {
  script([](ScriptedCampaigns& s) {
    s.campaign = 2;
    s.devices = {"0x6B025"};
  });
  // Puts the window's start counter ahead of the device's, as 5 against 4 does in the table above;
  // on the same start no notice would come up.
  hostDefaults.set(PrefsPane::kUIRestartedCounterKey, plist::Value(9.0));
  page->showNewSoftwareInappNotification();
  settle();
  ASSERT_NE(notice(), nullptr);
  // Taken once the first notice is up. An equal count after the second call shows that it returned
  // before reading the device's settings again.
  const std::size_t reads = callsOf("getDeviceSettingsUnitId");
  page->showNewSoftwareInappNotification();
  settle();
  EXPECT_EQ(pane->modalQueue().arrayModalViewControllers().size(), 1u);
  EXPECT_EQ(callsOf("getDeviceSettingsUnitId"), reads) << "the decision is not taken again";
}

// The rows cover the order of precedence: campaign 0 gives single spaces even when the agent has a
// title, a release uses the agent's texts with DOWNLOAD as the fallback for OK, and the beta uses
// the page's own. %CorvBrand% is replaced at each occurrence, so the first row's text has Corvane
// twice. The page is asked right after script() with no loop turn between, so it has to fetch the
// answers at the time of the call.
TEST_F(NewSoftwareOffer, TheCampaignsTexts) {
  struct Case {
    const char* what;
    std::int64_t campaign;
    std::map<std::string, std::string> agentTexts;
    std::string text, title, ok, button;
  } const cases[] = {
      {"release with the agent's texts", 2,
       {{"info", "%CorvBrand% presents Velmora. %CorvBrand% thanks you."}, {"title", "Velmora is here"},
        {"ok", "GET IT"}, {"cancel", "LATER"}},
       "Corvane presents Velmora. Corvane thanks you.", "Velmora is here", "GET IT", "Upgrade to Velmora"},
      {"release without an OK text", 2, {{"info", "Velmora"}, {"title", "Velmora"}}, "Velmora", "Velmora", "DOWNLOAD",
       "Upgrade to Velmora"},
      {"beta", 1, {{"cancel", "LATER"}}, paneLocalizedString(keylessResources(), "NewSoftwareEarlyAccessText").toStdString(), "New Beta Software", "JOIN THE BETA", "Try new Velmora beta"},
      {"none", 0, {{"title", "unused"}}, " ", " ", " ", " "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    script([&](ScriptedCampaigns& s) {
      s.campaign = c.campaign;
      // Replaces the whole map, so no text of an earlier row is left behind.
      s.texts = c.agentTexts;
    });
    EXPECT_EQ(page->newSoftwareNotificationTextForCurrentCampaign(), c.text);
    EXPECT_EQ(page->newSoftwareNotificationTitleForCurrentCampaign(), c.title);
    EXPECT_EQ(page->newSoftwareNotificationOKButtonTitleForCurrentCampaign(), c.ok);
    EXPECT_EQ(page->downloadNewSoftwareButtonTitleForCurrentCampaign(), c.button);
    EXPECT_EQ(page->newSoftwareNotificationCancelButtonTitle(),
              c.agentTexts.count("cancel") ? c.agentTexts.at("cancel") : "") << "whatever the campaign";
  }
  // The campaign is still 0 from the last row, so the picture's path, like the cancel title, does
  // not depend on a campaign.
  script([](ScriptedCampaigns& s) { s.texts = {{"image", "/opt/corvane/velmora.png"}}; });
  EXPECT_EQ(page->newSoftwareNotificationIntroductionImagePath(), "/opt/corvane/velmora.png");
}

// The window holds two devices. Listing both gives a count of 2 and true; listing one gives 1 and
// false, and an empty list gives false as well.
TEST_F(NewSoftwareOffer, MoreDevicesCountsTheTakingPartDevicesOfTheWindow) {
  struct Case {
    std::vector<std::string> devices;
    bool more;
  } const cases[] = {{{"0x6B025", "0x4082"}, true}, {{"0x6B025"}, false}, {{}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.devices.size());
    script([&](ScriptedCampaigns& s) { s.devices = c.devices; });
    // Announced again after each change of the list, so that the page takes the new devices into
    // account.
    page->viewWillSlideOnScreenFromController(nullptr);
    EXPECT_EQ(page->isMoreDevices(), c.more);
  }
}

// The first and last rows both run campaign 2 and differ only in the product, so the missing
// download there is the product's doing. `devices` is never filled in this test: the button goes
// by product and campaign, not by the agent's list of devices taking part.
TEST_F(NewSoftwareOffer, TheDownloadButtonPerProductAndCampaign) {
  struct Case {
    const char* what;
    std::uint32_t pid;
    std::int64_t campaign;
    std::size_t downloads;
    std::vector<std::string> opened;
  } const cases[] = {
      {"release: the agent downloads", kTakingPart, 2, 1, {}},
      {"beta: the successor's page", kTakingPart, 1, 0, {"https://www.corvane.example/velmora"}},
      {"no campaign", kTakingPart, 0, 0, {}},
      {"a product outside the list", kOtherMouse, 2, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open(c.pid);
    script([&](ScriptedCampaigns& s) { s.campaign = c.campaign; });
    // Both records are cleared after the page is open and the campaign set, so that only the
    // button's own effects are compared.
    opened.clear();
    agent->clearCalls();
    // Called directly because the buttons start hidden and this test does not go through the offer
    // that shows them.
    page->downloadNewSoftwareButtonAction(page->downloadNewSoftwareButtonOutlet);
    settle();
    EXPECT_EQ(callsOf("downloadBrivelNewSoftwareInstaller"), c.downloads);
    EXPECT_EQ(opened, c.opened);
  }
}

TEST_F(NewSoftwareOffer, EachPageFollowsTheInstallNotificationWhileItLives) {
  // Delivery happens on a later turn of the loop, so the count is waited for. The first is awaited
  // before the next posts, which keeps the two deliveries apart.
  paneNotifications->post(DeviceViewController::kNewSoftwareInstallNotification);
  EXPECT_TRUE(turnUntil([&] { return page->installNotifications == 1; }));
  paneNotifications->post("com.corvane.manager.other.notification");
  paneNotifications->post(DeviceViewController::kNewSoftwareInstallNotification);
  EXPECT_TRUE(turnUntil([&] { return page->installNotifications == 2; }));
}

}  // namespace
}  // namespace prefpane::testing
