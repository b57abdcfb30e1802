// The backups overview and the restore sheet through the running agent and the simulated
// mouse: the list of the mouse's backups, back up now with both outcomes, the agent's
// "backup" replies, the automatic-backups checkbox, the linked pair's presentation, restores (chosen, confirmed, failed and
// tried again, in part, whole, with the mouse's settings read back), the Escape rules, and
// the ends of waits that get no answer.

#include "Mac/PreferencePane/Backup/MoreSettingsBackups.h"
#include "Mac/PreferencePane/tests/Backup/BackupPagesOnRealAgent.h"
#include "Mac/PreferencePane/Pages/Travex/PViewController.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"
#include "Mac/PreferencePane/tests/BuildWindowTexts.h"

namespace prefpane::testing {
namespace {

using State = MoreSettingsBackups::State;

// Runs the backups page and its restore sheet against the agent process, with the test's server
// standing in for the cloud. A test first calls overviewWith, which signs in, serves the listed
// paths and waits until the overview shows them. It then clicks or calls handlers and reads the
// result back from the page, the server's recorded requests or the agent. Replies arrive while
// turn() runs the window's loop, so what is checked right after a click is the state the click
// itself left.
class BackupOverview : public BackupPagesOnRealAgent {
 protected:
  // The page goes first: it was built from pages(), which holds the raw pointer of the window's
  // pane, and the base class destroys that window.
  void TearDown() override {
    page.reset();
    BackupPagesOnRealAgent::TearDown();
  }
  // Signed in and verified, the Backups page shows the overview with the listed backups.
  void overviewWith(const std::vector<std::string>& paths, std::size_t entries) {
    // Signing in comes first because the overview is the page of a verified account. The paths are
    // served before the page is made, so that its first reading of the list finds them.
    ASSERT_NO_FATAL_FAILURE(signIn(true));
    list(paths);
    page = std::make_unique<MoreSettingsBackups>(pages());
    show(page->view());
    ASSERT_TRUE(turn([&] { return page->state() == State::Overview; })) << agentProcess->log();
    // `entries` is what should remain after filtering, which can be fewer than the paths served:
    // six paths give three entries in the first test.
    ASSERT_TRUE(turn([&] { return overview().backups().size() == entries; })) << agentProcess->log();
    ASSERT_TRUE(turn([&] { return overview().lastBackup()->stringValue().startsWith("Last backup on"); }));
  }
  // Usable once overviewWith has made the page; before that `page` is null.
  MoreSettingsBackupsOverview& overview() { return *page->backupsOverviewVC(); }
  // Null before a sheet was made or when its content is of another class. A sheet that was closed
  // can still be reached here, so a result other than null doesn't mean it is open; ask
  // restoreSheet()->isOpen() for that.
  MoreSettingsRestore* restore() {
    const auto& sheet = overview().restoreSheet();
    return sheet ? dynamic_cast<MoreSettingsRestore*>(sheet->child().get()) : nullptr;
  }
  static const plist::Dictionary& entry(const plist::Array& entries, std::size_t i) { return *entries.at(i).asDict(); }
  void grab(QWidget* view, const char* name) { view->grab().save(QString("backup-pages-%1.png").arg(name)); }
  // Sends the key to the sheet's own view, so restore() must not be null.
  void escape() { QTest::keyClick(restore()->view(), Qt::Key_Escape); }
  std::unique_ptr<MoreSettingsBackups> page;
};

TEST_F(BackupOverview, TheMousesBackupsOfThisPlatformAreListedNewestFirstAndOthersLeftOut) {
  // The first three paths are kept, and given out of order: 3 October, 5 October, 1 September. The
  // other three fail on one part each: the model 6b012, the platform Windows, and a time written
  // 2022-10-08. All three carry later dates than the kept ones, so one that slipped through would
  // show up in the count and at the head of the list.
  ASSERT_NO_FATAL_FAILURE(
      overviewWith({"/Linux/12.6/C1/24082/0/20221003T081530Z/Studio::apple::Notebook Pro (13-inch)::2019",
                    "/Linux/12.6/C1/24082/0/20221005T120000Z/Studio.local::apple::MacPro7,1::?",
                    "/Linux/12.6/C1/24082/0/20220901T080000Z/Studio::apple::Server Unit",
                    "/Linux/12.6/C1/6b012/0/20221006T120000Z/Studio::apple::MacPro7,1::",
                    "/Windows/10/C1/24082/0/20221007T120000Z/Studio::apple::MacPro7,1::",
                    "/Linux/12.6/C1/24082/0/2022-10-08/Studio::apple::MacPro7,1::"},
                   3));
  const plist::Array& backups = overview().backups();
  const auto computer = [&](std::size_t i, const char* key) {
    return entry(backups, i).getDict("computer")->getString(key);
  };
  // The 5 October entry comes first, and its computer "Studio.local" is shown without the
  // ".local".
  EXPECT_EQ(computer(0, "name"), "Studio");
  EXPECT_EQ(computer(0, "model"), "MacPro7,1");
  // The newest entry is the one selected beforehand, so a restore has a choice from the start.
  EXPECT_TRUE(entry(backups, 0).getBool("selected"));
  EXPECT_EQ(computer(1, "model"), "Notebook Pro (13-inch)");
  // This name has two "::" where the other five have three. It isn't read in part: even its
  // "Studio" gives way to Unknown.
  EXPECT_EQ(computer(2, "name"), text("Unknown").toStdString());
  EXPECT_EQ(computer(2, "model"), text("Unknown").toStdString());
  EXPECT_TRUE(overview().restoreButton()->isEnabled());
  EXPECT_TRUE(overview().lastBackup()->stringValue().contains("2022"))
      << overview().lastBackup()->stringValue().toStdString();
}

TEST_F(BackupOverview, BackUpNowShowsItsOutcomeAndTheAgentsBackupReplyReadsTheListAgain) {
  const std::string first = backupPath("c0ffee", "20261102T101500Z", "quill-desk::Quillmere::QM-7::");
  ASSERT_NO_FATAL_FAILURE(overviewWith({first}, 1));
  // Counted before the click, so that a larger count later means the list was asked for again.
  const std::size_t listed = requestsTo("/list");
  // Served before the click, because the agent's reply to the backup may set off the new reading
  // at once. The page still holds one entry here; it can reach two just by reading the list again.
  list({first, backupPath("c0ffee", "20261103T101500Z", "quill-desk::Quillmere::QM-7::")});

  QTest::mouseClick(overview().createBackupButton(), Qt::LeftButton);
  EXPECT_FALSE(overview().createBackupButton()->isEnabled());
  EXPECT_FALSE(overview().restoreButton()->isEnabled());
  // One shade lies over the window while the backup runs, and it must be gone again after success
  // and after failure alike.
  EXPECT_EQ(shades(), 1u);
  ASSERT_TRUE(turn([&] { return overview().createBackupButton()->isEnabled(); })) << agentProcess->log();
  EXPECT_EQ(overview().popoverMessage(), text("Backup created successfully."));
  EXPECT_EQ(shades(), 0u);
  EXPECT_EQ(requestsTo("/store"), 1u);
  grab(overview().view(), "overview-backed-up");
  // The agent's "backup" reply for this mouse reads the list again, and the restore
  // button comes back with it.
  ASSERT_TRUE(turn([&] { return overview().backups().size() == 2; })) << agentProcess->log();
  EXPECT_GT(requestsTo("/list"), listed);
  EXPECT_TRUE(overview().restoreButton()->isEnabled());

  // The second backup fails at the cloud. The buttons and the shade must recover just as after a
  // success, with the message alone telling the two apart.
  serve("/store", {500, R"({"error":"unavailable"})", {}, false});
  QTest::mouseClick(overview().createBackupButton(), Qt::LeftButton);
  ASSERT_TRUE(turn([&] { return overview().createBackupButton()->isEnabled(); })) << agentProcess->log();
  EXPECT_EQ(overview().popoverMessage(), text("SOMETHING_WENT_WRONG"));
  EXPECT_TRUE(overview().restoreButton()->isEnabled());
  EXPECT_EQ(shades(), 0u);
  grab(overview().view(), "overview-backup-failed");
}

TEST_F(BackupOverview, ABackupReplyForAnotherModelIsIgnoredAndOneForThisMouseListsAgain) {
  ASSERT_NO_FATAL_FAILURE(overviewWith({backupPath("c0ffee", "20261102T101500Z", "quill::Quillmere::QM-7::")}, 1));
  // Builds a reply to a request this window didn't make, hence the foreign request name.
  // "succeeded" stays true in all three uses, so the model and the error code are what decide.
  const auto backupReply = [](std::uint32_t model, std::int64_t code) {
    return plist::Dictionary{{"reason", "response"},
                             {"request", "OTHER-WINDOW"},
                             {"payload", plist::Dictionary{{"succeeded", true},
                                                           {"info", plist::Dictionary{{"operation_code", "backup"},
                                                                                      {"error_code", code},
                                                                                      {"model_id", std::int64_t(model)},
                                                                                      {"unit_id", 1}}}}}};
  };
  // The loop isn't turned from here on, so the count changes by what the handler sends during the
  // calls below.
  const std::size_t waiting = sso().pendingRequestCount();
  // Another model with code 200, then this mouse with code 500: neither may start a request. This
  // mouse with 200 then adds exactly one.
  overview().SSODaemonResponse(backupReply(0x6B012, 200));
  overview().SSODaemonResponse(backupReply(kMouse, 500));
  EXPECT_EQ(sso().pendingRequestCount(), waiting);
  overview().SSODaemonResponse(backupReply(kMouse, 200));
  EXPECT_EQ(sso().pendingRequestCount(), waiting + 1);
}

TEST_F(BackupOverview, TheCheckboxShowsAndWritesAutomaticBackups) {
  ASSERT_NO_FATAL_FAILURE(overviewWith({backupPath("c0ffee", "20261102T101500Z", "quill::Quillmere::QM-7::")}, 1));
  // The stored NO comes from SetUp, which writes the setting before the agent starts.
  EXPECT_EQ(overview().autobackupCheckbox()->state(), CorvaneCheckboxView::Off);  // stored NO
  QTest::mouseClick(overview().autobackupCheckbox(), Qt::LeftButton);
  EXPECT_EQ(overview().autobackupCheckbox()->state(), CorvaneCheckboxView::On);
  const plist::Dictionary on =
      globalSettingsOnce([](const plist::Dictionary& g) { return g.getBool("SSOAutobackups"); });
  EXPECT_TRUE(on.getBool("SSOAutobackups")) << agentProcess->log();
  QTest::mouseClick(overview().autobackupCheckbox(), Qt::LeftButton);
  // The fallback is true here, so a missing key reads as still on and a stored false is needed to
  // pass.
  const plist::Dictionary off =
      globalSettingsOnce([](const plist::Dictionary& g) { return !g.getBool("SSOAutobackups", true); });
  EXPECT_FALSE(off.getBool("SSOAutobackups", true));
}

// The onboarding button opens the linked pair's presentation (feature 2 of the trackball)
// over the page's window, through the opener the cross-computer tab uses.
TEST_F(BackupOverview, TheOnboardingButtonOpensTheLinkedPairsPresentation) {
  struct Presentation final : OnboardingSheet {
    void close() override {}
  };
  struct Opened {
    std::int32_t feature;
    std::uint32_t model, extended;
    QWidget* window;
  };
  std::vector<Opened> opened;
  // Takes the place of the real opener and notes what it was asked for. It returns a sheet rather
  // than null, as an opener that succeeded would.
  window->featureTours = [&](std::int32_t feature, std::uint32_t model, std::uint32_t extended, QWidget* window,
                             OnboardingSheetWillClose) {
    opened.push_back({feature, model, extended, window});
    return std::make_shared<Presentation>();
  };
  ASSERT_NO_FATAL_FAILURE(overviewWith({backupPath("c0ffee", "20261102T101500Z", "quill::Quillmere::QM-7::")}, 1));
  QTest::mouseClick(overview().onboardingButton(), Qt::LeftButton);
  // The opener refers to the local `opened`, while the window lives on until TearDown, so it is
  // taken away before the test body ends.
  window->featureTours = nullptr;
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].feature, 2);
  // The model passed on is that of the linked trackball, not the mouse's own.
  EXPECT_EQ(opened[0].model, 0x6B01Du);
  EXPECT_EQ(opened[0].extended, 0u);
  EXPECT_EQ(opened[0].window, overview().view()->window());
}

// The window made with the build's pictures (the mouse's among them) and English texts.
class BackupOverviewWithPictures : public BackupOverview {
 protected:
  // Set in the constructor because SetUp hands windowResources to the window before opening it.
  // `built` is already made when this body runs, and it outlives the window, which TearDown
  // destroys.
  BackupOverviewWithPictures() { windowResources = &built.resources(); }
  const BuildWindowTexts built;
};

TEST_F(BackupOverviewWithPictures, ARestoreIsChosenConfirmedFailsIsTriedAgainAndRestoresTheMouse) {
  // Where the computer has no identifier, "c0ffee" stands in for it and the "This computer" check
  // below is skipped.
  const std::string here = window->pane->uniqueIdentifierForComputer().value_or("c0ffee");
  const std::string newest = backupPath(here, "20261103T101500Z", "quill-desk::Quillmere::QM-7::");
  const std::string older = backupPath("0therc0mputer", "20261102T101500Z", "brae-lap::Quillmere::QM-9::");
  // Served with the older backup first, so the row order checked below comes from sorting and not
  // from the order of the reply.
  ASSERT_NO_FATAL_FAILURE(overviewWith({older, newest}, 2));
  QTest::mouseClick(overview().restoreButton(), Qt::LeftButton);
  ASSERT_NE(restore(), nullptr);
  // The same sheet serves all three attempts: failed, in part, and whole.
  MoreSettingsRestore& sheet = *restore();
  ASSERT_TRUE(overview().restoreSheet()->isOpen());
  EXPECT_EQ(sheet.selectedTabIdentifier(), "List");
  // The offset comes from the properties of the mouse's page, registered in SetUp.
  EXPECT_EQ(sheet.imageConstraint(), kRestoreImageOffset);
  EXPECT_FALSE(sheet.image()->pixmap().isNull());  // the mouse's picture, from the window's pictures
  ASSERT_EQ(sheet.rows().size(), 2u);
  EXPECT_TRUE(sheet.rows()[0]->name()->state());
  EXPECT_FALSE(sheet.rows()[1]->name()->state());
  EXPECT_EQ(sheet.rows()[0]->name()->title(), QString("%1 quill-desk").arg(text("Settings from")));
  if (window->pane->uniqueIdentifierForComputer()) {
    EXPECT_EQ(sheet.rows()[0]->iron()->stringValue(), text("This computer"));
  }
  EXPECT_EQ(sheet.rows()[1]->iron()->stringValue(), "QM-9");
  grab(sheet.view(), "restore-list");

  // A click anywhere on the older row chooses it; clicking it again changes nothing.
  sheet.rows()[1]->button()->click();
  EXPECT_TRUE(sheet.rows()[1]->name()->state());
  EXPECT_FALSE(sheet.rows()[0]->name()->state());
  EXPECT_EQ(sheet.rows()[1]->color(), QColor(0x22, 0x24, 0x25));
  sheet.rows()[1]->button()->click();
  EXPECT_TRUE(sheet.rows()[1]->name()->state());
  sheet.rows()[0]->name()->click();  // back to the newest by its radio button
  EXPECT_TRUE(sheet.rows()[0]->name()->state());
  EXPECT_FALSE(sheet.rows()[1]->name()->state());
  EXPECT_EQ(sheet.rows()[1]->color(), QColor(0, 0, 0));

  sheet.continueClicked();
  EXPECT_EQ(sheet.selectedTabIdentifier(), "Primary");
  EXPECT_TRUE(sheet.info()->stringValue().startsWith("quill-desk\n")) << sheet.info()->stringValue().toStdString();
  grab(sheet.view(), "restore-confirm");

  // The backup is gone from the cloud: the Failed state, with try again.
  serve("/fetch", {404, R"({"error":"not found"})", {}, false});
  // The loop isn't turned between this call and the turn() below, so the checks in between see the
  // sheet as yesClicked left it.
  sheet.yesClicked();
  EXPECT_TRUE(sheet.restoring());
  EXPECT_EQ(sheet.header()->stringValue(), text("RESTORING SETTINGS"));
  EXPECT_TRUE(sheet.x()->isHidden());
  EXPECT_TRUE(sheet.ok()->isHidden());
  EXPECT_TRUE(sheet.spinner()->isAnimating());
  grab(sheet.view(), "restore-restoring");
  escape();  // nothing while a restore runs
  EXPECT_TRUE(overview().restoreSheet()->isOpen());
  ASSERT_TRUE(turn([&] { return !sheet.restoring(); })) << agentProcess->log();
  EXPECT_EQ(sheet.header()->stringValue(), text("COULD NOT RESTORE BACKUP"));
  EXPECT_FALSE(sheet.failure()->isHidden());
  EXPECT_EQ(sheet.ok()->attributedTitle().string(), text("TRY AGAIN"));
  EXPECT_EQ(sheet.cancel()->attributedTitle().string(), text("KEEP CURRENT SETTINGS"));
  EXPECT_EQ(sheet.okConstraint(), 136.0);
  EXPECT_EQ(sheet.cancelConstraint(), 195.0);
  EXPECT_FALSE(sheet.spinner()->isAnimating());
  grab(sheet.view(), "restore-failed");

  // Tried again, in part: a profile whose application is not here is left out.
  serve("/fetch", fetched(R"({"pointerSpeed":9,"profiles":{"profileData":{"/gone/quill-notes.desktop":)"
                          R"({"bundleId":"org.example.QuillNotes","name":"Quill Notes"}}}})"));
  // The page may have reloaded before this point, so the checks below compare with this count
  // instead of a fixed number.
  const int reloads = mousePage()->reloads;
  sheet.yesClicked();
  ASSERT_TRUE(turn([&] { return !sheet.restoring(); })) << agentProcess->log();
  EXPECT_EQ(sheet.selectedTabIdentifier(), "Partial");
  EXPECT_EQ(mousePage()->reloads, reloads + 1);
  // The speed is applied although the profile was left out: a partial restore keeps what it could
  // use.
  EXPECT_EQ(mousePage()->readBack.getInteger("pointerSpeed"), 9);
  grab(sheet.view(), "restore-partial");

  // Whole: the mouse's settings read back over the bus are the restored ones.
  serve("/fetch", fetched(R"({"pointerSpeed":7})"));
  sheet.yesClicked();
  ASSERT_TRUE(turn([&] { return !sheet.restoring(); })) << agentProcess->log();
  EXPECT_EQ(sheet.selectedTabIdentifier(), "Success");
  EXPECT_EQ(mousePage()->reloads, reloads + 2);
  EXPECT_EQ(mousePage()->readBack.getInteger("pointerSpeed"), 7);
  // Asks the agent over a connection of its own, so the value doesn't rest on what the window's
  // page has read.
  EXPECT_EQ(ipc::DaemonAccessClient(buses->session.address())
                .getDeviceSettingsUnitId(kMouse, window->pane->activeDevice()->unitId)
                .getInteger("pointerSpeed"),
            7);
  grab(sheet.view(), "restore-success");
  // Each fetch asked for the newest backup, the one chosen.
  for (const auto& r : server.requests()) {
    if (r.path == "/fetch") {
      EXPECT_NE(r.query.find("20261103T101500Z"), std::string::npos) << r.query;
    }
  }
  escape();  // closes the sheet on a result tab, which is not reported
  EXPECT_FALSE(overview().restoreSheet()->isOpen());
  std::vector<std::string> restoreEvents;
  // rfind with position 0 tests for a prefix. The dismiss events are let through on purpose: if
  // the Escape above were reported, the comparison below would fail.
  for (const std::string& e : events())
    if (e.rfind("sso_restore", 0) == 0 || e.rfind("sso_retry", 0) == 0 || e.rfind("sso_dismiss", 0) == 0)
      restoreEvents.push_back(e);
  // yesClicked ran three times but there is one retry event: trying again counts as a retry after
  // the failure, not after the partial result.
  EXPECT_EQ(restoreEvents,
            (std::vector<std::string>{"sso_restore_settings:fail", "sso_retry_restoration",
                                      "sso_restore_settings:partial_success", "sso_restore_settings:success"}));
  EXPECT_EQ(events().front(), "sso_more_settings_backup");
}

TEST_F(BackupOverview, EscapeClosesTheSheetOnTheListAndOnTheConfirmation) {
  ASSERT_NO_FATAL_FAILURE(overviewWith({backupPath("c0ffee", "20261102T101500Z", "quill::Quillmere::QM-7::")}, 1));
  overview().showRestoreClicked();
  ASSERT_NE(restore(), nullptr);
  escape();
  EXPECT_FALSE(overview().restoreSheet()->isOpen());
  // Since this makes a new sheet, restore() is asked again each time instead of keeping a
  // reference to the first one.
  overview().showRestoreClicked();  // a new sheet, the list's delegate moved to it
  ASSERT_TRUE(overview().restoreSheet()->isOpen());
  restore()->continueClicked();
  escape();
  EXPECT_FALSE(overview().restoreSheet()->isOpen());
}

TEST_F(BackupOverview, ARestoreWithoutAnActiveDeviceFailsAtTheWindowsTimeOut) {
  ASSERT_NO_FATAL_FAILURE(overviewWith({backupPath("c0ffee", "20261102T101500Z", "quill::Quillmere::QM-7::")}, 1));
  overview().showRestoreClicked();
  MoreSettingsRestore& sheet = *restore();
  sheet.continueClicked();
  window->pane->setActiveDevice(nullptr);  // the account controller then sends nothing
  sheet.yesClicked();
  // Turns the loop with no time passing, which shows that the restore isn't ended at once but is
  // left to the time-out.
  nextTurns();
  EXPECT_TRUE(sheet.restoring());
  // SetUp stores a time-out of 5 seconds. At 4.9 the restore still waits; 200 ms more makes 5.1
  // and it has failed.
  window->loop.advance(std::chrono::seconds(kTimeoutSeconds) - 100ms);
  EXPECT_TRUE(sheet.restoring());
  window->loop.advance(200ms);
  EXPECT_FALSE(sheet.restoring());
  EXPECT_EQ(sheet.header()->stringValue(), text("COULD NOT RESTORE BACKUP"));
  EXPECT_FALSE(sheet.x()->isHidden());
  EXPECT_EQ(requestsTo("/fetch"), 0u);
}

TEST_F(BackupOverview, WithTheAgentGoneBackUpNowResendAndRestoreEndOnTheNextTurns) {
  ASSERT_NO_FATAL_FAILURE(overviewWith({backupPath("c0ffee", "20261102T101500Z", "quill::Quillmere::QM-7::")}, 1));
  overview().showRestoreClicked();
  MoreSettingsRestore& sheet = *restore();
  sheet.continueClicked();
  // Made directly, as the signed-in account is verified and the page shows the overview instead.
  // It takes the account's cached data while the agent still runs.
  MoreSettingsBackupsUnverified unverified(sso().cachedAccountInfo().value_or(plist::Dictionary{}), pages());
  stopAgent();
  // Waits until the window has noticed the loss, so that the actions below start with no agent
  // link.
  ASSERT_TRUE(turn([&] { return window->link.daemonProxy() == nullptr; }));

  // Each on its own, as a user would.
  QTest::mouseClick(overview().createBackupButton(), Qt::LeftButton);
  EXPECT_FALSE(overview().createBackupButton()->isEnabled());
  // The window's clock stands still in these turns, so the wait is ended by the missing link and
  // not by the time-out. The button was still disabled just before: the end comes on a later turn,
  // not inside the click.
  nextTurns();
  EXPECT_TRUE(overview().createBackupButton()->isEnabled());
  EXPECT_EQ(overview().popoverMessage(), text("SOMETHING_WENT_WRONG"));
  EXPECT_EQ(shades(), 0u);

  sheet.yesClicked();
  EXPECT_TRUE(sheet.restoring());
  nextTurns();
  EXPECT_FALSE(sheet.restoring());
  EXPECT_EQ(sheet.header()->stringValue(), text("COULD NOT RESTORE BACKUP"));

  unverified.resend();
  EXPECT_FALSE(unverified.resendOutlet()->isEnabled());
  nextTurns();
  EXPECT_TRUE(unverified.resendOutlet()->isEnabled());
  EXPECT_EQ(unverified.resendErrMsgTxt()->stringValue(), text("SOMETHING_WENT_WRONG"));
  // Three actions ended without an answer, and none may leave a shade over the window.
  EXPECT_EQ(shades(), 0u);
}

}  // namespace
}  // namespace prefpane::testing
