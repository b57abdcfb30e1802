// Modal sheets and the notice queue: one sheet at a time over a shade, first in first out,
// nothing while the window is short; stacked confirmations with their own shade; return
// codes and context values of the sheets and wrappers; a sheet without a window ending
// stopped while the queue goes on; the shade swallowing input.

#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "Mac/Common/Gui/WholeWordText.h"
#include "Mac/Common/Resources/ResourceKey.h"
#include "Mac/Common/tests/TempDir.h"
#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"
#include "Mac/CorvUIControls/tests/ManualAnimationDriver.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"
#include "Mac/PreferencePane/Helpers/QBUserPermissionsWindowController.h"
#include "Mac/PreferencePane/Notices/NoticeCatalogue.h"
#include "Mac/PreferencePane/Pages/FixedPageClass.h"
#include "Mac/PreferencePane/Assignment/Capture/KeyboardGrab.h"
#include "Mac/PreferencePane/Assignment/PluginLocalizedStringReader.h"
#include "Mac/PreferencePane/PrefsPane.h"
#include "Mac/PreferencePane/Sheets/GenericModalNotificationViewController.h"
#include "Mac/PreferencePane/Sheets/GenericModalNotificationWithTitleViewController.h"
#include "Mac/PreferencePane/Sheets/ModalSheetViewControllerGenericWrapper.h"
#include "Mac/PreferencePane/Sheets/NotificationSettings.h"
#include "Mac/PreferencePane/Sheets/SheetPlacement.h"
#include "Mac/PreferencePane/tests/ScriptedPaneSurroundings.h"
#include "Mac/PreferencePane/tests/BuildWindowTexts.h"
#include "Mac/PreferencePane/tests/NoAgentLink.h"
#include "Platform/defaults/UserDefaults.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "Mac/PreferencePane/tests/KeylessResources.h"

namespace prefpane::testing {
namespace {

// A sheet that counts its activations.
class CountingSheet final : public ModalSheetViewController {
 public:
  explicit CountingSheet(std::string name) : name_(std::move(name)) {}
  // The name given to the constructor lets shown() and the log tell sheets of this one class
  // apart, while look-ups by the type CountingSheet still find them all.
  const char* className() const override { return name_.c_str(); }
  void activateSheetWithCompletionBlockWithParentWindow(CompletionBlock completion, QWidget* parent) override {
    // Counted before the base class does its part, so a second activation, or one after a
    // withdrawal, shows in the number whatever the base class makes of it.
    ++activations;
    ModalSheetViewController::activateSheetWithCompletionBlockWithParentWindow(std::move(completion), parent);
  }
  int activations = 0;

 private:
  std::string name_;
};

// One run of a completion block, as record() notes it. An empty context and a context of false are
// different results: cancelSheet() gives the first, closeSheet() the second.
struct Ending {
  std::string sheet;
  std::int64_t code;
  std::optional<bool> context;
  bool operator==(const Ending&) const = default;
};

// The surroundings are a base class and not a member, so the loop, link, host and log are built
// before the members below and outlive them.
class SheetQueue : public ::testing::Test, protected ScriptedPaneSurroundings {
 protected:
  SheetQueue() {
    // The page classes are registered before the pane exists, so changeViewController() can find a
    // page for these ids from the first call on.
    pages.registerViewControllerForPid(noDevices, kNoDevicesConnectedViewPid);
    pages.registerViewControllerForPid(mice, 0x4082);
    pane = std::make_unique<PrefsPane>(withKeylessResources(PrefsPane::Context{&host, &loop, &link, &hostDefaults, nullptr, &keyboardGrabs, &pluginTexts, &pages, {}, {}, folder.path()}));
    pane->assignMainView();
    pane->mainView()->resize(800, 600);
    pane->mainView()->show();
  }
  ~SheetQueue() override {
    // The pane goes first, while the endings, the pages and the driver it may still reach are
    // alive; in plain member order endings would be gone before it. Widgets given to deleteLater()
    // then wait for an event loop that no test runs, so their deletion is forced here.
    pane.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Lets fades and grows run to their end and the completions they post run.
  void settle() {
    // One round ends the running animations and then drains the loop. A completion run there may
    // start another animation, such as the next sheet's shade after the last one's fade, which
    // needs a further round. Four rounds of 300 ms cover the longest chain in these tests.
    for (int i = 0; i < 4; ++i) {
      driver.advanceBy(300);
      while (loop.runOnce() > 0) {
      }
    }
  }
  // The window as the host selects it (short), then its first device page (it grows).
  void selectAndGrow() {
    // The growth is started but no time passes on the driver, so the window is still short on
    // return; settle() lets it finish. The assertion below leaves this helper and not the calling
    // test.
    pane->willSelect();
    pane->changeViewController(0x4082);
    ASSERT_TRUE(pane->isShortWindow());
  }
  ModalNotificationQueue& queue() { return pane->modalQueue(); }
  // A click where the user would: on whatever lies topmost at that point of the window.
  void clickAt(QPoint at) {
    QWidget* window = pane->mainWindow();
    // QTest delivers a click to the widget it is given, even one that is covered. Looking up the
    // topmost child first makes the shade count; a point with no child belongs to the window
    // itself. The point is then mapped into the target's own coordinates.
    QWidget* target = window->childAt(at);
    if (!target) target = window;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(window, at));
  }
  std::shared_ptr<CountingSheet> sheet(const std::string& name) { return std::make_shared<CountingSheet>(name); }
  ModalSheetViewController::CompletionBlock record(const std::string& name) {
    // The name is copied into the block, since the completion runs long after this call has
    // returned.
    return [this, name](QWidget*, std::int64_t code, std::optional<bool> context) {
      endings.push_back({name, code, context});
    };
  }
  void schedule(const std::shared_ptr<ModalSheetViewController>& controller, const std::string& name) {
    queue().scheduleModalNotificationWithViewControllerWithCompletionBlock(controller, record(name));
  }
  std::vector<std::string> shown() {
    std::vector<std::string> names;
    // The list has the newest sheet first: a confirmation stands before the sheet it covers.
    for (const auto& c : queue().arrayModalViewControllers()) names.push_back(c->className());
    return names;
  }

  // Declared before the pane, so the pane's animations find the manual clock when the constructor
  // shows the window, and it is still there when the pane goes.
  ManualAnimationDriver driver;
  FixedPageClass noDevices{{"NoDevicesConnectedController", {0}, {}, 1, {}, {}}};
  FixedPageClass mice{{"TestMousePage", {0x4082}, {3, 255}, 1, {}, {}}};
  WindowKeyboardGrabs keyboardGrabs;
  PluginLocalizedStringReader pluginTexts;
  ControllerClassesFactory pages;
  // Declared after the factory, grabs and texts whose addresses its context holds.
  std::unique_ptr<PrefsPane> pane;
  std::vector<Ending> endings;
};

TEST_F(SheetQueue, NoticesAskedForWhileTheWindowIsShortWaitForItsGrowthThenComeOneByOne) {
  selectAndGrow();
  auto first = sheet("First");
  auto second = sheet("Second");
  schedule(first, "First");
  schedule(second, "Second");
  EXPECT_TRUE(log.has(3, "-- Adding modal notification to the queue."));
  // Both wait, the first one too: a short window shows no notice even when nothing else is up.
  EXPECT_EQ(queue().queuedCount(), 2u);
  EXPECT_TRUE(queue().isModalNotificationPendingForClass<CountingSheet>());
  EXPECT_FALSE(queue().isModalNotificationPendingForClass<GenericModalNotificationViewController>());
  // Asking for the next notice by hand does not get round the wait; the request is turned down
  // with a log line and the queue stays as it was.
  queue().confirmModalNotification();
  EXPECT_TRUE(log.has(3, "We are still in short window height."));

  settle();  // the growth ends: the first is shown over its shade
  EXPECT_FALSE(pane->isShortWindow());
  EXPECT_EQ(shown(), (std::vector<std::string>{"First"}));
  EXPECT_EQ(first->activations, 1);
  ASSERT_TRUE(first->sheet());
  EXPECT_TRUE(first->sheet()->isVisible());
  EXPECT_EQ(first->sheet()->parentWidget(), pane->mainWindow());
  // The sheet hangs at a fixed distance from the window's top edge.
  EXPECT_EQ(first->sheet()->y(), ModalSheetViewController::kSheetTopOffset);
  ASSERT_EQ(queue().arrayUnresponsiveOverlays().size(), 1u);
  EXPECT_DOUBLE_EQ(queue().arrayUnresponsiveOverlays().front()->alphaValue(), QBUIUnresponsiveView::kShadeAlpha);
  EXPECT_EQ(second->activations, 0);
  // The first has left the queue by being shown, so the count drops from two to one.
  EXPECT_EQ(queue().queuedCount(), 1u);

  first->closeSheet();
  // Read before settle(): the completion runs inside closeSheet(), ahead of the shade's fade and
  // of the next notice.
  EXPECT_EQ(endings, (std::vector<Ending>{{"First", 0, false}}));
  settle();
  EXPECT_EQ(shown(), (std::vector<std::string>{"Second"}));
  EXPECT_EQ(second->activations, 1);
  EXPECT_EQ(queue().arrayUnresponsiveOverlays().size(), 1u) << "the first shade faded out and went";
  second->cancelSheet();
  settle();
  // Cancelling gives code 1 and no context at all, where closing gave 0 and false.
  EXPECT_EQ(endings.back(), (Ending{"Second", 1, std::nullopt}));
  EXPECT_TRUE(shown().empty());
  EXPECT_TRUE(queue().arrayUnresponsiveOverlays().empty());
  EXPECT_TRUE(log.has(3, "No queued modal sheet requested at this time."));
}

TEST_F(SheetQueue, ANoticeGoesBehindAShownOneAndBehindQueuedOnes) {
  // This test does not call selectAndGrow(), so the window is at full height and the first notice
  // needs no waiting.
  auto a = sheet("A");
  schedule(a, "A");
  EXPECT_TRUE(log.has(3, "-- We can show the notification right away."));
  settle();
  ASSERT_EQ(shown(), (std::vector<std::string>{"A"}));

  schedule(sheet("B"), "B");  // one is shown: queued, though the window is full
  EXPECT_EQ(queue().queuedCount(), 1u);
  a->closeSheet();
  settle();
  ASSERT_EQ(shown(), (std::vector<std::string>{"B"}));
  // The list's own pointer is copied, so the controller stays alive while closeSheet() takes it
  // out of the list.
  auto b = queue().arrayModalViewControllers().front();
  b->closeSheet();
  // B's end starts nothing queued; C, asked for while B fades out and nothing waits, shows.
  auto c = sheet("C");
  auto d = sheet("D");
  // The last argument, true, books C into the queue without showing it, though no sheet is up.
  // With D behind it the count is two, and confirmModalNotification() is what brings C out.
  queue().scheduleModalNotificationWithViewControllerWithCompletionBlockWithParentWindowPreBook(c, record("C"),
                                                                                               pane->mainWindow(), true);
  schedule(d, "D");  // none shown, but C waits: D goes behind it
  EXPECT_EQ(queue().queuedCount(), 2u);
  queue().confirmModalNotification();
  settle();
  // C alone is shown: one confirmation takes one notice from the queue, and D waits for C's end.
  EXPECT_EQ(shown(), (std::vector<std::string>{"C"}));
  c->closeSheet();
  settle();
  EXPECT_EQ(shown(), (std::vector<std::string>{"D"}));
}

TEST_F(SheetQueue, AConfirmationOverASheetHasItsOwnShadeAndTheQueueWaitsForBoth) {
  auto below = sheet("Below");
  schedule(below, "Below");
  settle();
  schedule(sheet("Queued"), "Queued");
  auto confirmation = sheet("Confirmation");
  // This call does not go through the queue: the confirmation comes up over Below at once and
  // passes Queued, which was asked for earlier.
  queue().addModalNotificationWithViewControllerWithCompletionBlockWithParentWindow(confirmation, record("Confirmation"),
                                                                                   pane->mainWindow());
  settle();
  EXPECT_EQ(shown(), (std::vector<std::string>{"Confirmation", "Below"}));
  ASSERT_EQ(queue().arrayUnresponsiveOverlays().size(), 2u);
  // The shades are listed newest first like the sheets, so index 1 is Below's. The QPointer turns
  // null if that shade is deleted, and the comparison further down would then fail instead of
  // reading a dead pointer.
  QPointer<QBUIUnresponsiveView> belowShade = queue().arrayUnresponsiveOverlays()[1];
  EXPECT_TRUE(queue().isModalNotificationShowingForClass<CountingSheet>());

  confirmation->closeSheet();
  settle();
  EXPECT_EQ(shown(), (std::vector<std::string>{"Below"}));
  ASSERT_EQ(queue().arrayUnresponsiveOverlays().size(), 1u);
  EXPECT_EQ(queue().arrayUnresponsiveOverlays().front(), belowShade) << "only the newest shade goes";
  // The confirmation's end makes the queue try for the next notice, but Below is still up, so
  // Queued stays where it is until Below ends too.
  EXPECT_TRUE(log.has(3, "Cannot sequence next modal notification yet. There is still a modal visible on screen"));
  EXPECT_EQ(queue().queuedCount(), 1u);
  below->closeSheet();
  settle();
  EXPECT_EQ(shown(), (std::vector<std::string>{"Queued"}));
}

TEST_F(SheetQueue, TwoShadesAskedForAtOnceActivateEachTheirOwnSheetOnce) {
  // No time passes between the two requests, so both shades fade in together. If the end of a fade
  // activated whichever sheet is newest, Two would be activated twice and One never; the counts of
  // one each rule that out.
  auto one = sheet("One");
  auto two = sheet("Two");
  queue().addModalNotificationWithViewControllerWithCompletionBlockWithParentWindow(one, record("One"),
                                                                                   pane->mainWindow());
  queue().addModalNotificationWithViewControllerWithCompletionBlockWithParentWindow(two, record("Two"),
                                                                                   pane->mainWindow());
  settle();
  EXPECT_EQ(one->activations, 1);
  EXPECT_EQ(two->activations, 1);
  EXPECT_TRUE(one->isSheetBegun());
  EXPECT_TRUE(two->isSheetBegun());
}

TEST_F(SheetQueue, CancellingForTheSuccessorNoticeGivesEveryShownSheetContextYes) {
  auto one = sheet("One");
  auto two = sheet("Two");
  schedule(one, "One");
  settle();
  queue().addModalNotificationWithViewControllerWithCompletionBlockWithParentWindow(two, record("Two"),
                                                                                   pane->mainWindow());
  settle();
  schedule(sheet("Later"), "Later");
  // The shown sheets end from the top down, Two before One, within this call. They get the cancel
  // code 1 as with cancelSheet(), but with context true, which lets a completion tell this ending
  // from a user's cancel.
  queue().cancelModals(2);
  EXPECT_EQ(endings, (std::vector<Ending>{{"Two", 1, true}, {"One", 1, true}}));
  EXPECT_FALSE(one->isSkipByVelmora()) << "cleared once the sheet ended";
  settle();
  // Later was queued and not shown, so cancelModals() leaves it alone and it comes up as the next
  // notice.
  EXPECT_EQ(shown(), (std::vector<std::string>{"Later"})) << "the queue is not touched";
}

// A sheet removed or cancelled while its shade still fades in ends cancelled without ever
// showing, its shade goes, and the next one comes; one that is up is not touched by that.
TEST_F(SheetQueue, ASheetEndedWhileItsShadeFadesInIsNeverShownAndTheQueueGoesOn) {
  // Each case names a way to end the sheet early and the context its completion gets: a plain
  // removal passes none, a cancel for the successor notice passes true. The code is
  // kReturnCancelled in both.
  const struct {
    const char* how;
    std::function<void(ModalNotificationQueue&, const std::shared_ptr<CountingSheet>&)> end;
    std::optional<bool> context;
  } cases[] = {
      {"removed", [](ModalNotificationQueue& q, const auto& s) { q.removeModalNotificationWithViewController(s); },
       std::nullopt},
      {"cancelled for the successor notice", [](ModalNotificationQueue& q, const auto&) { q.cancelModals(2); }, true},
  };
  // The cases share one pane, so each has to leave no sheet, shade or queued notice behind; the
  // last checks of the loop see to that.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    endings.clear();
    auto early = sheet("Early");
    auto next = sheet("Next");
    schedule(early, "Early");
    // The controller is listed from the moment it is scheduled, while its sheet begins when the
    // shade has faded in. The gap between the two is where the sheet is ended here.
    ASSERT_EQ(shown(), (std::vector<std::string>{"Early"}));
    ASSERT_FALSE(early->isSheetBegun());
    c.end(queue(), early);
    // The completion has already run, without waiting for the shade, and the vector holds it once.
    EXPECT_EQ(endings, (std::vector<Ending>{{"Early", ModalSheetViewController::kReturnCancelled, c.context}}));
    // Asked for while the withdrawn sheet's shade may still be on its way out. The end of that
    // fade must neither wake Early nor hold Next back.
    schedule(next, "Next");
    settle();
    EXPECT_EQ(early->activations, 0) << "the withdrawn sheet is shown after all";
    EXPECT_EQ(shown(), (std::vector<std::string>{"Next"}));
    EXPECT_TRUE(next->isSheetBegun());
    EXPECT_EQ(queue().arrayUnresponsiveOverlays().size(), 1u) << "the withdrawn sheet's shade stays";
    EXPECT_EQ(queue().queuedCount(), 0u);
    next->closeSheet();
    settle();
    EXPECT_FALSE(queue().isAnyModalNotificationShowing());
    EXPECT_TRUE(queue().arrayUnresponsiveOverlays().empty());
  }
}

TEST_F(SheetQueue, ASheetWithoutAWindowEndsStoppedAndTheQueueGoesOn) {
  // Lost is given a null window explicitly. It has to end and free its place, or Next behind it
  // would wait for a sheet that never closes.
  auto lost = sheet("Lost");
  auto next = sheet("Next");
  // No page is shown and no window is named: nothing can carry the sheet.
  queue().scheduleModalNotificationWithViewControllerWithCompletionBlockWithParentWindow(lost, record("Lost"), nullptr);
  schedule(next, "Next");
  settle();
  EXPECT_TRUE(log.has(0, "===> Requesting to show background shade on nil window!"));
  EXPECT_TRUE(log.has(0, "Lost: no window to carry the sheet; it ends stopped"));
  ASSERT_FALSE(endings.empty());
  // Next is still up and has no ending, so the first entry is Lost's. kReturnStopped sets this
  // apart from a user's cancel.
  EXPECT_EQ(endings.front(), (Ending{"Lost", ModalSheetViewController::kReturnStopped, std::nullopt}));
  EXPECT_EQ(shown(), (std::vector<std::string>{"Next"}));
  EXPECT_TRUE(next->isSheetBegun());
}

TEST_F(SheetQueue, GenericNoticesAndWrappersEndWithTheirCodes) {
  // The controllers are made by a function and not stored in the table, so each is built when its
  // row runs. end gets the base type and may cast down, because make in the same row built the
  // type it casts to.
  struct Case {
    const char* what;
    std::function<std::shared_ptr<ModalSheetViewController>()> make;
    std::function<void(ModalSheetViewController&)> end;
    // The generic wrapper has the codes the other way round from a notice: closeSheet() gives 1
    // and cancelSheet() gives 0, both without a context. Code that reads a wrapper's result must
    // not use a notice's meaning of 0 and 1.
    Ending expected;
  };
  const Case cases[] = {
      {"OK of a notice",
       [] { return std::make_shared<GenericModalNotificationViewController>(keylessResources()); },
       [](ModalSheetViewController& c) {
         QTest::mouseClick(static_cast<GenericModalNotificationViewController&>(c).OkButtonOutlet(), Qt::LeftButton);
       },
       {"notice", 0, false}},
      {"OK of the successor notice that ends the window",
       [] {
         auto c = std::make_shared<GenericModalNotificationWithTitleViewController>(keylessResources());
         // With this set, the same click on OK still gives code 0, but the context turns from
         // false to true.
         c->setVelmoraNotificationTerminate(true);
         return c;
       },
       [](ModalSheetViewController& c) {
         QTest::mouseClick(static_cast<GenericModalNotificationViewController&>(c).OkButtonOutlet(), Qt::LeftButton);
       },
       {"notice", 0, true}},
      {"cancel of a notice",
       [] { return std::make_shared<GenericModalNotificationViewController>(keylessResources()); },
       [](ModalSheetViewController& c) {
         QTest::mouseClick(static_cast<GenericModalNotificationViewController&>(c).cancelButtonOutlet(), Qt::LeftButton);
       },
       {"notice", 1, std::nullopt}},
      {"stop", [] { return std::make_shared<GenericModalNotificationViewController>(keylessResources()); },
       [](ModalSheetViewController& c) { c.stopSheet(); }, {"notice", -1000, std::nullopt}},
      {"close of the generic wrapper", [] { return std::make_shared<ModalSheetViewControllerGenericWrapper>([] {}); },
       [](ModalSheetViewController& c) { c.closeSheet(); }, {"notice", 1, std::nullopt}},
      {"cancel of the generic wrapper", [] { return std::make_shared<ModalSheetViewControllerGenericWrapper>([] {}); },
       [](ModalSheetViewController& c) { c.cancelSheet(); }, {"notice", 0, std::nullopt}},
  };
  // The rows run on one pane in turn; the check that nothing is shown at the end of a row is what
  // lets the next one come up at once.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    endings.clear();
    auto controller = c.make();
    schedule(controller, "notice");
    settle();
    ASSERT_EQ(shown().size(), 1u);
    c.end(*controller);
    settle();
    // Compared after settle() and as a whole list, so a completion run a second time by a later
    // turn would fail here too.
    EXPECT_EQ(endings, (std::vector<Ending>{c.expected}));
    EXPECT_TRUE(shown().empty());
  }
}

// A notice whose two buttons would say the same offers one action (the sign-in's "no
// browser", a presentation the root user cannot open: their one button is named as the
// cancel button): one button shows, not two saying OK; two different titles keep both.
TEST_F(SheetQueue, ANoticeWhoseTwoButtonsWouldSayTheSameShowsOne) {
  // The OK button is given no title and reads "OK". A cancel title of "OK" matches it, so the
  // cancel button is left out; "LEARN MORE" differs, so both buttons show.
  struct Case {
    const char* cancelTitle;
    bool cancelShown;
  } const cases[] = {{"OK", false}, {"LEARN MORE", true}};
  const corv::testing::TempDir settingsRoot;
  const std::shared_ptr<const corv::ui::UIStrings> texts = installedControlTexts();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cancelTitle);
    endings.clear();
    auto notice = NoticeCatalogue::modalNotificationDialog(NotificationSettings::settingsWithClassTitleInfoCancelButtonTitle(
                                                               keylessResources(), "GenericModalNotificationViewController", "",
                                                               QBSSO::kBrowserNotOpenedTextKey, c.cancelTitle),
                                                           {link, keylessResources(), unreadLinks().links,
                                                            settingsRoot.path(), loop, texts});
    ASSERT_NE(notice, nullptr);
    schedule(notice, "notice");
    settle();
    // The settings name this very class, so the catalogue's base pointer can be cast down without
    // a check.
    auto& generic = static_cast<GenericModalNotificationViewController&>(*notice);
    EXPECT_EQ(generic.cancelButtonOutlet() != nullptr, c.cancelShown);
    ASSERT_NE(generic.OkButtonOutlet(), nullptr);
    // Compared in lower case, because the button's style may change the capitals of its title.
    EXPECT_EQ(generic.OkButtonOutlet()->attributedTitle().string().toLower(), "ok");
    // The button that remains is the OK one, so code that named the single action as the cancel
    // button still gets its ending from OK.
    QTest::mouseClick(generic.OkButtonOutlet(), Qt::LeftButton);
    settle();
    EXPECT_EQ(endings.size(), 1u);
    EXPECT_TRUE(shown().empty());
  }
}

// Buttons given no title read "OK" and "Cancel" in the texts of the resources the notice is
// made with: here the build's Japanese ones.
TEST_F(SheetQueue, UntitledButtonsReadTheTextsOfTheResourcesTheNoticeIsMadeWith) {
  const PaneResources japanese(CORV_PREFPANE_RESOURCES_DIR, corv::readResourceKeyFile(CORV_RESOURCE_KEY_FILE),
                               corv::BrandDomains{}, corv::Locale("ja_JP"));
  // A key file that cannot be read fails here under its own name and not later as a wrong button
  // text.
  ASSERT_TRUE(japanese.hasKey()) << CORV_RESOURCE_KEY_FILE;
  auto notice = std::make_shared<GenericModalNotificationViewController>(japanese);
  schedule(notice, "notice");
  settle();
  ASSERT_NE(notice->cancelButtonOutlet(), nullptr);
  ASSERT_NE(notice->OkButtonOutlet(), nullptr);
  // The Japanese text is written out rather than looked up, so a look-up that fell back to English
  // could not agree with itself and pass. The OK title is compared with the table's own entry.
  EXPECT_EQ(notice->cancelButtonOutlet()->attributedTitle().string(), QString::fromUtf8("\u30ad\u30e3\u30f3\u30bb\u30eb"));
  EXPECT_EQ(notice->OkButtonOutlet()->attributedTitle().string(), paneLocalizedString(japanese, "OK"));
  QTest::mouseClick(notice->cancelButtonOutlet(), Qt::LeftButton);
  settle();
  EXPECT_TRUE(shown().empty());
}

TEST_F(SheetQueue, ANoticeWithoutCancelButtonShowsOnlyOkAndItsTexts) {
  // The tag chooses the constructor that makes no cancel button, so its outlet is null below. Code
  // that handles such a notice must check the outlet before using it.
  auto notice = std::make_shared<GenericModalNotificationWithTitleViewController>(
      keylessResources(), GenericModalNotificationViewController::NoCancelButton{});
  // The texts are set before the notice is scheduled, while it has no sheet yet; the outlets read
  // below show that the sheet takes them over when it is built.
  notice->setTitleText("Restart needed");
  notice->setNotificationText("Restart your computer to finish.");
  notice->setOkButtonTitle("Restart");
  schedule(notice, "notice");
  settle();
  EXPECT_EQ(notice->cancelButtonOutlet(), nullptr);
  ASSERT_NE(notice->OkButtonOutlet(), nullptr);
  EXPECT_EQ(notice->OkButtonOutlet()->attributedTitle().string().toLower(), "restart") << "in the style's capitals";
  EXPECT_EQ(notice->titleTextOutlet()->stringValue(), "Restart needed");
  EXPECT_EQ(notice->titleTextOutlet()->textFieldTextColor(), CorvaneAdditions::ostrelCiano());
}

TEST_F(SheetQueue, TheShadeTakesTheClicksMeantForTheWindowUnderIt) {
  auto* under = new QPushButton("under", pane->mainWindow());
  // The button covers x 10 to 109 and y 500 to 529, so the click at (50, 515) falls inside it. It
  // is made before the shade, which as the later child lies above it.
  under->setGeometry(10, 500, 100, 30);
  under->show();
  int clicks = 0;
  QObject::connect(under, &QPushButton::clicked, [&] { ++clicks; });
  clickAt(QPoint(50, 515));
  EXPECT_EQ(clicks, 1) << "without a shade the click reaches the button";

  schedule(sheet("Sheet"), "Sheet");
  settle();
  ASSERT_EQ(queue().arrayUnresponsiveOverlays().size(), 1u);
  QBUIUnresponsiveView* shade = queue().arrayUnresponsiveOverlays().front();
  const QSize window = pane->mainWindow()->size();
  // The shade has the window's full size but starts 2 pixels down.
  EXPECT_EQ(shade->geometry(), QRect(QPoint(0, 2), window));
  clickAt(QPoint(50, 515));
  EXPECT_EQ(clicks, 1);
  pane->mainView()->resize(window + QSize(100, 100));
  // Read straight after the resize, with no events processed and no time passed: the shade follows
  // within the resize itself and leaves no uncovered strip that could take a click.
  EXPECT_EQ(shade->geometry(), QRect(QPoint(0, 2), window + QSize(100, 100))) << "the shade follows its window";
}

}  // namespace
}  // namespace prefpane::testing

namespace prefpane::testing {
namespace {

// A sheet of its own size, and what its content may ask for later.
class SizedSheet final : public ModalSheetViewController {
 public:
  explicit SizedSheet(QSize size) : size_(size) {}
  QWidget* loadSheet() override {
    auto* sheet = new QWidget;
    // The sheet is made at its full size without regard to the window, so a smaller size seen in
    // the test comes from the placement.
    sheet->resize(size_);
    return sheet;
  }

 private:
  QSize size_;
};

// A sheet begun on a window smaller than itself is cut to the window, and gets its own size
// back as the window grows (and is cut again as it shrinks); a size its content asks for
// later is the one it keeps from then on.
TEST(SheetPlacementOnAWindow, ASheetCutByASmallWindowGrowsBackWithIt) {
  // The steps build on one another: the window and sheet keep their state from row to row, so the
  // order matters. A row without contentAsks changes the window alone.
  struct Step {
    const char* what;
    QSize window;
    std::optional<QSize> contentAsks;
    QSize sheet;
  };
  // A cut sheet keeps the margin at the left, right and bottom and the top offset above: its width
  // is the window's less two margins, its height the window's less the offset and one margin. In a
  // window of 400 x 350 the sheet of 500 x 400 is cut both ways; in one of 1000 x 800 it fits and
  // has its own size.
  const int top = ModalSheetViewController::kSheetTopOffset, margin = SheetPlacement::kEdgeMargin;
  const Step kSteps[] = {
      {"begun on a small window", {300, 300}, {}, {300 - 2 * margin, 300 - top - margin}},
      {"the window grown", {1000, 800}, {}, {500, 400}},
      {"the window shrunk", {400, 350}, {}, {400 - 2 * margin, 350 - top - margin}},
      {"grown again", {1200, 900}, {}, {500, 400}},
      {"the content asks for more", {1200, 900}, QSize(640, 480), {640, 480}},
      {"shrunk with the new content", {600, 500}, {}, {600 - 2 * margin, 500 - top - margin}},
      {"grown with the new content", {1000, 800}, {}, {640, 480}},
  };
  QWidget window;
  // The window must have its small size before the sheet begins, since the first row is about a
  // sheet that never had room for its own size.
  window.resize(kSteps[0].window);
  window.show();
  SizedSheet controller({500, 400});
  // Activated directly and not through a queue, so there is no shade or fade to wait for. The
  // empty completion is allowed; closeSheet() at the end then has nothing to call.
  controller.activateSheetWithCompletionBlockWithParentWindow({}, &window);
  ASSERT_TRUE(controller.sheet());
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.what);
    window.resize(step.window);
    // Stands for content that resizes its sheet. It comes in a window of 1200 x 900, where 640 x
    // 480 fits uncut. The placement must keep this as the new own size, yet not mistake its own
    // cuts for such a wish, or the last row would not get back to 640 x 480.
    if (step.contentAsks) controller.sheet()->resize(*step.contentAsks);
    QCoreApplication::processEvents();
    EXPECT_EQ(controller.sheet()->size(), step.sheet);
    // The position counts as well as the size: a sheet of the right size pushed over an edge would
    // fail here.
    EXPECT_TRUE(QRect(QPoint(), window.size()).contains(controller.sheet()->geometry()));
  }
  controller.closeSheet();
}

TEST(NotificationSettingsDictionary, DescribesANoticeAndBuildsIt) {
  NoAgentLink noAgent;
  const corv::testing::TempDir settingsRoot;
  runloop::ManualRunLoop loop;
  const std::shared_ptr<const corv::ui::UIStrings> texts = installedControlTexts();
  const NoticeCatalogue::Surroundings around{noAgent.link, keylessResources(), noAgent.recorded.links,
                                             settingsRoot.path(), loop, texts};
  const plist::Dictionary plain = NotificationSettings::settingsWithClassTitleInfoCancelButtonTitleImageName(
      keylessResources(), "GenericModalNotificationWithTitleViewController", "Restart needed", "Restart to finish.", "Later", "restart_art");
  EXPECT_EQ(NotificationSettings::notificationClass(plain), "GenericModalNotificationWithTitleViewController");
  EXPECT_EQ(NotificationSettings::notificationTitle(plain), "Restart needed");
  EXPECT_EQ(NotificationSettings::notificationIntroductionImageName(plain), "restart_art");
  // This form takes no OK title and leaves the key out altogether, so a reader must expect it to
  // be missing.
  EXPECT_FALSE(plain.contains(NotificationSettings::kNotificationOKButtonTitleKey));
  const plist::Dictionary config = NotificationSettings::settingsConfigWithClassTitleInfoCancelButtonTitleImageNameOkButtonTitle(
      "GenericModalNotificationViewController", "", "Unplug the receiver.", "", "", "Done");
  EXPECT_EQ(NotificationSettings::notificationOKButtonTitle(config), "Done");
  // The config form writes one key for each of its six arguments: class, title, text, cancel
  // title, image name and OK title.
  EXPECT_EQ(config.size(), 6u);

  // The class is chosen by the name in the dictionary; the cast proves that the titled notice was
  // built and not its plainer base.
  auto titled = std::dynamic_pointer_cast<GenericModalNotificationWithTitleViewController>(
      NoticeCatalogue::modalNotificationDialog(plain, around));
  ASSERT_NE(titled, nullptr);
  EXPECT_EQ(titled->titleText(), "Restart needed");
  EXPECT_EQ(titled->notificationText(), "Restart to finish.");
  auto generic = NoticeCatalogue::modalNotificationDialog(config, around);
  ASSERT_NE(generic, nullptr);
  EXPECT_STREQ(generic->className(), "GenericModalNotificationViewController");

  // Made this late so that it holds only what the look-ups below write.
  CapturedLog log;
  plist::Dictionary unknown = config;
  unknown.set(NotificationSettings::kNotificationClassKey, plist::Value(std::string("ShellCommandNotice")));
  // The name is looked up among the classes the catalogue knows. An unknown one gives null and a
  // log line at level 0, so a caller has to check the result.
  EXPECT_EQ(NoticeCatalogue::modalNotificationDialog(unknown, around), nullptr);
  EXPECT_TRUE(log.has(0, "-- no notice class named ShellCommandNotice"));
  unknown.remove(NotificationSettings::kNotificationClassKey);
  // A dictionary with no class key is answered with null as well, not with a default notice.
  EXPECT_EQ(NoticeCatalogue::modalNotificationDialog(unknown, around), nullptr);
}

// A page that describes a notice for reason 3 only.
class DescribingPage final : public GenericModalNotificationProtocol {
 public:
  std::optional<plist::Dictionary> notificationDialogSettingsForReason(unsigned reason) override {
    // Noted before the reason is judged, so the test also sees the questions the page declined.
    asked.push_back(reason);
    if (reason != 3) return std::nullopt;
    return NotificationSettings::settingsWithClassTitleInfoCancelButtonTitle(
        keylessResources(), "GenericModalNotificationViewController", "", "Profile deleted.", "");
  }
  std::vector<unsigned> asked;
};

TEST_F(SheetQueue, APageDescribesTheNoticeOfAReasonAndTheWindowQueuesIt) {
  DescribingPage page;
  // Without a reason the queue asks for reason 0. The page has nothing for it, so no notice is
  // made and this completion never runs: the endings at the close hold a single entry.
  queue().showModalNotificationForControllerWithCompletion(page, record("described"));
  queue().showModalNotificationForControllerReasonWithCompletion(page, 3, record("described"));
  // The page is asked within the call; the notice it describes is scheduled on a later turn of the
  // loop.
  EXPECT_EQ(page.asked, (std::vector<unsigned>{0, 3}));
  EXPECT_TRUE(shown().empty()) << "scheduled on a later turn";
  settle();
  ASSERT_EQ(shown(), (std::vector<std::string>{"GenericModalNotificationViewController"}));
  queue().dismissModal();
  // dismissModal() ends the notice as closing does, with code 0 and context false, and not as a
  // cancel.
  EXPECT_EQ(endings, (std::vector<Ending>{{"described", 0, false}}));
}

// The window's own login-items prompt (the agent does not start with the session) reads the
// window's tables: in the user's language, with the brand as the user's region names it, the
// command to type as it is typed.
TEST(LoginItemsPrompt, SpeaksTheUsersLanguageAndNamesTheBrandOfTheRegion) {
  // The locale decides both the language and the brand: en_US gives CORVANE in an English title,
  // ja_JP gives CORVANU in a Japanese one.
  struct Case {
    const char* locale;
    QString title;
    bool japanese;
  };
  for (const Case& c : {Case{"en_US", "NEED LOGIN ITEMS PERMISSION FOR CORVANE BRIVEL", false},
                        Case{"ja_JP", QString::fromUtf8("CORVANU BRIVEL \u306b\u30ed\u30b0\u30a4\u30f3\u9805\u76ee"
                                                        "\u306e\u8a31\u53ef\u304c\u5fc5\u8981\u3067\u3059"),
                             true}}) {
    SCOPED_TRACE(c.locale);
    BuildWindowTexts texts(c.locale);
    QDialog* prompt = QBUserPermissionsWindowController::showLoginItemsPrompt(texts.resources(), nullptr);
    ASSERT_NE(prompt, nullptr);
    auto* heading = prompt->findChild<QLabel*>("title");
    // The explanation is found as a QTextEdit by its object name and then cast; a widget of
    // another class gives null and fails the assertion below before it is used.
    auto* shownExplanation = dynamic_cast<corv::WholeWordText*>(prompt->findChild<QTextEdit*>("explanation"));
    auto* buttons = prompt->findChild<QDialogButtonBox*>();
    ASSERT_TRUE(heading && shownExplanation && buttons);
    EXPECT_EQ(prompt->windowTitle(), c.title);
    EXPECT_EQ(heading->text(), c.title);
    const QString explanation = shownExplanation->text();
    // The leading line break checks that the command stands at the start of a line, ready to be
    // copied, and the same text is expected in both languages.
    EXPECT_TRUE(explanation.contains("\nsystemctl --user enable --now corvane-agent.service")) << explanation.toStdString();
    // Kana and the common Japanese characters lie at 0x3040 and above, Latin letters and
    // punctuation far below. One such character is enough, so the Latin command inside the
    // Japanese text does not matter.
    const bool hasJapanese =
        std::any_of(explanation.begin(), explanation.end(), [](QChar ch) { return ch.unicode() >= 0x3040; });
    EXPECT_EQ(hasJapanese, c.japanese) << explanation.toStdString();
    for (const QString& shown : {prompt->windowTitle(), explanation}) {
      // A placeholder left in the text would mean that the brand was not filled in.
      EXPECT_FALSE(shown.contains("%CorvBrand%")) << shown.toStdString();
      if (c.japanese) {
        // The search is case-sensitive: "corvane-agent.service" in the command is in small letters
        // and does not count, while the other region's brand name in running text would.
        EXPECT_FALSE(shown.contains("Corvane")) << shown.toStdString();
      }
    }
    EXPECT_EQ(buttons->button(QDialogButtonBox::Ok)->text(), paneLocalizedString(texts.resources(), "OK"));
    prompt->close();
    // Carries out the deletions the close has queued before texts goes out of scope at the end of
    // this round.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

}  // namespace
}  // namespace prefpane::testing
