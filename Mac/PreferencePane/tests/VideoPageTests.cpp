// The video page base over the fake agent, with a fake player: which zone plays which
// chapter (a zone without a video hidden and never playing, the looping chapter not
// restarted, the player stopped and resumed at zone 1), the download view and package
// request while the movie is missing, and the updater's progress for the page's package.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "Mac/PreferencePane/Pages/ViewWithVideoController.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"
#include "Mac/PreferencePane/tests/FakeChapterPlayer.h"
#include "Mac/PreferencePane/tests/PaneOnFakeAgent.h"
#include "Mac/PreferencePane/tests/WindowLinkOnBus.h"

namespace prefpane::testing {
namespace {

// The page's device id; the package name "4082_video" and the folder the movie is copied to belong
// to the same id, so the three must change together.
constexpr std::uint32_t kTouchpad = 0x4082;
const std::filesystem::path kClip = CORV_THREE_CHAPTER_CLIP;

// Three zones: tag 1 plays chapter 0, tag 2 chapter 2, tag 3 has no video.
class TouchpadPage final : public ViewWithVideoController {
 public:
  // The page keeps a reference to `playerLog`, not a copy, so the vector has to outlive the page
  // and the fake player inside it.
  TouchpadPage(std::uint32_t pid, std::vector<std::string>& playerLog, const ControllerClass& c, const EditorServices& services)
      : ViewWithVideoController("TouchpadPage", pid, nullptr, c, services), log_(playerLog) {}
  std::string getVideoProductName() const override { return "4082_video"; }
  // Base name and extension give "gestures.mov", the name under which putMovieInThePackageFolder()
  // stores the clip; if the two differ, the page finds no movie.
  std::string getMovieBaseName() const override { return "gestures"; }
  std::string getMovieExtension() const override { return "mov"; }
  std::int64_t videoChapterFromTag(std::int64_t tag) const override { return tag == 1 ? 0 : tag == 2 ? 2 : kNoVideo; }
  FakePlayer* fake = nullptr;

 protected:
  // Builds by hand what a nib would supply. Everything is a child of `view`, so Qt deletes it
  // along with the view. Zone n starts at x = 100 * n and is 80 wide, so zone 2 covers 200 to 279,
  // and the point (250, 150) that the hover step passes lies within it.
  QWidget* loadNib() override {
    auto* view = new QWidget;
    view->resize(800, 500);
    for (int tag = 1; tag <= 3; ++tag) {
      auto* zone = new corv::ImageViewHover(view);
      zone->setTag(tag);
      zone->setGeometry(100 * tag, 100, 80, 80);
      zone->awakeFromNib();
    }
    auto owned = std::make_unique<FakePlayer>(log_);
    // The plain pointer is taken before the move, which leaves `owned` null; from then on the
    // looper owns the player and `fake` only observes it.
    fake = owned.get();
    player = new ChapterLooper(view, std::move(owned));
    downloadViewOutlet = new QWidget(view);
    downloadNowButton = new QPushButton("DOWNLOAD NOW", downloadViewOutlet);
    softwareUpdateStatusOutlet = new QLabel(view);
    return view;
  }

 private:
  std::vector<std::string>& log_;
};

// The last entry, which can hold a function that makes the page, stays empty: the fixture
// constructs TouchpadPage itself because the page needs the log.
FixedPageClass touchpadClass{{"TouchpadPage", {kTouchpad}, {}, 1, {}, {}}};

class VideoPage : public PaneOnFakeAgent {
 protected:
  void SetUp() override {
    PaneOnFakeAgent::SetUp();
    // A skip in the base SetUp() returns only from that function, so it has to be checked here
    // before an agent is started.
    if (IsSkipped()) return;
    startAgent();
    // A null proxy is a fatal failure: SetUp() ends before the page is built, and googletest does
    // not run the test body.
    ASSERT_NE(linkedProxyOf(loop, *link), nullptr);
    page = std::make_unique<TouchpadPage>(kTouchpad, log, touchpadClass, editorServices());
    page->view()->show();
  }
  void TearDown() override {
    // The page goes before the base class takes down what it was built on. After a skipped SetUp()
    // the pointer is null and the reset does nothing.
    page.reset();
    PaneOnFakeAgent::TearDown();
  }
  // Asks the agent for the folder instead of assuming a path, so the clip lands where the agent
  // says the package belongs. The assertion ends only this helper: after a failure the calling
  // test still goes on.
  void putMovieInThePackageFolder() {
    const std::filesystem::path folder =
        linkedProxyOf(loop, *link)->getPackagePathForDeviceIdForExtendedModelId(kTouchpad, 0);
    ASSERT_FALSE(folder.empty());
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(kClip, folder / "gestures.mov", std::filesystem::copy_options::overwrite_existing);
  }
  // The running total of requests since the agent started, not the number since the last call. The
  // sync comes first so that the count is read after the agent has caught up.
  std::size_t packageRequests() {
    syncWithAgent();
    return agent->recordedCalls("checkPackageUpdateForDeviceIdForExtendedModelId").size();
  }
  // Null for a tag that no zone has; the tests dereference the result unchecked, so they may pass
  // only the tags 1 to 3 that loadNib() creates.
  corv::ImageViewHover* zone(int tag) {
    for (corv::ImageViewHover* z : page->hoverZones())
      if (z->tag() == tag) return z;
    return nullptr;
  }
  // Declared before `page`, so it is destroyed after it; the fake player writes here through a
  // reference.
  std::vector<std::string> log;
  std::unique_ptr<TouchpadPage> page;
};

TEST_F(VideoPage, EachZonePlaysItsChapter) {
  putMovieInThePackageFolder();
  ASSERT_TRUE(page->loadMovieIfNecessary());
  page->refreshSettings();
  EXPECT_FALSE(zone(1)->isHidden());
  EXPECT_FALSE(zone(2)->isHidden());
  EXPECT_TRUE(zone(3)->isHidden()) << "a zone without a video";
  EXPECT_TRUE(page->downloadViewOutlet->isHidden());

  struct Step {
    const char* what;
    std::function<void()> act;
    std::vector<std::string> player;
    int active;  // the tag of the active zone, 0 for none
  };
  // The steps share one page and build on each other, so their order matters. Times are in
  // milliseconds and each chapter lasts a second: tag 2 stands for chapter 2, hence a seek to 2000
  // and a boundary at 3000. When the page stops being current the player is paused and rewound,
  // yet zone 2 stays the active one until the tab change.
  const std::vector<Step> steps = {
      // Chapter 0 is the looper's current one from loading on: it waits at the first frame.
      {"the page becomes current: zone 1", [&] { page->becameCurrentView(true); }, {}, 1},
      {"zone 2", [&] { zone(2)->mouseEntered(QPointF(250, 150)); }, {"seek 2000", "boundary 3000", "play"}, 2},
      {"zone 2 again: the looping chapter goes on", [&] { page->imageViewWasHoveredForTag(2); }, {}, 2},
      {"zone 3 has no video", [&] { page->imageViewWasHoveredForTag(3); }, {}, 2},
      {"the page stops being current", [&] { page->becameCurrentView(false); }, {"pause", "seek 0"}, 2},
      {"a tab change resumes at zone 1", [&] { page->tabViewDidSelectTabViewItem(1); },
       {"seek 0", "boundary 1000", "play"}, 1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    // Cleared before each step, so the comparison covers exactly the calls that this step caused;
    // an empty list means that the player was left alone.
    log.clear();
    step.act();
    EXPECT_EQ(log, step.player);
    for (int tag = 1; tag <= 2; ++tag) EXPECT_EQ(zone(tag)->isActive(), tag == step.active) << "zone " << tag;
  }
}

TEST_F(VideoPage, AMissingMovieShowsTheDownloadViewAndAsksForThePackageEachTime) {
  EXPECT_FALSE(page->movieExists());
  // Two rounds, because one would not show that the page asks again: the total must be 1 after the
  // first attempt and 2 after the second.
  for (std::size_t attempt = 1; attempt <= 2; ++attempt) {
    EXPECT_FALSE(page->loadMovieIfNecessary());
    EXPECT_FALSE(page->downloadViewOutlet->isHidden());
    EXPECT_TRUE(page->player->isHidden());
    EXPECT_EQ(packageRequests(), attempt);
  }
  EXPECT_TRUE(log.empty()) << "nothing was loaded";
}

TEST_F(VideoPage, TheUpdatersProgressForThePagesPackage) {
  // One row for each result the updater can report. The two failure rows differ only in
  // `userInitiated`: the message appears only if the user asked, whereas a missing Internet
  // connection is shown even when nobody did.
  struct Case {
    const char* what;
    std::string product;
    std::int64_t result;
    bool userInitiated;
    QString status;  // empty: unchanged
    bool buttonEnabled;
    bool loads;
  } const cases[] = {
      {"another package", "4083_video", ViewWithVideoController::kDownloadInProgress, true, "", true, false},
      {"downloading", "4082_video", ViewWithVideoController::kDownloadInProgress, true,
       paneLocalizedString(keylessResources(), "Downloading video..."), false, false},
      {"no update after the page asked", "4082_video", ViewWithVideoController::kNoUpdateAvailable, true,
       paneLocalizedString(keylessResources(), "No update available"), true, false},
      {"a failure after the page asked", "4082_video", ViewWithVideoController::kDownloadFailure, true,
       paneLocalizedString(keylessResources(), "UpdateCheckFailed"), true, false},
      {"a failure nobody asked about", "4082_video", ViewWithVideoController::kDownloadFailure, false, "", true, false},
      {"no Internet", "4082_video", ViewWithVideoController::kNoInternetConnection, false,
       paneLocalizedString(keylessResources(), "No Internet connection"), true, false},
      {"an unknown result", "4082_video", 4, true, "", true, false},
      {"installed", "4082_video", ViewWithVideoController::kInstallSuccess, true, "", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The file stays in the folder from here on, so the row that loads must remain the last; the
    // rows before it run with the movie missing.
    if (c.loads) putMovieInThePackageFolder();
    // Label, button and log start from the same state in every row. An empty expected status thus
    // means that nothing was written, and a disabled button that this very call disabled it.
    page->softwareUpdateStatusOutlet->clear();
    page->downloadNowButton->setEnabled(true);
    page->checkForDevicePackageWasUserInitiated = c.userInitiated;
    log.clear();
    page->updateProgressStatus(c.product, c.result);
    EXPECT_EQ(page->softwareUpdateStatusOutlet->text(), c.status);
    EXPECT_EQ(page->downloadNowButton->isEnabled(), c.buttonEnabled);
    // The emptiness test comes first, since front() on an empty vector is undefined.
    EXPECT_EQ(!log.empty() && log.front() == "load", c.loads);
  }
  EXPECT_TRUE(page->player->loaded());
}

}  // namespace
}  // namespace prefpane::testing
