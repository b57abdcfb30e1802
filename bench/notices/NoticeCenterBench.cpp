// Costs of the notice centre: from a post to its window fully shown (offscreen Qt, the
// fade-in included; p50 and p99 over repetitions), and 1,000 posts of one kind and
// identifier, which leave one window and at most one queued notice.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "Mac/Daemon/notices/NoticeTitles.h"
#include "Mac/Daemon/notices/QtNoticeWindows.h"
#include "Mac/Daemon/notices/YMNotificationCenter.h"
#include "Mac/Daemon/notices/tests/RecordingNoticeWindows.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "Platform/runloop/QtMainLoop.h"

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

double percentile(const std::vector<double>& values, double p) {
  std::vector<double> sorted = values;
  std::sort(sorted.begin(), sorted.end());
  if (sorted.empty()) return 0;
  return sorted[std::min(sorted.size() - 1, std::size_t(p * double(sorted.size())))];
}

void PostToWindowShown(benchmark::State& state) {
  runloop::QtMainLoop loop;
  OneScreen screens;
  QtNoticeWindows windows(std::filesystem::path(CORV_BINARY_DIR) / "Mac/Daemon/Resources/Notices", screens);
  YMNotificationCenter::Environment e;
  e.mainLoop = &loop;
  e.windows = &windows;
  e.desktopIsUp = [] { return true; };
  YMNotificationCenter center(std::move(e));
  auto shown = [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "YMNotificationWindow" && w->isVisible() && w->windowOpacity() == 1.0) return true;
    return false;
  };
  for (auto _ : state) {
    QElapsedTimer elapsed;
    elapsed.start();
    center.postNotificationBypassSuspension(capsLock(true));
    while (!shown()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    state.SetIterationTime(double(elapsed.nsecsElapsed()) / 1e9);
    center.removeIdenticalNotification(capsLock(true));
    while (!center.onScreenKinds().empty() || shown()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
}
BENCHMARK(PostToWindowShown)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(40)
    ->ComputeStatistics("p50", [](const std::vector<double>& v) { return percentile(v, 0.5); })
    ->ComputeStatistics("p99", [](const std::vector<double>& v) { return percentile(v, 0.99); });

void ThousandPostsOfOneKind(benchmark::State& state) {
  for (auto _ : state) {
    runloop::ManualRunLoop loop;
    testing::RecordingNoticeWindows windows;
    YMNotificationCenter::Environment e;
    e.mainLoop = &loop;
    e.windows = &windows;
    e.desktopIsUp = [] { return true; };
    YMNotificationCenter center(std::move(e));
    for (int i = 0; i < 1000; ++i) center.postNotificationBypassSuspension(capsLock(i % 2 == 0));
    state.counters["queued"] = double(center.pendingNotifications().size());
    loop.runUntilIdle();
    state.counters["windows"] = double(windows.made.size());
  }
}
BENCHMARK(ThousandPostsOfOneKind);

}  // namespace
}  // namespace agent

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
