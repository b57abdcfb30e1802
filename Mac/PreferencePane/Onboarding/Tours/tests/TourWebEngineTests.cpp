// A device tour on the onboarding host in the real web engine (offscreen, sandbox off): the
// package of the device's model and extended id, else of the model alone, is preloaded
// before the sheet comes up, and its page's "done" over the web channel takes the tour from
// the tutorial to the application scan. Without any package the tour starts on the scan.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QStackedWidget>

#include <chrono>
#include <fstream>

#include "Mac/CorvUIControls/tests/TableUIStrings.h"
#include "Mac/Common/tests/TempDir.h"
#include "Mac/PreferencePane/Onboarding/Tours/DeviceOnboardingViewController.h"
#include "Mac/PreferencePane/Onboarding/Tours/tests/TourDoubles.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "testing/QtAndRunLoopUntil.h"

namespace onboarder::tours {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::uint32_t kModel = 0x2B030;
constexpr std::uint32_t kUnit = 0x5EED0002;

// A presentation that says it is done once it is shown, and names its package.
void writePackage(const fs::path& folder, const std::string& marker) {
  const fs::path onboarding = folder / "onboarding";
  fs::create_directories(onboarding / "localization");
  std::ofstream(onboarding / "localization/localization-en.js") << "var strings = {};";
  std::ofstream(onboarding / "index.html")
      << "<!doctype html><html><head><meta charset=\"utf-8\"><script>"
         "function doneOnceShown() {"
         "  if (document.visibilityState !== 'visible') { setTimeout(doneOnceShown, 20); return; }"
         "  NativeOnboarder.sendMessage(JSON.stringify({command: 'done', parameters: {}}));"
         "}"
         "window.addEventListener('load', doneOnceShown);</script></head><body><h1>"
      << marker << "</h1></body></html>";
}

class TourOnWebEngine : public ::testing::Test {
 protected:
  TourOnWebEngine() {
    bundle.resourcesPath = resources.path();
    window.resize(1100, 760);
    window.show();
    prefpane::setPaneLogSink([this](const std::string&, unsigned, const std::string& line) { logLines.push_back(line); });
  }
  void SetUp() override {
    // The engine runs its pages in a helper program of Qt's; without it no page loads.
    const QString helper = QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + "/QtWebEngineProcess";
    if (!QFileInfo(helper).isExecutable() && qEnvironmentVariableIsEmpty("QTWEBENGINEPROCESS_PATH"))
      GTEST_SKIP() << "the web engine's helper " << helper.toStdString() << " is not installed";
  }
  ~TourOnWebEngine() override {
    tour.reset();
    loop.runUntilIdle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    prefpane::setPaneLogSink({});
  }

  fs::path packageFolder(const char* name) { return resources.path() / "Onboarding" / name; }

  TourServices services() {
    TourServices s;
    s.agent = agent;
    s.makePresentation = [this](std::uint32_t, std::uint32_t) -> std::unique_ptr<TourPresentation> {
      QBOnboarderCore::Context context;
      context.mainBundle = bundle;
      context.loop = &loop;
      context.locale = [] { return corv::Locale("en_US"); };
      context.analytics = [](const OnboardingReport&) {};
      context.openLink = [](const QUrl&) { return false; };
      auto presentation = std::make_unique<OnboarderCorePresentation>(std::move(context));
      made = presentation.get();
      return presentation;
    };
    s.updateAppSS = [](bool) {};
    s.backingScaleFactor = [] { return 1.0; };
    s.localizedString = [](const std::string& key) { return key; };
    s.icons.questionMark = [] { return std::optional<QImage>(QImage(2, 2, QImage::Format_ARGB32)); };
    s.loop = &loop;
    s.controlTexts = std::make_shared<TableUIStrings>();
    return s;
  }
  void open(std::uint32_t extended) {
    tour = DeviceOnboardingViewController::tourWithClassName("X_2B030OnboardingViewController", kModel, kUnit,
                                                             extended, services());
    tour->setOnboardingState(TourStateTutorial);
    tour->setParentWindow(&window);
    tour->activateSheetWithCompletionBlockWithParentWindow([this](QWidget*, std::int64_t code,
                                                                  std::optional<bool>) { endCode = code; },
                                                           &window);
  }
  // Turns Qt's loop (the engine answers through it) and the window's loop on its fake clock
  // until the condition holds, within a generous bound.
  template <class Pred>
  bool pumpUntil(Pred done) {
    return corv::testing::qtAndRunLoopUntil(loop, done);
  }
  std::string diagnostics() const {
    std::string out;
    for (const std::string& line : logLines) out += "\n  " + line;
    return out;
  }

  corv::testing::TempDir resources;
  corv::Bundle bundle;
  runloop::ManualRunLoop loop;
  QWidget window;
  std::shared_ptr<testing::ScriptedTourAgent> agent = std::make_shared<testing::ScriptedTourAgent>();
  std::shared_ptr<DeviceOnboardingViewController> tour;
  OnboarderCorePresentation* made = nullptr;
  std::int64_t endCode = -1;
  std::vector<std::string> logLines;
};

TEST_F(TourOnWebEngine, DoneOfTheVariantsPackageLeadsToTheScan) {
  writePackage(packageFolder("0x0002B030_0x0001"), "variant one");
  writePackage(packageFolder("0x0002B030"), "model only");
  open(1);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->core().extended(), 1u);  // the variant's own package
  EXPECT_FALSE(tour->isSheetBegun());
  ASSERT_TRUE(pumpUntil([&] { return tour->onboardingState() == TourStateScanningApps; })) << diagnostics();
  EXPECT_TRUE(tour->isSheetBegun());
  EXPECT_EQ(tour->tabView()->currentIndex(), kPageScan);
  EXPECT_EQ(tour->onboarderCore(), nullptr);  // dropped once it said done
  EXPECT_EQ(endCode, -1);
  EXPECT_EQ(agent->writes.size(), 1u);
}

TEST_F(TourOnWebEngine, WithoutTheVariantsPackageTheModelsIsTaken) {
  writePackage(packageFolder("0x0002B030"), "model only");
  open(1);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->core().model(), kModel);
  EXPECT_EQ(made->core().extended(), 0u);
  ASSERT_TRUE(pumpUntil([&] { return tour->onboardingState() == TourStateScanningApps; })) << diagnostics();
  EXPECT_EQ(tour->tabView()->currentIndex(), kPageScan);
}

TEST_F(TourOnWebEngine, WithoutAnyPackageTheTourStartsOnTheScan) {
  open(1);
  EXPECT_TRUE(tour->isSheetBegun());
  loop.runUntilIdle();
  EXPECT_EQ(tour->onboardingState(), TourStateScanningApps);
  EXPECT_EQ(tour->tabView()->currentIndex(), kPageScan);
}

}  // namespace
}  // namespace onboarder::tours
