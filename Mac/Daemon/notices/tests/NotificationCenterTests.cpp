/*
 * Drives YMNotificationCenter by hand: a ManualRunLoop whose time moves only when a test advances
 * it, and recording windows that note what the centre asks of them. A test posts notices, calls
 * settle() to run the due work and report shown windows as appeared, then advance() to let timers
 * fire and closing windows disappear. The results are read from the windows made and alive, the
 * calls they got, and the centre's own lists. Since the time is simulated, waits of an hour cost
 * nothing and closing times can be checked to a tenth of a second.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>

#include "Mac/Daemon/notices/NoticeTitles.h"
#include "Mac/Daemon/notices/YMNotificationCenter.h"
#include "Mac/Daemon/notices/tests/RecordingNoticeWindows.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace agent {
namespace {

using namespace std::chrono_literals;
using testing::RecordingNoticeWindow;
using testing::RecordingNoticeWindows;

// The default identifier is shared, so two such notices compete for one window. An absent
// identifier and an empty one are different cases. The duration is left at its default, which
// closes a Square window 3 seconds after it appears.
YMNotification square(const std::string& title, std::optional<std::string> identifier = kDaemonOsdCommonIdentifier) {
  YMNotification n;
  n.name = "Made-up Keyboard";
  n.kind = kNoticeKindSquare;
  n.style = "Square";
  n.identifier = std::move(identifier);
  n.title = title;
  return n;
}

YMNotification mute() {
  YMNotification n;
  n.kind = kNoticeKindMute;
  n.identifier = kDaemonOsdCommonIdentifier;
  n.title = kDaemonOsdTitleMuteMicrophoneOff;
  return n;
}

struct Rig {
  explicit Rig(bool desktop = true, bool debug = false) : desktopUp(desktop) {
    YMNotificationCenter::Environment e;
    e.mainLoop = &loop;
    e.windows = &windows;
    // The flag is read anew at each call, so a test can bring the desktop up later. The lambda and
    // the environment point into this Rig, so it must stay where it was built.
    e.desktopIsUp = [this] { return desktopUp; };
    e.debugEnabled = debug;
    center = std::make_unique<YMNotificationCenter>(std::move(e));
  }
  // Runs what is due now; every window asked to show reports that it appeared.
  void settle() {
    // The first run lets the centre make windows and ask them to show; the second handles what it
    // queues on hearing that they appeared, such as the timing of the close.
    loop.runUntilIdle();
    // A copy is walked, because a report can make the centre delete a window, and that erases it
    // from alive.
    for (RecordingNoticeWindow* w : std::vector(windows.alive)) {
      // The shows already answered are counted per window, so a later settle() doesn't report the
      // same one again.
      if (std::count(w->calls.begin(), w->calls.end(), "show") > reported[w]) {
        ++reported[w];
        w->appeared();
      }
    }
    loop.runUntilIdle();
  }
  // Moves time on; a window that agreed to close fades out and reports it.
  void advance(runloop::Duration by) {
    loop.advance(by);
    finishCloses();
  }
  void finishCloses() {
    for (RecordingNoticeWindow* w : std::vector(windows.alive)) {
      // Only here does a window report that it is gone. settle() by itself never plays the end of
      // a fade, so a window that vanishes during it was deleted by the centre without that report.
      if (w->closing) w->disappeared();
    }
    settle();
  }
  // The one window on screen is still there just before `by` and gone at `by`.
  void expectClosesAfter(runloop::Duration by) {
    // For 3 s this looks at 2.9 s and again at 3.0 s, so closing too early fails as well as
    // closing too late.
    advance(by - 100ms);
    EXPECT_EQ(windows.alive.size(), 1u);
    advance(100ms);
    EXPECT_TRUE(windows.alive.empty());
  }
  // Lists the windows that exist, including one that waits out its delay and has not been asked to
  // show.
  std::vector<std::string> shownTitles() const {
    std::vector<std::string> out;
    for (RecordingNoticeWindow* w : windows.alive) out.push_back(w->notice.title);
    return out;
  }

  runloop::ManualRunLoop loop;
  RecordingNoticeWindows windows;
  bool desktopUp;
  // Declared after loop and windows so that it is destroyed before them: the destructor of a
  // recording window still writes to the lists in windows.
  std::unique_ptr<YMNotificationCenter> center;
  std::map<RecordingNoticeWindow*, long> reported;
};

TEST(NotificationCenter, SecondCapsLockNoticeTakesOverTheWindowAndRetimesItsClose) {
  Rig rig;
  rig.center->postNotificationBypassSuspension(square(kDaemonOsdTitleCapslockOn));
  rig.settle();
  // Two of the first notice's 3 seconds are used up, so a close left over from it would come 1
  // second after the second notice, well before the check at 2.9.
  rig.advance(2s);
  rig.center->postNotificationBypassSuspension(square(kDaemonOsdTitleCapslockOff));
  rig.settle();
  ASSERT_EQ(rig.windows.made.size(), 1u);
  RecordingNoticeWindow* window = rig.windows.made[0];
  // There is no second "show": the window stays up and is given the new notice, then its picture.
  EXPECT_EQ(window->calls, (std::vector<std::string>{"show", "setNotification Square_CapsLockOff",
                                                     "setNewImage caps_lock_off.png"}));
  // The first notice's close (3 s after it appeared) has been dropped: 3 s after the second.
  rig.expectClosesAfter(3s);
  EXPECT_TRUE(rig.center->onScreenKinds().empty());
}

TEST(NotificationCenter, NoticeWithoutPictureReplacesTheShownWindow) {
  Rig rig;
  rig.center->postNotificationBypassSuspension(square(kDaemonOsdTitleCapslockOn));
  rig.settle();
  rig.center->postNotificationBypassSuspension(square(kDaemonOsdTitleBatteryWarning));
  rig.settle();
  // No time has passed and no window has reported its end, so the centre itself let go of the old
  // window when it made the new one.
  ASSERT_EQ(rig.windows.made.size(), 2u);
  EXPECT_EQ(rig.windows.alive.size(), 1u);
  EXPECT_EQ(rig.shownTitles(), (std::vector<std::string>{"Square_BatteryWarning"}));
  EXPECT_EQ(rig.center->onScreenNotification("Square")->title, "Square_BatteryWarning");
}

TEST(NotificationCenter, KindsAndIdentifiersDecideWhatWaits) {
  struct Row {
    const char* what;
    std::optional<std::string> secondIdentifier;
    bool waits;
  } rows[] = {
      {"another identifier waits", std::string("made-up other"), true},
      {"no identifier waits", std::nullopt, true},
      {"the empty identifier takes the window over", std::string(""), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Rig rig;
    rig.center->postNotificationBypassSuspension(square(kDaemonOsdTitleCapslockOn));
    rig.settle();
    // The kind is the same in all the rows; only the identifier decides between waiting and taking
    // over.
    rig.center->postNotificationBypassSuspension(square(kDaemonOsdTitleCapslockOff, row.secondIdentifier));
    rig.settle();
    EXPECT_EQ(rig.windows.made.size(), 1u);
    EXPECT_EQ(rig.center->pendingNotifications().size(), row.waits ? 1u : 0u);
    rig.advance(3s);  // the first window closes; a waiting notice gets its own
    if (row.waits) {
      ASSERT_EQ(rig.windows.made.size(), 2u);
      EXPECT_EQ(rig.shownTitles(), (std::vector<std::string>{"Square_CapsLockOff"}));
    } else {
      // The notice that took over was posted at the same simulated time, so its own 3 seconds are
      // over too.
      EXPECT_TRUE(rig.windows.alive.empty());
    }
  }
}

TEST(NotificationCenter, MuteNoticeStaysUntilRemoved) {
  Rig rig;
  rig.center->postNotificationBypassSuspension(mute());
  rig.settle();
  // Far beyond the 3 seconds of a Square notice: time alone doesn't close a mute one.
  rig.advance(1h);
  EXPECT_EQ(rig.windows.alive.size(), 1u);
  YMNotification other = mute();
  other.identifier = "made-up other";
  rig.center->removeIdenticalNotification(other);
  rig.settle();
  EXPECT_EQ(rig.windows.alive.size(), 1u);
  // A newly built notice removes the shown one, so they are matched by content and not by object.
  rig.center->removeIdenticalNotification(mute());
  rig.settle();
  EXPECT_TRUE(rig.windows.alive.empty());
  // The window has been deleted, so its calls are read from the copy its destructor left behind.
  ASSERT_EQ(rig.windows.callsOfDeleted.size(), 1u);
  EXPECT_EQ(rig.windows.callsOfDeleted[0].back(), "tryClose");
}

TEST(NotificationCenter, HeldNoticesAreNeverShownAndAFlushingSuspensionDropsThem) {
  Rig rig;
  rig.center->suspendUntilDateFlush(rig.loop.now() + 10s, true);
  EXPECT_TRUE(rig.center->isSuspended());
  // The plain post respects the suspension and the notice is held; the next one bypasses it and is
  // shown during the same suspension.
  rig.center->postNotification(square(kDaemonOsdTitleBatteryWarning, "made-up held"));
  rig.center->postNotificationBypassSuspension(square(kDaemonOsdTitleCapslockOn));
  rig.settle();
  EXPECT_EQ(rig.shownTitles(), (std::vector<std::string>{"Square_CapsLockOn"}));
  ASSERT_EQ(rig.center->pendingNotifications().size(), 1u);
  EXPECT_TRUE(rig.center->pendingNotifications()[0].isSuspended());
  rig.advance(10s);
  EXPECT_FALSE(rig.center->isSuspended());
  EXPECT_TRUE(rig.center->pendingNotifications().empty());
  // Still the one window of the bypassing notice: the held one was dropped at the end of the
  // suspension without ever getting its own.
  EXPECT_EQ(rig.windows.made.size(), 1u);
}

TEST(NotificationCenter, SuspensionCounting) {
  Rig rig;
  rig.center->suspendUntilDate(rig.loop.now() - 1s);
  // A date equal to now is already over, just like a past one, and adds nothing to the count.
  rig.center->suspendUntilDate(rig.loop.now());
  EXPECT_EQ(rig.center->suspendCount(), 0u);
  rig.center->suspend();
  rig.center->suspend();
  rig.center->resume();
  EXPECT_EQ(rig.center->suspendCount(), 1u);
  rig.center->resume();
  // One resume more than there were suspensions: the count stops at zero.
  rig.center->resume();
  EXPECT_EQ(rig.center->suspendCount(), 0u);
}

TEST(NotificationCenter, ResumeAtZeroStillRunsAPass) {
  Rig rig(/*desktop=*/false);
  rig.center->postNotificationBypassSuspension(square(kDaemonOsdTitleCapslockOn));
  rig.settle();
  EXPECT_TRUE(rig.windows.made.empty());
  // Setting the flag wakes nobody, as the centre only learns of it by asking.
  rig.desktopUp = true;
  rig.center->resume();
  rig.settle();  // no time has passed: the pass came from resume
  EXPECT_EQ(rig.windows.made.size(), 1u);
  EXPECT_TRUE(rig.center->loggedIn());
}

TEST(NotificationCenter, WithoutADesktopNoticesWaitSixtySeconds) {
  Rig rig(/*desktop=*/false);
  rig.center->postNotificationBypassSuspension(square(kDaemonOsdTitleCapslockOn));
  rig.settle();
  rig.advance(59s);
  EXPECT_TRUE(rig.windows.made.empty());
  EXPECT_EQ(rig.loop.activeTimers(), 1u);  // one look every 10 s, never a pile of them
  // desktopUp is still false: after 60 seconds the notice is shown anyway, and the centre counts
  // as logged in from then on.
  rig.advance(1s);
  EXPECT_EQ(rig.windows.made.size(), 1u);
  EXPECT_TRUE(rig.center->loggedIn());
}

TEST(NotificationCenter, ExpiredNoticeIsDroppedAndDurationsFollowTheNotice) {
  Rig rig;
  YMNotification expired = square(kDaemonOsdTitleCapslockOn, "made-up expired");
  // With its own kind and identifier this notice would not have to wait for the Square window, so
  // only the past timeout keeps it from showing.
  expired.kind = "made-up kind";
  expired.timeout = rig.loop.now() - 1s;
  rig.center->postNotification(expired);
  YMNotification zero = square(kDaemonOsdTitleCapslockOn);
  zero.duration = 0;
  // A duration of 0 is kept: setDuration() doesn't override it, though it does replace the default
  // below.
  zero.setDuration(5);
  EXPECT_EQ(zero.duration, 0);
  YMNotification longer = square(kDaemonOsdTitleCapslockOn);
  longer.setDuration(5);
  rig.center->postNotification(longer);
  rig.settle();
  EXPECT_TRUE(rig.center->pendingNotifications().empty());
  EXPECT_EQ(rig.shownTitles(), (std::vector<std::string>{"Square_CapsLockOn"}));
  rig.expectClosesAfter(5s);
}

TEST(NotificationCenter, WindowUnderThePointerClosesOneSecondAfterItLeaves) {
  Rig rig;
  rig.center->postNotificationBypassSuspension(square(kDaemonOsdTitleCapslockOn));
  rig.settle();
  RecordingNoticeWindow* window = rig.windows.made[0];
  window->pointerOver = true;
  // At 3 seconds the window refuses tryClose() because of the pointer and remembers that it was
  // asked. That is why pointerLeft() then sends a report.
  rig.advance(10s);
  EXPECT_EQ(rig.windows.alive.size(), 1u);
  window->pointerLeft();
  rig.expectClosesAfter(1s);
}

TEST(NotificationCenter, ReplacedWindowUnderThePointerStillClosesWhenItLeaves) {
  Rig rig;
  rig.center->postNotificationBypassSuspension(square(kDaemonOsdTitleCapslockOn));
  rig.settle();
  rig.center->postNotificationBypassSuspension(square(kDaemonOsdTitleCapslockOff));
  rig.settle();
  RecordingNoticeWindow* window = rig.windows.made[0];
  window->pointerOver = true;
  // The refusal now concerns the second notice, and the centre must still recognise the window
  // when that notice comes back in the report.
  rig.advance(3s);
  window->pointerLeft();  // it reports with the notice it took over
  rig.expectClosesAfter(1s);
}

TEST(NotificationCenter, DelayedNoticeShowsAfterItsDelay) {
  Rig rig;
  YMNotification n = square(kDaemonOsdTitleCapslockOn);
  n.delay = 2;
  rig.center->postNotification(n);
  rig.settle();
  ASSERT_EQ(rig.windows.made.size(), 1u);
  // The window is made at once, and only its show() waits for the delay.
  EXPECT_TRUE(rig.windows.made[0]->calls.empty());
  rig.advance(2s);
  EXPECT_EQ(rig.windows.made[0]->calls, (std::vector<std::string>{"show"}));
}

TEST(NotificationCenter, ClickClosesTheWindow) {
  Rig rig;
  YMNotification n = square(kDaemonOsdTitleCapslockOn);
  n.context = plist::Dictionary{{"selector", plist::Value(std::string("made-up operation"))}};
  rig.center->postNotification(n);
  rig.settle();
  rig.windows.made[0]->clicked();
  // The test for an empty list must come first: if the centre has already deleted the window,
  // made[0] dangles and must not be read.
  EXPECT_TRUE(rig.windows.alive.empty() || rig.windows.made[0]->calls.back() == "close");
  rig.settle();
  EXPECT_TRUE(rig.windows.alive.empty());
  EXPECT_TRUE(rig.center->onScreenKinds().empty());
}

TEST(NotificationCenter, FlushingAndDebugNotices) {
  {
    Rig rig(/*desktop=*/false);
    YMNotification debug = square(kDaemonOsdTitleCapslockOn);
    debug.kind = kNoticeKindDebug;
    rig.center->postNotification(debug);
    // Checked without running the loop: the notice is turned away as it is posted, not in a later
    // pass.
    EXPECT_TRUE(rig.center->pendingNotifications().empty());  // ignored while debugging is off
    rig.center->postNotification(square(kDaemonOsdTitleCapslockOn));
    rig.center->flushNotifications();
    EXPECT_TRUE(rig.center->pendingNotifications().empty());
  }
  {
    Rig rig(/*desktop=*/false, /*debug=*/true);
    rig.center->postNotification(square(kDaemonOsdTitleCapslockOn));
    rig.center->flushNotifications();
    // With debugging on, flushing doesn't leave the list empty: one notice in the debug style
    // remains.
    ASSERT_EQ(rig.center->pendingNotifications().size(), 1u);
    EXPECT_EQ(rig.center->pendingNotifications()[0].style, "NSDebug");
  }
}

TEST(NotificationCenter, PostsFromAnotherThreadAreShownOnTheMainLoop) {
  Rig rig;
  std::thread poster([&] { rig.center->postNotificationBypassSuspension(square(kDaemonOsdTitleCapslockOn)); });
  // Joining before the checks means the post has fully returned, and the two threads never touch
  // the lists at once.
  poster.join();
  EXPECT_TRUE(rig.windows.made.empty());  // nothing happens off the main loop
  rig.settle();
  EXPECT_EQ(rig.windows.made.size(), 1u);
}

}  // namespace
}  // namespace agent
