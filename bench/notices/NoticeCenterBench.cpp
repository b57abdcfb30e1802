// Costs of the notice centre, each beside a floor taken in the same run and reported as a
// ratio to it: from a post to its window fully shown (offscreen Qt, the fade-in included;
// p50 and p99), against a bare window of the same size and flags faded in alike; and 1,000
// posts of one kind and identifier, which must leave one window and one queued notice at
// the most, against 1,000 empty tasks through the same main loop.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPropertyAnimation>
#include <QWidget>
#include <algorithm>
#include <filesystem>
#include <vector>

#include "Mac/Daemon/notices/NoticeTitles.h"
#include "Mac/Daemon/notices/QtNoticeWindows.h"
#include "Mac/Daemon/notices/YMNotificationCenter.h"
#include "Mac/Daemon/notices/tests/RecordingNoticeWindows.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "Platform/runloop/QtMainLoop.h"
#include "bench/support/LatencyPercentiles.h"

namespace agent {
namespace {

class OneScreen : public NoticeScreens {
 public:
  std::vector<NoticeScreen> screens() const override { return {{{0, 0, 1920, 1080}, {0, 0, 1920, 1052}}}; }
};

YMNotification capsLock(bool on) {
  YMNotification n;
  n.kind = kNoticeKindSquare;
  n.style = "Square";
  n.identifier = kDaemonOsdCommonIdentifier;
  n.title = on ? kDaemonOsdTitleCapslockOn : kDaemonOsdTitleCapslockOff;
  n.duration = 3600;
  return n;
}

double microsecondsOf(const QElapsedTimer& elapsed) { return double(elapsed.nsecsElapsed()) / 1e3; }

bool noticeWindowShown() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "YMNotificationWindow" && w->isVisible() && w->windowOpacity() == 1.0) return true;
  return false;
}

// The floor of a shown notice: a window of the notice's size and flags, without the centre,
// its layout or its picture, faded in over the same 0.125 s.
double bareWindowFadedIn() {
  QWidget window(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                              Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput);
  window.setAttribute(Qt::WA_TranslucentBackground);
  window.setAttribute(Qt::WA_ShowWithoutActivating);
  window.setWindowOpacity(0);
  window.setGeometry(860, 740, 200, 200);
  QElapsedTimer elapsed;
  elapsed.start();
  window.show();
  QPropertyAnimation fade(&window, "windowOpacity");
  fade.setDuration(125);
  fade.setStartValue(0.0);
  fade.setEndValue(1.0);
  fade.start();
  while (!(window.isVisible() && window.windowOpacity() == 1.0))
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  return microsecondsOf(elapsed);
}

// A caps-lock notice posted until its window is fully shown, taken in turns with the floor.
void PostToWindowShown(benchmark::State& state) {
  runloop::QtMainLoop loop;
  OneScreen screens;
  QtNoticeWindows windows(std::filesystem::path(CORV_BINARY_DIR) / "Mac/Daemon/Resources/Notices", screens);
  YMNotificationCenter::Environment e;
  e.mainLoop = &loop;
  e.windows = &windows;
  e.desktopIsUp = [] { return true; };
  YMNotificationCenter center(std::move(e));
  std::vector<double> ours, floor;
  for (auto _ : state) {
    floor.push_back(bareWindowFadedIn());
    QElapsedTimer elapsed;
    elapsed.start();
    center.postNotificationBypassSuspension(capsLock(true));
    while (!noticeWindowShown()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    ours.push_back(microsecondsOf(elapsed));
    state.SetIterationTime(ours.back() / 1e6);
    center.removeIdenticalNotification(capsLock(true));
    while (!center.onScreenKinds().empty() || noticeWindowShown())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  corv::bench::reportAgainstFloor(state, ours, floor);
}
BENCHMARK(PostToWindowShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

// 1,000 posts of one kind and identifier until the loop is idle, beside 1,000 empty tasks
// performed on the same kind of loop; a burst that leaves more than one window or more than
// one queued notice is an error of the run.
void ThousandPostsOfOneKind(benchmark::State& state) {
  constexpr int kPosts = 1000;
  std::vector<double> ours, floor;
  for (auto _ : state) {
    {
      runloop::ManualRunLoop loop;
      QElapsedTimer elapsed;
      elapsed.start();
      int ran = 0;
      for (int i = 0; i < kPosts; ++i) loop.perform([&ran] { ++ran; });
      loop.runUntilIdle();
      floor.push_back(microsecondsOf(elapsed));
      benchmark::DoNotOptimize(ran);
    }
    runloop::ManualRunLoop loop;
    testing::RecordingNoticeWindows windows;
    YMNotificationCenter::Environment e;
    e.mainLoop = &loop;
    e.windows = &windows;
    e.desktopIsUp = [] { return true; };
    YMNotificationCenter center(std::move(e));
    QElapsedTimer elapsed;
    elapsed.start();
    for (int i = 0; i < kPosts; ++i) center.postNotificationBypassSuspension(capsLock(i % 2 == 0));
    const std::size_t queued = center.pendingNotifications().size();
    loop.runUntilIdle();
    ours.push_back(microsecondsOf(elapsed));
    state.SetIterationTime(ours.back() / 1e6);
    state.counters["queued"] = double(queued);
    state.counters["windows"] = double(windows.made.size());
    if (queued > 1 || windows.made.size() != 1) {
      state.SkipWithError("a burst of one kind left more than one window or queued notice");
      break;
    }
  }
  corv::bench::reportAgainstFloor(state, ours, floor);
}
BENCHMARK(ThousandPostsOfOneKind)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace
}  // namespace agent
