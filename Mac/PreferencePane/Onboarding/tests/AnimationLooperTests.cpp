// The web animation player in the real web engine, on a stub scene document whose runtime
// ships only as its enciphered twin: scenes shown by name (quotes and all), "Default" on
// stop, an empty name changing nothing, a scene asked for while loading shown once loaded.

#include <gtest/gtest.h>

#include <QApplication>
#include <chrono>
#include <fstream>

#include "Mac/Common/FoundationAdditions/NSData+VoZAdditions.h"
#include "Mac/Common/tests/TempDir.h"
#include "Mac/PreferencePane/Video/AnimationLooper.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "testing/Patience.h"

namespace prefpane {
namespace {

using namespace std::chrono_literals;
const corv::Bytes kKey(16, 0x42);

// The stub of a scene-based animation runtime: showing a scene titles the document.
const char* kRuntime = R"(window.HYPE = {documents: {index: {showSceneNamed: function (name) {
  document.title = name;
}}}};)";
const char* kDocument = R"(<!doctype html><html><head><title>loading</title>
<script src="hype_runtime.js"></script></head><body onload="document.title = 'Default'"></body></html>)";

class WebAnimation : public ::testing::Test {
 protected:
  WebAnimation() {
    std::ofstream(folder / "index.html") << kDocument;
    const std::string runtime = kRuntime;
    auto cipher = VoZAdditions::_process1452Error(corv::Bytes(runtime.begin(), runtime.end()), kKey);
    std::ofstream(folder / "XX_hype_runtime.sjx", std::ios::binary)
        .write(reinterpret_cast<const char*>(cipher->data()), std::streamsize(cipher->size()));
    window.resize(400, 300);
    looper = new AnimationLooper(loop, &window, kKey);
    looper->resize(400, 300);
    window.show();
  }
  QString title() {
    QString answer;
    bool got = false;
    looper->runJavascript("document.title", [&](const QVariant& v) {
      answer = v.toString();
      got = true;
    });
    waitFor([&] { return got; });
    return answer;
  }
  template <class Pred>
  bool waitFor(Pred done) {
    const auto deadline = std::chrono::steady_clock::now() + corv::testing::patience();
    while (!done() && std::chrono::steady_clock::now() < deadline)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
  }
  bool titleBecomes(const QString& expected) {
    return waitFor([&] { return title() == expected; });
  }
  corv::testing::TempDir folder;
  runloop::ManualRunLoop loop;  // the looper's maker's loop (it runs no load delegate here)
  QWidget window;
  AnimationLooper* looper;
};

TEST_F(WebAnimation, ShowsScenesByNameAndDefaultOnStop) {
  EXPECT_FALSE(looper->loaded());
  looper->loadAnimationsAtURL(folder / "index.html");
  EXPECT_TRUE(looper->loaded());
  ASSERT_TRUE(titleBecomes("Default"));
  EXPECT_EQ(looper->schemeHandler().twinsServedCount(), 1);

  looper->startLoopingAnimation("Scroll");
  EXPECT_TRUE(titleBecomes("Scroll"));
  EXPECT_EQ(looper->currentAnimation(), QString("Scroll"));
  EXPECT_TRUE(looper->looping());

  looper->startLoopingAnimation("");
  EXPECT_EQ(looper->currentAnimation(), QString("Scroll"));

  looper->startLoopingAnimation("It's \"zoom\"');document.title='x");
  EXPECT_TRUE(titleBecomes("It's \"zoom\"');document.title='x"));

  looper->stop();
  EXPECT_TRUE(titleBecomes("Default"));
  EXPECT_FALSE(looper->looping());
}

// The page asks for its first scene as it opens, before the document has loaded: the
// document shows that scene once loaded, not its own first.
TEST_F(WebAnimation, ASceneAskedForWhileTheDocumentLoadsShowsOnceItHasLoaded) {
  looper->loadAnimationsAtURL(folder / "index.html");
  looper->startLoopingAnimation("Scroll");
  EXPECT_TRUE(titleBecomes("Scroll"));
  EXPECT_EQ(looper->currentAnimation(), QString("Scroll"));
}

TEST(WebAnimationScript, QuotesTheSceneName) {
  EXPECT_EQ(AnimationLooper::showSceneScript("Default"), "HYPE.documents['index'].showSceneNamed(\"Default\")");
  EXPECT_EQ(AnimationLooper::showSceneScript("a'b\"c"), "HYPE.documents['index'].showSceneNamed(\"a'b\\\"c\")");
}

}  // namespace
}  // namespace prefpane
