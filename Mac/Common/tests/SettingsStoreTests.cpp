/*
 * Drives a settings store over real files in a temporary folder and checks what it hands out, what
 * reaches the disk, which notifications it posts and which lines it traces. The fixture builds the
 * store at the first call of store() or of a helper that uses it, so files meant to be there at
 * its start must be laid down before that. Writes are queued, so a check of the disk first waits
 * for them, directly or through readFile() and writesTo(). restart() opens a new store over the
 * same files with the trace lines cleared, which also sets the write counts back to zero.
 */
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <thread>

#include "Mac/Common/tests/SettingsStoreFixture.h"
#include "Platform/plist/OwnFile.h"
#include "Platform/plist/PropertyList.h"
#include "testing/NoFreeDescriptors.h"
#include "testing/TiedChild.h"

namespace {

using corv::testing::SettingsStoreTest;
using plist::Value;

// The 21 keys of freshly created global settings. settingsMergedVersion is not among them: a new
// global file carries no version until a later access merges it.
const std::vector<std::string> kDefaultGlobalKeys = {
    "touchpadOneFingerDrag", "touchpadOneFingerDragLock", "touchpadScrolling", "touchpadScrollingInertia",
    "mouseScrolling", "mouseScrollingInertia", "touchpadDoubleClickSpeed", "mouseDoubleClickSpeed",
    "lowBatteryOsd", "launchDictation", "automaticCheckUpdates", "systemHasRestarted", "settingsOSVersion",
    "showTravexIconOnMenuBar", "hostId", "firstRunRequestSent", "firstRunRequestSentVersion",
    "logCollectionEnabled", "logCollectionEnabledTime", "pluginNotificationPresented", "batteryDrainDisabled"};

// Cache keys are lowercase hex, padded to four digits up to 0xFFFF and to eight above, so 0x10000
// gives "00010000". Unit keys have a 0x prefix and are padded to four digits but simply grow
// beyond that, so 0x12345 stays "0x12345".
TEST_F(SettingsStoreTest, FileNamesAndCacheKeys) {
  EXPECT_EQ(QBSettingsManager::cacheKey(0xFFFF), "ffff");
  EXPECT_EQ(QBSettingsManager::cacheKey(0xB023), "b023");
  EXPECT_EQ(QBSettingsManager::cacheKey(0x12), "0012");
  EXPECT_EQ(QBSettingsManager::cacheKey(0x10000), "00010000");
  EXPECT_EQ(QBSettingsManager::cacheKey(0xABCDEF01), "abcdef01");
  EXPECT_EQ(fileOf(0xFFFF), settingsFolder() / "com.corvane.manager.setting.ffff.plist");
  EXPECT_EQ(QBSettingsManager::unitKey(0x1a), "0x001a");
  EXPECT_EQ(QBSettingsManager::unitKey(0x12345), "0x12345");
}

TEST_F(SettingsStoreTest, StoreRefusesMissingInputAndWritesBinaryPropertyLists) {
  plist::Dictionary dict;
  dict.set("a", 1);
  // A null dictionary and an empty path are both answered with false. The two stores that follow
  // go to one path, and the later content must be what the file ends up with.
  EXPECT_FALSE(store().storePesistentDictionary(nullptr, fileOf(1)));
  EXPECT_FALSE(store().storePesistentDictionary(&dict, ""));
  EXPECT_TRUE(store().storePesistentDictionary(&dict, fileOf(1)));
  dict.set("a", 2);
  dict.set("b", "second");
  EXPECT_TRUE(store().storePesistentDictionary(&dict, fileOf(1)));
  store().waitForPendingWrites();
  // The raw first eight bytes are read because a property list reader would accept the XML form as
  // well; "bplist00" marks the binary one.
  std::ifstream in(fileOf(1), std::ios::binary);
  std::string head(8, '\0');
  in.read(head.data(), 8);
  EXPECT_EQ(head, "bplist00");
  EXPECT_EQ(Value(readFile(1)), Value::dict({{"a", 2}, {"b", "second"}}));
  EXPECT_EQ(corv::testing::plistlibKeys(fileOf(1)), std::optional<std::string>("a,b\n"));
  // Masking with perms::all leaves the nine read, write and execute bits. The file must be 0600:
  // readable and writable by its owner and closed to everyone else.
  EXPECT_EQ(std::filesystem::status(fileOf(1)).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(SettingsStoreTest, CorruptFileIsKeptAsideAndReadAsAbsent) {
  // An output stream creates a file but not its folder, so without this line the half-written file
  // would silently not come into being.
  std::filesystem::create_directories(settingsFolder());
  std::ofstream(fileOf(0xB023)) << "<plist><dict><key>half a file";
  EXPECT_EQ(store().accessSettingsByDevicePid(0xB023), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(fileOf(0xB023)));
  // The += operator appends to the file name itself, giving "….plist.corrupt"; the / operator
  // would add a path component instead.
  auto aside = fileOf(0xB023);
  aside += ".corrupt";
  ASSERT_TRUE(std::filesystem::exists(aside));
  std::ifstream in(aside);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()),
            "<plist><dict><key>half a file");
  // Not cached: the next access reads the file again, and creates defaults.
  classes_->defaults[0xB023] = *Value::dict({{"pointerSpeed", 5}}).asDict();
  // Had the failed read been remembered as empty settings, the defaults set just now would not
  // show up here.
  auto settings = store().accessSettingsByDevicePidUnitId(0xB023, 0);
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->getInteger("pointerSpeed"), 5);
  // A second corrupt file does not replace the first kept copy.
  restart();
  // The defaults made above must be on disk before the garbage goes in, or a late write could
  // replace it. The restart matters as well: the earlier store has these settings in memory and
  // would not need to read the file.
  store().waitForPendingWrites();
  std::ofstream(fileOf(0xB023), std::ios::trunc) << "garbage";
  EXPECT_EQ(store().accessSettingsByDevicePid(0xB023), std::nullopt);
  auto second = fileOf(0xB023);
  second += ".corrupt.1";
  EXPECT_TRUE(std::filesystem::exists(second));
}

TEST_F(SettingsStoreTest, RootThatIsNoDictionaryCountsAsCorrupt) {
  std::filesystem::create_directories(settingsFolder());
  // This file parses without error, but its root is an array. Settings need a dictionary at the
  // root, so it reads as absent, just like a broken file.
  auto written = plist::writePropertyListFile(fileOf(7), Value::array({1, 2}));
  ASSERT_TRUE(written.ok());
  EXPECT_EQ(store().accessSettingsByDevicePid(7), std::nullopt);
}

TEST_F(SettingsStoreTest, StrayTemporaryFilesAreRemovedAtStart) {
  std::filesystem::create_directories(settingsFolder());
  // The path is built by hand because fileOf() would start the store, and the removal happens at
  // its start. A stray file is known by a leading dot, the name of a settings file and a random
  // ending; the second file has the same shape around another name and must stay.
  auto stray = settingsFolder() / ".com.corvane.manager.setting.ffff.plist.a1B2c3";
  auto foreign = settingsFolder() / ".other.plist.a1B2c3";
  std::ofstream(stray) << "partial";
  std::ofstream(foreign) << "not ours";
  store();
  EXPECT_FALSE(std::filesystem::exists(stray));
  EXPECT_TRUE(std::filesystem::exists(foreign));
}

// Returns the raw bytes of a file. A file that cannot be opened gives an empty string, so the
// result alone does not tell a missing file from an empty one.
std::string contentOf(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(SettingsStoreTest, ReadErrorKeepsTheFileAndNothingIsWrittenOverIt) {
  std::filesystem::create_directories(settingsFolder());
  ASSERT_TRUE(plist::writePropertyListFile(fileOf(0xB023), Value::dict({{"pointerSpeed", 9}})));
  const std::string before = contentOf(fileOf(0xB023));
  classes_->defaults[0xB023] = *Value::dict({{"pointerSpeed", 5}}).asDict();
  // A read of another product first: the sanitizers' type checks of the store's calls
  // need a descriptor of their own the first time they see a type.
  store().accessSettingsByDevicePidUnitId(0xB024, 0);
  // That read writes the new product's settings on the store's queue: a descriptor the
  // write closes after the limit is taken would be free for the read below.
  store().waitForPendingWrites();
  {
    // While this object lives no file can be opened, so the read fails although the file is
    // intact. The store must tell this from corrupt content: moving the file aside or writing
    // defaults over it would lose the stored pointerSpeed of 9. The block ends before the disk is
    // checked, since those checks need descriptors themselves.
    corv::testing::NoFreeDescriptors exhausted;
    ASSERT_TRUE(exhausted.active());
    EXPECT_EQ(store().accessSettingsByDevicePid(0xB023), std::nullopt);
    // Defaults are served from memory, and the file stays as it was.
    auto settings = store().accessSettingsByDevicePidUnitId(0xB023, 0);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->getInteger("pointerSpeed"), 5);
  }
  // Serving defaults could have queued a write. Waiting first makes the comparison of bytes cover
  // that write too.
  store().waitForPendingWrites();
  EXPECT_EQ(contentOf(fileOf(0xB023)), before);
  for (const auto& entry : std::filesystem::directory_iterator(settingsFolder())) {
    EXPECT_EQ(entry.path().filename().string().find(".corrupt"), std::string::npos) << entry.path();
  }
  // It reads again at the next start.
  EXPECT_EQ(restart().accessSettingsByDevicePid(0xB023)->getInteger("pointerSpeed"), 9);
}

TEST_F(SettingsStoreTest, LinkedOrOversizedFilesAreRefusedAndLeftAsTheyAre) {
  std::filesystem::create_directories(settingsFolder());
  const auto elsewhere = home_.path() / "elsewhere.plist";
  ASSERT_TRUE(plist::writePropertyListFile(elsewhere, Value::dict({{"planted", 1}})));
  // The link points to a well-formed property list, so it is the link that gets refused and not
  // the content behind it.
  std::filesystem::create_symlink(elsewhere, fileOf(0xB023));
  EXPECT_EQ(store().accessSettingsByDevicePid(0xB023), std::nullopt);
  classes_->defaults[0xB023] = *Value::dict({{"pointerSpeed", 5}}).asDict();
  ASSERT_TRUE(store().accessSettingsByDevicePidUnitId(0xB023, 0));
  store().waitForPendingWrites();
  // Writing by renaming a new file into place would have turned the link into a regular file. That
  // it is still a link shows that the defaults were served without being written.
  EXPECT_TRUE(std::filesystem::is_symlink(fileOf(0xB023)));

  std::ofstream(fileOf(7), std::ios::binary) << "bplist00";
  // Growing the file leaves a hole that takes up almost no disk space. At eight bytes over the
  // limit it is refused, yet it keeps its name and size, whereas a corrupt file is moved aside.
  std::filesystem::resize_file(fileOf(7), plist::kMaxFileSize + 8);  // sparse
  EXPECT_EQ(store().accessSettingsByDevicePid(7), std::nullopt);
  EXPECT_EQ(std::filesystem::file_size(fileOf(7)), plist::kMaxFileSize + 8);
}

TEST_F(SettingsStoreTest, EveryCorruptCopyIsKeptUpToALimitThatSparesTheNewest) {
  std::filesystem::create_directories(settingsFolder());
  // The rounds have to outnumber plist::kCorruptCopiesKept, or the limit would never be reached.
  const int rounds = 105;
  for (int i = 0; i < rounds; ++i) {
    std::ofstream(fileOf(0xB023), std::ios::trunc) << "garbage " << i;
    // Each round needs a new store, so that the answer comes from the file just written and not
    // from memory.
    EXPECT_EQ(restart().accessSettingsByDevicePid(0xB023), std::nullopt);
    ASSERT_FALSE(std::filesystem::exists(fileOf(0xB023))) << i;
  }
  std::vector<std::string> kept;
  for (const auto& entry : std::filesystem::directory_iterator(settingsFolder())) {
    kept.push_back(contentOf(entry.path()));
  }
  // The loop made sure that the settings file itself was gone after each round, so whatever is
  // left in the folder is a kept copy and the number of entries is the number of copies.
  EXPECT_EQ(kept.size(), plist::kCorruptCopiesKept);
  EXPECT_NE(std::find(kept.begin(), kept.end(), "garbage " + std::to_string(rounds - 1)), kept.end());
  // Round 0 goes to ".corrupt", round 1 to ".corrupt.1" and round 104 to ".corrupt.104". The
  // numbers go on rising while older copies are dropped, so the highest number is the newest copy.
  EXPECT_EQ(contentOf(fileOf(0xB023).string() + ".corrupt." + std::to_string(rounds - 1)),
            "garbage " + std::to_string(rounds - 1));
}

TEST_F(SettingsStoreTest, TemporaryFilesOfLiveWritersSurviveAStoreStartingBeside) {
  std::filesystem::create_directories(settingsFolder());
  // Yields the id of a process that has surely ended. The child leaves with _exit, so it runs none
  // of the exit handlers it inherited from the test, and waitpid reaps it, since an unreaped child
  // would still hold its id.
  const pid_t ended = [] {
    const pid_t child = corv::testing::forkTied();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
  }();
  const std::string name = "com.corvane.manager.setting.ffff.plist";
  // The prefix carries the id of the writing process. The two files differ only in that id: one
  // names this running test and must survive, the other names the ended child and must go. As
  // above, fileOf() is avoided so that the store does not start before both files exist.
  const auto live = settingsFolder() / (plist::temporaryFilePrefix(name, ::getpid()) + "a1B2c3");
  const auto left = settingsFolder() / (plist::temporaryFilePrefix(name, ended) + "a1B2c3");
  std::ofstream(live) << "being written";
  std::ofstream(left) << "partial";
  store();
  EXPECT_TRUE(std::filesystem::exists(live));
  EXPECT_FALSE(std::filesystem::exists(left));

  // A writer beside stores that keep starting loses no write.
  std::atomic<bool> writing{true};
  // Every pass constructs a store on the same folder and so repeats the removal of stray temporary
  // files while the loop below is creating and renaming its own. Only the start matters here, so
  // the configuration has no device classes or callbacks.
  std::thread starter([&] {
    while (writing) {
      QBSettingsManager::Configuration config;
      config.settingsFolder = settingsFolder();
      config.root = root();
      QBSettingsManager beside(std::move(config));
    }
  });
  // Failures are counted, not asserted, inside the loop: a fatal assertion would return from the
  // test while the thread is still joinable, and destroying such a std::thread ends the whole
  // process.
  int failed = 0;
  for (int i = 0; i < 300; ++i) {
    const auto bytes = plist::writeBinary(Value::dict({{"counter", i}}));
    if (!plist::writeFileAtomically(fileOf(0xFFFF), *bytes)) ++failed;
  }
  // The flag has to be cleared before the join, since the thread loops until it sees false.
  writing = false;
  starter.join();
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(readFile(0xFFFF).getInteger("counter"), 299);
}

TEST_F(SettingsStoreTest, ALooseSettingsFolderIsNarrowedAtTheNextWrite) {
  std::filesystem::create_directories(settingsFolder());
  // chmod is not subject to the umask, so the folder really is open to everyone at this point.
  // Creating the global defaults then causes a write, and it is this write that must bring the
  // mode back to 0700.
  ASSERT_EQ(::chmod(settingsFolder().c_str(), 0777), 0);
  store().accessGlobalSettings();
  store().waitForPendingWrites();
  struct stat st {};
  ASSERT_EQ(::stat(settingsFolder().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(SettingsStoreTest, HandedOutValuesAreCopies) {
  auto global = store().accessGlobalSettings();
  // Were the returned dictionary shared with the store's own state, this change would show up in
  // the next access without any update, write or notification.
  global.set("mouseScrolling", false);
  EXPECT_EQ(store().accessGlobalSettings().getBool("mouseScrolling"), true);
}

// -- Global settings

TEST_F(SettingsStoreTest, NoGlobalFileCreatesTheDefaultsOnce) {
  auto global = store().accessGlobalSettings();
  EXPECT_EQ(global.size(), 21u);
  for (const auto& key : kDefaultGlobalKeys) EXPECT_TRUE(global.contains(key)) << key;
  EXPECT_EQ(global.getInteger("mouseDoubleClickSpeed"), 80);
  EXPECT_EQ(global.getInteger("batteryDrainDisabled"), 1);
  EXPECT_EQ(global.getString("settingsOSVersion"), "120");
  EXPECT_TRUE(global.getBool("automaticCheckUpdates"));
  const std::string hostId = global.getString("hostId");
  // A host id is 32 lowercase hex digits, an underscore and the configured host name: 32 + 1 + 8 =
  // 41 characters for "testhost". The search for the first character that is no hex digit must
  // therefore stop at index 32, the underscore.
  EXPECT_EQ(hostId.size(), 32u + 1 + 8);
  EXPECT_EQ(hostId.substr(32), "_testhost");
  EXPECT_EQ(hostId.find_first_not_of("0123456789abcdef"), 32u);
  EXPECT_EQ(writesTo(0xFFFF), 1);
  EXPECT_EQ(readFile(0xFFFF).size(), 21u);
  EXPECT_TRUE(notifications_.empty());
}

TEST_F(SettingsStoreTest, CurrentGlobalFileIsReturnedAsReadAndNotWritten) {
  store().accessGlobalSettings();
  // Created defaults have no version, so a later access would merge and write them. Storing the
  // current version by hand makes the file up to date, and the restarted store then has no reason
  // to write.
  store().updateGlobalSettings(*Value::dict({{"settingsMergedVersion", "2.0"}, {"mouseDoubleClickSpeed", 33}}).asDict());
  EXPECT_EQ(writesTo(0xFFFF), 2);
  restart();
  auto global = store().accessGlobalSettings();
  EXPECT_EQ(global.getInteger("mouseDoubleClickSpeed"), 33);
  EXPECT_EQ(writesTo(0xFFFF), 0);
}

TEST_F(SettingsStoreTest, OlderGlobalFileIsMergedNotifiedAndCleaned) {
  installFixture("com.corvane.manager.setting.ffff.plist");
  auto global = store().accessGlobalSettings();
  EXPECT_FALSE(global.getBool("mouseScrolling", true));          // stored value kept
  EXPECT_EQ(global.getInteger("mouseDoubleClickSpeed"), 55);     // stored value kept
  EXPECT_EQ(global.getString("hostId"), "00112233445566778899aabbccddeeff_old-host");
  EXPECT_EQ(global.getInteger("touchpadDoubleClickSpeed"), 80);  // default added
  EXPECT_EQ(global.getString("settingsMergedVersion"), "2.0");
  EXPECT_FALSE(global.contains("privateMissionCtrlAndAppExpose"));
  EXPECT_FALSE(global.contains("privateLaunchpadAndShowDesktop"));

  auto file = readFile(0xFFFF);
  EXPECT_FALSE(file.contains("privateMissionCtrlAndAppExpose"));
  EXPECT_FALSE(file.contains("privateLaunchpadAndShowDesktop"));
  EXPECT_EQ(file.getString("settingsMergedVersion"), "2.0");
  // Adding defaults, dropping the two withdrawn keys and stamping the version must all come out in
  // one write, so that the file never holds a half-merged state.
  EXPECT_EQ(writesTo(0xFFFF), 1);

  // The merge posts a single notification for the global settings, with 0xFFFF as both product and
  // unit id. Its data holds just the keys whose value was added or changed, so the kept
  // mouseDoubleClickSpeed is missing from it.
  ASSERT_EQ(notifications_.size(), 1u);
  const auto& posted = notifications_[0];
  EXPECT_EQ(posted.type, 7);
  EXPECT_EQ(posted.pid, 0xFFFFu);
  EXPECT_EQ(posted.unitId, 0xFFFFu);
  EXPECT_EQ(posted.extendedModelId, 0u);
  ASSERT_TRUE(posted.data.isDict());
  EXPECT_TRUE(posted.data.asDict()->contains("touchpadDoubleClickSpeed"));
  EXPECT_TRUE(posted.data.asDict()->contains("settingsMergedVersion"));
  EXPECT_FALSE(posted.data.asDict()->contains("mouseDoubleClickSpeed"));  // unchanged
  EXPECT_EQ(fileVaultStates_, std::vector<int>{});  // no earlier version: first merge

  restart();
  store().accessGlobalSettings();
  EXPECT_EQ(writesTo(0xFFFF), 0);
}

TEST_F(SettingsStoreTest, AgentUpdateMergesGlobalSettingsAndSetsTheNoticeState) {
  store("1.0").accessGlobalSettings();
  // The version argument counts only when the store is built, so store() returns the running 1.0
  // store here despite its default of "2.0". The first access created the defaults without a
  // version; this one merges them.
  store().accessGlobalSettings();  // stamps 1.0 into the created defaults
  EXPECT_EQ(readFile(0xFFFF).getString("settingsMergedVersion"), "1.0");
  EXPECT_TRUE(fileVaultStates_.empty());
  // Now the file holds an earlier version, 1.0, that differs from the running 2.0. That is the
  // case in which the notice state is set, here to 2; a merge with no earlier version leaves it
  // alone.
  restart("2.0").accessGlobalSettings();
  EXPECT_EQ(fileVaultStates_, std::vector<int>{2});
  EXPECT_EQ(readFile(0xFFFF).getString("settingsMergedVersion"), "2.0");
}

TEST_F(SettingsStoreTest, GlobalUpdatesWriteNotifyOnlyChangesAndNeverRemove) {
  store().accessGlobalSettings();
  notifications_.clear();
  auto same = *Value::dict({{"mouseScrolling", true}}).asDict();
  EXPECT_TRUE(store().updateGlobalSettings(same));
  // One write for creating the defaults and one for the update, although the update changed no
  // value. An update is written even when it is equal; only the notification depends on a
  // difference.
  EXPECT_EQ(writesTo(0xFFFF), 2);
  EXPECT_TRUE(notifications_.empty());

  auto changed = *Value::dict({{"mouseScrolling", false}, {"brandNew", "x"}}).asDict();
  // Both keys really change, so it is the false argument that keeps the notification back.
  EXPECT_TRUE(store().updateGlobalSettingsPostNotification(changed, false));
  EXPECT_TRUE(notifications_.empty());
  // Values are compared as numbers: the stored integer 80 and the real 80.0 are equal, so nothing
  // is posted. The step to 90 is a change and is posted with that one key alone.
  EXPECT_TRUE(store().updateGlobalSettings(*Value::dict({{"mouseDoubleClickSpeed", 80.0}}).asDict()));
  EXPECT_TRUE(notifications_.empty());  // 80 == 80.0
  EXPECT_TRUE(store().updateGlobalSettings(*Value::dict({{"mouseDoubleClickSpeed", 90}}).asDict()));
  ASSERT_EQ(notifications_.size(), 1u);
  EXPECT_EQ(notifications_[0].data, Value::dict({{"mouseDoubleClickSpeed", 90}}));

  int writes = writesTo(0xFFFF);
  EXPECT_FALSE(store().updateGlobalSettings(plist::Dictionary()));
  EXPECT_EQ(writesTo(0xFFFF), writes);
  auto file = readFile(0xFFFF);
  // The 21 defaults plus brandNew. The count also shows that updates alone do not stamp a version
  // into the global settings.
  EXPECT_EQ(file.size(), 22u);  // nothing removed, one key added
  EXPECT_FALSE(file.getBool("mouseScrolling", true));
}

TEST_F(SettingsStoreTest, RemovingGlobalKeys) {
  store().accessGlobalSettings();
  int writes = writesTo(0xFFFF);
  // Removing a key that is not there counts as success but causes no write, unlike an update with
  // equal values.
  EXPECT_TRUE(store().removeGlobalSettingsForkey("doesNotExist"));
  EXPECT_EQ(writesTo(0xFFFF), writes);
  EXPECT_TRUE(store().removeGlobalSettingsForkey("hostId"));
  EXPECT_FALSE(readFile(0xFFFF).contains("hostId"));
}

TEST_F(SettingsStoreTest, GeneralSettingsDecideAutomaticUpdateChecks) {
  auto etc = root() / "etc/corvane";
  std::filesystem::create_directories(etc / "managed");
  // The assertion sits in a lambda, so a failure marks the test as failed but returns only from
  // the lambda, not from the test.
  auto write = [](const std::filesystem::path& path, Value v) { ASSERT_TRUE(plist::writePropertyListFile(path, v, plist::Format::Xml).ok()); };
  const auto file = etc / "com.corvane.manager.generalsettings.plist";
  const auto managed = etc / "managed/com.corvane.manager.generalsettings.plist";

  // Without any general settings file the checks are on. Silent mode turns them off unless updates
  // are enabled explicitly, so a missing auto_update_enabled counts as off there; outside silent
  // mode a false auto_update_enabled has no effect. The store is never restarted between the
  // steps, so each call has to read the files anew.
  EXPECT_TRUE(store()._local_default_global_settings().getBool("automaticCheckUpdates"));
  EXPECT_FALSE(store().isSilentInstallation());
  write(file, Value::dict({{"silent_mode_enabled", true}, {"auto_update_enabled", false}}));
  // The second argument is what getBool returns for a missing key. Passing true makes the check
  // fail if automaticCheckUpdates is absent and not just when it is true.
  EXPECT_FALSE(store()._local_default_global_settings().getBool("automaticCheckUpdates", true));
  EXPECT_TRUE(store().isSilentInstallation());
  write(file, Value::dict({{"silent_mode_enabled", true}}));
  EXPECT_FALSE(store()._local_default_global_settings().getBool("automaticCheckUpdates", true));
  write(file, Value::dict({{"silent_mode_enabled", false}, {"auto_update_enabled", false}}));
  EXPECT_TRUE(store()._local_default_global_settings().getBool("automaticCheckUpdates"));
  // The managed copy is a fallback: read only while the machine-wide file is unreadable.
  write(managed, Value::dict({{"silent_mode_enabled", true}, {"auto_update_enabled", false}}));
  EXPECT_TRUE(store()._local_default_global_settings().getBool("automaticCheckUpdates"));
  std::filesystem::remove(file);
  EXPECT_FALSE(store()._local_default_global_settings().getBool("automaticCheckUpdates", true));
  std::ofstream(file) << "not a property list";
  EXPECT_FALSE(store()._local_default_global_settings().getBool("automaticCheckUpdates", true));
  EXPECT_TRUE(std::filesystem::exists(file));  // machine-wide files are never moved
}

// -- Per-device settings

TEST_F(SettingsStoreTest, FirstAccessCreatesFromDefaultsWithoutChanges) {
  classes_->defaults[0x4082] = *Value::dict({{"pointerSpeed", 5}}).asDict();
  // This change would set pointerSpeed to 9. Settings created from the defaults are current
  // already, so the changes are neither applied nor even asked for, which changedCalls confirms.
  classes_->changed[0x4082] = plist::Array{Value::array({Value::dict({{"pointerSpeed", 9}})})};
  auto settings = store().accessSettingsByDevicePidUnitId(0x4082, 0);
  ASSERT_TRUE(settings);
  // scrollDirectionNatural comes from the migration step of the device class, which runs on
  // creation. Unlike the global defaults, device settings get their version at once, so the
  // restart below finds nothing to merge.
  EXPECT_EQ(Value(*settings), Value::dict({{"pointerSpeed", 5}, {"scrollDirectionNatural", true}, {"settingsMergedVersion", "2.0"}}));
  EXPECT_EQ(classes_->changedCalls, 0);
  EXPECT_EQ(Value(readFile(0x4082)), Value(*settings));
  // Same version again: nothing written.
  restart();
  store().accessSettingsByDevicePidUnitId(0x4082, 0);
  EXPECT_EQ(writesTo(0x4082), 0);
}

// Settings read or written before the device class can give their defaults are not marked
// as merged: once it can (and says so, which drops the snapshots), the next read merges
// them in, the values written meanwhile winning, also after a restart. Plain and
// unit-specific.
TEST_F(SettingsStoreTest, SettingsMadeBeforeTheirDefaultsAreKnownGetThemOnceTheyAre) {
  // Unit 0 stands for settings without a unit; the other pass uses a product with unit-specific
  // keys, whose unit entry carries a version of its own next to the one of the whole file.
  for (const std::uint32_t unit : {0u, 0x1a2bu}) {
    SCOPED_TRACE(unit);
    const std::uint32_t pid = unit ? 0xB023 : 0x4082;
    if (unit) classes_->unitKeys[pid] = corv::testing::dravikUnitKeys();
    classes_->defaults[pid] = *Value::dict({{"pointerSpeed", 5}, {"smartShift", true}, {"hostsInfo", "hosts"}}).asDict();
    // The scripted class would still return the defaults if asked for them; only
    // defaultSettingsKnown() says no. The store therefore has to go by that answer, and
    // pointerSpeed must not show up yet.
    classes_->unknownDefaults.insert(pid);
    auto first = store().accessSettingsByDevicePidUnitId(pid, unit);
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->contains("pointerSpeed"));
    EXPECT_FALSE(first->contains("settingsMergedVersion"));
    EXPECT_TRUE(store().updateSettingsByDevicePidUnitIdPreferences(pid, unit, *Value::dict({{"pointerSpeed", 8}}).asDict()));
    // The missing version is what keeps the merge due. Had this write stamped 2.0, the file would
    // look current and smartShift would never be added.
    EXPECT_FALSE(readFile(pid).contains("settingsMergedVersion"));

    restart();
    auto early = store().settingsSnapshotByDevicePidUnitId(pid, unit);
    ASSERT_TRUE(early);
    EXPECT_FALSE(early->contains("smartShift"));
    EXPECT_EQ(early->getInteger("pointerSpeed"), 8);
    // The class can give them now and says so: the snapshot without them goes.
    classes_->unknownDefaults.erase(pid);
    // Clearing the mark in the device class tells the store nothing. This call drops the snapshot
    // taken above, and the next snapshot is built anew with the defaults merged in: 8 stays from
    // the file, smartShift and hostsInfo are added.
    store().defaultSettingsBecameKnown(pid);
    auto known = store().settingsSnapshotByDevicePidUnitId(pid, unit);
    ASSERT_TRUE(known);
    EXPECT_EQ(known->getInteger("pointerSpeed"), 8) << "the value written meanwhile wins";
    EXPECT_TRUE(known->getBool("smartShift"));
    EXPECT_EQ(known->getString("hostsInfo"), "hosts");
    EXPECT_EQ(store().settingsSnapshotByDevicePidUnitId(pid, unit), known);
    const auto file = readFile(pid);
    EXPECT_EQ(file.getString("settingsMergedVersion"), "2.0");
    if (unit) {
      EXPECT_EQ(file.getDict("unitIdSettings")->getDict("0x1a2b")->getString("unitIdSettingsMergedVersion"), "2.0");
    }
  }
}

TEST_F(SettingsStoreTest, UnsupportedProductIdIsRefused) {
  EXPECT_EQ(store().accessSettingsByDevicePidUnitId(classes_->unsupportedPid, 0), std::nullopt);
  // An update for an unsupported product must fail before it gets as far as the disk, so no file
  // may exist afterwards.
  EXPECT_FALSE(store().updateSettingsByDevicePidUnitIdPreferences(classes_->unsupportedPid, 0,
                                                                  *Value::dict({{"a", 1}}).asDict()));
  EXPECT_FALSE(std::filesystem::exists(fileOf(classes_->unsupportedPid)));
}

TEST_F(SettingsStoreTest, EmptySettingsFileIsReplacedByDefaults) {
  std::filesystem::create_directories(settingsFolder());
  // An empty dictionary is a valid file, so it is not moved aside as corrupt, but it counts as
  // having no settings and goes through creation from defaults.
  ASSERT_TRUE(plist::writePropertyListFile(fileOf(0x4082), Value(plist::Dictionary())).ok());
  classes_->defaults[0x4082] = *Value::dict({{"pointerSpeed", 5}}).asDict();
  auto settings = store().accessSettingsByDevicePidUnitId(0x4082, 0);
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->getInteger("pointerSpeed"), 5);
  EXPECT_EQ(readFile(0x4082).getString("settingsMergedVersion"), "2.0");
}

// A product whose settings file was left by an older release, for a device class that has
// unit-specific keys, new defaults, changes and a removal to offer. Each test starts with the file
// in place and not yet read.
class OlderReleaseFile : public SettingsStoreTest {
 protected:
  void SetUp() override {
    // The base must run first, because it creates classes_, which the lines below fill.
    SettingsStoreTest::SetUp();
    installFixture("com.corvane.manager.setting.b023.plist");
    classes_->unitKeys[0xB023] = corv::testing::dravikUnitKeys();
    classes_->defaults[0xB023] = *Value::dict({{"pointerSpeed", 5},
                                               {"smartShift", false},
                                               {"newFeature", "on"},
                                               {"hostsInfo", "default hosts"},
                                               {"pairedHostIndex", 0}})
                                      .asDict();
    // Each entry is a path of keys followed by a dictionary of values to set at its end: the first
    // sets currentAssignment to 56 under controlIDPreferences, "82". The second names a level that
    // does not exist and must have no effect.
    classes_->changed[0xB023] = plist::Array{
        Value::array({"controlIDPreferences", "82", Value::dict({{"currentAssignment", 56}})}),
        Value::array({"missingLevel", "x", Value::dict({{"never", 1}})}),
    };
    classes_->removed[0xB023] = plist::Array{Value("obsoleteKey")};
  }
};

TEST_F(OlderReleaseFile, VersionChangeMergesKeepsStoredValuesAndAppliesClassChanges) {
  auto settings = store().accessSettingsByDevicePidUnitId(0xB023, 0x1a2b);
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->getInteger("pointerSpeed"), 7);        // stored value kept
  EXPECT_TRUE(settings->getBool("smartShift"));              // stored value kept
  EXPECT_EQ(settings->getString("newFeature"), "on");        // default added
  EXPECT_FALSE(settings->contains("obsoleteKey"));           // removed by the class
  EXPECT_FALSE(settings->contains("missingLevel"));          // a path that leads nowhere changes nothing
  EXPECT_EQ(settings->getString("upgradedBy"), "device class");
  EXPECT_EQ(settings->getDict("controlIDPreferences")->getDict("82")->getInteger("currentAssignment"), 56);
  // Unfolded for the unit: its own keys at the top level, no other unit's entry.
  EXPECT_EQ(settings->getString("hostsInfo"), "host of unit 1a2b");
  EXPECT_EQ(settings->getInteger("pairedHostIndex"), 1);
  EXPECT_EQ(settings->getString("unitIdSettingsMergedVersion"), "2.0");
  EXPECT_FALSE(settings->contains("unitIdSettings"));
  EXPECT_EQ(settings->getString("settingsMergedVersion"), "2.0");

  // The caller gets one flat dictionary for its unit, while the file keeps the unit's keys under
  // unitIdSettings, "0x1a2b". Both forms are checked, since a mix-up would leak one unit's values
  // into the shared settings.
  auto file = readFile(0xB023);
  EXPECT_EQ(writesTo(0xB023), 1);
  EXPECT_EQ(file.getString("settingsMergedVersion"), "2.0");
  EXPECT_FALSE(file.contains("hostsInfo"));  // unit keys stay folded in the file
  const auto* unit = file.getDict("unitIdSettings")->getDict("0x1a2b");
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->getString("unitIdSettingsMergedVersion"), "2.0");
  EXPECT_EQ(corv::testing::plistlibKeys(fileOf(0xB023)).value_or("").find("unitIdSettings") != std::string::npos, true);

  restart();
  store().accessSettingsByDevicePidUnitId(0xB023, 0x1a2b);
  EXPECT_EQ(writesTo(0xB023), 0);
}

TEST_F(OlderReleaseFile, SecondUnitMergesAgainAndLeavesTheFirstUntouched) {
  store().accessSettingsByDevicePidUnitId(0xB023, 0x1a2b);
  // The dereferenced dictionary is copied within this statement. Keeping a pointer instead would
  // leave it dangling, as readFile() returns a temporary.
  auto firstUnit = *readFile(0xB023).getDict("unitIdSettings")->getDict("0x1a2b");
  // The whole file is at version 2.0 by now, but unit 0x2 has no entry of its own yet. That alone
  // must lead to another merge, which fills the unit's keys from the defaults and causes the
  // second write.
  auto second = store().accessSettingsByDevicePidUnitId(0xB023, 0x2);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->getString("hostsInfo"), "default hosts");
  EXPECT_EQ(second->getInteger("pairedHostIndex"), 0);
  auto file = readFile(0xB023);
  EXPECT_EQ(writesTo(0xB023), 2);
  ASSERT_NE(file.getDict("unitIdSettings")->getDict("0x0002"), nullptr);
  EXPECT_EQ(Value(*file.getDict("unitIdSettings")->getDict("0x1a2b")), Value(firstUnit));
}

TEST_F(OlderReleaseFile, UnitUpdateStaysInItsOwnEntryAndKeepsOtherUnits) {
  store().accessSettingsByDevicePidUnitId(0xB023, 0x2);
  // The caller edits the flat form and hands all of it back. The store has to sort the keys again:
  // hostsInfo goes into the entry of unit 0x1a2b, pointerSpeed stays shared at the top level.
  auto mine = *store().accessSettingsByDevicePidUnitId(0xB023, 0x1a2b);
  mine.set("hostsInfo", "changed host");
  mine.set("pointerSpeed", 11);
  mine.remove("smartShift");  // an update never removes a key
  EXPECT_TRUE(store().updateSettingsByDevicePidUnitIdPreferences(0xB023, 0x1a2b, mine));
  auto file = readFile(0xB023);
  EXPECT_FALSE(file.contains("hostsInfo"));
  EXPECT_EQ(file.getInteger("pointerSpeed"), 11);
  EXPECT_TRUE(file.getBool("smartShift"));
  EXPECT_EQ(file.getDict("unitIdSettings")->getDict("0x1a2b")->getString("hostsInfo"), "changed host");
  EXPECT_EQ(file.getDict("unitIdSettings")->getDict("0x0002")->getString("hostsInfo"), "default hosts");
  EXPECT_EQ(store().accessSettingsByDevicePidUnitId(0xB023, 0x2)->getString("hostsInfo"), "default hosts");
}

TEST_F(SettingsStoreTest, UpdatesLogChangesWriteEvenWhenEqualAndNeverRemove) {
  classes_->defaults[0x4082] = *Value::dict({{"pointerSpeed", 5}, {"buttons", Value::dict({{"a", 1}, {"b", 2}})}}).asDict();
  auto settings = *store().accessSettingsByDevicePidUnitId(0x4082, 0);
  int before = writesTo(0x4082);
  EXPECT_TRUE(store().updateSettingsByDevicePidUnitIdPreferences(0x4082, 0, settings));
  EXPECT_EQ(writesTo(0x4082), before + 1);
  EXPECT_FALSE(store().updateSettingsByDevicePidUnitIdPreferences(0x4082, 0, plist::Dictionary()));
  EXPECT_EQ(writesTo(0x4082), before + 1);

  // Marks where the trace stands, so that the search below sees only the lines of the next update.
  auto before_lines = traces().size();
  plist::Dictionary change;
  // Against the stored a=1, b=2 this keeps a, changes b to 3 and adds c, so the description must
  // contain both a changed and an added entry.
  change.set("buttons", Value::dict({{"a", 1}, {"b", 3}, {"c", 4}}));
  EXPECT_TRUE(store().updateSettingsByDevicePidUnitIdPreferences(0x4082, 0, change));
  auto lines = traces();
  std::vector<std::string> logged(lines.begin() + static_cast<long>(before_lines), lines.end());
  auto has = [&](const std::string& text) {
    for (const auto& line : logged)
      if (line.find(text) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(has("-- setting buttons has changed."));
  EXPECT_TRUE(has("-- description of changes:"));
  EXPECT_TRUE(has("type = changed;"));
  EXPECT_TRUE(has("type = added;"));
  auto file = readFile(0x4082);
  EXPECT_EQ(file.getInteger("pointerSpeed"), 5);
  EXPECT_EQ(Value(*file.getDict("buttons")), Value::dict({{"a", 1}, {"b", 3}, {"c", 4}}));
}

TEST_F(SettingsStoreTest, SecretValuesNeverReachTheLog) {
  store().accessGlobalSettings();
  plist::Dictionary secret;
  secret.set("accountPassword", "hunter2-very-secret");
  secret.set("sso", Value::dict({{"refreshToken", "tok-123456"}, {"user", "u"}}));
  // The first update logs the secrets as new keys and the next one as changed values, nested ones
  // included. The device updates then take the same content through the other path.
  store().updateGlobalSettings(secret);
  secret.set("accountPassword", "changed-secret-value");
  secret.set("sso", Value::dict({{"refreshToken", "tok-abcdef"}, {"user", "v"}}));
  store().updateGlobalSettings(secret);
  store().updateSettingsByDevicePidUnitIdPreferences(0x4082, 0, secret);
  store().updateSettingsByDevicePidUnitIdPreferences(0x4082, 0, *Value::dict({{"sso", Value::dict({{"refreshToken", "tok-zzz"}})}}).asDict());
  for (const auto& line : traces()) {
    EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
    EXPECT_EQ(line.find("changed-secret"), std::string::npos) << line;
    EXPECT_EQ(line.find("tok-"), std::string::npos) << line;
  }
  // Only the log hides the values; the file must hold them in full.
  EXPECT_EQ(readFile(0xFFFF).getString("accountPassword"), "changed-secret-value");
}

// The description of a change is logged a line at a time: its own line breaks start lines,
// a caller's never do, not even one written as a backslash and an n, at any depth.
TEST_F(SettingsStoreTest, DescriptionsOfChangesStartNoLineWithACallersText) {
  const std::string forged = "FORGED";
  // The texts hold a real line feed, a backslash and an n, two backslashes and an n, a carriage
  // return and a terminal escape sequence, each followed by the marker. The written-out forms
  // matter because a description that escapes line breaks and is then split at them could turn
  // them into real ones.
  const std::string texts[] = {"a\n" + forged, "a\\n" + forged, "a\\\\n" + forged, "a\r" + forged,
                               "a\x1b[2K" + forged};
  for (const auto& text : texts) {
    SCOPED_TRACE(text);
    const auto before = traces().size();
    // The first round adds the setting, the second changes its values, with the text used as key
    // and as value at several depths.
    for (int round = 0; round < 2; ++round) {
      plist::Dictionary change;
      change.set("buttons", Value::dict({{text, round},
                                         {"name", text + std::to_string(round)},
                                         {"inner", Value::dict({{"deeper", Value::dict({{text, text}, {"round", round}})}})}}));
      store().updateSettingsByDevicePidUnitIdPreferences(0x4082, 0, change);
    }
    auto lines = traces();
    bool described = false;
    for (auto line = lines.begin() + static_cast<long>(before); line != lines.end(); ++line) {
      const std::string message = line->substr(line->find(": ") + 2);  // after the tag
      described = described || message == "-- description of changes:";
      // The cast is needed where char is signed: bytes from 0x80 up would be negative there and
      // count as control characters.
      EXPECT_TRUE(std::none_of(message.begin(), message.end(), [](char c) { return (unsigned char)c < 0x20; }))
          << message;
      // The marker must not be the first thing after the indentation. For a line without it,
      // find() gives npos, which differs from the position of the first visible character.
      EXPECT_NE(message.find_first_not_of(' '), message.find(forged)) << message;
    }
    // Without this the loop would pass just as well if nothing had been described at all.
    EXPECT_TRUE(described);
  }
}

TEST_F(SettingsStoreTest, WritesStayOrderedAndTheLastStateWins) {
  store().accessGlobalSettings();
  for (int i = 0; i < 200; ++i) store().updateGlobalSettings(*Value::dict({{"counter", i}}).asDict());
  EXPECT_EQ(readFile(0xFFFF).getInteger("counter"), 199);
  // Destroying the store carries out what is still queued.
  for (int i = 200; i < 300; ++i) store().updateGlobalSettings(*Value::dict({{"counter", i}}).asDict());
  // The path below is written out because fileOf() would build a new store. What is read is then
  // what the destroyed store left behind.
  store_.reset();
  auto value = plist::readPropertyListFile(settingsFolder() / "com.corvane.manager.setting.ffff.plist");
  ASSERT_TRUE(value.ok());
  EXPECT_EQ(value->asDict()->getInteger("counter"), 299);
}

// Updates of thousands of keys, half of them stored already, for a device and for the
// global settings: stored keys keep their place and take the new value, the new ones
// follow in the caller's order, nothing else is touched.
TEST_F(SettingsStoreTest, LargeUpdatesReplaceStoredKeysInPlaceAndAppendNewOnes) {
  classes_->defaults[0x4082] = *Value::dict({{"pointerSpeed", 5}}).asDict();
  constexpr int kKeys = 4000;
  for (std::uint32_t pid : {0x4082u, 0xFFFFu}) {
    SCOPED_TRACE(pid);
    plist::Dictionary first;
    for (int i = 0; i < kKeys; ++i) first.set("key" + std::to_string(i), i);
    if (pid == 0xFFFF) {
      store().accessGlobalSettings();
      ASSERT_TRUE(store().updateGlobalSettings(first));
    } else {
      ASSERT_TRUE(store().updateSettingsByDevicePidUnitIdPreferences(pid, 0, first));
    }
    const std::vector<std::string> storedKeys = readFile(pid).keys();

    plist::Dictionary second;
    // Covers key2000 to key5999: the first 2000 are stored already and get negative values, the
    // other 2000 are new.
    for (int i = kKeys / 2; i < kKeys + kKeys / 2; ++i) second.set("key" + std::to_string(i), -i);
    if (pid == 0xFFFF) {
      ASSERT_TRUE(store().updateGlobalSettings(second));
    } else {
      ASSERT_TRUE(store().updateSettingsByDevicePidUnitIdPreferences(pid, 0, second));
    }
    auto file = readFile(pid);
    auto keys = file.keys();
    ASSERT_EQ(keys.size(), storedKeys.size() + kKeys / 2);
    EXPECT_TRUE(std::equal(storedKeys.begin(), storedKeys.end(), keys.begin()));
    for (int i = 0; i < kKeys + kKeys / 2; ++i) {
      const std::string key = "key" + std::to_string(i);
      // Keys below 2000 keep i, the rest hold -i. The fallback 12345 lies outside all expected
      // values, so a missing key cannot pass for a stored one.
      ASSERT_EQ(file.getInteger(key, 12345), i < kKeys / 2 ? i : -i) << key;
      if (i >= kKeys) {
        // key4000 must come directly after the last key stored before, key4001 next, and so on.
        ASSERT_EQ(keys[storedKeys.size() + static_cast<std::size_t>(i - kKeys)], key);
      }
    }
  }
  EXPECT_EQ(readFile(0x4082).getInteger("pointerSpeed"), 5);
  EXPECT_TRUE(readFile(0xFFFF).getBool("mouseScrolling"));
}

TEST_F(SettingsStoreTest, FoldingEdgeCases) {
  classes_->unitKeys[0xB023] = corv::testing::dravikUnitKeys();
  classes_->unitKeys[0x4054] = corv::testing::dravikUnitKeys();
  plist::Dictionary dict = *Value::dict({{"shared", 1}}).asDict();
  store().foldUnitIdSettingsForPidUnitID(dict, 0xB023, 5);
  // Folding creates the entry of the unit even if there is no unit-specific key to move.
  EXPECT_EQ(Value(dict), Value::dict({{"shared", 1}, {"unitIdSettings", Value::dict({{"0x0005", Value::dict({})}})}}));
  dict.set("hostsInfo", "h");
  store().foldUnitIdSettingsForPidUnitID(dict, 0xB023, 5);
  // Folding an already folded dictionary must change nothing; in particular, the second pass must
  // not empty the entry that holds hostsInfo.
  auto once = dict;
  store().foldUnitIdSettingsForPidUnitID(dict, 0xB023, 5);
  EXPECT_EQ(Value(dict), Value(once));
  // The device class does list unit keys for 0x4054, yet the store treats this product as having
  // none, so folding leaves hostsInfo at the top level.
  EXPECT_FALSE(store().hasUnitIdSettings(0x4054));
  plist::Dictionary never = *Value::dict({{"hostsInfo", "h"}}).asDict();
  store().foldUnitIdSettingsForPidUnitID(never, 0x4054, 5);
  EXPECT_EQ(Value(never), Value::dict({{"hostsInfo", "h"}}));
  plist::Dictionary plain = *Value::dict({{"a", 1}}).asDict();
  store().unFoldUnitIdSettingsForPidUnitID(plain, 0xB023, 5);
  EXPECT_EQ(Value(plain), Value::dict({{"a", 1}}));
}

TEST(SettingsKeyPaths, ChangeAndRemoveByKeyPath) {
  plist::Dictionary dict = *Value::dict({{"a", Value::dict({{"b", Value::dict({{"c", 1}})}})}, {"top", 2}, {"n", 3}}).asDict();
  // The strings lead down level by level, and the entries of the closing dictionary are set where
  // they end, here turning c from 1 into 5. Missing levels are not created, and a value that is no
  // dictionary is not replaced.
  QBSettingsManager::changeSettingsInDictionaryKeys(dict, plist::Array{"a", "b", Value::dict({{"c", 5}})});
  QBSettingsManager::changeSettingsInDictionaryKeys(dict, plist::Array{"a", 7, "b", Value::dict({{"d", 6}})});  // non-strings passed over
  QBSettingsManager::changeSettingsInDictionaryKeys(dict, plist::Array{"a", "missing", Value::dict({{"x", 1}})});
  QBSettingsManager::changeSettingsInDictionaryKeys(dict, plist::Array{Value::dict({{"x", 1}})});  // top level
  QBSettingsManager::changeSettingsInDictionaryKeys(dict, plist::Array{"n", "deeper", Value::dict({{"x", 1}})});  // n is no dictionary
  EXPECT_EQ(Value(dict), Value::dict({{"a", Value::dict({{"b", Value::dict({{"c", 5}, {"d", 6}})}})}, {"top", 2}, {"n", 3}, {"x", 1}}));
  QBSettingsManager::removeSettingsInDictionaryKeys(dict, Value("top"));
  // In a removal path the last string is the key to remove, so c goes and its neighbour d stays.
  // An empty path and a value that is neither string nor array are ignored.
  QBSettingsManager::removeSettingsInDictionaryKeys(dict, Value::array({"a", "b", "c"}));
  QBSettingsManager::removeSettingsInDictionaryKeys(dict, Value::array({}));
  QBSettingsManager::removeSettingsInDictionaryKeys(dict, Value(5));
  EXPECT_EQ(Value(dict), Value::dict({{"a", Value::dict({{"b", Value::dict({{"d", 6}})}})}, {"n", 3}, {"x", 1}}));
}

TEST(TaskDefaults, ReplacementEntriesForAWithdrawnTask) {
  auto assignment = [](std::int64_t current) { return Value::dict({{"currentAssignment", current}}); };
  Value settings = Value::dict({{"controlIDPreferences",
                                 Value::dict({
                                     {"80", Value::dict({{"currentAssignment", 222},
                                                         {"assignments", Value::dict({{"0x1f4", Value::dict({{"default", true}})},
                                                                                      {"0xde", Value::dict({{"default", false}})}})}})},
                                     {"81", Value::dict({{"currentAssignment", 222},
                                                         {"assignments", Value::dict({{"0xde", Value::dict({})}})}})},
                                     {"82", Value::dict({{"currentAssignment", 500},
                                                         {"assignments",
                                                          Value::dict({{"0x1f4", Value::dict({{"assignments", Value::dict({{"0xc4", Value::dict({{"default", true}})}})},
                                                                                             {"currentAssignments",
                                                                                              Value::dict({{"left", assignment(222)},
                                                                                                           {"right", assignment(56)}})}})}})}})},
                                     {"83", Value::dict({{"currentAssignment", 56},
                                                         {"assignments", Value::dict({{"0x1f4", Value::dict({{"assignments", Value::dict({{"0xc4", Value::dict({{"default", true}})}})},
                                                                                                            {"currentAssignments", Value::dict({{"up", assignment(222)}})}})}})}})},
                                 })}});
  // Task 222 is 0xde. In "80" it is current, and the default there, 0x1f4, gives 500. In "81" it
  // is current without a default, so there is no entry. In "82" the current task 500 has nested
  // choices, of which only left is 222 and gets 0xc4. In "83" the nested 222 belongs to 0x1f4,
  // which is not the current task 56, so it is left alone.
  auto entries = QBSettingsManager::changedDefaultTaskArrayForTaskForSettings(222, *settings.asDict());
  ASSERT_EQ(entries.size(), 2u) << corv::description(Value(entries));
  // Entries have the same form that changeSettingsInDictionaryKeys takes: a path of keys, then the
  // values to set.
  EXPECT_EQ(entries[0], Value::array({"controlIDPreferences", "80", Value::dict({{"currentAssignment", 500}})}));
  EXPECT_EQ(entries[1], Value::array({"controlIDPreferences", "82", "assignments", "0x1f4", "currentAssignments", "left",
                                      Value::dict({{"currentAssignment", 0xc4}})}));
  EXPECT_TRUE(QBSettingsManager::changedDefaultTaskArrayForTaskForSettings(222, plist::Dictionary()).empty());
  EXPECT_EQ(QBSettingsManager::defaultTaskSettingsForKey(*settings.asDict()->getDict("controlIDPreferences"), "81"),
            std::nullopt);
}

}  // namespace
