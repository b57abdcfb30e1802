// The disk-encryption notice: when it is shown (Bluetooth Low Energy device, encrypted
// root, not yet shown in the current state), what a click or a reminder does, and how the
// encrypted root is recognised from /proc and /sys.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

#include "Mac/Daemon/devices/QBDeviceFileVaultManager.h"
#include "Mac/Common/OtherAdditions/RootVolumeEncryption.h"
#include "Platform/desktop/RecordingNotifications.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "Mac/Common/tests/TempDir.h"
#include "testing/agent/TemporarySettingsStore.h"

namespace {

using namespace std::chrono_literals;
using Manager = QBDeviceFileVaultManager;

// A fixed base for the wall clock, so that reminder dates do not depend on when the tests run.
constexpr double kStart = 1.8e9;  // seconds since 1970

class FileVaultNotice : public ::testing::Test {
 protected:
  void SetUp() override { start(); }

  // A manager as the agent sets it up, over the test's settings, clock and notices.
  void start() {
    // May be called again to stand for a restart of the agent: assigning the new manager destroys
    // the previous one before init runs, while store, notices and loop stay as they are.
    Manager::Environment environment;
    environment.notifications = &notices;
    environment.loop = &loop;
    // Wall time is the base plus what the loop's clock has advanced, so a stored date and a timer
    // move together: advancing the loop by 60 s makes the wall clock 60 s later. A restart does
    // not set it back.
    environment.wallClock = [this] { return kStart + std::chrono::duration<double>(loop.clock().now() - origin).count(); };
    // Read at each call, so a test can switch the encryption between two calls on the same
    // manager.
    environment.rootVolumeEncrypted = [this] { return encrypted; };
    environment.openURL = [this](const std::string& url) { opened.push_back(url); };
    // Each event becomes one line of action, URL, model in hexadecimal and unit in decimal. An
    // event without a URL shows as two spaces in a row, which the expected lines below contain.
    environment.analytics = [this](const std::string& action, const std::string& url, std::uint64_t pid,
                                   std::uint64_t unit) {
      char line[160];
      std::snprintf(line, sizeof line, "%s %s 0x%llx %llu", action.c_str(), url.c_str(), (unsigned long long)pid,
                    (unsigned long long)unit);
      analytics.push_back(line);
    };
    environment.supportHost = "https://help.example.test";
    manager = std::make_unique<Manager>([this](const std::string& key) {
      // The map is read at each lookup, not copied, so a test may fill it after SetUp has made the
      // manager. A key without an entry gives an empty text, for which the notice is expected to
      // show the English one.
      const auto found = translations.find(key);
      return found == translations.end() ? std::string() : found->second;
    });
    manager->init(std::move(environment), *store);
  }

  // Gives 0 when no notice is on show. A withdrawn notice leaves the delivered list, so the id has
  // to be read before the click that withdraws it.
  std::uint32_t lastNoticeId() const { return notices.delivered().empty() ? 0 : notices.delivered().back().first; }

  runloop::ManualRunLoop loop;
  // Initialized from the loop's clock and therefore declared after the loop.
  runloop::TimePoint origin = loop.clock().now();
  desktop::RecordingNotifications notices;
  agent_testing::TemporarySettingsStore store;
  // Reads the store anew at each call and returns the dictionary by value, so the tests look a key
  // up within the same expression.
  plist::Dictionary settings() const { return store->accessGlobalSettings(); }
  bool encrypted = true;
  // The texts the manager is made with: the case's translations, none by default.
  std::map<std::string, std::string> translations;
  std::vector<std::string> opened;
  std::vector<std::string> analytics;
  // Declared last and so destroyed first, while the loop, the notices and the store it was given
  // still exist.
  std::unique_ptr<Manager> manager;
};

// The first value says whether the device uses Bluetooth Low Energy; model and unit follow. In the
// analytics lines this mouse appears as 0xb023 with unit 439041101, which is 0x1A2B3C4D in
// decimal.
const Manager::NoticeDevice kBleMouse{true, 0xB023, 0x1A2B3C4D};
const Manager::NoticeDevice kOtherBleKeyboard{true, 0xB36A, 0x55667788};
const Manager::NoticeDevice kUsbMouse{false, 0xC08B, 0x0BADCAFE};

TEST_F(FileVaultNotice, ShownOnceForTheFirstLowEnergyDeviceWithAnEncryptedRootAndOnceMoreAfterAnUpdate) {
  struct Step {
    const char* what;
    std::int64_t state;
    bool encrypted;
    Manager::NoticeDevice device;
    int deliveriesAfter;
  } steps[] = {
      {"a USB device never", Manager::kStateAgentStart, true, kUsbMouse, 0},
      {"nothing while the root is not encrypted", Manager::kStateAgentStart, false, kBleMouse, 0},
      {"the first low-energy device", Manager::kStateAgentStart, true, kBleMouse, 1},
      {"not a second one", Manager::kStateDeviceArrival, true, kOtherBleKeyboard, 1},
      {"once more after a software update", Manager::kStateSoftwareUpdated, true, kOtherBleKeyboard, 2},
      {"and only once", Manager::kStateSoftwareUpdated, true, kBleMouse, 2},
      {"a later start shows nothing", Manager::kStateAgentStart, true, kBleMouse, 2},
  };
  // One manager and one store serve all the rows, so the order counts: a row that shows nothing
  // may do so because of a notice an earlier row showed.
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    manager->setState(step.state);
    encrypted = step.encrypted;
    manager->showUserNotificationForDevice(step.device);
    // The number of deliveries is a running total, so an unchanged value means that this row
    // showed nothing.
    EXPECT_EQ(notices.deliveries(), step.deliveriesAfter);
  }
  // All three flags end up set after only two notices: agent start and device arrival share one
  // showing, and a software update allows one more.
  EXPECT_EQ(settings().get("NotificationShowOnceOnStartKey")->boolOr(false), true);
  EXPECT_EQ(settings().get("NotificationShowOnceOnArrivalKey")->boolOr(false), true);
  EXPECT_EQ(settings().get("NotificationShowOnceOnUpdate")->boolOr(false), true);
  // One line for each of the two notices, with the device that caused it; the calls that showed
  // nothing reported nothing.
  EXPECT_EQ(analytics, (std::vector<std::string>{"Show  0xb023 439041101", "Show  0xb36a 1432778632"}));
}

TEST_F(FileVaultNotice, TheNoticeLinksToTheArticleAndOffersTwoReminders) {
  manager->setState(Manager::kStateDeviceArrival);
  manager->showUserNotificationForDevice(kBleMouse);
  ASSERT_EQ(notices.delivered().size(), 1u);
  const desktop::UserNotice notice = notices.delivered()[0].second;
  EXPECT_EQ(notice.title, "FileVault is enabled");
  EXPECT_EQ(notice.informativeText, "You may experience issue with Corvane devices. Learn more.");
  EXPECT_EQ(notice.actionButtonTitle, "Later");
  EXPECT_EQ(notice.otherButtonTitle, "Ignore");
  EXPECT_EQ(notice.additionalActions,
            (std::vector<std::pair<std::string, std::string>>{{"tomorrow", "Tomorrow"}, {"next_week", "Next week"}}));
  // These entries mark the notice as the manager's own; a notice with another name is left alone
  // when clicked.
  EXPECT_EQ(notice.userInfo.get("NotificationSender")->stringOr(""), "com.corvane.brivel.daemon.user.notification");
  EXPECT_EQ(notice.userInfo.get("NotificationName")->stringOr(""), "FileVaultManagerUserNotificationNameKey");

  // A click on the notice withdraws it and opens the article.
  notices.click(lastNoticeId(), desktop::kActivationContentsClicked);
  EXPECT_TRUE(notices.delivered().empty());
  EXPECT_EQ(opened, std::vector<std::string>{"https://help.example.test/hc/en-001/articles/360037899233"});
  // The click carries only the notice's id and the kind of activation, so model and unit must have
  // been kept from the time the notice was shown.
  EXPECT_EQ(analytics.back(), "OpenUrl https://help.example.test/hc/en-001/articles/360037899233 0xb023 439041101");
}

// The notice's texts are the translations of the lookup the manager was made with; a text
// without one is the English text.
TEST_F(FileVaultNotice, TheNoticesTextsComeFromTheLookupItWasMadeWith) {
  // Four of the six texts get a translation; "Ignore" and "Tomorrow" are left out to show that
  // each text falls back by itself and not the notice as a whole.
  translations = {{"FileVault is enabled", "Disk encryption is on"},
                  {"You may experience issue with Corvane devices. Learn more.", "Devices may misbehave."},
                  {"Later", "Remind me"},
                  {"Next week", "In a week"}};
  manager->setState(Manager::kStateDeviceArrival);
  manager->showUserNotificationForDevice(kBleMouse);
  ASSERT_EQ(notices.delivered().size(), 1u);
  const desktop::UserNotice notice = notices.delivered()[0].second;
  const struct {
    const char* what;
    std::string shown;
    const char* expected;
  } rows[] = {
      {"title", notice.title, "Disk encryption is on"},
      {"text", notice.informativeText, "Devices may misbehave."},
      {"action button", notice.actionButtonTitle, "Remind me"},
      {"other button, not translated", notice.otherButtonTitle, "Ignore"},
      {"first reminder, not translated", notice.additionalActions.at(0).second, "Tomorrow"},
      {"second reminder", notice.additionalActions.at(1).second, "In a week"},
  };
  for (const auto& row : rows) EXPECT_EQ(row.shown, row.expected) << row.what;
  // A missing lookup is refused on construction, not when the first notice needs a text.
  EXPECT_THROW(Manager(nullptr), std::invalid_argument);
}

TEST_F(FileVaultNotice, OtherNoticesAndUnknownActionsAreNotItsOwn) {
  // Clicked in the same way that opens the article for the manager's own notice, so only its name
  // can make the difference.
  desktop::UserNotice foreign;
  foreign.userInfo.set("NotificationName", "SSOLoginRequiredNotification");
  notices.deliver(foreign);
  notices.click(lastNoticeId(), desktop::kActivationContentsClicked);

  manager->setState(Manager::kStateDeviceArrival);
  manager->showUserNotificationForDevice(kBleMouse);
  // The notice is the manager's own this time, but no reminder has this name: no article is
  // opened, no date stored and no timer started.
  notices.click(lastNoticeId(), desktop::kActivationAdditionalActionClicked, "someday");
  EXPECT_TRUE(opened.empty());
  EXPECT_FALSE(settings().contains("NotificationReminderDateKey"));
  EXPECT_EQ(loop.activeTimers(), 0u);
}

TEST_F(FileVaultNotice, RemindersComeBackAfterTheirDelayEvenAcrossARestart) {
  struct Case {
    const char* what;
    const char* action;
    std::optional<double> interval;
    double expectedDelay;
    const char* analyticsAction;
  } cases[] = {
      {"tomorrow", "tomorrow", std::nullopt, 86400, "Tomorrow"},
      {"next week", "next_week", std::nullopt, 604800, "NextWeek"},
      {"next week with a test interval of a minute", "next_week", 60.0, 60, "NextWeek"},
      {"an interval of 0 keeps the day", "tomorrow", 0.0, 86400, "Tomorrow"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one store. Without this, the shown-once flags of the case before would
    // suppress the notice, and its test interval would shorten the next delay.
    for (const char* key : {"NotificationTimeIntervalKey", "NotificationReminderDateKey", "NotificationShowOnceOnStartKey",
                            "NotificationShowOnceOnArrivalKey", "NotificationShowOnceOnUpdate"})
      store->removeGlobalSettingsForkey(key);
    if (c.interval) store->updateGlobalSettings(plist::Dictionary{{"NotificationTimeIntervalKey", *c.interval}});
    // A new manager after the keys are cleared, so that nothing the previous one held in memory
    // reaches this case.
    start();
    manager->setState(Manager::kStateDeviceArrival);
    manager->showUserNotificationForDevice(kBleMouse);
    // Counted after the first showing, so the reminder alone accounts for the one delivery
    // expected more.
    const int before = notices.deliveries();
    notices.click(lastNoticeId(), desktop::kActivationAdditionalActionClicked, c.action);
    EXPECT_EQ(analytics.back(), std::string(c.analyticsAction) + "  0xb023 439041101");
    const double due = settings().get("NotificationReminderDateKey")->realOr(0);
    // The stored date is absolute, in seconds since 1970. Less the present test time it leaves the
    // delay: 86400 for a day, 604800 for seven days, 60 where the interval replaces the week; an
    // interval of 0 replaces nothing.
    EXPECT_DOUBLE_EQ(due - (kStart + std::chrono::duration<double>(loop.clock().now() - origin).count()),
                     c.expectedDelay);

    // Stops one second early, for a day at 86399 s, to show that the reminder does not come before
    // its time.
    loop.advance(std::chrono::duration_cast<runloop::Duration>(std::chrono::duration<double>(c.expectedDelay)) - 1s);
    EXPECT_EQ(notices.deliveries(), before);
    // The agent stops and starts again: the reminder is still due at its time.
    manager->deInit();
    // The new manager has only the stored date to go by. It must wait the one second left;
    // starting the whole delay again would miss the next check.
    start();
    loop.advance(1s);
    // The reminder comes without another call for a device and although the notice was already
    // shown in this state.
    EXPECT_EQ(notices.deliveries(), before + 1);
    // The date is removed once the reminder is shown; if it stayed, a later start would find it
    // again.
    EXPECT_FALSE(settings().contains("NotificationReminderDateKey"));
    EXPECT_EQ(notices.delivered().back().second.title, "FileVault is enabled");
  }
}

// A system folder of fixtures: mountinfo and the block devices' sysfs entries.
class RootVolume : public ::testing::Test {
 protected:
  // The folder carries the test's name, so the tests keep apart. It has proc/self but no mountinfo
  // yet, which is the first state the unreadable case checks.
  void SetUp() override {
    root = ::corv::testing::makeTestFolder(std::string("corv-rootvolume-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(root / "proc/self");
  }
  void TearDown() override { std::filesystem::remove_all(root); }

  // Replaces a file that already exists, so a test can mount another root over the last one; the
  // temporary stream closes the file before the function returns.
  void write(const std::string& relative, const std::string& text) {
    std::filesystem::create_directories((root / relative).parent_path());
    std::ofstream(root / relative) << text;
  }
  // A block device: its folder under /sys/class/block, its number under /sys/dev/block.
  void blockDevice(const std::string& name, const std::string& number, const std::string& dmUuid = "",
                   const std::vector<std::string>& slaves = {}) {
    const auto folder = root / "sys/class/block" / name;
    std::filesystem::create_directories(folder / "slaves");
    write("sys/class/block/" + name + "/dev", number + "\n");
    // Only a device with a given identifier gets this file, so a plain partition such as sda2 has
    // none.
    if (!dmUuid.empty()) write("sys/class/block/" + name + "/dm/uuid", dmUuid + "\n");
    // The slaves are empty files: nothing but their names leads on to the next device.
    for (const auto& slave : slaves) std::ofstream(folder / "slaves" / slave);
    std::filesystem::create_directories(root / "sys/dev/block");
    std::filesystem::create_directory_symlink(folder, root / "sys/dev/block" / number);
  }
  void mountRoot(const std::string& number, const std::string& fsType, const std::string& source) {
    // The root's line stands between two others and must be picked by its mount point, the fifth
    // field; the /proc line also has "/" in the fourth. The optional "shared:1" shifts what
    // follows, so file system and source have to be counted from the lone dash.
    write("proc/self/mountinfo", "22 1 0:21 / /proc rw - proc proc rw\n"
                                 "28 1 " + number + " / / rw,relatime shared:1 - " + fsType + " " + source + " rw\n"
                                 "30 28 0:25 / /run rw - tmpfs tmpfs rw\n");
  }

  std::filesystem::path root;
};

TEST_F(RootVolume, EncryptedRootsAreFoundDirectlyOrBelowStackedDevices) {
  blockDevice("sda2", "8:2");
  // The CRYPT- prefix is what marks dm-crypt here. dm-1 has an LVM identifier and is encrypted
  // only through its slave dm-0, while dm-2 leads to the plain sda2.
  blockDevice("dm-0", "253:0", "CRYPT-LUKS2-0123456789abcdef-luks-made-up", {"sda3"});
  blockDevice("dm-1", "253:1", "LVM-made-up-volume", {"dm-0"});
  blockDevice("dm-2", "253:2", "LVM-made-up-plain", {"sda2"});
  std::filesystem::create_directories(root / "dev/mapper");
  std::ofstream(root / "dev/dm-1");
  // Serves the btrfs row, whose number 0:31 has no entry under sys/dev/block: the source leads
  // through this link to dm-1, from there to dm-0 and its identifier. The relative target keeps
  // the link inside the test's folder.
  std::filesystem::create_symlink("../dm-1", root / "dev/mapper/vg-root");

  struct Case {
    const char* what;
    const char* number;
    const char* fsType;
    const char* source;
    bool encrypted;
  } cases[] = {
      {"a plain partition", "8:2", "ext4", "/dev/sda2", false},
      {"dm-crypt itself", "253:0", "ext4", "/dev/mapper/luks-made-up", true},
      {"LVM on dm-crypt", "253:1", "xfs", "/dev/mapper/vg-root", true},
      {"LVM on a plain partition", "253:2", "ext4", "/dev/mapper/vg-plain", false},
      {"btrfs (anonymous number) found by its source", "0:31", "btrfs", "/dev/mapper/vg-root", true},
      {"a source that is not a device", "0:31", "overlay", "overlay", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    mountRoot(c.number, c.fsType, c.source);
    // A new object for each row, made after the mountinfo was rewritten, so no answer can carry
    // over from the row before.
    EXPECT_EQ(RootVolumeEncryption(root).rootIsEncrypted(), c.encrypted);
  }
}

TEST_F(RootVolume, UnreadableOrCyclicSystemInformationCountsAsNotEncrypted) {
  EXPECT_FALSE(RootVolumeEncryption(root).rootIsEncrypted());  // no mountinfo
  // A line without the expected fields, an empty one, and one that breaks off after the device
  // number: none names a root, and none may raise an error.
  write("proc/self/mountinfo", "garbage\n\n28 1 253:7\n");
  EXPECT_FALSE(RootVolumeEncryption(root).rootIsEncrypted());
  // Two devices naming each other as slaves end at the depth bound.
  blockDevice("dm-3", "253:3", "LVM-a", {"dm-4"});
  blockDevice("dm-4", "253:4", "LVM-b", {"dm-3"});
  // Neither identifier marks dm-crypt, so the search goes from dm-3 to dm-4 and back; without a
  // bound it would never return.
  mountRoot("253:3", "ext4", "/dev/dm-3");
  EXPECT_FALSE(RootVolumeEncryption(root).rootIsEncrypted());
}

}  // namespace
