// The system data on trees of fixture files standing in for /proc, /sys and /etc, with a
// fake clock and device data of the test's own.

#include <signal.h>
#include <sys/sysinfo.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <thread>

#include "ulsclient/SystemData.h"
#include "ulsclient/tests/ClientTestSupport.h"
#include "testing/TiedChild.h"

namespace uls {
namespace {

using json = nlohmann::json;

class SystemDataTest : public testing::ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    system_ = root_ / "system";
    seams().systemRoot = system_.string();
    seams().gatherDevices = [this](json& data) {
      ++gatherings_;
      data["corv"] = {{"a", json::array({{{"name", "Corvane M3"}}})}};
    };
    saveEnvironment({"TZ", "LC_ALL", "LC_MESSAGES", "LANG", "DISPLAY"});
    ::setenv("TZ", "UTC", 1);
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    ::setenv("LANG", "de_CH.UTF-8", 1);
    ::unsetenv("DISPLAY");  // no screen to ask
    ::tzset();
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) ::setenv(name.c_str(), value->c_str(), 1);
      else ::unsetenv(name.c_str());
    }
    ::tzset();
    ClientTest::TearDown();
  }
  void saveEnvironment(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  void fixture(const std::string& relative, const std::string& text) { writeText(system_ / relative, text); }
  void typicalMachine() {
    fixture("etc/os-release", "NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12.4\"\n");
    fixture("proc/cpuinfo",
            "processor\t: 0\nvendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel name\t: Made-up CPU 9000\n"
            "cpu cores\t: 4\n\nprocessor\t: 1\nvendor_id\t: Other\nmodel name\t: Second\n");
    fixture("sys/devices/system/cpu/cpu0/cpufreq/scaling_cur_freq", "2400000\n");
    fixture("sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", "4700000\n");
    fixture("proc/loadavg", "2.97 1.10 0.52 2/345 6789\n");
    fixture("proc/stat", "cpu  1 2 3\nbtime 1700000000\nprocesses 99\n");
    fixture("sys/class/dmi/id/product_name", std::string(140, 'P') + "\n");
    fixture("sys/class/dmi/id/sys_vendor", "Example Computers Ltd\n");
    fixture("sys/bus/usb/devices/1-1/idVendor", "046d\n");
    fixture("sys/bus/usb/devices/1-1/idProduct", "c52b\n");
    fixture("sys/bus/usb/devices/usb1/idVendor", "1d6b\n");
    fixture("sys/bus/usb/devices/usb1/idProduct", "0002\n");
    fixture("sys/bus/usb/devices/1-1:1.0/bInterfaceClass", "03\n");  // an interface, no device
    // The root on an ext4 partition (not encrypted).
    fixture("proc/self/mountinfo", "28 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n");
    fixture("sys/class/block/sda2/dev", "8:2\n");
    std::filesystem::create_directories(system_ / "sys/class/block/sda2/slaves");
    std::filesystem::create_directories(system_ / "sys/dev/block");
    std::filesystem::create_directory_symlink(system_ / "sys/class/block/sda2", system_ / "sys/dev/block/8:2");
  }

  std::filesystem::path system_;
  std::atomic<int> gatherings_{0};
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(SystemDataTest, MachineDescriptionFromItsFiles) {
  typicalMachine();
  json data = systemData().collect();
  struct sysinfo info {};
  ASSERT_EQ(::sysinfo(&info), 0);
  const json expected = {
      {"corv", {{"a", json::array({{{"name", "Corvane M3"}}})}}},
      {"ostype", "linux"},
      {"osmajor", 12},
      {"osminor", 4},
      {"osbuild", 0},
      {"cpu",
       {{"a", json::array({{{"name", "Made-up CPU 9000"},
                            {"manufacturer", "GenuineIntel"},
                            {"numberofcores", 4},
                            {"family", 6},
                            {"currentclockspeed", 2400},
                            {"maxclockspeed", 4700},
                            {"loadpercentage", 2}}})}}},
      {"physmem", std::to_string((static_cast<std::uint64_t>(info.totalram) * info.mem_unit) >> 20)},
      {"boottime", "2023-11-14 22:13:20"},
      {"lang", "de_CH"},
      {"model", std::string(130, 'P')},
      {"manufacturer", "Example Computers Ltd"},
      {"tzoffset", 0},
      {"monitors", {{"a", json::array()}}},
      {"usb", {{"a", {"VID_046D&PID_C52B", "VID_1D6B&PID_0002"}}}},
      {"filevaulton", "false"},
      {"uploadid", registry().uploadid()},
  };
  EXPECT_EQ(data, expected) << data.dump(2);
}

TEST_F(SystemDataTest, MissingSourcesGiveEmptyTextsZerosOrNoMember) {
  // An empty tree: nothing can be read.
  json data = systemData().collect();
  EXPECT_EQ(data["cpu"]["a"][0], (json{{"name", ""},
                                       {"manufacturer", ""},
                                       {"numberofcores", 0},
                                       {"family", 0},
                                       {"currentclockspeed", 0},
                                       {"maxclockspeed", 0},
                                       {"loadpercentage", 0}}));
  EXPECT_EQ(data["osmajor"], 0);
  EXPECT_EQ(data["model"], "");
  EXPECT_FALSE(data.contains("usb"));
  EXPECT_EQ(data["filevaulton"], "none");  // the root's volume cannot be told
}

TEST_F(SystemDataTest, EncryptionOfTheRootVolume) {
  typicalMachine();
  fixture("sys/class/block/dm-0/dev", "253:0\n");
  fixture("sys/class/block/dm-0/dm/uuid", "CRYPT-LUKS2-made-up\n");
  std::filesystem::create_directories(system_ / "sys/class/block/dm-0/slaves");
  std::filesystem::create_directory_symlink(system_ / "sys/class/block/dm-0", system_ / "sys/dev/block/253:0");
  fixture("proc/self/mountinfo", "28 1 253:0 / / rw - ext4 /dev/mapper/root rw\n");
  EXPECT_EQ(OSData::FileVaultStatus(seams()), "true");
  fixture("proc/self/mountinfo", "28 1 8:2 / / rw - ext4 /dev/sda2 rw\n");
  EXPECT_EQ(OSData::FileVaultStatus(seams()), "false");
  fixture("proc/self/mountinfo", "28 1 0:31 / / rw - overlay overlay rw\n");
  EXPECT_EQ(OSData::FileVaultStatus(seams()), "none");
}

TEST_F(SystemDataTest, ASecondCollectionWithinAMinuteGivesTheDeviceMembersOnly) {
  typicalMachine();
  ASSERT_TRUE(systemData().collect().contains("ostype"));
  struct Case {
    std::chrono::milliseconds later;
    bool gathered;
  } cases[] = {{std::chrono::milliseconds(60000), false}, {std::chrono::milliseconds(1), true}};
  for (const auto& c : cases) {
    now_ += c.later;
    const int before = gatherings_;
    json data = systemData().collect();
    EXPECT_EQ(gatherings_ - before, c.gathered ? 1 : 0) << c.later.count();
    EXPECT_EQ(data.contains("ostype"), c.gathered);
    EXPECT_EQ(data.contains("uploadid"), c.gathered);
    EXPECT_EQ(data["corv"]["a"][0]["name"], "Corvane M3");
  }
}

TEST_F(SystemDataTest, ACollectionDuringAnotherReturnsTheCache) {
  typicalMachine();
  std::promise<void> entered, release;
  auto released = release.get_future().share();
  seams().gatherDevices = [&](json& data) {
    entered.set_value();
    released.wait();
    data["corv"] = {{"a", json::array()}};
  };
  auto first = std::async(std::launch::async, [this] { return systemData().collect(); });
  entered.get_future().wait();
  // Nothing has been gathered before: the cache is null.
  EXPECT_TRUE(systemData().collect().is_null());
  release.set_value();
  EXPECT_TRUE(first.get().contains("ostype"));
  now_ += std::chrono::minutes(2);
  seams().gatherDevices = [&](json& data) {
    data["corv"] = {{"a", json::array()}};
    // Another collection while this one gathers gets the last gathering's device part.
    EXPECT_EQ(std::async(std::launch::async, [this] { return systemData().collect(); }).get(),
              (json{{"corv", {{"a", json::array()}}}}));
  };
  EXPECT_TRUE(systemData().collect().contains("ostype"));
}

TEST_F(SystemDataTest, ScreensOfARunningDisplay) {
  if (::access("/usr/bin/Xvfb", X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed, no X server to ask";
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const pid_t server = corv::testing::forkTied();
  if (server == 0) {
    ::close(fds[0]);
    const std::string displayFd = std::to_string(fds[1]);
    ::execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", displayFd.c_str(), "-screen", "0", "1280x800x24", "-nolisten",
            "tcp", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  // Xvfb writes its display number once it accepts clients.
  std::string number;
  char c;
  while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  ::close(fds[0]);
  if (number.empty()) {
    ::kill(server, SIGTERM);
    ::waitpid(server, nullptr, 0);
    GTEST_SKIP() << "Xvfb did not start here";
  }
  ::setenv("DISPLAY", (":" + number).c_str(), 1);
  json data = json::object();
  OSData::GetOSData(data, seams());
  ::kill(server, SIGTERM);
  ::waitpid(server, nullptr, 0);
  EXPECT_EQ(data["monitors"], (json{{"a", {{{"vidhorz", 1280}, {"vidvert", 800}, {"vidref", 0}, {"vidbits", 24}}}}}));
}

TEST_F(SystemDataTest, DiskFreeComesFromTheVolumeOfTheFilesFolder) {
  std::string asked;
  seams().diskFree = [&](const std::string& folder) {
    asked = folder;
    return 7;
  };
  EXPECT_EQ(OSData::GetDiskFree("/var/tmp/ulsevents.json", seams()), 7);
  EXPECT_EQ(asked, "/var/tmp");
  // A volume whose sizes cannot be read counts as having room.
  seams() = machineSeams(library_);
  EXPECT_EQ(OSData::GetDiskFree("/nonexistent-folder-of-the-test/ulsevents.json", seams()), 100);
}

}  // namespace
}  // namespace uls
