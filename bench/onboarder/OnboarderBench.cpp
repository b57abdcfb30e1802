// The onboarding host in the web engine: opening a small plain package until its page,
// loaded, has sent its first message; and the movie view from a movie to its first frame.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QProcess>
#include <QVideoFrame>
#include <chrono>
#include <fstream>

#include "Mac/Common/tests/TempDir.h"
#include "Mac/Onboarder/OnboarderScheme.h"
#include "Mac/Onboarder/QBOnboarderCore.h"
#include "Mac/PreferencePane/Video/VideoView.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace {

namespace fs = std::filesystem;
using namespace onboarder;

const char* kPage = R"(<!doctype html><html><body style="background:#1a1b1c;color:#fff"><h1>Welcome</h1>
<script>window.addEventListener('load', function () {
  NativeOnboarder.sendMessage(JSON.stringify({command: "ready"}));
});</script></body></html>)";

struct ReadyProbe final : QBOnboarderJavascriptDelegate {
  bool ready = false;
  bool processCommandFromOnboardingHTMLWithParameters(const std::string& command,
                                                      const std::optional<plist::Value>&) override {
    ready = ready || command == "ready";
    return false;
  }
};

template <class Pred>
void turnUntil(runloop::ManualRunLoop& loop, Pred done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    loop.runOnce();
  }
}

void OnboardingOpenToFirstPaint(benchmark::State& state) {
  corv::testing::TempDir resources;
  const fs::path onboarding = resources / "Onboarding/0x00004082/onboarding";
  fs::create_directories(onboarding / "localization");
  std::ofstream(onboarding / "index.html") << kPage;
  std::ofstream(onboarding / "localization/localization-en.js") << "var strings = {};";
  runloop::ManualRunLoop loop;
  QWidget window;
  window.resize(1000, 655);
  window.show();
  for (auto _ : state) {
    QBOnboarderCore::Context context;
    context.mainBundle.resourcesPath = resources.path();
    context.resourceKey = corv::Bytes(16, 0x11);
    context.analytics = [](const OnboardingReport&) {};
    context.openLink = [](const QUrl&) { return false; };  // nothing is opened while measured
    context.locale = [] { return corv::Locale("en_US"); };
    context.loop = &loop;
    auto core = QBOnboarderCore::core(context);
    core->view()->setParent(&window);
    core->view()->resize(1000, 655);
    core->view()->show();
    ReadyProbe probe;
    core->browser()->setJavascriptDelegate(&probe);
    if (!core->openForModelIdExtendedIdInParentWindowFallBackToAnythingWithSameModelId(0x4082, 0, &window, false)) {
      state.SkipWithError("the package did not open");
      break;
    }
    turnUntil(loop, [&] { return probe.ready; });
    if (!probe.ready) {
      state.SkipWithError("the page did not load");
      break;
    }
  }
}
BENCHMARK(OnboardingOpenToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5);

void VideoOpenToFirstFrame(benchmark::State& state) {
  corv::testing::TempDir folder;
  const fs::path clip = folder / "clip.mov";
  const QStringList arguments{"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                              "testsrc=size=160x120:rate=10:duration=1", "-c:v", "libx264", "-pix_fmt", "yuv420p",
                              QString::fromStdString(clip.string())};
  if (QProcess::execute("ffmpeg", arguments) != 0) {
    state.SkipWithError("ffmpeg could not make the clip");
    return;
  }
  QWidget window;
  window.show();
  for (auto _ : state) {
    bool framed = false;  // outlives the view whose frames set it
    prefpane::VideoView view(&window);
    QObject::connect(view.videoSink(), &QVideoSink::videoFrameChanged,
                     [&](const QVideoFrame& frame) { framed = framed || frame.isValid(); });
    view.setVideoURL(clip);
    view.play();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!framed && std::chrono::steady_clock::now() < deadline)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!framed) {
      state.SkipWithError("no frame");
      break;
    }
  }
}
BENCHMARK(VideoOpenToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::setenv("QT_MEDIA_BACKEND", "ffmpeg", 1);
  ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);  // a benchmark run may be root's
  registerOnboarderScheme();
  QApplication application(argc, argv);
  ::benchmark::Initialize(&argc, argv);
  ::benchmark::RunSpecifiedBenchmarks();
  ::benchmark::Shutdown();
  return 0;
}
