// The agent on a real kernel: the simulated receiver is a kernel HID device (through
// /dev/uhid), the agent finds its hidraw node through udev like a user's receiver, and
// types through its own uinput keyboard, whose key events the test reads back from the
// kernel's evdev node. Runs in the virtual-machine tier (scripts/vm-test); a machine without
// /dev/uhid and /dev/uinput has neither, and the tests say so and skip.

#include <cerrno>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/input.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Mac/Daemon/app/tests/SimulatedMouseAgent.h"
#include "Platform/ipc/tests/ChildProcess.h"

namespace agent::testing {
namespace {

constexpr unsigned kBack = 0x53;
constexpr unsigned kForward = 0x56;

// A key event as evdev gives it: the code and 1 (down) or 0 (up).
struct Key {
  int code;
  int value;
  bool operator==(const Key&) const = default;
};
void PrintTo(const Key& key, std::ostream* out) { *out << key.code << (key.value ? " down" : " up"); }

// Ctrl+Shift+T as the agent types it: modifiers down, the key down and up, modifiers up.
const std::vector<Key> kCtrlShiftT = {{KEY_LEFTCTRL, 1}, {KEY_LEFTSHIFT, 1}, {KEY_T, 1},
                                      {KEY_T, 0},        {KEY_LEFTCTRL, 0}, {KEY_LEFTSHIFT, 0}};

// The evdev node of the input device with that name, read without blocking.
class EvdevNode {
 public:
  explicit EvdevNode(const std::string& name) {
    for (auto until = std::chrono::steady_clock::now() + kGuard; fd_ < 0 && std::chrono::steady_clock::now() < until;
         std::this_thread::sleep_for(20ms)) {
      std::error_code ignored;
      for (const auto& entry : std::filesystem::directory_iterator("/sys/class/input", ignored)) {
        const std::string node = entry.path().filename().string();
        if (node.rfind("event", 0) != 0) continue;
        std::ifstream in(entry.path() / "device" / "name");
        std::string seen;
        if (!std::getline(in, seen) || seen != name) continue;
        fd_ = ::open(("/dev/input/" + node).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ >= 0) break;
      }
    }
  }
  ~EvdevNode() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool open() const { return fd_ >= 0; }

  // The next `count` key events (auto-repeats left out), or fewer when no more come in time;
  // what came after them stays unread.
  std::vector<Key> keys(size_t count) {
    std::vector<Key> seen;
    for (auto until = std::chrono::steady_clock::now() + kGuard;
         seen.size() < count && std::chrono::steady_clock::now() < until;) {
      pollfd wait{fd_, POLLIN, 0};
      if (::poll(&wait, 1, 100) <= 0) continue;
      input_event event{};
      while (seen.size() < count && ::read(fd_, &event, sizeof event) == static_cast<ssize_t>(sizeof event))
        if (event.type == EV_KEY && event.value != 2) {
          if (seen.empty()) firstKeyTime_ = event.time;
          seen.push_back({event.code, event.value});
        }
    }
    return seen;
  }
  // When the kernel stamped the first key event the last keys() returned.
  const timeval& firstKeyTime() const { return firstKeyTime_; }
  // The first `count` relative events of that axis (fewer when no more come in time; those
  // that came after them stay unread, though a slow run brings several at once); `others`
  // counts the relative events of every other axis meanwhile.
  std::vector<int> relative(int code, size_t count, int* others = nullptr) {
    std::vector<int> seen;
    for (auto until = std::chrono::steady_clock::now() + kGuard;
         seen.size() < count && std::chrono::steady_clock::now() < until;) {
      pollfd wait{fd_, POLLIN, 0};
      if (::poll(&wait, 1, 100) <= 0) continue;
      input_event event{};
      while (seen.size() < count && ::read(fd_, &event, sizeof event) == static_cast<ssize_t>(sizeof event)) {
        if (event.type != EV_REL) continue;
        if (event.code == code)
          seen.push_back(event.value);
        else if (others && event.code != REL_HWHEEL)
          ++*others;
      }
    }
    return seen;
  }
  // The sum of every relative axis's events until `axis` summed at least `least` in
  // magnitude or no more came in time (a short look after the last event).
  std::map<int, int> relativeTotals(int axis, int least) {
    std::map<int, int> totals;
    for (auto until = std::chrono::steady_clock::now() + kGuard;
         std::abs(totals[axis]) < least && std::chrono::steady_clock::now() < until;) {
      pollfd wait{fd_, POLLIN, 0};
      if (::poll(&wait, 1, 100) <= 0) continue;
      input_event event{};
      while (::read(fd_, &event, sizeof event) == static_cast<ssize_t>(sizeof event))
        if (event.type == EV_REL) totals[event.code] += event.value;
    }
    // The last events of the same turns.
    pollfd wait{fd_, POLLIN, 0};
    while (::poll(&wait, 1, 300) > 0) {
      input_event event{};
      if (::read(fd_, &event, sizeof event) != static_cast<ssize_t>(sizeof event)) break;
      if (event.type == EV_REL) totals[event.code] += event.value;
    }
    std::erase_if(totals, [](const auto& entry) { return entry.second == 0; });
    return totals;
  }
  // Events of any kind but synchronisation stamped after `moment` (by default: any), read
  // until a short look brings no more; those stamped before it were under way then.
  size_t strayEvents(const timeval& moment = {}) {
    size_t count = 0;
    pollfd wait{fd_, POLLIN, 0};
    while (::poll(&wait, 1, 300) > 0) {
      input_event event{};
      if (::read(fd_, &event, sizeof event) != static_cast<ssize_t>(sizeof event)) break;
      if (event.type != EV_SYN && timercmp(&event.time, &moment, >)) ++count;
    }
    return count;
  }
  // Key events that came without being asked for, within a short look.
  std::vector<Key> strayKeys() {
    std::vector<Key> seen;
    pollfd wait{fd_, POLLIN, 0};
    while (::poll(&wait, 1, 200) > 0) {
      input_event event{};
      if (::read(fd_, &event, sizeof event) != static_cast<ssize_t>(sizeof event)) break;
      if (event.type == EV_KEY) seen.push_back({event.code, event.value});
    }
    return seen;
  }

 private:
  int fd_ = -1;
  timeval firstKeyTime_{};
};

class KernelDeviceAgentTest : public SimulatedMouseAgentTest {
 protected:
  void SetUp() override {
    if (::access("/dev/uhid", W_OK) != 0 || ::access("/dev/uinput", W_OK) != 0)
      GTEST_SKIP() << "no writable /dev/uhid and /dev/uinput: these tests run on a real kernel, in the tier of "
                      "scripts/vm-test";
    SimulatedMouseAgentTest::SetUp();
    if (IsSkipped()) return;
    // The agent types through uinput itself.
    ::unsetenv("CORV_INJECT_LOG");
    // Back types Ctrl+Shift+T; Forward scrolls to the right while it is held.
    ASSERT_TRUE(storeMouseControls(
        home.path(), plist::Dictionary{{"0x53", backTypesCtrlShiftT()},
                                       {"0x56", plist::Dictionary{{"currentAssignment", 64}, {"name", "Forward"}}}}));
  }

  // Presses and releases Back; the keys the agent's keyboard gave for it.
  std::vector<Key> pressBack(ControlledReceiver& receiver, EvdevNode& keyboard) {
    receiver.command("press 0 53");
    receiver.command("release 0 53");
    return keyboard.keys(kCtrlShiftT.size());
  }
};

TEST_F(KernelDeviceAgentTest, AStoredAssignmentTypesOneChordPerPressOnTheAgentsUinputKeyboard) {
  auto receiver = std::make_unique<ControlledReceiver>(std::vector<std::string>{"--uhid"});
  ASSERT_TRUE(receiver->ready()) << "corv-sim-receiver --uhid did not start";
  AgentProcess agent(home, session->address(), system->address(), "agent.log", kKernelDevices);
  ASSERT_TRUE(receiver->waitUntilDiverted(kBack)) << agent.log();
  EvdevNode keyboard("Corvane virtual keyboard");
  ASSERT_TRUE(keyboard.open()) << "the agent's uinput keyboard has no evdev node\n" << agent.log();
  for (int press = 0; press < 3; ++press) EXPECT_EQ(pressBack(*receiver, keyboard), kCtrlShiftT) << "press " << press;
  EXPECT_TRUE(keyboard.strayKeys().empty());

  // Forward held scrolls on the agent's uinput pointer in high-resolution steps, one way
  // only, and nothing else; released, the scrolling stops.
  ASSERT_TRUE(receiver->waitUntilDiverted(kForward)) << agent.log();
  EvdevNode pointer("Corvane virtual pointer");
  ASSERT_TRUE(pointer.open()) << "the agent's uinput pointer has no evdev node\n" << agent.log();
  receiver->command("press 0 56");
  int others = 0;
  const std::vector<int> steps = pointer.relative(REL_HWHEEL_HI_RES, 3, &others);
  receiver->command("release 0 56");
  ASSERT_EQ(steps.size(), 3u) << agent.log();
  for (int step : steps) EXPECT_TRUE(step != 0 && (step > 0) == (steps.front() > 0)) << step;
  EXPECT_EQ(others, 0);
  // Back pressed after the release types its chord once the agent has taken the release
  // (the receiver's reports come in order, and the agent's keyboard and pointer write
  // through one ordered queue): a step stamped after the chord is scrolling that went on.
  EXPECT_EQ(pressBack(*receiver, keyboard), kCtrlShiftT);
  EXPECT_EQ(pointer.strayEvents(keyboard.firstKeyTime()), 0u) << "the scrolling went on after the release";

  // Unplugged and plugged in again (the kernel device destroyed and made anew, the mouse's
  // diversion lost with it): the agent finds the new node and diverts Back again.
  receiver.reset();
  receiver = std::make_unique<ControlledReceiver>(std::vector<std::string>{"--uhid"});
  ASSERT_TRUE(receiver->ready());
  ASSERT_TRUE(receiver->waitUntilDiverted(kBack)) << agent.log();
  EXPECT_EQ(pressBack(*receiver, keyboard), kCtrlShiftT);
  EXPECT_TRUE(keyboard.strayKeys().empty());
}

// A mouse with a high-resolution wheel: the agent diverts the wheel and scrolls on its
// uinput pointer in high-resolution units, the direction of each turn kept, and the
// kernel's low-resolution wheel axis follows it; nothing else moves.
TEST_F(KernelDeviceAgentTest, AHighResolutionWheelScrollsTheAgentsUinputPointerInItsOwnDirection) {
  auto receiver = std::make_unique<ControlledReceiver>(std::vector<std::string>{"--uhid"},
                                                       std::vector<std::string>{"--model", "0:0x4082:Sim Wheel Mouse"});
  ASSERT_TRUE(receiver->ready()) << "corv-sim-receiver --uhid did not start";
  AgentProcess agent(home, session->address(), system->address(), "agent.log", kKernelDevices);
  ASSERT_TRUE(receiver->waitUntilWheelDiverted()) << agent.log();
  EvdevNode pointer("Corvane virtual pointer");
  ASSERT_TRUE(pointer.open()) << "the agent's uinput pointer has no evdev node\n" << agent.log();
  pointer.strayEvents();
  int firstSign = 0;
  for (const int direction : {1, -1}) {
    SCOPED_TRACE(direction);
    // Eight notches of eight counts, a notch a turn.
    for (int notch = 0; notch < 8; ++notch) ASSERT_TRUE(receiver->turnWheel(8 * direction));
    const auto moved = pointer.relativeTotals(REL_WHEEL_HI_RES, 120);
    const int hiRes = moved.count(REL_WHEEL_HI_RES) ? moved.at(REL_WHEEL_HI_RES) : 0;
    ASSERT_NE(hiRes, 0) << agent.log();
    const int sign = hiRes > 0 ? 1 : -1;
    if (direction == 1)
      firstSign = sign;
    else
      EXPECT_EQ(sign, -firstSign) << "the other way round scrolls the other way";
    for (const auto& [axis, total] : moved) {
      if (axis == REL_WHEEL)
        EXPECT_TRUE(total == 0 || (total > 0) == (sign > 0)) << "the wheel axis follows the high-resolution one";
      else
        EXPECT_EQ(axis, REL_WHEEL_HI_RES) << "only the wheel moves";
    }
  }
}

// A command's exit status (-1 when it did not end in time) and its output.
struct Ran {
  int status = -1;
  std::string output;
};
Ran run(const std::vector<std::string>& argv) {
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) return {};
  const pid_t pid = ipc::testing::startChildProcess(argv, std::nullopt, -1, pipe[1]);
  ::close(pipe[1]);
  Ran ran;
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) ran.output.append(buffer, static_cast<size_t>(n));
  ::close(pipe[0]);
  int status = 0;
  if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) ran.status = WEXITSTATUS(status);
  return ran;
}

// The package's own udev rules read by the guest's running udevd (from /run/udev/rules.d,
// beside the distribution's), and the driver host's group made from the package's sysusers
// file, as postinst makes it; the rules taken out again at the end. Only in the guest of
// scripts/vm-test: elsewhere this would change the machine's udev.
class PackageRulesInUdev {
 public:
  static constexpr const char* kFolder = "/run/udev/rules.d";
  static constexpr const char* kRules[] = {"70-corvane.rules", "71-corvane-driverhost.rules"};

  PackageRulesInUdev() {
    // In the guest of a tier run as a user the host's root is read with that user's rights:
    // the shadow files, which only root reads on the host, cannot be opened, and
    // systemd-sysusers stops at them. The guest's root is a throwaway overlay: there such a
    // file gives way to none, which sysusers writes anew with its own entries.
    for (const char* shadow : {"/etc/shadow", "/etc/gshadow"}) {
      const int fd = ::open(shadow, O_RDONLY | O_CLOEXEC);
      if (fd >= 0)
        ::close(fd);
      else if (errno == EACCES)
        std::filesystem::remove(shadow);
    }
    sysusers_ = run({"/usr/bin/systemd-sysusers", CORV_DRIVERHOST_SYSUSERS});
    std::filesystem::create_directories(kFolder);
    for (const char* rule : kRules)
      std::filesystem::copy_file(std::filesystem::path(CORV_UDEV_RULES_DIR) / rule, std::filesystem::path(kFolder) / rule,
                                 std::filesystem::copy_options::overwrite_existing);
    apply();
  }
  ~PackageRulesInUdev() {
    for (const char* rule : kRules) std::filesystem::remove(std::filesystem::path(kFolder) / rule);
    apply();
  }
  const Ran& sysusers() const { return sysusers_; }

 private:
  // udevd reads the rules again and runs them on the nodes they name.
  static void apply() {
    run({"/usr/bin/udevadm", "control", "--reload"});
    run({"/usr/bin/udevadm", "trigger", "--action=add", "--subsystem-match=misc", "--subsystem-match=hidraw"});
    run({"/usr/bin/udevadm", "settle", "--timeout=60"});
  }
  Ran sysusers_;
};

bool inTheGuest() { return std::getenv("CORV_VM_GUEST") != nullptr; }
constexpr const char* kOnlyInTheGuest =
    "puts the package's udev rules into the running udevd: only in the guest of scripts/vm-test";

// The user the agent runs as in the guest, not root: the build tree's owner when that is a
// user (the tier run as a user, whose tree others may not enter), otherwise nobody.
uid_t seatUserOf(const std::filesystem::path& program) {
  struct stat st {};
  return ::stat(program.c_str(), &st) == 0 && st.st_uid != 0 ? st.st_uid : 65534;
}

// Whether `user` may do what test(1)'s `check` asks ("-w" write, "-x" run) on `path`, as the
// kernel decides it for that user (access lists included).
bool userMay(uid_t user, const char* check, const std::string& path) {
  return run({"/usr/bin/setpriv", "--reuid=" + std::to_string(user), "--regid=" + std::to_string(user),
              "--clear-groups", "/usr/bin/test", check, path})
             .status == 0;
}

// What logind does for the user of the active session on the nodes tagged "uaccess": an
// access list entry that lets the user read and write each; taken back at the end, as
// logind does when the session ends, so later tests find the nodes as udev left them.
class AccessAsLogindGives {
 public:
  explicit AccessAsLogindGives(uid_t user) : entry_("u:" + std::to_string(user)) {}
  ~AccessAsLogindGives() {
    for (const std::string& node : nodes_) run({"/usr/bin/setfacl", "-x", entry_, node});
  }
  bool give(const std::string& node) {
    if (run({"/usr/bin/setfacl", "-m", entry_ + ":rw", node}).status != 0) return false;
    nodes_.push_back(node);
    return true;
  }

 private:
  std::string entry_;
  std::vector<std::string> nodes_;
};

// Under udevd the package's rules tag /dev/uinput for the seat: logind gives the user of
// the active session access to it by that tag, as to the maker's hidraw nodes. The driver
// host's group keeps the node.
TEST(PackageRulesUnderUdev, TagUinputForTheUserAtTheSeatAndGiveItTheDriverHostsGroup) {
  if (::access("/dev/uinput", F_OK) != 0) GTEST_SKIP() << "no /dev/uinput: this runs on a real kernel, in scripts/vm-test";
  if (!inTheGuest()) GTEST_SKIP() << kOnlyInTheGuest;
  PackageRulesInUdev rules;
  ASSERT_EQ(rules.sysusers().status, 0) << rules.sysusers().output;
  const Ran info = run({"/usr/bin/udevadm", "info", "--query=property", "--name=/dev/uinput"});
  ASSERT_EQ(info.status, 0) << info.output;
  std::istringstream lines(info.output);
  std::string tags;
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("CURRENT_TAGS=", 0) == 0) tags = line;
  EXPECT_THAT(tags, ::testing::HasSubstr(":uaccess:")) << info.output;
  struct stat node {};
  ASSERT_EQ(::stat("/dev/uinput", &node), 0);
  const group* driverHost = ::getgrnam("corvane-driver");
  ASSERT_NE(driverHost, nullptr) << "systemd-sysusers made no group corvane-driver";
  EXPECT_EQ(node.st_gid, driverHost->gr_gid);
  EXPECT_EQ(node.st_mode & 07777, 0660u);
}

// The agent as the user at the seat, not root, with the access logind gives that user for
// the nodes the package's rules tag: it finds the receiver's hidraw node and types its
// chord through /dev/uinput. Without that access the user could write neither.
class KernelSeatUserAgentTest : public KernelDeviceAgentTest {
 protected:
  void SetUp() override {
    if (::access("/dev/uinput", F_OK) != 0) GTEST_SKIP() << "no /dev/uinput: this runs on a real kernel, in scripts/vm-test";
    if (!inTheGuest()) GTEST_SKIP() << kOnlyInTheGuest;
    seatUser = seatUserOf(CORV_AGENT_BINARY);
    ASSERT_TRUE(userMay(seatUser, "-x", CORV_AGENT_BINARY))
        << "user " << seatUser << " cannot run " << CORV_AGENT_BINARY << ": the build tree is closed to it";
    KernelDeviceAgentTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The agent's home is its user's.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path()))
      ASSERT_EQ(::lchown(entry.path().c_str(), seatUser, seatUser), 0) << entry.path();
    ASSERT_EQ(::chown(home.path().c_str(), seatUser, seatUser), 0);
  }
};

TEST_F(KernelSeatUserAgentTest, TheAgentAsTheSeatsUserTypesAChordThroughUinput) {
  PackageRulesInUdev rules;
  auto receiver = std::make_unique<ControlledReceiver>(std::vector<std::string>{"--uhid"});
  ASSERT_TRUE(receiver->ready()) << "corv-sim-receiver --uhid did not start";
  run({"/usr/bin/udevadm", "settle", "--timeout=60"});
  std::vector<std::string> nodes = {"/dev/uinput"};
  for (const auto& entry : std::filesystem::directory_iterator("/dev"))
    if (entry.path().filename().string().rfind("hidraw", 0) == 0) nodes.push_back(entry.path().string());
  ASSERT_GT(nodes.size(), 1u) << "the receiver has no hidraw node";
  AccessAsLogindGives access(seatUser);
  for (const std::string& node : nodes) {
    EXPECT_FALSE(userMay(seatUser, "-w", node)) << node << ": the user could write it before logind gave access";
    ASSERT_TRUE(access.give(node)) << node;
    EXPECT_TRUE(userMay(seatUser, "-w", node)) << node;
  }
  AgentProcess agent(home, session->address(), system->address(), "agent.log", kKernelDevices, 3,
                     {"/usr/bin/setpriv", "--reuid=" + std::to_string(seatUser), "--regid=" + std::to_string(seatUser),
                      "--clear-groups", "--pdeathsig", "SIGKILL"});
  ASSERT_TRUE(receiver->waitUntilDiverted(kBack)) << agent.log();
  EvdevNode keyboard("Corvane virtual keyboard");
  ASSERT_TRUE(keyboard.open()) << "the agent's uinput keyboard has no evdev node\n" << agent.log();
  EXPECT_EQ(pressBack(*receiver, keyboard), kCtrlShiftT) << agent.log();
  EXPECT_TRUE(keyboard.strayKeys().empty());
}

}  // namespace
}  // namespace agent::testing
