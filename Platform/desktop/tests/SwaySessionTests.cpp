// The application in front and the workspaces under a private headless sway: windows of
// foot with known application ids, identified through desktop entries in a folder of the
// test's own; the workspace the compositor reports after a switch.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <fstream>

#include "Platform/desktop/ApplicationIdentity.h"
#include "Platform/desktop/SessionDesktop.h"
#include "Platform/desktop/SwayForegroundSource.h"
#include "Platform/desktop/SwayIpc.h"
#include "Platform/desktop/SwayTree.h"
#include "Platform/desktop/SwayWorkspace.h"
#include "Platform/desktop/tests/HeadlessSway.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace desktop {
namespace {

using testing::HeadlessSway;
using testing::waitFor;

// Each sway test gets a compositor of its own and a second connection to it, `ipc`, through which
// the test asks sway itself what is focused. The code under test is given only the socket path, so
// its view and the test's can differ for a moment. A source tells its switches only while the test
// turns the ManualRunLoop, so the tests first wait for sway to show the new focus and then step
// the loop until the counter moves. The last two tests need no compositor: they hand socket paths
// and JSON replies straight to the code.
class SwaySession : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip or a failed assertion in SetUp keeps gtest from running the test body, so the bodies
    // use `sway` and `ipc` without checking them.
    if (const std::string why = HeadlessSway::unavailable(); !why.empty()) GTEST_SKIP() << why;
    sway = std::make_unique<HeadlessSway>();
    ASSERT_TRUE(sway->ready()) << "sway did not start: " << sway->logText();
    ipc = SwayIpc::connect(sway->socket());
    ASSERT_TRUE(ipc);
  }
  std::string focusedAppId() { return testing::focusedAppId(*ipc); }
  int focusedWorkspace() { return testing::focusedWorkspace(*ipc); }
  // Declared before `ipc`, so it is destroyed after it: the connection closes while the compositor
  // still exists.
  std::unique_ptr<HeadlessSway> sway;
  std::unique_ptr<SwayIpc> ipc;
};

TEST_F(SwaySession, TheFocusedWindowIsReportedWithItsDesktopEntryIdAndEachSwitchIsTold) {
  // "notes" is named by an entry's StartupWMClass, "org.example.Sketch" is an entry's id.
  corv::testing::TempDir data;
  std::filesystem::create_directories(data.path() / "applications");
  // The stream is a temporary, closed at the end of the statement, so the entry is complete on
  // disk before the identity is made.
  std::ofstream(data.path() / "applications/org.example.Notes.desktop")
      << "[Desktop Entry]\nType=Application\nName=Notes\nExec=foot\nStartupWMClass=notes\n";
  std::ofstream(data.path() / "applications/org.example.Sketch.desktop")
      << "[Desktop Entry]\nType=Application\nName=Sketch\nExec=foot\n";
  ApplicationIdentity identity(corv::DesktopEntryDirectories{{data.path()}});

  runloop::ManualRunLoop loop;
  SwayForegroundSource source(sway->socket(), identity);
  int switches = 0;
  ASSERT_TRUE(source.start(loop, [&] { ++switches; })) << source.failure();
  EXPECT_EQ(source.activeApplication(), std::nullopt);  // an empty workspace

  auto notes = sway->openWindow("notes");
  ASSERT_TRUE(waitFor([&] { return focusedAppId() == "notes"; })) << sway->logText();
  // The callback runs on this thread inside runOnce, so the counter needs no lock, and waiting
  // without stepping the loop would never see it move.
  ASSERT_TRUE(waitFor([&] {
    loop.runOnce();
    return switches > 0;
  }));
  auto front = source.activeApplication();
  ASSERT_TRUE(front);
  EXPECT_EQ(front->pid, notes->pid());
  // The expected path is read from the live process, so the test does not depend on where foot is
  // installed; `notes` must still be running here.
  EXPECT_EQ(front->path, std::filesystem::read_symlink("/proc/" + std::to_string(notes->pid()) + "/exe").string());
  EXPECT_EQ(front->applicationId, "notes");
  EXPECT_EQ(front->windowClass, "notes");
  // The window's id "notes" matches StartupWMClass, and the answer is the entry's file name
  // without ".desktop"; the next window's id is found as a file name directly.
  EXPECT_EQ(front->bundleIdentifier, "org.example.Notes");

  // Taken before the window opens, so that only a switch told after this point ends the wait
  // below.
  const int before = switches;
  auto sketch = sway->openWindow("org.example.Sketch");
  ASSERT_TRUE(waitFor([&] { return focusedAppId() == "org.example.Sketch"; }));
  ASSERT_TRUE(waitFor([&] {
    loop.runOnce();
    return switches > before;
  }));
  front = source.activeApplication();
  ASSERT_TRUE(front);
  EXPECT_EQ(front->pid, sketch->pid());
  EXPECT_EQ(front->bundleIdentifier, "org.example.Sketch");

  // An id no entry knows is no Desktop Entry id.
  auto other = sway->openWindow("made-up-tool");
  ASSERT_TRUE(waitFor([&] { return focusedAppId() == "made-up-tool"; }));
  // The loop is not stepped for this window: the answer has to be right as soon as sway shows the
  // focus, without the switch having been told.
  front = source.activeApplication();
  ASSERT_TRUE(front);
  EXPECT_EQ(front->applicationId, "made-up-tool");
  EXPECT_EQ(front->bundleIdentifier, "");
  // Stopped while the counter its callback refers to still exists: `switches` is declared after
  // `source` and would be destroyed before it.
  source.stop();
}

// Steps the loop until a step runs something: the source's read of the events sway sent it.
bool serveNextRead(runloop::ManualRunLoop& loop) {
  // A turn that ran nothing returns 0 and the wait goes on; false means that nothing ran before
  // waitFor gave up.
  return waitFor([&] { return loop.runOnce() != 0; });
}

TEST_F(SwaySession, OnlyAnotherApplicationInFrontIsASwitch) {
  ApplicationIdentity identity(corv::DesktopEntryDirectories{{}});
  runloop::ManualRunLoop loop;
  SwayForegroundSource source(sway->socket(), identity);
  int switches = 0;
  ASSERT_TRUE(source.start(loop, [&] { ++switches; })) << source.failure();
  auto notes = sway->openWindow("notes");
  ASSERT_TRUE(waitFor([&] { return focusedAppId() == "notes"; })) << sway->logText();
  ASSERT_TRUE(waitFor([&] {
    loop.runOnce();
    return switches == 1;
  }));
  // Each mark of the window in front is a window event of its own: no switch.
  for (int i = 0; i < 20; ++i) {
    // The toggle makes every round a real change: i = 0 sets the mark, i = 1 takes it off, and so
    // on through i = 19.
    ASSERT_TRUE(ipc->request(SwayIpc::kRunCommand, "mark --add --toggle corvane"));
    // Each round waits for the source to read, otherwise the count below could still be 1 only
    // because the events had not been looked at.
    ASSERT_TRUE(serveNextRead(loop)) << "mark " << i;
  }
  EXPECT_EQ(switches, 1);
  // The tree may show the new window before its events reach the source: wait for the
  // switch the loop tells, then ask what it told of.
  auto sketch = sway->openWindow("sketch");
  ASSERT_TRUE(waitFor([&] {
    loop.runOnce();
    return switches > 1;
  })) << sway->logText();
  // Exactly one more than before: the 20 marks and the second window together add a single switch.
  EXPECT_EQ(switches, 2);
  const auto front = source.activeApplication();
  ASSERT_TRUE(front);
  EXPECT_EQ(front->applicationId, "sketch");
  source.stop();
}

TEST_F(SwaySession, TheSessionsSourceNamesApplicationsThroughTheIdentityItIsHanded) {
  // Only the identity handed to the maker knows "quill": no folder of the environment does.
  corv::testing::TempDir data;
  std::filesystem::create_directories(data.path() / "applications");
  std::ofstream(data.path() / "applications/org.example.Quill.desktop")
      << "[Desktop Entry]\nType=Application\nName=Quill\nExec=foot\nStartupWMClass=quill\n";
  ApplicationIdentity identity(corv::DesktopEntryDirectories{{data.path()}});

  const SessionEnvironment session{"wayland", "sway", sway->socket(), "wayland-1", ""};
  auto source = makeForegroundSource(session, identity);
  // `failure()` is called on the concrete type, hence the cast, which also proves that a sway
  // session gets the sway source. The pointer owns nothing; `source` keeps the object alive.
  auto* swaySource = dynamic_cast<SwayForegroundSource*>(source.get());
  ASSERT_NE(swaySource, nullptr);
  runloop::ManualRunLoop loop;
  int switches = 0;
  ASSERT_TRUE(source->start(loop, [&] { ++switches; })) << swaySource->failure();

  auto quill = sway->openWindow("quill");
  ASSERT_TRUE(waitFor([&] { return focusedAppId() == "quill"; })) << sway->logText();
  ASSERT_TRUE(waitFor([&] {
    loop.runOnce();
    return switches > 0;
  }));
  const auto front = source->activeApplication();
  ASSERT_TRUE(front);
  EXPECT_EQ(front->pid, quill->pid());
  EXPECT_EQ(front->bundleIdentifier, "org.example.Quill");
  source->stop();
}

TEST_F(SwaySession, WorkspacesSwitchAlongTheOutputAndStopAtTheEnds) {
  // The windows are held until the test ends because sway drops a workspace that is empty and out
  // of sight, which would leave nowhere to switch to.
  const auto windows = testing::twoWorkspaces(*sway, *ipc);
  ASSERT_EQ(windows.size(), 2u) << sway->logText();

  SwayWorkspace workspace(sway->socket());
  // True does not mean that the workspace changed, so the position is asked for after each step:
  // from 0 the steps -1, +1, +1, -1 give 0, 1, 1, 0.
  EXPECT_TRUE(workspace.switchDesktopBy(-1));  // the first: nowhere to go, and no wrap to the last
  EXPECT_EQ(focusedWorkspace(), 0);
  EXPECT_TRUE(workspace.switchDesktopBy(+1));
  EXPECT_EQ(focusedWorkspace(), 1);
  EXPECT_EQ(focusedAppId(), "second");
  EXPECT_TRUE(workspace.switchDesktopBy(+1));  // the last
  EXPECT_EQ(focusedWorkspace(), 1);
  EXPECT_TRUE(workspace.switchDesktopBy(-1));
  EXPECT_EQ(focusedWorkspace(), 0);
  EXPECT_FALSE(workspace.toggleShowingDesktop());  // sway has no such state
}

TEST(SwayIpc, OnlyASocketOfTheUsersOwnIsUsed) {
  corv::testing::TempDir dir;
  const std::string plain = (dir.path() / "plain").string();
  std::ofstream(plain) << "not a socket";
  struct Row {
    std::string path;
    const char* why;
  } rows[] = {{"", "SWAYSOCK is not set"},
              {(dir.path() / "missing").string(), "no socket at"},
              {plain, "is not a socket"}};
  ::unsetenv("SWAYSOCK");
  // The empty path gives its expected reason only because SWAYSOCK was unset just before; a value
  // inherited from the developer's own session would change the outcome.
  for (const Row& row : rows) {
    std::string why;
    EXPECT_EQ(SwayIpc::connect(row.path, &why), nullptr) << row.path;
    EXPECT_NE(why.find(row.why), std::string::npos) << why;
  }
  // Placed after the rows so that they are checked for every user; only the ownership case is left
  // out.
  if (::geteuid() != 0) GTEST_SKIP() << "a socket of another user can be made only as root";
  const std::string theirs = (dir.path() / "theirs.sock").string();
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", theirs.c_str());
  // bind creates the socket file, so the change of owner has to follow it. With listen called too,
  // the socket would accept a connection, which leaves its owner as the reason for the refusal.
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(fd, 1), 0);
  ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
  std::string why;
  EXPECT_EQ(SwayIpc::connect(theirs, &why), nullptr);
  EXPECT_NE(why.find("belongs to another user"), std::string::npos) << why;
  ::close(fd);
}

TEST(SwayTree, RepliesThatAreNoTreeNameNoWindow) {
  for (const char* reply : {"", "not json", "[]", R"({"focused":true,"type":"workspace"})",
                            R"({"nodes":[{"nodes":"x"}]})", R"({"nodes":[{"focused":true,"type":"con","pid":-5}]})"}) {
    // Either no window or one with pid 0 passes. The last reply does have a focused window, but
    // its pid of -5 must not come through as a process id.
    const auto window = sway::focusedWindow(reply);
    EXPECT_TRUE(!window || window->pid == 0) << reply;
  }
  // The focused window sits one level down, in the `floating_nodes` of the second node, so the
  // search has to enter both kinds of children. Its null `app_id` becomes an empty string, and the
  // class is taken from `window_properties`.
  const auto xwindow = sway::focusedWindow(
      R"({"nodes":[{"focused":false,"nodes":[]},{"floating_nodes":[{"focused":true,"type":"floating_con","pid":77,)"
      R"("app_id":null,"window_properties":{"class":"Gimp"}}]}]})");
  ASSERT_TRUE(xwindow);
  EXPECT_EQ(xwindow->pid, 77);
  EXPECT_EQ(xwindow->windowClass, "Gimp");
  EXPECT_EQ(xwindow->applicationId, "");
  // One failed command fails the whole reply, and an empty list counts as failure too, since it
  // confirms nothing.
  EXPECT_FALSE(sway::commandsSucceeded(R"([{"success":true},{"success":false,"error":"x"}])"));
  EXPECT_FALSE(sway::commandsSucceeded("[]"));
  EXPECT_TRUE(sway::commandsSucceeded(R"([{"success":true}])"));
}

}  // namespace
}  // namespace desktop
