#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <condition_variable>

#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>

#include "Platform/ipc/tests/BusAddressValue.h"
#include "Platform/secrets/BackgroundSecretStore.h"
#include "Platform/secrets/DefaultSecretStore.h"
#include "Platform/secrets/FallbackSecretStore.h"
#include "Platform/secrets/FileSecretStore.h"
#include "Platform/secrets/tests/Settle.h"
#include "testing/FileModes.h"

namespace secrets {
namespace {

namespace fs = std::filesystem;

class FileSecretStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/secrets-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root = pattern;
    path = root / "store" / "secrets";
  }
  void TearDown() override { fs::remove_all(root); }

  fs::path root, path;
};

void ExpectKeepsValues(SecretStore& store) {
  EXPECT_EQ(store.Get("a"), std::nullopt);
  store.Put("a", {1, 2, 3});
  store.Put("b", {});
  EXPECT_EQ(store.Get("a"), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(store.Get("b"), std::vector<uint8_t>{});
  store.Put("a", {9});
  EXPECT_EQ(store.Get("a"), std::vector<uint8_t>{9});
  store.Remove("a");
  store.Remove("never there");
  EXPECT_EQ(store.Get("a"), std::nullopt);
}

TEST(MemorySecretStoreTest, KeepsValuesByName) {
  MemorySecretStore store;
  ExpectKeepsValues(store);
}

TEST_F(FileSecretStoreTest, KeepsValuesByNameInAPrivateFile) {
  corv::testing::ScopedUmask umask(0);
  FileSecretStore store(path);
  ExpectKeepsValues(store);
  EXPECT_EQ(corv::testing::permissionBits(path), 0600);
  EXPECT_EQ(corv::testing::permissionBits(path.parent_path()), 0700);
  store.Put("device-1", {0xAB, 0xCD});
  FileSecretStore again(path);
  EXPECT_EQ(again.Get("device-1"), (std::vector<uint8_t>{0xAB, 0xCD}));
}

TEST_F(FileSecretStoreTest, ACorruptFileReadsAsEmptyAndIsReplaced) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "no-space-here\nx !!\ny ***\n";
  FileSecretStore store(path);
  EXPECT_EQ(store.Get("x"), std::nullopt);
  EXPECT_EQ(store.Get("y"), std::nullopt);
  store.Put("z", {7});
  EXPECT_EQ(store.Get("z"), std::vector<uint8_t>{7});
}

TEST_F(FileSecretStoreTest, RefusesNamesThatWouldBreakItsLines) {
  FileSecretStore store(path);
  for (const char* name : {"", "a b", "a\nb"}) EXPECT_THROW(store.Put(name, {1}), std::runtime_error) << name;
}

TEST_F(FileSecretStoreTest, WithoutASecretServiceTheDefaultStoreIsTheFile) {
  // A session bus nobody listens on.
  ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + ipc::testing::BusAddressValue((root / "no-bus").string())).c_str(), 1);
  auto store = OpenDefaultSecretStore(path);
  store->Put("device-1", {0x01});
  ASSERT_TRUE(testing::settle(*store));
  EXPECT_EQ(FileSecretStore(path).Get("device-1"), std::vector<uint8_t>{0x01});
  EXPECT_EQ(store->Get("device-1"), std::vector<uint8_t>{0x01});
}

// A Secret Service that answers but keeps nothing: every store and removal is refused, a
// lookup finds nothing or fails.
class RefusingStore final : public SecretStore {
 public:
  explicit RefusingStore(bool lookupsFail = false) : lookupsFail_(lookupsFail) {}
  std::optional<std::vector<uint8_t>> Get(const std::string&) override {
    if (lookupsFail_) throw std::runtime_error("looking up: no such collection");
    return std::nullopt;
  }
  void Put(const std::string&, const std::vector<uint8_t>&) override {
    throw std::runtime_error("Object does not exist at path /org/freedesktop/secrets/collection/login");
  }
  void Remove(const std::string&) override { throw std::runtime_error("removing: no such collection"); }

 private:
  bool lookupsFail_;
};

TEST_F(FileSecretStoreTest, WhatAWorkingServiceKeepsStaysOutOfTheFile) {
  auto service = std::make_unique<MemorySecretStore>();
  MemorySecretStore* kept = service.get();
  FallbackSecretStore store(std::move(service), std::make_unique<FileSecretStore>(path));
  ExpectKeepsValues(store);
  store.Put("refresh_token", {0x52});
  EXPECT_EQ(kept->Get("refresh_token"), std::vector<uint8_t>{0x52});
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(FileSecretStoreTest, WhatTheServiceRefusesIsKeptInTheFileAndReadBackAfterARestart) {
  for (bool lookupsFail : {false, true}) {
    SCOPED_TRACE(lookupsFail ? "lookups fail too" : "lookups find nothing");
    fs::remove_all(path.parent_path());
    {
      FallbackSecretStore store(std::make_unique<RefusingStore>(lookupsFail), std::make_unique<FileSecretStore>(path));
      store.Put("refresh_token", {0x72, 0x31});
      EXPECT_EQ(store.Get("refresh_token"), (std::vector<uint8_t>{0x72, 0x31}));
    }
    EXPECT_EQ(corv::testing::permissionBits(path), 0600);
    // A new process opens the stores anew and finds the value.
    FallbackSecretStore again(std::make_unique<RefusingStore>(lookupsFail), std::make_unique<FileSecretStore>(path));
    EXPECT_EQ(again.Get("refresh_token"), (std::vector<uint8_t>{0x72, 0x31}));
    // A removal takes it from the file; the service's refusal is still reported.
    EXPECT_THROW(again.Remove("refresh_token"), std::runtime_error);
    EXPECT_EQ(FileSecretStore(path).Get("refresh_token"), std::nullopt);
  }
}

TEST_F(FileSecretStoreTest, AValueTheServiceLaterKeepsLeavesTheFile) {
  auto service = std::make_unique<MemorySecretStore>();
  MemorySecretStore* kept = service.get();
  FileSecretStore(path).Put("token", {0x01});
  FallbackSecretStore store(std::move(service), std::make_unique<FileSecretStore>(path));
  EXPECT_EQ(store.Get("token"), std::vector<uint8_t>{0x01});
  store.Put("token", {0x02});
  EXPECT_EQ(kept->Get("token"), std::vector<uint8_t>{0x02});
  EXPECT_EQ(FileSecretStore(path).Get("token"), std::nullopt);
}

TEST_F(FileSecretStoreTest, AValueNeitherStoreKeepsIsReportedAsNotKept) {
  // The file's folder cannot be made: a regular file stands where it would be.
  fs::create_directories(root);
  std::ofstream(root / "store") << "not a folder";
  FallbackSecretStore store(std::make_unique<RefusingStore>(), std::make_unique<FileSecretStore>(path));
  EXPECT_THROW(store.Put("refresh_token", {0x01}), std::runtime_error);
  EXPECT_EQ(store.Get("refresh_token"), std::nullopt);
}

// A Secret Service as a script: items it holds across restarts of the stores (shared by
// every double made from the same state), and which of its answers are refusals.
struct ServiceState {
  std::map<std::string, std::vector<uint8_t>> items;
  bool refusePut = false;
  bool refuseRemove = false;
  std::set<std::string> refusedNames;  // whose writes and removals it refuses (a locked collection's)
  int puts = 0;                        // the values it was asked to keep, kept or not
};

class ScriptedService final : public SecretStore {
 public:
  explicit ScriptedService(std::shared_ptr<ServiceState> state) : state_(std::move(state)) {}
  std::optional<std::vector<uint8_t>> Get(const std::string& name) override {
    auto found = state_->items.find(name);
    if (found == state_->items.end()) return std::nullopt;
    return found->second;
  }
  void Put(const std::string& name, const std::vector<uint8_t>& value) override {
    ++state_->puts;
    if (state_->refusePut || state_->refusedNames.count(name))
      throw std::runtime_error("Cannot create an item in a locked collection");
    state_->items[name] = value;
  }
  void Remove(const std::string& name) override {
    if (state_->refuseRemove || state_->refusedNames.count(name))
      throw std::runtime_error("Cannot delete an item in a locked collection");
    state_->items.erase(name);
  }

 private:
  std::shared_ptr<ServiceState> state_;
};

// The newest write wins, in this process and after a restart, whatever the service
// refuses; what no store could do is reported.
TEST_F(FileSecretStoreTest, TheNewestWriteWinsOverAServiceThatRefuses) {
  using Bytes = std::optional<std::vector<uint8_t>>;
  const std::vector<uint8_t> older{0x01}, newer{0x02};
  struct Case {
    const char* name;
    bool serviceHoldsOlder;  // the service keeps `older` from an earlier sign-in
    bool fileHoldsOlder;     // the file keeps `older` from an earlier refusal
    bool refusePut, refuseRemove, fileUnwritable;
    bool write;  // true: Put(newer); false: Remove
    bool reported;
    Bytes read;  // what reads give after the write, now and after a restart
    Bytes serviceHolds;
  } cases[] = {
      {"an old item, a refused put", true, false, true, false, false, true, false, newer, std::nullopt},
      {"an old item, a refused put and removal", true, false, true, true, false, true, false, newer, older},
      {"an old copy in the file, the service keeps the new one", false, true, false, false, false, true, false, newer,
       newer},
      {"a removal the service refuses", true, false, false, true, false, false, true, std::nullopt, older},
      {"a removal the service refuses, the file's copy too", true, true, true, true, false, false, true, std::nullopt,
       older},
      {"both stores refusing", true, false, true, true, true, true, true, older, older},
      {"both stores refusing a removal", true, false, true, true, true, false, true, older, older},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root);
    fs::create_directories(root);
    auto state = std::make_shared<ServiceState>();
    if (c.serviceHoldsOlder) state->items["token"] = older;
    if (c.fileHoldsOlder) FileSecretStore(path).Put("token", older);
    // A regular file where the file store's folder would be: nothing can be written there.
    if (c.fileUnwritable) std::ofstream(root / "store") << "not a folder";
    state->refusePut = c.refusePut;
    state->refuseRemove = c.refuseRemove;
    {
      FallbackSecretStore store(std::make_unique<ScriptedService>(state), std::make_unique<FileSecretStore>(path));
      bool reported = false;
      try {
        if (c.write) store.Put("token", newer);
        else store.Remove("token");
      } catch (const std::runtime_error&) {
        reported = true;
      }
      EXPECT_EQ(reported, c.reported);
      EXPECT_EQ(store.Get("token"), c.read);
    }
    // A new process opens the stores anew.
    FallbackSecretStore again(std::make_unique<ScriptedService>(state), std::make_unique<FileSecretStore>(path));
    EXPECT_EQ(again.Get("token"), c.read) << "after a restart";
    const auto held = state->items.find("token");
    EXPECT_EQ(held == state->items.end() ? Bytes() : Bytes(held->second), c.serviceHolds);
    if (!c.fileUnwritable && fs::exists(path)) { EXPECT_EQ(corv::testing::permissionBits(path), 0600); }
    // The next write the service takes wins over every copy and mark the file kept.
    state->refusePut = state->refuseRemove = false;
    if (!c.fileUnwritable) {
      again.Put("token", {0x03});
      EXPECT_EQ(again.Get("token"), std::vector<uint8_t>{0x03});
      EXPECT_EQ(FileSecretStore(path).Get("token"), std::nullopt);
    }
  }
}

}  // namespace
}  // namespace secrets

namespace secrets {
namespace {

// The file holds values and removals the service refused; once it looks again, the service
// refuses some of them still (their collection locked) and takes the others, whichever
// comes first in the file: each it takes leaves the file, each it refuses stays there.
TEST_F(FileSecretStoreTest, AMoveTheServiceRefusesKeepsNoOtherFromMoving) {
  struct Case {
    const char* label;
    std::set<std::string> refused;
  };
  const Case cases[] = {{"the first value refused", {"a-device"}},
                        {"the first removal refused", {"refresh_token"}},
                        {"every value refused", {"a-device", "z-device"}},
                        {"nothing refused", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove(path);
    auto state = std::make_shared<ServiceState>();
    state->items = {{"refresh_token", {1}}, {"token", {2}}};
    state->refusePut = state->refuseRemove = true;
    FallbackSecretStore store(std::make_unique<ScriptedService>(state), std::make_unique<FileSecretStore>(path), path);
    store.Put("a-device", {3});
    store.Put("z-device", {4});
    EXPECT_THROW(store.Remove("refresh_token"), std::runtime_error);
    EXPECT_THROW(store.Remove("token"), std::runtime_error);
    state->refusePut = state->refuseRemove = false;
    state->refusedNames = c.refused;
    store.LookAgain(KeyringChange::kUnlocked);
    for (const std::string name : {"a-device", "z-device"})
      EXPECT_EQ(state->items.count(name), c.refused.count(name) ? 0u : 1u) << name;
    for (const std::string name : {"refresh_token", "token"})
      EXPECT_EQ(state->items.count(name), c.refused.count(name) ? 1u : 0u) << name;
    EXPECT_EQ(FileSecretStore(path).Names().size(), c.refused.size()) << "what moved stays in the file";
    EXPECT_EQ(store.Get("a-device"), (std::vector<uint8_t>{3}));
    EXPECT_EQ(store.Get("token"), std::nullopt);
  }
}

// A value the service refused waits in the file. A change of the keyring that is no unlock
// offers it again, and once refused, not again within the spacing, however often such
// changes come; an unlock offers it at once, and has the next change offer it at once too
// (a keyring may tell of an unlock only as its collection changing); the first look once
// the spacing has passed offers what it held back. Each case's last change finds
// the keyring keeping values again.
TEST_F(FileSecretStoreTest, ARefusedValueIsOfferedAgainAtOnceOnAnUnlockElseOncePerSpacing) {
  using enum KeyringChange;
  using std::chrono::seconds;
  constexpr seconds kSpacing = FallbackSecretStore::kRetrySpacing;
  struct Step {
    seconds at;  // since the first change
    KeyringChange change;
  };
  std::vector<Step> burst;  // ten changes within the spacing
  for (int i = 0; i < 10; ++i) burst.push_back({seconds(i), kOther});
  const auto then = [&burst](Step last) {
    std::vector<Step> steps = burst;
    steps.push_back(last);
    return steps;
  };
  struct Case {
    const char* label;
    std::vector<Step> steps;
    int offered;  // the values the service was asked to keep
    bool moved;   // the value left the file for the service at the last change
  };
  const Case cases[] = {
      {"changes within the spacing", then({kSpacing - seconds(1), kOther}), 1, false},
      {"then an unlock", then({kSpacing - seconds(1), kUnlocked}), 2, true},
      {"then a change after the spacing", then({kSpacing, kOther}), 2, true},
      {"an unlock refused, then a change", {{seconds(0), kUnlocked}, {seconds(1), kOther}}, 2, true},
      {"a change and an unlock refused, then a change",
       {{seconds(0), kOther}, {seconds(1), kUnlocked}, {seconds(2), kOther}},
       3,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove(path);
    FileSecretStore(path).Put("token", {7});
    auto state = std::make_shared<ServiceState>();
    state->refusePut = true;
    const auto start = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    auto now = start;
    FallbackSecretStore store(std::make_unique<ScriptedService>(state), std::make_unique<FileSecretStore>(path), path,
                              [&now] { return now; });
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      now = start + c.steps[i].at;
      if (i + 1 == c.steps.size()) state->refusePut = false;
      store.LookAgain(c.steps[i].change);
    }
    EXPECT_EQ(state->puts, c.offered);
    EXPECT_EQ(state->items.count("token"), c.moved ? 1u : 0u);
    EXPECT_EQ(FileSecretStore(path).Get("token").has_value(), !c.moved) << "the refused value left the file";
    // What the spacing held back is not lost: the next look after it moves it.
    now = start + c.steps.back().at + kSpacing;
    store.LookAgain(kOther);
    EXPECT_EQ(state->items["token"], std::vector<uint8_t>{7});
    EXPECT_TRUE(FileSecretStore(path).Names().empty());
  }
}

// A Secret Service that never answers in time; counts what it was asked.
class SilentService final : public SecretStore {
 public:
  std::optional<std::vector<uint8_t>> Get(const std::string&) override { return ask<std::optional<std::vector<uint8_t>>>(); }
  void Put(const std::string&, const std::vector<uint8_t>&) override { ask<void>(); }
  void Remove(const std::string&) override { ask<void>(); }
  int asked = 0;

 private:
  template <typename T>
  T ask() {
    ++asked;
    throw NoAnswer("the Secret Service did not answer within 5000 ms");
  }
};

// After a call the service did not answer, it is not asked for a while: the file keeps
// what comes meanwhile, and the service is asked again once the while has passed.
TEST_F(FileSecretStoreTest, AServiceThatDidNotAnswerIsNotAskedAgainForAWhile) {
  auto service = std::make_unique<SilentService>();
  SilentService* silent = service.get();
  auto now = std::chrono::steady_clock::time_point{};
  FallbackSecretStore store(std::move(service), std::make_unique<FileSecretStore>(path), path, [&] { return now; });
  store.Put("a", {1});
  EXPECT_EQ(silent->asked, 1);  // no removal of an older copy from a service that did not answer
  store.Put("b", {2});
  EXPECT_THROW(store.Remove("c"), std::runtime_error);
  EXPECT_THROW(store.Get("z"), std::runtime_error) << "an item the file does not hold may be in the service";
  EXPECT_EQ(silent->asked, 1);
  EXPECT_EQ(store.Get("a"), std::vector<uint8_t>{1});
  now += FallbackSecretStore::kQuietFor;
  store.Put("d", {4});
  EXPECT_EQ(silent->asked, 2);
  for (const char* name : {"a", "b", "d"}) EXPECT_TRUE(FileSecretStore(path).Get(name)) << name;
}

// A Secret Service that is not on the bus until the test starts it, then keeps values.
class ComingService final : public SecretStore {
 public:
  std::optional<std::vector<uint8_t>> Get(const std::string& name) override { return there().Get(name); }
  void Put(const std::string& name, const std::vector<uint8_t>& value) override { there().Put(name, value); }
  void Remove(const std::string& name) override { there().Remove(name); }
  bool present = false;
  MemorySecretStore kept;

 private:
  MemorySecretStore& there() {
    if (!present) throw NoService("no Secret Service on the session bus");
    return kept;
  }
};

// No service on the bus yet: a read finds what the file holds and nothing else, a write
// and a removal are kept in the file and succeed; once the service comes, looking again
// moves them there, the removal included.
TEST_F(FileSecretStoreTest, WhatComesBeforeTheServiceIsOnTheBusMovesThereOnceItComes) {
  auto service = std::make_unique<ComingService>();
  ComingService* coming = service.get();
  coming->kept.Put("device-old", {9});  // what it held before it went away
  FallbackSecretStore store(std::move(service), std::make_unique<FileSecretStore>(path), path);
  EXPECT_EQ(store.Get("device-new"), std::nullopt) << "a service not there holds nothing";
  store.Put("device-new", {1});
  EXPECT_NO_THROW(store.Remove("device-old"));
  EXPECT_EQ(store.Get("device-new"), std::vector<uint8_t>{1});
  EXPECT_EQ(store.Get("device-old"), std::nullopt);
  EXPECT_EQ(FileSecretStore(path).Get("device-new"), std::vector<uint8_t>{1});

  coming->present = true;
  EXPECT_EQ(store.Get("device-old"), std::nullopt) << "the mark hides the copy the service came back with";
  store.LookAgain(KeyringChange::kUnlocked);
  EXPECT_EQ(coming->kept.Get("device-new"), std::vector<uint8_t>{1});
  EXPECT_EQ(coming->kept.Get("device-old"), std::nullopt);
  EXPECT_TRUE(FileSecretStore(path).Names().empty());
  EXPECT_EQ(store.Get("device-new"), std::vector<uint8_t>{1});
}

// Looking again asks a service that did not answer at once, before its quiet while ends.
TEST_F(FileSecretStoreTest, LookingAgainAsksAServiceThatDidNotAnswerAtOnce) {
  auto service = std::make_unique<SilentService>();
  SilentService* silent = service.get();
  auto now = std::chrono::steady_clock::time_point{};
  FallbackSecretStore store(std::move(service), std::make_unique<FileSecretStore>(path), path, [&] { return now; });
  store.HeardNoAnswer();
  EXPECT_THROW(store.Get("z"), std::runtime_error);
  EXPECT_EQ(silent->asked, 0);
  store.LookAgain(KeyringChange::kUnlocked);  // nothing in the file to move: the next call asks it
  EXPECT_THROW(store.Get("z"), std::runtime_error);
  EXPECT_EQ(silent->asked, 1);
  EXPECT_THROW(store.Get("z"), std::runtime_error);
  EXPECT_EQ(silent->asked, 1) << "quiet again after it did not answer";
}

// A service that blocks until the test lets it answer.
class GatedService final : public SecretStore {
 public:
  std::optional<std::vector<uint8_t>> Get(const std::string& name) override {
    wait();
    return kept.Get(name);
  }
  void Put(const std::string& name, const std::vector<uint8_t>& value) override {
    wait();
    if (refuse) throw std::runtime_error("refused");
    kept.Put(name, value);
  }
  void Remove(const std::string& name) override {
    wait();
    kept.Remove(name);
  }
  void open() {
    std::lock_guard lock(mutex);
    opened = true;
    changed.notify_all();
  }
  void LookAgain(KeyringChange change) override {
    std::lock_guard lock(mutex);
    looks.push_back(change);
  }
  std::vector<KeyringChange> looked() {
    std::lock_guard lock(mutex);
    return looks;
  }
  MemorySecretStore kept;
  bool refuse = false;

 private:
  void wait() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return opened; });
  }
  std::mutex mutex;
  std::condition_variable changed;
  bool opened = false;
  std::vector<KeyringChange> looks;
};

// The store behind, shared with the test, as a BackgroundSecretStore opens it.
BackgroundSecretStore::Open behind(std::shared_ptr<GatedService> gated) {
  return [gated]() -> std::unique_ptr<SecretStore> {
    struct Shared final : SecretStore {
      explicit Shared(std::shared_ptr<GatedService> s) : s(std::move(s)) {}
      std::optional<std::vector<uint8_t>> Get(const std::string& n) override { return s->Get(n); }
      void Put(const std::string& n, const std::vector<uint8_t>& v) override { s->Put(n, v); }
      void Remove(const std::string& n) override { s->Remove(n); }
      void LookAgain(KeyringChange change) override { s->LookAgain(change); }
      std::shared_ptr<GatedService> s;
    };
    return std::make_unique<Shared>(gated);
  };
}

// Writes return while the store behind still waits, reads see them, and each caller that
// asked hears how its write ended, in order.
TEST(BackgroundSecretStoreTest, WritesReturnWhileTheStoreBehindWaitsAndReadsSeeThem) {
  auto gated = std::make_shared<GatedService>();
  gated->refuse = false;
  BackgroundSecretStore store(behind(gated));
  std::vector<std::string> heard;
  std::mutex heardMutex;
  auto record = [&](const char* what) {
    return [&, what](std::optional<std::string> failure) {
      std::lock_guard lock(heardMutex);
      heard.push_back(std::string(what) + (failure ? ": " + *failure : ""));
    };
  };
  store.PutThen("token", {1}, record("put 1"));
  store.PutThen("token", {2}, record("put 2"));
  store.RemoveThen("other", record("remove"));
  // The store behind has not answered yet.
  EXPECT_EQ(store.Get("token"), std::vector<uint8_t>{2});
  EXPECT_EQ(store.Get("other"), std::nullopt);
  {
    std::lock_guard lock(heardMutex);
    EXPECT_TRUE(heard.empty());
  }
  gated->open();
  ASSERT_TRUE(testing::settle(store));
  EXPECT_EQ(heard, (std::vector<std::string>{"put 1", "put 2", "remove"}));
  EXPECT_EQ(gated->kept.Get("token"), std::vector<uint8_t>{2});
  gated->refuse = true;
  store.PutThen("token", {3}, record("put 3"));
  ASSERT_TRUE(testing::settle(store));
  EXPECT_EQ(heard.back(), "put 3: refused");
  EXPECT_EQ(testing::readNow(store, "token"), std::vector<uint8_t>{2}) << "a write not kept is not read";
}

// A burst of looks asked for while the store behind is busy is one look, an unlock if one
// of them was; one asked for after it began is another.
TEST(BackgroundSecretStoreTest, LooksAskedForBeforeOneBeginsAreThatOne) {
  using enum KeyringChange;
  auto gated = std::make_shared<GatedService>();
  BackgroundSecretStore store(behind(gated));
  store.Put("token", {1});  // holds the store's thread until the gate opens
  for (int i = 0; i < 100; ++i) store.LookAgain(i == 50 ? kUnlocked : kOther);
  gated->open();
  ASSERT_TRUE(testing::settle(store));
  EXPECT_EQ(gated->looked(), (std::vector<KeyringChange>{kUnlocked})) << "the burst's unlock was lost";
  store.LookAgain(kOther);
  ASSERT_TRUE(testing::settle(store));
  EXPECT_EQ(gated->looked(), (std::vector<KeyringChange>{kUnlocked, kOther}))
      << "a look asked for after the last one began was lost";
}

// Whether `call` returns within the tests' ceiling, run on a thread of its own; where it
// does not, `unblock` lets it end.
template <typename Call>
bool returns(Call call, const std::function<void()>& unblock) {
  auto result = std::async(std::launch::async, std::move(call));
  const bool returned = result.wait_for(corv::testing::patience()) == std::future_status::ready;
  if (!returned) unblock();
  return returned;
}

// A read never waits for the store behind: it says the value is not read yet and has the
// thread read it; a caller that must have it hears it once read, and later reads give it
// at once.
TEST(BackgroundSecretStoreTest, AReadNeverWaitsForTheStoreBehind) {
  auto gated = std::make_shared<GatedService>();
  gated->kept.Put("token", {7});
  BackgroundSecretStore store(behind(gated));
  EXPECT_TRUE(returns([&] { EXPECT_THROW(store.Get("token"), NotReadYet); }, [&] { gated->open(); }))
      << "a read waited for the store behind";
  std::promise<SecretStore::Reading> heard;
  auto reading = heard.get_future();
  store.GetThen("token", [&heard](SecretStore::Reading r) { heard.set_value(std::move(r)); });
  EXPECT_EQ(reading.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
  gated->open();
  ASSERT_EQ(reading.wait_for(corv::testing::patience()), std::future_status::ready);
  const SecretStore::Reading read = reading.get();
  EXPECT_FALSE(read.failure);
  EXPECT_EQ(read.value, std::vector<uint8_t>{7});
  EXPECT_EQ(store.Get("token"), std::vector<uint8_t>{7});
  // A name the store behind lacks is known to be absent once read.
  EXPECT_EQ(testing::readNow(store, "other"), std::nullopt);
  EXPECT_EQ(store.Get("other"), std::nullopt);
}

// The store goes while the store behind never answers: its end does not wait for it, and
// no caller hears of a write that was never done.
TEST(BackgroundSecretStoreTest, ItsEndIsNotHeldByAStoreBehindThatNeverAnswers) {
  auto gated = std::make_shared<GatedService>();
  auto heard = std::make_shared<std::atomic<int>>(0);
  {
    auto store = std::make_unique<BackgroundSecretStore>(behind(gated), std::chrono::milliseconds(50));
    store->PutThen("token", {1}, [heard](std::optional<std::string>) { ++*heard; });
    EXPECT_TRUE(returns([&] { store.reset(); }, [&] { gated->open(); }))
        << "the store's end waited for the store behind";
  }
  // The thread left behind ends once its call returns, and lets its store behind go.
  gated->open();
  for (auto until = std::chrono::steady_clock::now() + corv::testing::patience();
       gated.use_count() > 1 && std::chrono::steady_clock::now() < until;)
    std::this_thread::yield();
  ASSERT_EQ(gated.use_count(), 1) << "the thread left behind never ended";
  EXPECT_EQ(*heard, 0) << "a write the store gave up on was reported";
}

// What the store's end leaves undone goes to the rescue it was made with: the newest write
// of each name, a removal as none.
TEST(BackgroundSecretStoreTest, WhatItsEndLeavesGoesToItsRescue) {
  auto gated = std::make_shared<GatedService>();
  std::map<std::string, std::optional<std::vector<uint8_t>>> rescued;
  {
    BackgroundSecretStore store(
        behind(gated), std::chrono::milliseconds(50),
        [&rescued](const std::string& name, const std::optional<std::vector<uint8_t>>& value) {
          if (name == "broken") throw std::runtime_error("the disk is full");
          rescued[name] = value;
        });
    store.Put("token", {1});
    store.Put("token", {2});
    store.Remove("other");
    store.Put("broken", {3});
  }
  gated->open();
  EXPECT_EQ(rescued, (std::map<std::string, std::optional<std::vector<uint8_t>>>{{"token", std::vector<uint8_t>{2}},
                                                                                {"other", std::nullopt}}));
}

}  // namespace
}  // namespace secrets
