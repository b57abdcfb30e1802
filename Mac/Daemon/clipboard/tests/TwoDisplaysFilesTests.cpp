// Two computers' clipboards in one process, each on an X server of its own, with another
// application on each display (the clipboard peer program): a folder with nested files, an
// empty file and a link that the application on A's display copies as a file list is
// pasted by the application on B's display as a staged tree equal to it (bytes,
// permission bits masked with 0777, dates; the link stays a link). A paste from a computer
// that falls silent is refused after 20 s, from one that cannot be reached at once, with
// one notice; text the agent types through the clipboard leaves the offer standing.

#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Mac/Common/tests/PrivateXServer.h"
#include "Mac/Daemon/clipboard/tests/FileTree.h"
#include "Mac/Daemon/clipboard/tests/TwoComputersRig.h"
#include "Platform/clipboard/FileUriList.h"
#include "Platform/clipboard/X11Clipboard.h"
#include "Platform/clipboard/tests/X11ClipboardPeers.h"
#include "testing/Patience.h"
#include "testing/TiedChild.h"

extern char** environ;

namespace tp {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using clipboard::testing::eventually;

constexpr const char* kPeerProgram = CORV_CLIPBOARD_PEER;

// The clipboard peer program, its standard output read by the test.
class PeerProcess {
 public:
  explicit PeerProcess(std::vector<std::string> arguments) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    arguments.insert(arguments.begin(), kPeerProgram);
    std::vector<char*> argv;
    for (auto& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (corv::testing::spawnTied(&pid_, kPeerProgram, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    out_ = fds[0];
  }
  ~PeerProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
  }
  bool started() const { return pid_ > 0 && out_ >= 0; }
  // True when reading would not block (output, or its end).
  bool readable() const {
    pollfd p{out_, POLLIN, 0};
    return poll(&p, 1, 0) > 0;
  }
  // Takes what is there; false at the end of the output.
  bool take() {
    char buffer[4096];
    const ssize_t n = read(out_, buffer, sizeof buffer);
    if (n > 0) output.append(buffer, static_cast<std::size_t>(n));
    return n > 0;
  }
  // The exit status once the output ended.
  int exitStatus() {
    int status = 0;
    if (waitpid(pid_, &status, 0) != pid_) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string output;

 private:
  pid_t pid_ = -1;
  int out_ = -1;
};

class TwoDisplays : public testing::TemporaryFolderTest {
 protected:
  void SetUp() override {
    if (access(corv::testing::kXvfb, X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed";
    TemporaryFolderTest::SetUp();
    ASSERT_FALSE(serverA.name().empty()) << "Xvfb did not start";
    ASSERT_FALSE(serverB.name().empty()) << "Xvfb did not start";
    // The other application's answers come in the run's ceiling, on a loaded machine too.
    boardA = std::make_shared<clipboard::X11Clipboard>(serverA.name(), corv::testing::patience());
    boardB = std::make_shared<clipboard::X11Clipboard>(serverB.name(), corv::testing::patience());
    a = std::make_unique<testing::Computer>(network, "host-a", loop, dir, nullptr, TravexPasteboardServices::PasteReceived{},
                                            [this](TravexPasteboardServices& s) { s.clipboard = boardA; });
    b = std::make_unique<testing::Computer>(network, "host-b", loop, dir, nullptr, TravexPasteboardServices::PasteReceived{},
                                            [this](TravexPasteboardServices& s) { s.clipboard = boardB; });
  }
  void TearDown() override {
    owner.reset();
    b.reset();
    a.reset();
    // The clipboards' threads hand the loop what they are asked: they end before it does.
    boardB.reset();
    boardA.reset();
    TemporaryFolderTest::TearDown();
  }

  // Runs the loop, and the results of the computers' job queues, until nothing is left.
  void settle() {
    for (;;) {
      a->manager->source().waitForJobs();
      b->manager->source().waitForJobs();
      if (loop.runUntilIdle() == 0) return;
    }
  }

  // Turns the loop (the clipboards' threads hand it the pastes they are asked) until the
  // peer's output ends; its exit status.
  int turnUntilDone(PeerProcess& peer) {
    for (;;) {
      settle();
      while (peer.readable())
        if (!peer.take()) return peer.exitStatus();
      if (!eventually([&] { return loop.pendingPerforms() > 0 || peer.readable(); })) return -1;
    }
  }

  // What the application on B's display reads as `target`.
  std::string pasteOnB(const std::string& target) {
    PeerProcess reader({"read", serverB.name(), target});
    EXPECT_TRUE(reader.started());
    EXPECT_EQ(turnUntilDone(reader), 0) << target;
    return reader.output;
  }

  // The application on A's display copies `copied` as a file list, A's clipboard sees the
  // change and the pointer moves to B, whose display then offers the files.
  void copyOnAAndMoveToB(const fs::path& copied) {
    const fs::path list = dir / "copied.uris";
    std::ofstream(list) << clipboard::uriListFromPaths({copied.string()});
    const std::uint64_t before = boardA->changeCount();
    owner = std::make_unique<PeerProcess>(std::vector<std::string>{"own", serverA.name(), "text/uri-list", list.string()});
    ASSERT_TRUE(owner->started());
    ASSERT_TRUE(eventually([&] { return owner->readable(); }));
    ASSERT_TRUE(owner->take());
    ASSERT_EQ(owner->output, "owned\n");
    ASSERT_TRUE(eventually([&] { return boardA->changeCount() != before; }));
    loop.advance(100ms);
    settle();
    ASSERT_TRUE(a->manager->currentlyOwnsPasteboard());
    a->manager->sendClipboardHint("host-b");
    settle();
    ASSERT_TRUE(eventually([&] { return boardB->owner(); }));
  }

  corv::testing::PrivateXServer serverA, serverB;
  std::shared_ptr<clipboard::X11Clipboard> boardA, boardB;
  runloop::ManualRunLoop loop;
  testing::Network network{loop};
  std::unique_ptr<testing::Computer> a, b;
  std::unique_ptr<PeerProcess> owner;
};

TEST_F(TwoDisplays, AFolderCopiedByAnApplicationOnAIsPastedOnBAsAnEqualTree) {
  const fs::path copied = dir / "on-a" / "Project";
  testing::makeNestedFolder(copied, testing::picture(1500000));
  const auto expected = testing::treeOf(copied);
  ASSERT_NO_FATAL_FAILURE(copyOnAAndMoveToB(copied));

  const auto paths = clipboard::pathsFromUriList(pasteOnB("text/uri-list"));
  ASSERT_EQ(paths.size(), 1u);
  const fs::path staged = paths[0];
  EXPECT_EQ(staged.filename(), "Project");
  EXPECT_EQ(staged.parent_path().parent_path(), fs::path(b->manager->staging().processFolder()));
  EXPECT_EQ(testing::treeOf(staged), expected);
  // The file managers' own form names the same copy.
  EXPECT_EQ(pasteOnB("x-special/gnome-copied-files"), "copy\nfile://" + staged.string());
  // A's display still has its application's copy.
  EXPECT_FALSE(boardA->owner());
}

// A's computer stops answering once B's display offers the copy: the application pasting
// on B is refused 20 s after the request, and B's display still offers the copy.
TEST_F(TwoDisplays, APasteFromASilentOwnerIsRefusedAfterTwentySeconds) {
  const fs::path copied = dir / "on-a" / "Silent";
  testing::makeNestedFolder(copied, "some bytes");
  ASSERT_NO_FATAL_FAILURE(copyOnAAndMoveToB(copied));
  network.change = [](testing::Packet& p) { return p.to != "host-a"; };

  PeerProcess reader({"read", serverB.name(), "text/uri-list"});
  ASSERT_TRUE(reader.started());
  ASSERT_TRUE(eventually([&] { return loop.pendingPerforms() > 0; }));  // B's display asks the source
  settle();
  ASSERT_EQ(network.sentOfKind("pasteboard_request_header").size(), 1u);
  loop.advance(19s);
  settle();
  EXPECT_FALSE(reader.readable());
  loop.advance(2s);
  EXPECT_EQ(turnUntilDone(reader), 1);  // refused
  EXPECT_TRUE(reader.output.empty());
  EXPECT_TRUE(boardB->owner());
}

// A's computer cannot be reached when B's display asks for the files: the application
// pasting on B is refused at once and B's user gets one notice.
TEST_F(TwoDisplays, APasteFromAnUnreachableOwnerIsRefusedWithOneNotice) {
  const fs::path copied = dir / "on-a" / "Gone";
  testing::makeNestedFolder(copied, "some bytes");
  ASSERT_NO_FATAL_FAILURE(copyOnAAndMoveToB(copied));
  network.unreachable.insert("host-a");

  PeerProcess reader({"read", serverB.name(), "text/uri-list"});
  ASSERT_TRUE(reader.started());
  EXPECT_EQ(turnUntilDone(reader), 1);
  EXPECT_EQ(b->notices.deliveries(), 1);
  ASSERT_EQ(b->notices.delivered().size(), 1u);
  EXPECT_EQ(b->notices.delivered()[0].second.informativeText,
            "The other computer cannot be reached: the paste did not finish.");
}

// The agent types an emoji on B through the clipboard while B's display offers A's files:
// the application on B pastes the emoji, then the offer is back without a byte fetched.
TEST_F(TwoDisplays, TypedTextWhileAnOfferStandsKeepsTheOfferAndFetchesNothing) {
  const fs::path copied = dir / "on-a" / "Kept";
  testing::makeNestedFolder(copied, "some bytes");
  ASSERT_NO_FATAL_FAILURE(copyOnAAndMoveToB(copied));

  const clipboard::Saved kept = boardB->save();
  ASSERT_TRUE(kept.offer);
  ASSERT_TRUE(boardB->setText("\xF0\x9F\x98\x82"));
  loop.advance(100ms);
  EXPECT_EQ(pasteOnB("UTF8_STRING"), "\xF0\x9F\x98\x82");
  boardB->restore(kept);
  ASSERT_TRUE(eventually([&] { return boardB->owner(); }));
  loop.advance(300ms);
  settle();
  EXPECT_TRUE(boardB->offering());
  EXPECT_FALSE(b->manager->currentlyOwnsPasteboard());
  EXPECT_TRUE(network.sentOfKind("pasteboard_request_header").empty());
  // The offer put back still pastes A's files.
  const auto paths = clipboard::pathsFromUriList(pasteOnB("text/uri-list"));
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(testing::treeOf(paths[0]), testing::treeOf(copied));
}

}  // namespace
}  // namespace tp
