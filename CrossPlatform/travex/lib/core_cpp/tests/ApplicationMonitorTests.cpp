// The application monitor over a process table laid out in a temporary folder and a fake
// foreground source, polled on a fake clock; and once over the real /proc, with a child
// process that has a Desktop Entry of its own.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CrossPlatform/travex/lib/core_cpp/ApplicationMonitorMac.h"
#include "CrossPlatform/travex/lib/core_cpp/Subscriber.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "testing/Patience.h"
#include "testing/TiedChild.h"

extern char** environ;

namespace corvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The events as lines: "application org.example.Editor", "created 100", "exited 100",
// "front 101".
class EventLog : public Subscriber<IApplicationMonitor::Events> {
 public:
  void OnApplicationCreated(std::shared_ptr<Application> application) override {
    Add("application " + application->Id().identifier + " " + application->Id().version.ToString());
  }
  void OnAppInstanceCreated(std::shared_ptr<AppInstance> instance) override {
    Add("created " + std::to_string(instance->Pid()) + " " + instance->GetApplication()->Id().identifier);
  }
  void OnAppInstanceExited(std::shared_ptr<AppInstance> instance) override {
    Add("exited " + std::to_string(instance->Pid()));
  }
  void OnForegroundAppInstanceChanged(std::shared_ptr<AppInstance> instance) override {
    Add("front " + std::to_string(instance->Pid()));
  }

  std::vector<std::string> Take() {
    std::lock_guard lock(mutex_);
    return std::move(lines_);
  }
  // Waits (for a real process) until `line` was logged.
  bool WaitFor(const std::string& line) {
    return WaitUntil([&](const std::vector<std::string>& lines) {
      return std::find(lines.begin(), lines.end(), line) != lines.end();
    });
  }
  // Waits (for a real process) until the lines logged so far satisfy `done`.
  bool WaitUntil(const std::function<bool(const std::vector<std::string>&)>& done) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, corv::testing::patience(), [&] { return done(lines_); });
  }

 private:
  void Add(std::string line) {
    {
      std::lock_guard lock(mutex_);
      lines_.push_back(std::move(line));
    }
    changed_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> lines_;
};

using Lines = std::vector<std::string>;

class TemporaryFolder {
 public:
  TemporaryFolder() {
    std::string pattern = (fs::temp_directory_path() / "corvane-apps-XXXXXX").string();
    path_ = fs::canonical(mkdtemp(pattern.data()));
  }
  ~TemporaryFolder() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void WriteDesktopEntry(const fs::path& dataHome, const std::string& id, const std::string& keys) {
  fs::create_directories(dataHome / "applications");
  std::ofstream(dataHome / "applications" / (id + ".desktop"))
      << "[Desktop Entry]\nType=Application\nName=" << id << "\n" << keys;
}

class ApplicationMonitorTest : public ::testing::Test {
 protected:
  ApplicationMonitorTest() {
    fs::create_directories(bin());
    for (const char* program : {"editor", "viewer", "tool"}) std::ofstream(bin() / program) << "#!/bin/sh\n";
    WriteDesktopEntry(data(), "org.example.Editor", "Exec=" + (bin() / "editor").string() + " %F\n");
    WriteDesktopEntry(data(), "org.example.Viewer", "TryExec=" + (bin() / "viewer").string() + "\nExec=viewer-wrapper\n");
    WriteDesktopEntry(data(), "org.example.Hidden", "Hidden=true\nExec=" + (bin() / "tool").string() + "\n");
    AddProcess(100, "editor", "editor");
    AddProcess(101, "editor", "editor");
    AddProcess(200, "", "sshd");
    AddProcess(300, "", "");  // no identity at all
    fs::create_directories(folder_.path() / "proc" / "self");  // not a process
  }

  fs::path bin() const { return folder_.path() / "bin"; }
  fs::path data() const { return folder_.path() / "share"; }
  // A process of the fake table: its executable (of bin(), or none) and command name.
  void AddProcess(pid_t pid, const std::string& program, const std::string& comm) {
    const fs::path entry = folder_.path() / "proc" / std::to_string(pid);
    fs::create_directories(entry);
    if (!program.empty()) fs::create_symlink(bin() / program, entry / "exe");
    if (!comm.empty()) std::ofstream(entry / "comm") << comm << "\n";
  }
  void RemoveProcess(pid_t pid) { fs::remove_all(folder_.path() / "proc" / std::to_string(pid)); }
  // The process runs another program of bin() (an exec), or none that can be read (it has
  // ended and waits to be reaped, a zombie: its name stays).
  void Exec(pid_t pid, const std::string& program, const std::string& comm) {
    const fs::path entry = folder_.path() / "proc" / std::to_string(pid);
    fs::remove(entry / "exe");
    fs::create_symlink(bin() / program, entry / "exe");
    std::ofstream(entry / "comm") << comm << "\n";
  }
  void BecomeZombie(pid_t pid) { fs::remove(folder_.path() / "proc" / std::to_string(pid) / "exe"); }
  desktop::ForegroundApplication Front(pid_t pid) {
    desktop::ForegroundApplication front;
    front.pid = pid;
    return front;
  }
  std::shared_ptr<ApplicationMonitorMac> Attached() {
    auto monitor = std::make_shared<ApplicationMonitorMac>(
        ApplicationMonitorMac::Sources{ProcessTable(folder_.path() / "proc"), foreground_,
                                       corv::DesktopEntryDirectories{{data()}}},
        nullptr);
    EXPECT_TRUE(events_.Subscribe(monitor));
    monitor->Attach(loop_);
    return monitor;
  }

  TemporaryFolder folder_;
  std::shared_ptr<desktop::FakeForegroundSource> foreground_ = std::make_shared<desktop::FakeForegroundSource>();
  runloop::ManualRunLoop loop_;
  EventLog events_;
};

TEST_F(ApplicationMonitorTest, StartingRecordsWhatRunsThenTheFront) {
  foreground_->front = Front(101);
  auto monitor = Attached();
  EXPECT_TRUE(foreground_->started());
  EXPECT_EQ(events_.Take(), (Lines{"application org.example.Editor 0.0.0.0", "created 100 org.example.Editor",
                                   "created 101 org.example.Editor", "application sshd 0.0.0.0", "created 200 sshd",
                                   "front 101"}));
  monitor->Detach();
  EXPECT_FALSE(foreground_->started());
}

TEST_F(ApplicationMonitorTest, PollsEveryHalfSecondForLaunchesAndExits) {
  auto monitor = Attached();
  events_.Take();
  AddProcess(102, "editor", "editor");  // a second instance of a known application
  AddProcess(400, "viewer", "viewer");  // matched by TryExec
  AddProcess(401, "tool", "tool");      // its entry is hidden: the command name
  RemoveProcess(100);
  loop_.advance(499ms);
  EXPECT_TRUE(events_.Take().empty());
  loop_.advance(1ms);
  EXPECT_EQ(events_.Take(), (Lines{"created 102 org.example.Editor", "application org.example.Viewer 0.0.0.0",
                                   "created 400 org.example.Viewer", "application tool 0.0.0.0", "created 401 tool",
                                   "exited 100"}));
  // Started and ended between two polls: never seen.
  AddProcess(500, "editor", "editor");
  RemoveProcess(500);
  loop_.advance(500ms);
  EXPECT_TRUE(events_.Take().empty());
  // The last instance gone: its application stays known; a new process of it is an
  // instance only.
  RemoveProcess(101);
  RemoveProcess(102);
  loop_.advance(500ms);
  EXPECT_EQ(events_.Take(), (Lines{"exited 101", "exited 102"}));
  AddProcess(103, "editor", "editor");
  loop_.advance(500ms);
  EXPECT_EQ(events_.Take(), (Lines{"created 103 org.example.Editor"}));
  monitor->Detach();
  loop_.advance(5s);
  EXPECT_EQ(loop_.activeTimers(), 0u);
}

TEST_F(ApplicationMonitorTest, FrontChangesAreEvents) {
  auto monitor = Attached();
  events_.Take();
  foreground_->switchTo(Front(200));
  EXPECT_EQ(events_.Take(), (Lines{"front 200"}));
  // Not seen by a poll yet: recorded before it is reported in front.
  AddProcess(600, "viewer", "viewer");
  foreground_->switchTo(Front(600));
  EXPECT_EQ(events_.Take(), (Lines{"application org.example.Viewer 0.0.0.0", "created 600 org.example.Viewer",
                                   "front 600"}));
  foreground_->switchTo(Front(300));  // no identity: no event
  foreground_->switchTo(std::nullopt);
  EXPECT_TRUE(events_.Take().empty());
  loop_.advance(500ms);
  EXPECT_TRUE(events_.Take().empty());  // 600 is known already
}

TEST_F(ApplicationMonitorTest, ANewDesktopEntryIsFoundWithoutARestart) {
  auto monitor = Attached();
  events_.Take();
  std::ofstream(bin() / "painter") << "#!/bin/sh\n";
  WriteDesktopEntry(data(), "org.example.Painter", "Exec=painter-launcher\nTryExec=" + (bin() / "painter").string() + "\n");
  AddProcess(700, "painter", "painter");
  loop_.advance(500ms);
  EXPECT_EQ(events_.Take(), (Lines{"application org.example.Painter 0.0.0.0", "created 700 org.example.Painter"}));
}

// A launcher forks and the child execs the launched program: a poll that falls between
// the two sees a copy of the launcher.
TEST_F(ApplicationMonitorTest, AProcessSeenBeforeItsExecIsReportedAsTheProgramItRuns) {
  auto monitor = Attached();
  events_.Take();
  AddProcess(800, "editor", "editor");
  loop_.advance(500ms);
  EXPECT_EQ(events_.Take(), (Lines{"created 800 org.example.Editor"}));
  Exec(800, "viewer", "viewer");
  loop_.advance(500ms);
  EXPECT_EQ(events_.Take(),
            (Lines{"exited 800", "application org.example.Viewer 0.0.0.0", "created 800 org.example.Viewer"}));
  loop_.advance(500ms);
  EXPECT_TRUE(events_.Take().empty());
  // Ended, not reaped yet: still the viewer, in polls and in front.
  BecomeZombie(800);
  loop_.advance(500ms);
  foreground_->switchTo(Front(800));
  EXPECT_EQ(events_.Take(), (Lines{"front 800"}));
  RemoveProcess(800);
  loop_.advance(500ms);
  EXPECT_EQ(events_.Take(), (Lines{"exited 800"}));
  // A program exec'd in a process the monitor has known since it started.
  Exec(100, "tool", "tool");
  loop_.advance(500ms);
  EXPECT_EQ(events_.Take(), (Lines{"exited 100", "application tool 0.0.0.0", "created 100 tool"}));
}

TEST_F(ApplicationMonitorTest, AFrontReportAfterAnExecNamesTheProgramItRuns) {
  auto monitor = Attached();
  events_.Take();
  AddProcess(900, "editor", "editor");
  foreground_->switchTo(Front(900));
  EXPECT_EQ(events_.Take(), (Lines{"created 900 org.example.Editor", "front 900"}));
  Exec(900, "viewer", "viewer");
  foreground_->switchTo(Front(900));
  EXPECT_EQ(events_.Take(), (Lines{"exited 900", "application org.example.Viewer 0.0.0.0",
                                   "created 900 org.example.Viewer", "front 900"}));
  loop_.advance(500ms);
  EXPECT_TRUE(events_.Take().empty());
  // Recorded from a front report, then exec'd: the next poll finds it.
  AddProcess(901, "editor", "editor");
  foreground_->switchTo(Front(901));
  events_.Take();
  Exec(901, "viewer", "viewer");
  loop_.advance(500ms);
  EXPECT_EQ(events_.Take(), (Lines{"exited 901", "created 901 org.example.Viewer"}));
}

TEST(ApplicationIdentity, EqualIdentifierAndVersion) {
  EXPECT_EQ(ApplicationId("org.example.Editor", Version()), ApplicationId("org.example.Editor", Version(0, 0, 0, 0)));
  EXPECT_NE(ApplicationId("org.example.Editor", Version(1, 0, 0, 0)), ApplicationId("org.example.Editor", Version()));
  EXPECT_NE(ApplicationId("org.example.Editor", Version()), ApplicationId("org.example.editor", Version()));
  EXPECT_EQ(AppInstance({}, 5), AppInstance({}, 5));
}

// A child with a Desktop Entry of its own in a temporary data folder, on the real /proc.
TEST(ApplicationMonitorOnProc, AChildIsReportedLaunchedAndExited) {
  TemporaryFolder folder;
  const fs::path program = folder.path() / "corvane-test-tool";
  fs::copy_file("/bin/sleep", program);
  fs::permissions(program, fs::perms::owner_all);
  const fs::path dataHome = folder.path() / "data";
  WriteDesktopEntry(dataHome, "com.corvane.TestTool", "Exec=" + program.string() + " 60\n");
  auto monitor = std::make_shared<ApplicationMonitorMac>(
      ApplicationMonitorMac::Sources{ProcessTable(), std::make_shared<desktop::FakeForegroundSource>(),
                                     corv::DesktopEntryDirectories{{dataHome}}},
      nullptr);
  EventLog events;
  ASSERT_TRUE(events.Subscribe(monitor));
  ASSERT_TRUE(monitor->Start(nullptr));
  // This process is known from the start.
  ASSERT_NE(monitor->CurrentAppInstance(), nullptr);
  EXPECT_EQ(monitor->CurrentAppInstance()->Pid(), getpid());

  std::string path = program.string(), seconds = "60";
  char* argv[] = {path.data(), seconds.data(), nullptr};
  pid_t child = 0;
  ASSERT_EQ(corv::testing::spawnTied(&child, path.c_str(), nullptr, nullptr, argv, environ), 0);
  const std::string created = "created " + std::to_string(child), exited = "exited " + std::to_string(child);
  EXPECT_TRUE(events.WaitFor(created + " com.corvane.TestTool"));
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  // Seen before its exec as well, under the identity it had then, the child was reported
  // exited from it: every report of it created is answered by one of it exited.
  EXPECT_TRUE(events.WaitUntil([&](const Lines& lines) {
    const auto reported = std::count_if(lines.begin(), lines.end(),
                                        [&](const std::string& line) { return line.starts_with(created + " "); });
    return std::count(lines.begin(), lines.end(), exited) == reported;
  }));
  EXPECT_TRUE(monitor->Stop());
}

}  // namespace
}  // namespace corvane
