// The newcomer check, first half: what a newcomer sees beside scripts/run. The agent runs
// with the simulated receiver and the two devices scripts/run pairs, on private buses; the
// settings window starts from its desktop entry (the build tree's), on a private X server,
// with resources made with a random key. It links up with the agent and logs the simulated
// devices; no device has a page yet, so it shows the no-devices page. The screenshot of the
// window goes to <build>/Testing/screenshots/settings-window-newcomer.png.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <QImage>

#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "Platform/desktop/DesktopEntry.h"
#include "Mac/Common/tests/PrivateXServer.h"
#include "Mac/Common/tests/RunProgram.h"
#include "Mac/Daemon/app/tests/AgentProcess.h"
#include "Mac/PreferencePane/tests/XWindowShot.h"
#include "Platform/ipc/DaemonAccessClient.h"
#include "generated/CorvTreePaths.h"
#include "testing/Patience.h"
#include "testing/TiedChild.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::chrono::milliseconds kGuard = corv::testing::patience();
constexpr const char* kWindowTitle = "Corvane Brivel";
constexpr const char* kBusMonitor = "/usr/bin/dbus-monitor";

std::string readText(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

template <class Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds step = 20ms) {
  for (auto until = std::chrono::steady_clock::now() + kGuard; std::chrono::steady_clock::now() < until;) {
    if (condition()) return true;
    std::this_thread::sleep_for(step);
  }
  return false;
}

// A program started with an argument vector and an environment; standard input from a pipe
// it keeps open (the simulator ends at the end of its input), standard output and error
// to a file. Killed and reaped unless it ended.
class Process {
 public:
  Process(std::vector<std::string> argv, const std::vector<std::string>& environment, const fs::path& output) {
    int input[2];
    if (::pipe2(input, O_CLOEXEC) != 0) return;
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    std::vector<std::string> env = environment;
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    if (corv::testing::spawnTied(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    input_ = input[1];
  }
  ~Process() {
    if (input_ >= 0) ::close(input_);
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  bool started() const { return pid_ > 0; }
  // The exit status once it ended within the guard; -1 otherwise.
  int waitForExit() {
    int status = -1;
    waitUntil([&] {
      int raw = 0;
      if (::waitpid(pid_, &raw, WNOHANG) != pid_) return false;
      pid_ = -1;
      status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
      return true;
    });
    return status;
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
};

// This process's environment without the variables the test sets itself.
std::vector<std::string> environmentWith(const std::vector<std::string>& settings) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry(*e);
    bool replaced = false;
    for (const std::string& setting : settings) replaced |= entry.rfind(setting.substr(0, setting.find('=') + 1), 0) == 0;
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), settings.begin(), settings.end());
  return env;
}

std::string randomKeyText() {
  std::random_device random;
  std::string text;
  for (int i = 0; i < 32; ++i) text.push_back("0123456789abcdef"[random() % 16]);
  return text;
}

// The window's log: its debug lines on its standard output.
void writeWindowLogSettings(const fs::path& home) {
  const fs::path folder = home / ".config/corvane";
  fs::create_directories(folder);
  for (const fs::path& f : {home / ".config", folder}) ::chmod(f.c_str(), 0700);
  std::ofstream(folder / "com.corvane.xlog.plist")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
         "<key>com.corvane.prefpane.logging</key><true/>"
         "<key>com.corvane.prefpane.loggingLevel</key><integer>3</integer>"
         "<key>com.corvane.prefpane.loggingOutput</key><integer>1</integer>"
         "<key>com.corvane.prefpane.logTagLevel</key><integer>3</integer>"
         "</dict></plist>\n";
  ::chmod((folder / "com.corvane.xlog.plist").c_str(), 0600);
}

QImage imageOf(const prefpane::testing::WindowPicture& picture) {
  QImage image(picture.width, picture.height, QImage::Format_ARGB32);
  for (int row = 0; row < picture.height; ++row)
    for (int column = 0; column < picture.width; ++column)
      image.setPixel(column, row, picture.pixels[static_cast<size_t>(row * picture.width + column)]);
  return image;
}

TEST(NewcomerCheck, WindowFromItsDesktopEntryLinksUpAndLogsTheSimulatedDevices) {
  if (auto why = ipc::testing::DbusMockTemplate::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
  if (!fs::exists(corv::testing::kXvfb)) GTEST_SKIP() << "Xvfb is not installed";
  if (!fs::exists(kBusMonitor)) GTEST_SKIP() << "dbus-monitor is not installed";
  corv::testing::TempDir home;

  // The window's resources, made with a random key.
  std::ofstream(home / "resource.key") << randomKeyText() << "\n";
  const fs::path resources = home / "CorvBrivel";
  const fs::path sources = fs::path(CORV_SOURCE_DIR) / "Mac/PreferencePane/Resources";
  const auto made = corv::testing::runProgram(
      {CORV_BRIVEL_ASSETS_BINARY, "--key-file", (home / "resource.key").string(), "--resources", resources.string(),
       "--plain", (home / "plain").string(), "--strings", "en", (sources / "en.lproj/Localizable.strings").string(),
       "--strings", "ja", (sources / "ja.lproj/Localizable.strings").string()});
  ASSERT_EQ(made.status, 0) << made.output;

  // The simulated receiver with the devices scripts/run pairs.
  const fs::path simulated = home / "simulated";
  fs::create_directories(simulated);
  Process receiver({CORV_SIM_RECEIVER, "--dir", simulated.string(), "--device", "0:0x4082:Simulated Mouse", "--device",
                    "1:0x408A:Simulated Keyboard:keyboard"},
                   environmentWith({}), home / "simulator.out");
  ASSERT_TRUE(receiver.started());
  ASSERT_TRUE(waitUntil([&] {
    const std::string out = readText(home / "simulator.out");
    return out.rfind("ready ", 0) == 0 || out.find("\nready ") != std::string::npos;
  }))
      << readText(home / "simulator.out");

  agent::testing::AgentBuses buses;
  agent::testing::NotificationLog notes(buses.session.address());
  agent::testing::AgentProcess agentProcess(home, buses.session.address(), buses.system.address(), "agent.log",
                                            simulated.string());
  ASSERT_TRUE(notes.waitFor(agent::kNotificationDaemonLaunched)) << agentProcess.log();
  ipc::DaemonAccessClient client(buses.session.address());
  ASSERT_TRUE(waitUntil([&] { return client.getDeviceInfoList().size() == 2; }, 100ms)) << agentProcess.log();

  // The calls of the window's device list, seen on the bus once the monitor is known to see
  // calls (it has seen one of the test's own).
  Process monitor({kBusMonitor, "--address", buses.session.address(), "type='method_call',member='getDaemonVersion'",
                   "type='method_call',member='getDeviceInfoList'"},
                  environmentWith({}), home / "monitor.out");
  ASSERT_TRUE(waitUntil([&] {
    client.getDaemonVersion();
    return readText(home / "monitor.out").find("member=getDaemonVersion") != std::string::npos;
  }, 100ms));

  // The window, from the build tree's desktop entry.
  const auto entry = corv::DesktopEntry::find("com.corvane.Corv-Brivel.desktop",
                                              corv::DesktopEntryDirectories{{fs::path(CORV_BINARY_DIR) / "share"}});
  ASSERT_TRUE(entry);
  const auto command = entry->commandLine("C");
  ASSERT_TRUE(command && !command->empty());
  EXPECT_EQ(fs::path(command->front()), fs::path(CORV_BRIVEL_BINARY));
  writeWindowLogSettings(home.path());
  corv::testing::PrivateXServer display("1024x768x24");
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  std::vector<std::string> windowSettings{"DISPLAY=" + display.name(), "HOME=" + home.path().string(),
                                          "DBUS_SESSION_BUS_ADDRESS=" + buses.session.address(),
                                          "DBUS_SYSTEM_BUS_ADDRESS=" + buses.system.address(), "QT_QPA_PLATFORM=xcb",
                                          "CORV_PREFPANE_RESOURCES=" + resources.string(),
                                          "CORV_RESOURCE_KEY_FILE=" + (home / "resource.key").string(),
                                          "LANG=en_US.UTF-8", "LC_ALL=", "LC_MESSAGES="};
  // Under AddressSanitizer the window runs without leak detection: on the X server it loads
  // libraries (the X platform's, the web engine's) that are unloaded at exit and leave their
  // allocations behind as leaks of unknown modules. The window's own code is leak-checked in
  // process by the other window tests.
  if (const char* sanitizer = std::getenv("ASAN_OPTIONS"))
    windowSettings.push_back(std::string("ASAN_OPTIONS=") + sanitizer + ":detect_leaks=0");
  // The window presents its first sign-in onboarding in the web engine, whose sandbox does
  // not run for root (the tests' user here).
  if (::geteuid() == 0) windowSettings.push_back("QTWEBENGINE_DISABLE_SANDBOX=1");
  Process window(*command, environmentWith(windowSettings), home / "window.out");
  ASSERT_TRUE(window.started());

  prefpane::testing::XWindowShot x(display.name());
  ASSERT_TRUE(x.connected());
  unsigned long shown = 0;
  ASSERT_TRUE(waitUntil([&] { return (shown = x.findViewableWindow(kWindowTitle)) != 0; }))
      << readText(home / "window.out");

  // Linked up: the window asked for the device list (and then shows its page).
  EXPECT_TRUE(waitUntil([&] { return readText(home / "monitor.out").find("member=getDeviceInfoList") != std::string::npos; },
                        100ms))
      << agentProcess.log();
  // Settled: the spinner is gone and the picture stays as it is.
  prefpane::testing::WindowPicture picture;
  int unchanged = 0;
  EXPECT_TRUE(waitUntil([&] {
    const auto now = x.grab(shown);
    unchanged = !now.pixels.empty() && now == picture ? unchanged + 1 : 0;
    picture = now;
    return unchanged >= 5;
  }, 100ms));
  ASSERT_FALSE(picture.pixels.empty());
  const fs::path screenshots = fs::path(CORV_BINARY_DIR) / "Testing/screenshots";
  fs::create_directories(screenshots);
  EXPECT_TRUE(imageOf(picture).save(QString::fromStdString((screenshots / "settings-window-newcomer.png").string())));

  x.close(shown);
  EXPECT_EQ(window.waitForExit(), 0) << readText(home / "window.out");
  const std::string log = readText(home / "window.out");
  for (const char* line : {"-- the agent lists 2 devices", "-- device: Simulated Mouse", "-- device: Simulated Keyboard",
                           "[self changeViewController: kNoDevicesConnectedViewPid] called from within daemonConnected"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  EXPECT_EQ(log.find("no resource key"), std::string::npos) << log;

  agentProcess.signal(SIGTERM);
  EXPECT_EQ(agentProcess.wait(), 0);
}

}  // namespace
