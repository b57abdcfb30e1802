// The backup orchestrator over an in-memory data service, a provider with made-up records and
// a hand-driven timer clock: what each event stores and what each completion receives.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CrossPlatform/ssoutil/src/ManualTimerClock.h"
#include "CrossPlatform/ssoutil/src/ssoBackup.h"
#include "CrossPlatform/ssoutil/tests/BackupFakes.h"
#include "CrossPlatform/ssoutil/tests/ReasonLog.h"
#include "CrossPlatform/ssoutil/tests/ScratchFolder.h"

namespace corv::ssoUtil {
namespace {

using namespace testing;

// Paths carry the product in hexadecimal without a prefix, so this one appears as "4082" and not
// as 16514.
constexpr std::uint32_t kMouse = 0x4082;
constexpr std::uint32_t kKeyboard = 0x4083;
const std::string kComputer = "b58c33863e6140b2b32cb7a9405ecae0";

// A complete orchestrator with its surroundings: a scratch folder that plays the system's files, a
// clock that moves on request, the fakes and a log of completions. The flags leave single clients
// unregistered, to test how their absence is reported.
struct Rig {
  explicit Rig(bool withIdentity = true, bool withData = true, bool withProvider = true) {
    // These files feed the machine's identity: the version becomes the second path component,
    // vendor and product name become parts of the last.
    root.write("etc/os-release", "VERSION_ID=\"12\"\n");
    root.write("sys/class/dmi/id/sys_vendor", "Made-up Systems\n");
    root.write("sys/class/dmi/id/product_name", "Tower\n");
    ssoBackup::Environment environment;
    environment.timerClock = &clock;
    environment.now = [this] {
      std::lock_guard lock(nowMutex);
      return now;
    };
    // The host name contains a "/" on purpose: left as it is, it would add a component to the
    // backup path. The stored path has "Quill Desk-2".
    environment.identitySources = {root.path(), {}, [] { return std::string("Quill Desk/2"); }};
    backup = std::make_unique<ssoBackup>(environment);
    if (withIdentity) backup->registerInterface(static_cast<sso::cidp*>(&identity));
    if (withData) backup->registerInterface(static_cast<sso::ssodata*>(&data));
    if (withProvider) backup->registerInterface(static_cast<ssoBackup::setting_interface*>(&provider));
    provider.settings[{kMouse, 1}] = R"({"mouse":1})";
    provider.settings[{kKeyboard, 2}] = R"({"keyboard":1})";
  }

  ssoBackup::completion reportAs(const std::string& label) {
    return [this, label](const ssoBackup::result& r) {
      // Gives "label code message". An empty message leaves a trailing space, which is why
      // expected successes read "a2 200 ".
      log.add(label + " " + std::to_string(r.code) + " " + r.message);
    };
  }
  // Takes a plain number so that tests can also pass values outside the enumeration.
  void event(std::uint32_t event, std::uint32_t productId, std::uint32_t unitId, const std::string& label) {
    backup->handleEvent(static_cast<ssoBackup::BackupEvent>(event), kComputer, productId, unitId, reportAs(label));
  }
  void change(std::uint32_t productId, std::uint32_t unitId, const std::string& label) {
    event(ssoBackup::settingsChange, productId, unitId, label);
  }
  // Lets `waiting` pending changes reach their wait, then moves the clock.
  void advance(double seconds, std::size_t waiting = 1) {
    // A timer works out its deadline on its own thread from the clock's current time. Moving the
    // clock by 60 before that thread got there would put the deadline at 120, and the backup would
    // not come due.
    ASSERT_TRUE(clock.waitForWaiters(waiting));
    clock.advance(std::chrono::duration<double>(seconds));
  }
  void waitFor(std::size_t reports) { ASSERT_TRUE(log.waitFor(reports)) << "reports: " << log.entries().size(); }
  std::vector<std::string> reports() {
    auto entries = log.entries();
    // Completions arrive from different timer threads in no fixed order, so they are compared
    // sorted.
    std::sort(entries.begin(), entries.end());
    return entries;
  }
  std::vector<std::string> stores() {
    std::vector<std::string> stored;
    for (const auto& request : data.requests()) {
      // Drops the six characters of "store " and leaves the path. Refused stores are included, as
      // the service logs a request before it answers.
      if (request.starts_with("store ")) stored.push_back(request.substr(6));
    }
    return stored;
  }

  ScratchFolder root;
  ManualTimerClock clock;
  std::mutex nowMutex;
  // Fixed so that the time component of a stored path is known in advance; it ends in T081530Z.
  std::chrono::system_clock::time_point now = std::chrono::system_clock::from_time_t(1664784930);
  FreshTokenIdentity identity;
  InMemoryDataService data;
  RecordingProvider provider;
  ReasonLog log;
  // Declared last and so destroyed first: its destructor ends pending timers, whose completions
  // still use the clock, the fakes and the log.
  std::unique_ptr<ssoBackup> backup;
};

struct EventCase {
  const char* what;
  std::function<void(Rig&)> script;
  std::vector<std::string> reports;  // sorted
  // Counts attempts, not records kept.
  std::size_t stores;
};

TEST(BackupOrchestrator, EventsStoreWhatTheirDeviceAndTheSnapshotCallFor) {
  const std::vector<EventCase> cases{
      {"a second change within the debounce supersedes the first; one backup follows",
       [](Rig& r) {
         // The first change is due at 60. The second arrives at 30, ends the first and is due at
         // 90, which the later step of 60 reaches exactly.
         r.change(kMouse, 1, "a1");
         r.advance(30);
         r.change(kMouse, 1, "a2");
         r.waitFor(1);
         r.advance(60);
         r.waitFor(2);
       },
       {"a1 0 SSB004 Timer extended", "a2 200 "},
       1},
      {"two devices changed in the window are both backed up",
       [](Rig& r) {
         r.change(kMouse, 1, "mouse");
         r.change(kKeyboard, 2, "keyboard");
         // Each device has its own timer, so both must be waiting before the clock moves, or the
         // late one would miss its deadline.
         r.advance(60, 2);
         r.waitFor(2);
       },
       {"keyboard 200 ", "mouse 200 "},
       2},
      {"closing the window backs a pending change up at once",
       [](Rig& r) {
         // The clock stands still here, so only the closing window can have caused the backup. One
         // store serves both completions.
         r.change(kMouse, 1, "change");
         r.event(ssoBackup::userInterfaceClosed, 0, 0, "close");
         r.waitFor(2);
       },
       {"change 200 ", "close 200 "},
       1},
      {"every flush event with nothing pending",
       [](Rig& r) {
         r.event(ssoBackup::userInterfaceClosed, 0, 0, "close");
         r.event(ssoBackup::deviceSelector, 0, 0, "selector");
         r.event(ssoBackup::userInterfaceBackupPage, 0, 0, "page");
       },
       {"close 0 SSB002 No changes pending", "page 0 SSB002 No changes pending",
        "selector 0 SSB002 No changes pending"},
       0},
      {"a manual backup ends its own device's change, stores despite the snapshot, and leaves another's",
       [](Rig& r) {
         // With the snapshot equal to the settings a timeout would store nothing; the manual
         // backup has to store all the same.
         r.provider.snapshots[{kMouse, 1}] = r.provider.settings[{kMouse, 1}];
         r.change(kMouse, 1, "mouse");
         r.change(kKeyboard, 2, "keyboard");
         r.event(ssoBackup::manualBackup, kMouse, 1, "manual");
         r.waitFor(2);
         // Only the keyboard's timer is left to wait for, since the manual backup ended the
         // mouse's.
         r.advance(60);
         r.waitFor(3);
       },
       {"keyboard 200 ", "manual 200 ", "mouse 0 SSB004 Manual Backup"},
       2},
      {"an account verification ends only its own device's change",
       [](Rig& r) {
         r.change(kKeyboard, 2, "keyboard");
         r.event(ssoBackup::accountVerification, kMouse, 1, "verified");
         r.waitFor(1);
         // Shows that the keyboard's change survived the verification: had it been ended, closing
         // would report SSB002 instead of 200.
         r.event(ssoBackup::userInterfaceClosed, 0, 0, "close");
         r.waitFor(3);
       },
       {"close 200 ", "keyboard 200 ", "verified 200 "},
       2},
      {"a timeout whose settings equal the snapshot stores nothing",
       [](Rig& r) {
         r.provider.snapshots[{kMouse, 1}] = r.provider.settings[{kMouse, 1}];
         // Raised directly instead of through a timer, so the completion has run by the time the
         // call returns and no wait is needed.
         r.event(ssoBackup::timeout, kMouse, 1, "timeout");
       },
       {"timeout 0 SSB008 Settings match snapshot"},
       0},
      {"a timeout without a snapshot stores without comparing, and the upload becomes the snapshot",
       [](Rig& r) {
         r.event(ssoBackup::timeout, kMouse, 1, "timeout");
         // Zero calls prove that the empty snapshot was noticed before the provider was asked to
         // compare.
         EXPECT_EQ(r.provider.matchCalls, 0);
         EXPECT_EQ(r.provider.snapshots[std::make_pair(kMouse, 1u)], R"({"mouse":1})");
       },
       {"timeout 200 "},
       1},
      {"a failed store is retried by the next timeout with the same settings",
       [](Rig& r) {
         r.data.storeFailures.push_back({503, "HTTP503 busy"});
         r.event(ssoBackup::timeout, kMouse, 1, "first");
         // Had the failed upload been written as the snapshot, the second timeout would find a
         // match and the settings would stay unsaved. Both attempts count, hence two stores.
         EXPECT_EQ(r.provider.snapshots[std::make_pair(kMouse, 1u)], "");
         r.event(ssoBackup::timeout, kMouse, 1, "second");
       },
       {"first 503 HTTP503 busy", "second 200 "},
       2},
      {"an empty record",
       [](Rig& r) {
         // An empty record ends the backup before a store is sent, so it cannot take the place of
         // a good one.
         r.provider.settings[{kMouse, 1}] = "";
         r.event(ssoBackup::manualBackup, kMouse, 1, "manual");
       },
       {"manual 500 SSB500 Backup corrupted"},
       0},
      {"the identity client's failure",
       [](Rig& r) {
         // The identity client's code and message reach the completion unchanged, and the data
         // service is not asked to store.
         r.identity.answer = {601, "CIDP601 no refresh token"};
         r.event(ssoBackup::manualBackup, kMouse, 1, "manual");
       },
       {"manual 601 CIDP601 no refresh token"},
       0},
      {"unknown events",
       [](Rig& r) {
         // 0 and 8 lie just outside the valid events, 1 to 7.
         r.event(0, kMouse, 1, "zero");
         r.event(8, kMouse, 1, "eight");
       },
       {"eight 600 SSB001 Unknown event type", "zero 600 SSB001 Unknown event type"},
       0},
      {"the orchestrator's end ends a pending change",
       [](Rig& r) {
         r.change(kMouse, 1, "change");
         // The clock has not moved, so the change cannot have run out; its report comes from the
         // destructor.
         r.backup.reset();
       },
       {"change 0 SSB004 destruction"},
       0},
  };
  for (const EventCase& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig;
    c.script(rig);
    // Destroying the orchestrator waits for its timer threads, so no report can still be on its
    // way when the log is read.
    rig.backup.reset();
    EXPECT_EQ(rig.reports(), c.reports);
    EXPECT_EQ(rig.stores().size(), c.stores);
  }
}

TEST(BackupOrchestrator, StoresUnderThePathOfThisComputerWithTheAccessToken) {
  Rig rig;
  // The expected path shows how the parts are formed: system and version, computer, product in
  // hexadecimal, a literal 0, the time, then the machine name with its "/" turned into "-".
  rig.event(ssoBackup::manualBackup, kMouse, 1, "manual");
  EXPECT_EQ(rig.stores(), std::vector<std::string>{"Linux/12/" + kComputer +
                                                   "/4082/0/20221003T081530Z/Quill Desk-2::Made-up Systems::Tower::?"});
  EXPECT_EQ(rig.data.records.begin()->second, R"({"mouse":1})");
  ASSERT_FALSE(rig.data.tokens.empty());
  // The access token is expected here, not the id token, which the identity fake hands out beside
  // it.
  EXPECT_EQ(rig.data.tokens.front(), "at-91b7");
  // Request 0 is the store; the listing that prepares the pruning follows it. The star in place of
  // the version lets backups made before a system upgrade be pruned too.
  EXPECT_EQ(rig.data.requests().at(1), "list Linux/*/" + kComputer + "/4082/*/*");
}

TEST(BackupOrchestrator, MissingInterfacesEndEveryOperation) {
  struct Case {
    bool identity, data, provider;
    std::string backup;
    std::string restore;
  };
  const std::vector<Case> cases{
      {true, true, false, "600 SSB005 No settings interface", "600 SSB005 No settings interface"},
      {false, true, true, "600 SSB006 No cidp interface", "600 SSB006 No cidp interface"},
      {true, false, true, "600 SSB007 No ssodata interface", "600 SSB007 No ssodata interface"},
  };
  for (const Case& c : cases) {
    Rig rig(c.identity, c.data, c.provider);
    rig.event(ssoBackup::manualBackup, kMouse, 1, "backup");
    // No wait is needed: a missing client is reported before the call returns.
    rig.backup->handleRestoreEvent(ssoBackup::perDeviceByPath, "R1", "/a/b", kComputer, kMouse, 1,
                                   rig.reportAs("restore"));
    EXPECT_EQ(rig.reports(), (std::vector<std::string>{"backup " + c.backup, "restore " + c.restore}));
  }
}

std::string pathAt(const std::string& version, const std::string& time, const std::string& product = "4082") {
  // The layout of a real backup path, so that pruning finds the time in its usual component; only
  // the version, time and product vary.
  return "Linux/" + version + "/" + kComputer + "/" + product + "/0/" + time + "/N::M::T::?";
}

TEST(BackupOrchestrator, KeepsTheFiveNewestBackupsAcrossSystemVersions) {
  Rig rig;
  const std::vector<std::string> nine{
      pathAt("9", "20210101T000000Z"),  pathAt("9", "20210102T000000Z"),  pathAt("9", "20210103T000000Z"),
      pathAt("9", "20210104T000000Z"),  pathAt("9", "20210105T000000Z"),  pathAt("10", "20220101T000000Z"),
      pathAt("10", "20220102T000000Z"), pathAt("10", "20220103T000000Z"),
  };
  // Five backups of version 9 and three newer ones of version 10. As text "Linux/10" sorts before
  // "Linux/9", so a listing in name order is not in order of age. Deleting its first four entries
  // would remove the three newer backups and the one just stored.
  for (const auto& path : nine) rig.data.records[path] = "{}";
  const std::string otherProduct = pathAt("12", "20200101T000000Z", "4083");
  // Older than all the others, yet it must stay, because the pruning pattern names product 4082.
  rig.data.records[otherProduct] = "{}";
  rig.event(ssoBackup::manualBackup, kMouse, 1, "manual");
  const std::vector<std::string> left = rig.data.names();
  // The new backup makes nine of this product. Five remain, and the other product's record is the
  // sixth.
  ASSERT_EQ(left.size(), 6u) << ::testing::PrintToString(left);
  // The four oldest go; the fifth of version 9 and the three of version 10 stay beside the new
  // one.
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(std::count(left.begin(), left.end(), nine[i]), 0) << nine[i];
  for (std::size_t i = 4; i < nine.size(); ++i) EXPECT_EQ(std::count(left.begin(), left.end(), nine[i]), 1) << nine[i];
  EXPECT_EQ(std::count(left.begin(), left.end(), rig.stores().front()), 1);
  EXPECT_EQ(std::count(left.begin(), left.end(), otherProduct), 1);
}

struct RestoreCase {
  const char* what;
  std::uint32_t event;
  std::string path;
  // Without a value the service lists its own records; with one it returns this text unchanged.
  std::optional<std::string> listing;
  // Empty when the restore must end before a fetch is sent.
  std::vector<std::string> fetched;
  std::string report;
};

TEST(BackupOrchestrator, RestoresTheChosenBackup) {
  const std::string restored = "200 Device settings restored successfully";
  const std::vector<RestoreCase> cases{
      {"by path, without its leading slash", ssoBackup::perDeviceByPath,
       "/Linux/12/C1/abc/0/20221003T081530Z/N", std::nullopt, {"fetch Linux/12/C1/abc/0/20221003T081530Z/N"},
       restored},
      {"a path that is not stored", ssoBackup::perDeviceByPath, "x/y", std::nullopt, {"fetch x/y"},
       "404 HTTP404 not found"},
      {"the newest but one of three", ssoBackup::perDeviceMostRecent, "", R"(["/x","/y","/z"])", {"fetch y"}, restored},
      {"the only one", ssoBackup::perDeviceMostRecent, "", R"(["/a/b"])", {"fetch a/b"}, restored},
      {"none", ssoBackup::perDeviceMostRecent, "", "[]", {}, "404 SSB404 No match backup found"},
      {"a null listing", ssoBackup::perDeviceMostRecent, "", "null", {}, "404 SSB404 No match backup found"},
      {"not JSON", ssoBackup::perDeviceMostRecent, "", "<html>", {}, "417 SSB417 Backup paths misformated"},
      {"no path strings", ssoBackup::perDeviceMostRecent, "", "[1,2]", {}, "417 SSB417 Backup paths misformated"},
      {"an object", ssoBackup::perDeviceMostRecent, "", R"({"a":"/a"})", {}, "417 SSB417 Backup paths misformated"},
      {"compatible backups of a device", ssoBackup::perDeviceCompatible, "/a", std::nullopt, {},
       "600 SSB001 Unknown event type"},
      {"compatible backups of all devices", ssoBackup::allDeviceCompatible, "/a", std::nullopt, {},
       "600 SSB001 Unknown event type"},
  };
  for (const RestoreCase& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig;
    // Of the listing "/x", "/y", "/z" only "y" is stored, so picking a different entry would end
    // in 404.
    for (const char* name : {"Linux/12/C1/abc/0/20221003T081530Z/N", "y", "a/b"}) rig.data.records[name] = "rec";
    rig.data.listingReply = c.listing;
    rig.backup->handleRestoreEvent(static_cast<ssoBackup::RestoreEvent>(c.event), "R1", c.path, kComputer, kMouse, 1,
                                   rig.reportAs("restore"));
    std::vector<std::string> fetched;
    for (const auto& request : rig.data.requests()) {
      if (request.starts_with("fetch ")) fetched.push_back(request);
    }
    EXPECT_EQ(fetched, c.fetched);
    EXPECT_EQ(rig.reports(), std::vector<std::string>{"restore " + c.report});
    if (c.event == ssoBackup::perDeviceMostRecent) {
      // System and version are stars here, unlike in the pruning pattern, which fixes the system:
      // a most-recent restore also considers backups made under another one.
      EXPECT_EQ(rig.data.requests().front(), "list */*/" + kComputer + "/4082/1/*/*");
    }
  }
}

TEST(BackupOrchestrator, CancelsOnlyARestoreWhoseRecordIsBeingImported) {
  Rig rig;
  rig.data.records["a/b"] = "rec";
  // Asked before the fetch: nothing is importing under that token yet.
  rig.backup->abortEvent("R1");
  std::vector<bool> seen;
  // Runs while the provider imports, when the restore's token is on record and a cancellation can
  // be accepted.
  rig.provider.duringImport = [&](const std::string& token) {
    seen.push_back(rig.backup->isAbortRequested(token));
    rig.backup->abortEvent(token);
    seen.push_back(rig.backup->isAbortRequested(token));
    seen.push_back(rig.backup->isAbortRequested(token));
  };
  rig.backup->handleRestoreEvent(ssoBackup::perDeviceByPath, "R1", "a/b", kComputer, kMouse, 1, rig.reportAs("r"));
  // The first false shows that the early request left no trace. The accepted one is then reported
  // once, and asking consumes it, so the third answer is false again.
  EXPECT_EQ(seen, (std::vector<bool>{false, true, false}));
  // The import has reported: its token is no longer recorded.
  rig.backup->abortEvent("R1");
  EXPECT_FALSE(rig.backup->isAbortRequested("R1"));
  // The record reached the provider once; a cancellation is a flag for the importer to query and
  // does not undo the hand-over.
  EXPECT_EQ(rig.provider.restored, std::vector<std::string>{"rec"});
}

TEST(BackupOrchestrator, EventNames) {
  EXPECT_EQ(ssoBackup::getEventName(ssoBackup::manualBackup), "manualBackup");
  EXPECT_EQ(ssoBackup::getEventName(ssoBackup::timeout), "timeout");
  // A value outside the enumeration gives an empty name instead of an error.
  EXPECT_EQ(ssoBackup::getEventName(static_cast<ssoBackup::BackupEvent>(8)), "");
  EXPECT_EQ(ssoBackup::getRestoreEventName(ssoBackup::perDeviceMostRecent), "perDeviceMostRecent");
  EXPECT_EQ(ssoBackup::getRestoreEventName(static_cast<ssoBackup::RestoreEvent>(0)), "");
}

}  // namespace
}  // namespace corv::ssoUtil
