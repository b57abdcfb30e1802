// CorvBrivel as a process on a private session bus, with a recording pane: the life
// cycle around the loop, launch arguments and URLs reaching the pane, and a second start
// that hands its URL to the first and ends.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "Mac/Common/tests/TempDir.h"
#include "Platform/ipc/tests/PrivateBus.h"
#include "testing/Patience.h"
#include "testing/TiedChild.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
const std::chrono::milliseconds kGuard = corv::testing::patience();  // a safety net for a hung host only

// Owns one child process: the constructor spawns it, wait() reaps it, and the destructor kills and
// reaps one that was not yet reaped. A test that stops at a failed ASSERT therefore leaves no host
// running.
class HostProcess {
 public:
  HostProcess(const std::vector<std::string>& environment, std::vector<std::string> arguments) {
    // The test's entries come first, and the inherited bus, home and pane-library entries are
    // dropped, so the child uses the private bus and the temporary home instead of those of the
    // user who runs the tests.
    std::vector<std::string> env = environment;
    for (char** e = environ; *e; ++e) {
      std::string entry(*e);
      if (entry.rfind("DBUS_", 0) != 0 && entry.rfind("HOME=", 0) != 0 && entry.rfind("CORV_PREFPANE", 0) != 0)
        env.push_back(entry);
    }
    arguments.insert(arguments.begin(), CORV_BRIVEL_BINARY);
    // The pointers refer into the strings of arguments and env, so both vectors must be complete
    // by now: a later push_back could move the strings. The closing null pointers mark the ends,
    // as exec expects.
    std::vector<char*> argv, envp;
    for (auto& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    corv::testing::spawnTied(&pid_, argv[0], nullptr, nullptr, argv.data(), envp.data());
  }
  ~HostProcess() {
    // Both conditions matter. kill with pid -1 would signal every process this user may signal,
    // and a pid that was already reaped may since belong to another process.
    if (pid_ > 0 && !ended_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  // The exit status, or -1 when it did not end within the guard.
  int wait() {
    // Polls with WNOHANG because a blocking waitpid would hang the test together with a hung host.
    for (auto until = std::chrono::steady_clock::now() + kGuard; std::chrono::steady_clock::now() < until;) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        ended_ = true;
        // A host ended by a signal gives 128 plus its number, as shells report it: SIGKILL, 9,
        // gives 137. A crash is thus never mistaken for status 0 or 1.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(10ms);
    }
    // ended_ stays false here, so the destructor still kills the host.
    return -1;
  }

 private:
  pid_t pid_ = -1;
  bool ended_ = false;
};

class CorvBrivelHost : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto why = ipc::testing::PrivateBus::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    bus = std::make_unique<ipc::testing::PrivateBus>();
    // The order counts: a test below replaces the library entry by its index, 3.
    environment = {"DBUS_SESSION_BUS_ADDRESS=" + bus->address(), "HOME=" + home.path().string(),
                   "QT_QPA_PLATFORM=offscreen", "CORV_PREFPANE_LIBRARY=" CORV_RECORDING_PANE,
                   "CORV_TEST_PANE_RECORD=" + record().string()};
  }
  std::filesystem::path record() const { return home / "pane.record"; }
  std::string recorded() const {
    std::ifstream in(record());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The file is read afresh each time because another process writes it. The text may match
  // anywhere, also in older lines, so wait for something not recorded before.
  bool waitForRecord(const std::string& line) const {
    for (auto until = std::chrono::steady_clock::now() + kGuard; std::chrono::steady_clock::now() < until;) {
      if (recorded().find(line) != std::string::npos) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }

  // Members are destroyed in reverse order, so the bus goes before the directory. The host
  // processes are locals of the test bodies and end before both.
  corv::testing::TempDir home;
  std::unique_ptr<ipc::testing::PrivateBus> bus;
  std::vector<std::string> environment;
};

TEST_F(CorvBrivelHost, ASecondStartHandsItsURLToTheFirstAndEnds) {
  HostProcess first(environment, {"--openForModelId", "16514", "com.corvane.brivel://cidpauth?code=one"});
  ASSERT_TRUE(waitForRecord("url com.corvane.brivel://cidpauth?code=one")) << recorded();
  // The didSelect line carries the arguments without the URL, which reaches the pane on a line of
  // its own after it.
  EXPECT_NE(recorded().find("assignMainView\nmainViewDidLoad\nwillSelect\ndidSelect " CORV_BRIVEL_BINARY
                            " --openForModelId 16514\n"),
            std::string::npos)
      << recorded();

  HostProcess second(environment, {"com.corvane.brivel://cidpauth?code=two"});
  EXPECT_EQ(second.wait(), 0);
  ASSERT_TRUE(waitForRecord("url com.corvane.brivel://cidpauth?code=two")) << recorded();
  // The search starts at the first URL, behind the first host's own didSelect. The second start
  // has the same environment and record file, so a pane loaded by it would show up after that
  // point.
  EXPECT_EQ(recorded().find("didSelect", recorded().find("code=one")), std::string::npos)
      << "the second start loaded no pane of its own";

  HostProcess quit(environment, {"com.corvane.brivel://test-quit"});
  EXPECT_EQ(quit.wait(), 0);
  // Three processes are involved: the third start only delivers the URL and ends, and the first
  // host then quits on it. The record is read after both ends, when the closing lines are
  // complete.
  EXPECT_EQ(first.wait(), 0);
  const std::string text = recorded();
  EXPECT_NE(text.find("url com.corvane.brivel://test-quit\nwillUnselect\ndidUnselect\n"), std::string::npos) << text;
}

TEST_F(CorvBrivelHost, APaneLibraryThatCannotBeLoadedEndsTheHostWithStatusOne) {
  environment[3] = "CORV_PREFPANE_LIBRARY=" + (home / "missing.so").string();
  HostProcess host(environment, {});
  // Status 1 has to be an orderly exit: a hang would give -1 and a crash 128 or more.
  EXPECT_EQ(host.wait(), 1);
}

}  // namespace
