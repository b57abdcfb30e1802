// The movie players: the chapters of a 3-chapter clip as libavformat lists them, the chapter
// loop on a fake player, and the movie view's first frame, plain and enciphered.

#include <gtest/gtest.h>

#include <QApplication>
#include <QVideoFrame>
#include <chrono>
#include <fstream>
#include <thread>

#include "Mac/Common/FoundationAdditions/NSData+VoZAdditions.h"
#include "Mac/Common/tests/TempDir.h"
#include "Mac/PreferencePane/Video/ChapterLooper.h"
#include "Mac/PreferencePane/Video/VideoView.h"
#include "Mac/PreferencePane/tests/FakeChapterPlayer.h"
#include "testing/Patience.h"

namespace prefpane {
namespace {

using testing::FakePlayer;

using namespace std::chrono_literals;
const std::filesystem::path kClip = CORV_THREE_CHAPTER_CLIP;
// Sixteen bytes, the length of an AES-128 key. The fixture enciphers the clip with it and gives
// the view the same key, so both sides must use this constant.
const corv::Bytes kKey(16, 0x3C);

// Start and end are in seconds here, while the player is driven in milliseconds: chapter 0 ends at
// 1, which the looper passes on as boundary 1000. A file that does not exist gives an empty list,
// not an exception.
TEST(MovieChapters, AreReadFromTheContainer) {
  auto chapters = readMovieChapters(kClip);
  ASSERT_EQ(chapters.size(), 3u);
  EXPECT_EQ(chapters[0], (MovieChapter{0, 1, "Scroll"}));
  EXPECT_EQ(chapters[1], (MovieChapter{1, 2, "Zoom"}));
  EXPECT_EQ(chapters[2], (MovieChapter{2, 3, "Swipe"}));
  EXPECT_TRUE(readMovieChapters("/nonexistent/clip.mov").empty());
}

class ChapterLoop : public ::testing::Test {
 protected:
  // The looper has no parent widget, so the unique_ptr alone owns it, and the looper owns the
  // fake. `player` is taken before the move and is valid only as long as `looper` lives.
  ChapterLoop() {
    auto fake = std::make_unique<FakePlayer>(log);
    player = fake.get();
    looper = std::make_unique<ChapterLooper>(nullptr, std::move(fake));
  }
  // Comes before `looper` so that it is destroyed later, as the fake player holds a reference to
  // it.
  std::vector<std::string> log;
  FakePlayer* player;
  std::unique_ptr<ChapterLooper> looper;
};

TEST_F(ChapterLoop, LoopsTheChosenChapterFromItsStartToItsEnd) {
  looper->loadMovieAtURL(kClip);
  EXPECT_EQ(log, (std::vector<std::string>{"load", "boundary 1000"}));  // loading does not play
  EXPECT_EQ(looper->numberOfChapters(), 3u);
  EXPECT_FALSE(looper->looping());

  struct Step {
    const char* what;
    std::function<void()> act;
    std::vector<std::string> log;
    std::uint64_t current;
  };
  // Each step starts from the state the previous one left. Choosing the current chapter again does
  // nothing, and neither does chapter 3, since three chapters are numbered 0 to 2. After stop()
  // the current chapter is kStopped, so chapter 0 counts as a change and is sought and played,
  // unlike right after loading.
  const std::vector<Step> steps = {
      {"chapter 0 right after loading", [&] { looper->startLoopingChapter(0); }, {}, 0},
      {"chapter 2", [&] { looper->startLoopingChapter(2); }, {"seek 2000", "boundary 3000", "play"}, 2},
      {"its end", [&] { player->reachBoundary(); }, {"seek 2000", "boundary 3000", "play"}, 2},
      {"chapter 2 again", [&] { looper->startLoopingChapter(2); }, {}, 2},
      {"chapter 3", [&] { looper->startLoopingChapter(3); }, {}, 2},
      {"stop", [&] { looper->stop(); }, {"pause", "seek 0"}, ChapterLooper::kStopped},
      {"chapter 0 after stop", [&] { looper->startLoopingChapter(0); }, {"seek 0", "boundary 1000", "play"}, 0},
  };
  for (const Step& step : steps) {
    log.clear();
    step.act();
    EXPECT_EQ(log, step.log) << step.what;
    EXPECT_EQ(looper->currentChapter(), step.current) << step.what;
  }
  EXPECT_TRUE(looper->looping());
}

TEST_F(ChapterLoop, TheBoundaryAtLoadLoopsTheCurrentChapterOncePlaying) {
  looper->loadMovieAtURL(kClip);
  // Drops the entries that loading made, leaving only the reaction to the boundary. No chapter was
  // started, yet chapter 0 is current from loading on, so playback returns to 0 with the boundary
  // at 1000 again.
  log.clear();
  player->reachBoundary();  // the owner played up to the first chapter's end
  EXPECT_EQ(log, (std::vector<std::string>{"seek 0", "boundary 1000", "play"}));
}

TEST_F(ChapterLoop, AMovieWithoutChaptersNeverLoops) {
  corv::testing::TempDir folder;
  // The temporary folder is empty, so the path names no file and the chapter list stays empty;
  // chapter 1 is then out of range and the boundary has no chapter to return to.
  looper->loadMovieAtURL(folder / "none.mov");
  log.clear();
  looper->startLoopingChapter(1);
  player->reachBoundary();
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(looper->numberOfChapters(), 0u);
}

// The first valid frame the view's sink receives; none once the player gave up on the movie.
std::optional<QSize> firstFrame(VideoView& view) {
  std::optional<QSize> size;
  QObject watching;  // the connection ends with this call
  // Connected before play(), so that the first frame cannot be missed. The handler writes to the
  // local `size`, which is why the connection must not outlast the call.
  QObject::connect(view.videoSink(), &QVideoSink::videoFrameChanged, &watching, [&](const QVideoFrame& frame) {
    if (frame.isValid() && !size) size = frame.size();
  });
  view.play();
  const auto deadline = std::chrono::steady_clock::now() + corv::testing::patience();
  // Lets the wait end as soon as the player reports an error or an unusable movie, instead of
  // running to the deadline.
  auto failed = [&] {
    return view.player()->error() != QMediaPlayer::NoError ||
           view.player()->mediaStatus() == QMediaPlayer::InvalidMedia;
  };
  // Frames and status changes arrive through the event loop, so the wait has to process events;
  // sleeping would hold them back.
  while (!size && !failed() && std::chrono::steady_clock::now() < deadline)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return size;
}

class MovieView : public ::testing::Test {
 protected:
  MovieView() {
    std::ifstream in(kClip, std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    corv::Bytes plain((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto cipher = VoZAdditions::_process1452Error(plain, kKey);
    // The stream is a temporary: it is closed at the end of the statement, so the file is complete
    // before a test opens it.
    std::ofstream(enciphered, std::ios::binary).write(reinterpret_cast<const char*>(cipher->data()),
                                                      std::streamsize(cipher->size()));
    window.resize(320, 240);
    // The window is the parent and deletes the view; the member `view` does not own it.
    view = new VideoView(&window);
    view->setResourceKey(kKey);
    window.show();
  }
  corv::testing::TempDir folder;
  // Initialised from `folder`, which therefore has to be declared first.
  std::filesystem::path enciphered = folder / "gestures.vomx";
  QWidget window;
  VideoView* view;
};

TEST_F(MovieView, APlainMovieShowsItsFirstFrameAndOnlyThen) {
  view->setVideoURL(kClip);
  EXPECT_TRUE(view->videoWidget()->isHidden());  // the window's background until then
  EXPECT_EQ(firstFrame(*view), QSize(160, 120));
  // firstFrame() returns once its own handler has seen a frame; another turn of the loop lets the
  // view finish anything still queued before its widget is checked.
  QCoreApplication::processEvents();
  EXPECT_FALSE(view->videoWidget()->isHidden());
}

// XsetVideoURL() is the way in for enciphered movies: it sets up a delegate that holds the
// deciphered bytes. setVideoURL(), as the next test shows, leaves the delegate null and hands the
// player the file itself.
TEST_F(MovieView, AnEncipheredMoviePlaysThroughTheLoaderFromMemory) {
  view->XsetVideoURL(enciphered);
  ASSERT_NE(view->delegate(), nullptr);
  EXPECT_FALSE(view->delegate()->data().isEmpty());
  EXPECT_EQ(firstFrame(*view), QSize(160, 120));
}

TEST_F(MovieView, AnEncipheredMovieGivenAsAPlainOneGoesToThePlayerUndeciphered) {
  view->setVideoURL(enciphered);
  EXPECT_EQ(view->delegate(), nullptr);
  EXPECT_EQ(view->player()->sourceDevice(), nullptr);
  EXPECT_EQ(view->player()->source(), QUrl::fromLocalFile(QString::fromStdString(enciphered.string())));
}

TEST_F(MovieView, ALoopingMovieStartsAgainAtItsEndAndAPausedOneDoesNot) {
  view->setVideoURL(kClip);
  view->playAsLoop();
  ASSERT_EQ(firstFrame(*view), QSize(160, 120));
  int ends = 0;
  QObject watching;  // the connection ends with the test
  QObject::connect(view->player(), &QMediaPlayer::mediaStatusChanged, &watching, [&](QMediaPlayer::MediaStatus status) {
    if (status == QMediaPlayer::EndOfMedia) ++ends;
  });
  auto waitFor = [](auto done) {
    const auto deadline = std::chrono::steady_clock::now() + corv::testing::patience();
    while (!done() && std::chrono::steady_clock::now() < deadline)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
  };
  view->player()->setPosition(2800);  // near the end of the 3 s clip
  // Reaching the end does not yet prove a restart; a position below 2000 after the jump to 2800
  // shows that the movie went back to its beginning.
  ASSERT_TRUE(waitFor([&] { return ends > 0 && view->player()->position() < 2000; }));
  EXPECT_EQ(view->player()->playbackState(), QMediaPlayer::PlayingState);

  // Pausing also switches looping off, so the play() that follows runs to the end just once.
  view->pause();
  EXPECT_FALSE(view->runAsLoop());
  view->player()->setPosition(2800);
  view->play();
  // The ends of the looping part are already counted, so the wait is for a new one.
  const int before = ends;
  ASSERT_TRUE(waitFor([&] { return ends > before; }));
  // Gives a restart the chance to happen before the state is checked; without it a movie that
  // still loops might pass.
  QCoreApplication::processEvents();
  EXPECT_NE(view->player()->playbackState(), QMediaPlayer::PlayingState);
}

// Content that is no enciphered movie, a missing file and a key of the wrong length all give a
// null device, so callers have to check for null.
TEST(MovieLoader, RefusesWhatItCannotDecipher) {
  corv::testing::TempDir folder;
  std::ofstream(folder / "broken.vomx") << "not a movie";
  QBAVARLDelegate loader(kKey);
  EXPECT_EQ(loader.deviceForMovie(folder / "broken.vomx"), nullptr);
  EXPECT_EQ(loader.deviceForMovie(folder / "missing.vomx"), nullptr);
  QBAVARLDelegate keyless(corv::Bytes(3, 1));  // not an AES-128 key
  EXPECT_EQ(keyless.deviceForMovie(kClip), nullptr);
}

}  // namespace
}  // namespace prefpane
