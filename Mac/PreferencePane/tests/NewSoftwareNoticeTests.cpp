// The new-software notices over the fake agent on a private bus: the OK title and deed by
// the agent's active campaign (the successor's page of the window's general settings opened,
// or the agent's installer download asked for once on the window's loop), the configured
// notice's own title and picture.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTextBrowser>
#include <atomic>
#include <filesystem>

#include "Mac/CorvUIControls/tests/TableUIStrings.h"
#include "Mac/PreferencePane/Notices/GenericModalNewSoftwareConfigNotificationViewController.h"
#include "Mac/PreferencePane/Notices/NoticeCatalogue.h"
#include "Mac/PreferencePane/Sheets/NotificationSettings.h"
#include "Mac/PreferencePane/tests/PaneOnFakeAgent.h"
#include "Mac/PreferencePane/tests/NoAgentLink.h"
#include "Platform/plist/File.h"

namespace prefpane::testing {
namespace {

// Drives the new-software notices, made through NoticeCatalogue, against a served agent whose
// active campaign the tests set. The number here is shared by the fixture and the agent and is
// atomic, since the test writes it directly while the agent reads it. A typical test sets the
// campaign, makes a notice, clicks a button, turns the loops and waits for the agent. The outcome
// is then read from three records: the addresses opened, the calls the agent received and the
// return codes collected in `endings`. The fixture's `root` must be the folder that
// writeGeneralSettings fills, as the successor's page address comes from there.
struct ScriptedCampaigns final : agent::CampaignServices {
  std::atomic<std::int64_t> campaign{0};
  std::int64_t activeCampaign() override { return campaign; }
};

class NewSoftwareNotice : public PaneOnFakeAgent {
 protected:
  // A skip in the base SetUp ends only that function, so it is checked again here before anything
  // uses the bus. The agent is given `campaigns` as it is built, and the link must have a proxy to
  // it before a notice can ask which campaign is active. A failed assertion here or in
  // writeGeneralSettings keeps the test body from running.
  void SetUp() override {
    PaneOnFakeAgent::SetUp();
    if (IsSkipped()) return;
    agent = std::make_unique<agent::testing::ServedAgent>(
        bus->address(), nullptr, [this](agent::Neighbours& n) { n.campaigns = campaigns; });
    ASSERT_NE(linkedProxyOf(loop, *link), nullptr);
    writeGeneralSettings();
    window.resize(700, 500);
    window.show();
  }
  // The window's general settings under the test's folder, with the successor's page.
  void writeGeneralSettings() {
    // The two domains matter for Japanese users: the ja_JP case expects the same page with
    // corvane.example replaced by corvane.example.jp, the path staying /velmora.
    ASSERT_TRUE(plist::writePropertyListFile(
                    settingsRoot() / "etc/corvane/com.corvane.manager.generalsettings.plist",
                    plist::Value(plist::Dictionary{{"successorProductPageURL", "https://www.corvane.example/velmora"},
                                                   {"makerWebDomain", "corvane.example"},
                                                   {"makerJapaneseWebDomain", "corvane.example.jp"}}))
                    .ok());
  }
  std::filesystem::path settingsRoot() const { return folder / "machine"; }
  // Lets a test vary only the agent link and the link opener; the resources, settings root, loop
  // and texts stay the fixture's.
  NoticeCatalogue::Surroundings around(QBUIDaemonInterface& overLink, const corv::ui::SystemLinks& links) {
    return {overLink, *windowResources, links, root, loop, texts};
  }
  template <class Notice>
  std::shared_ptr<Notice> makeNotice(const plist::Dictionary& settings) {
    return makeNoticeOn<Notice>(settings, loop);
  }
  // The catalogue picks the class from the settings' class name, so asking for a different Notice
  // type gives null, which callers assert on. The sheet is activated here too, and its completion
  // block is what fills `endings`: one code for each time a sheet ends.
  template <class Notice>
  std::shared_ptr<Notice> makeNoticeOn(const plist::Dictionary& settings, runloop::RunLoop& noticeLoop) {
    auto notice = std::dynamic_pointer_cast<Notice>(NoticeCatalogue::modalNotificationDialog(
        settings, {*link, *windowResources, recordedLinks.links, root, noticeLoop, texts}));
    if (!notice) return nullptr;
    notice->setParentWindow(&window);
    notice->activateSheetWithCompletionBlockWithParentWindow(
        [this](QWidget*, std::int64_t code, std::optional<bool>) { endings.push_back(code); }, &window);
    return notice;
  }
  static plist::Dictionary settingsOf(const char* className, const std::string& image = "",
                                      const std::string& ok = "") {
    return NotificationSettings::settingsConfigWithClassTitleInfoCancelButtonTitleImageNameOkButtonTitle(
        className, "New Beta Software", "Try <a href='https://www.corvane.example/velmora'>Velmora</a>.", "NOT NOW",
        image, ok);
  }
  // Qt events and loop tasks can queue work for each other, so one pass of each may leave some
  // behind; three rounds let such a chain run out. It does not wait for the agent, which is why
  // tests follow it with syncWithAgent before counting calls.
  void turn() {
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::processEvents();
      loop.runUntilIdle();
    }
  }
  std::shared_ptr<ScriptedCampaigns> campaigns = std::make_shared<ScriptedCampaigns>();
  // Initialised after the base class, so `folder` already exists when settingsRoot uses it.
  const std::filesystem::path root = settingsRoot();
  QWidget window;
  // The window's controls' texts, handed to the notices; their locale is the user's.
  const std::shared_ptr<TableUIStrings> table = std::make_shared<TableUIStrings>();
  // The same object as `table`, seen through the const interface: a locale set on `table` is what
  // the notices read. It must stay declared after `table`, which initialises it.
  const std::shared_ptr<const corv::ui::UIStrings> texts = table;
  std::vector<std::int64_t> endings;
};

TEST_F(NewSoftwareNotice, TheOkButtonFollowsTheActiveCampaign) {
  struct Case {
    std::int64_t campaign;
    bool japanese;
    const char* title;
    std::vector<std::string> opened;
    size_t downloads;
  };
  // Campaign 1 opens a page, campaign 2 asks the agent to download, and 0 leaves a title of one
  // space and a button that only closes the sheet.
  const Case cases[] = {
      {1, false, "JOIN THE BETA", {"https://www.corvane.example/velmora"}, 0},
      {1, true, "JOIN THE BETA", {"https://www.corvane.example.jp/velmora"}, 0},
      {2, false, "DOWNLOAD", {}, 1},
      {0, false, " ", {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("campaign " + std::to_string(c.campaign) + (c.japanese ? " (JP)" : ""));
    // Campaign and locale are set before the notice is made, because its title is checked before
    // any loop turns.
    campaigns->campaign = c.campaign;
    table->locale = c.japanese ? QStringLiteral("ja_JP") : QStringLiteral("en_US");
    // The recorder keeps addresses from earlier cases, so the count before the click is cut off
    // afterwards. In the Japanese case one address is already there, two are found after the
    // click, and erasing the first leaves only the .jp one.
    const std::vector<std::string> openedBefore = recordedLinks.opened();
    endings.clear();
    agent->clearCalls();
    auto notice = makeNotice<GenericModalNewSoftwareNotificationViewController>(
        settingsOf("GenericModalNewSoftwareNotificationViewController"));
    ASSERT_TRUE(notice);
    ASSERT_NE(notice->OkButtonOutlet(), nullptr);
    EXPECT_EQ(notice->OkButtonOutlet()->attributedTitle().string(), c.title);
    QTest::mouseClick(notice->OkButtonOutlet(), Qt::LeftButton);
    turn();
    syncWithAgent();
    std::vector<std::string> opened = recordedLinks.opened();
    opened.erase(opened.begin(), opened.begin() + static_cast<std::ptrdiff_t>(openedBefore.size()));
    EXPECT_EQ(opened, c.opened);
    EXPECT_EQ(agent->recordedCalls("downloadBrivelNewSoftwareInstaller").size(), c.downloads);
    EXPECT_EQ(endings, std::vector<std::int64_t>{ModalSheetViewController::kReturnClosed});
  }
}

// The links in the notice's text open with the opener the window hands the catalogue.
TEST_F(NewSoftwareNotice, ItsTextsLinksOpenWithTheWindowsOpener) {
  campaigns->campaign = 1;
  auto notice = makeNotice<GenericModalNewSoftwareNotificationViewController>(
      settingsOf("GenericModalNewSoftwareNotificationViewController"));
  ASSERT_TRUE(notice);
  ASSERT_NE(notice->textFieldWithHyperLinkOutlet(), nullptr);
  // Emitting the browser's signal stands for a click on the link without having to find where the
  // text was laid out.
  emit notice->textFieldWithHyperLinkOutlet()->browser()->anchorClicked(QUrl("https://www.corvane.example/velmora"));
  EXPECT_EQ(recordedLinks.opened(), std::vector<std::string>{"https://www.corvane.example/velmora"});
  EXPECT_TRUE(endings.empty()) << "a link in the text leaves the notice up";
}

TEST_F(NewSoftwareNotice, TheCatalogueMakesItAskTheLinkItIsHanded) {
  campaigns->campaign = 2;
  const plist::Dictionary settings = settingsOf("GenericModalNewSoftwareNotificationViewController");
  auto overWindowLink = std::dynamic_pointer_cast<GenericModalNewSoftwareNotificationViewController>(
      NoticeCatalogue::modalNotificationDialog(settings, around(*link, recordedLinks.links)));
  ASSERT_NE(overWindowLink, nullptr);
  EXPECT_EQ(overWindowLink->okButtonTitleForCampaign().toStdString(), "DOWNLOAD") << "the window's agent's campaign";
  // The scripted campaign is still 2 here, so a blank title can only come from the notice asking
  // the link it was given and not the window's.
  NoAgentLink noAgent;
  auto overNoAgent = std::dynamic_pointer_cast<GenericModalNewSoftwareNotificationViewController>(
      NoticeCatalogue::modalNotificationDialog(settings, around(noAgent.link, noAgent.recorded.links)));
  ASSERT_NE(overNoAgent, nullptr);
  EXPECT_EQ(overNoAgent->okButtonTitleForCampaign().toStdString(), " ") << "no agent, no campaign";
}

// The notice lays out its text before it is placed over the window (which here was handed no
// texts): the text reads the texts the catalogue was handed; a notice is not made without them.
TEST_F(NewSoftwareNotice, ItsTextReadsTheTextsTheCatalogueIsHanded) {
  auto notice = makeNotice<GenericModalNewSoftwareNotificationViewController>(
      settingsOf("GenericModalNewSoftwareNotificationViewController"));
  ASSERT_TRUE(notice);
  ASSERT_NE(notice->textFieldWithHyperLinkOutlet(), nullptr);
  // Compares addresses, not contents: another table with equal texts would not pass.
  EXPECT_EQ(&corv::ui::UIStrings::of(*notice->textFieldWithHyperLinkOutlet()), texts.get());
  EXPECT_THROW(GenericModalNewSoftwareNotificationViewController(*link, *windowResources, recordedLinks.links, root,
                                                                 loop, nullptr),
               std::invalid_argument);
}

// The agent's download is asked for on a later turn of the loop the notice was made with.
TEST_F(NewSoftwareNotice, TheDownloadIsAskedForOnTheLoopItIsHanded) {
  campaigns->campaign = 2;
  // Declared before the notice so that it outlives it. turn() runs only the fixture's loop, so the
  // request stays queued here until this loop is run by hand, where it must be the single task.
  runloop::ManualRunLoop noticeLoop;
  auto notice = makeNoticeOn<GenericModalNewSoftwareNotificationViewController>(
      settingsOf("GenericModalNewSoftwareNotificationViewController"), noticeLoop);
  ASSERT_TRUE(notice);
  agent->clearCalls();
  QTest::mouseClick(notice->OkButtonOutlet(), Qt::LeftButton);
  turn();
  syncWithAgent();
  EXPECT_TRUE(agent->recordedCalls("downloadBrivelNewSoftwareInstaller").empty()) << "not before its loop turns";
  EXPECT_EQ(noticeLoop.runUntilIdle(), 1u);
  turn();
  syncWithAgent();
  EXPECT_EQ(agent->recordedCalls("downloadBrivelNewSoftwareInstaller").size(), 1u);
}

TEST_F(NewSoftwareNotice, CancelCancelsWithoutAskingTheAgent) {
  // Campaign 2 is the one whose OK button downloads, so finding no download call says something
  // about Cancel.
  campaigns->campaign = 2;
  auto notice = makeNotice<GenericModalNewSoftwareNotificationViewController>(
      settingsOf("GenericModalNewSoftwareNotificationViewController"));
  ASSERT_TRUE(notice);
  // Cleared after the notice is made, so that calls from making it are not counted.
  agent->clearCalls();
  QTest::mouseClick(notice->cancelButtonOutlet(), Qt::LeftButton);
  turn();
  syncWithAgent();
  EXPECT_EQ(endings, std::vector<std::int64_t>{ModalSheetViewController::kReturnCancelled});
  EXPECT_TRUE(agent->recordedCalls("downloadBrivelNewSoftwareInstaller").empty());
}

TEST_F(NewSoftwareNotice, TheConfiguredNoticeShowsItsOwnTitleAndPicture) {
  const std::filesystem::path picture = folder / "introduction.png";
  QImage image(120, 60, QImage::Format_RGB32);
  image.fill(QColor(1, 234, 209));
  ASSERT_TRUE(image.save(QString::fromStdString(picture.string())));
  campaigns->campaign = 1;
  auto notice = makeNotice<GenericModalNewSoftwareConfigNotificationViewController>(
      settingsOf("GenericModalNewSoftwareConfigNotificationViewController", picture.string(), "UPGRADE NOW"));
  ASSERT_TRUE(notice);
  // With campaign 1 the plain notice would say JOIN THE BETA; the configured title takes
  // precedence over the campaign's.
  EXPECT_EQ(notice->OkButtonOutlet()->attributedTitle().string(), "UPGRADE NOW");
  ASSERT_NE(notice->introductionImageViewOutlet(), nullptr);
  // The picture keeps its own 120 by 60 size, not scaled by the outlet.
  EXPECT_EQ(notice->introductionImageViewOutlet()->pixmap().size(), QSize(120, 60));
  EXPECT_TRUE(notice->textFieldWithHyperLinkOutlet()->text().contains("Velmora"));
  turn();
  QImage shot = notice->sheet()->grab().toImage();
  std::filesystem::create_directories(CORV_GRAB_DIR);
  EXPECT_TRUE(shot.save(QString(CORV_GRAB_DIR) + "/new-software-notice.png"));

  // A picture path with no file behind it still gives a notice, only with an empty picture.
  auto missing = makeNotice<GenericModalNewSoftwareConfigNotificationViewController>(
      settingsOf("GenericModalNewSoftwareConfigNotificationViewController", (folder / "none.png").string(), "OK"));
  EXPECT_TRUE(missing->introductionImageViewOutlet()->pixmap().isNull());
}

}  // namespace
}  // namespace prefpane::testing
