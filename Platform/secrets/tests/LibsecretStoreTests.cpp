// The Secret Service back end against a GNOME Keyring daemon of the test's own, on a
// private session bus, its keyring in a temporary folder.

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>

#include "Platform/ipc/tests/PrivateBus.h"
#include "Platform/secrets/DefaultSecretStore.h"
#include "Platform/secrets/FileSecretStore.h"
#include "Platform/secrets/LibsecretStore.h"
#include "Platform/secrets/SecretServiceWatch.h"
#include "Platform/secrets/tests/KeyringDaemon.h"
#include "Platform/secrets/tests/Settle.h"

namespace secrets {
namespace {

// Locks the daemon's login collection, as a screen lock or the user would; unlocks it with
// its password, as the user's login does.
void lockLogin() { testing::KeyringDaemon::lockLogin(std::getenv("DBUS_SESSION_BUS_ADDRESS")); }
void unlockLogin() { testing::KeyringDaemon::unlockLogin(std::getenv("DBUS_SESSION_BUS_ADDRESS")); }

class LibsecretStoreTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    environment_ = new testing::KeyringEnvironment(testing::KeyringDaemon::Collection::kLogin);
    whyNot_ = environment_->Start();
  }
  static void TearDownTestSuite() {
    delete environment_;
    environment_ = nullptr;
  }
  void SetUp() override {
    if (!whyNot_.empty()) GTEST_SKIP() << whyNot_;
    store_ = std::make_unique<LibsecretStore>();
  }

  static inline testing::KeyringEnvironment* environment_ = nullptr;
  static inline std::string whyNot_;
  std::unique_ptr<LibsecretStore> store_;
};

TEST_F(LibsecretStoreTest, KeepsBytesByNameReplacesAndRemovesThem) {
  const std::vector<uint8_t> material{0x00, 0x9c, 0x42, 0x00, 0xff, 0x17, 0xd8, 0x00};
  EXPECT_EQ(store_->Get("device-b042-1a2b3c4d"), std::nullopt);
  store_->Put("device-b042-1a2b3c4d", material);
  store_->Put("device-other", {0x01});
  EXPECT_EQ(store_->Get("device-b042-1a2b3c4d"), material);
  // Another store object sees the same items.
  LibsecretStore again;
  EXPECT_EQ(again.Get("device-other"), (std::vector<uint8_t>{0x01}));
  store_->Put("device-other", {0x02, 0x03});
  EXPECT_EQ(again.Get("device-other"), (std::vector<uint8_t>{0x02, 0x03}));
  store_->Remove("device-other");
  EXPECT_EQ(store_->Get("device-other"), std::nullopt);
  store_->Remove("device-other");  // removing what is gone is no error
  EXPECT_EQ(store_->Get("device-b042-1a2b3c4d"), material);
}

// The keyring's daemon ends and another takes its place (a crash and restart): the store
// reads, keeps and removes through the new one, whose sessions are its own.
TEST_F(LibsecretStoreTest, TheStoreGoesOnThroughADaemonThatReplacedTheFirst) {
  store_->Put("device-replaced", {0x07, 0x00, 0x08});
  store_->Put("device-replaced-too", {0x01});
  ASSERT_TRUE(environment_->Restart()) << "the new daemon does not answer";
  EXPECT_EQ(store_->Get("device-replaced"), (std::vector<uint8_t>{0x07, 0x00, 0x08}));
  ASSERT_TRUE(environment_->Restart()) << "the new daemon does not answer";
  store_->Put("device-replaced", {0x09});
  EXPECT_EQ(LibsecretStore().Get("device-replaced"), (std::vector<uint8_t>{0x09}));
  ASSERT_TRUE(environment_->Restart()) << "the new daemon does not answer";
  store_->Remove("device-replaced-too");
  EXPECT_EQ(LibsecretStore().Get("device-replaced-too"), std::nullopt);
  store_->Remove("device-replaced");
}

TEST_F(LibsecretStoreTest, NoFileOfTheKeyringHoldsTheValueInTheClear) {
  const std::string marker = "c0ffee-key-material-marker";
  store_->Put("device-marker", std::vector<uint8_t>(marker.begin(), marker.end()));
  ASSERT_TRUE(store_->Get("device-marker"));
  size_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(environment_->Folder() / "data")) {
    if (!entry.is_regular_file()) continue;
    ++files;
    std::ifstream file(entry.path(), std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content.find(marker), std::string::npos) << entry.path();
  }
  EXPECT_GT(files, 0u);  // the keyring was written
}

TEST_F(LibsecretStoreTest, TheDefaultStoreIsTheSecretServiceWhenOneAnswers) {
  auto store = OpenDefaultSecretStore(environment_->Folder() / "fallback" / "secrets");
  store->Put("device-default", {0x07});
  ASSERT_TRUE(testing::settle(*store));
  EXPECT_EQ(store_->Get("device-default"), (std::vector<uint8_t>{0x07}));
  EXPECT_FALSE(std::filesystem::exists(environment_->Folder() / "fallback"));
}

// A removal from the locked keyring fails and leaves the item; the default store marks it
// removed in its file, so that reads (and the next start) no longer find the stale copy.
TEST_F(LibsecretStoreTest, ARemovalFromTheLockedKeyringFailsAndIsMarkedInTheFile) {
  const auto fallback = environment_->Folder() / "locked-fallback" / "secrets";
  store_->Put("device-locked", {0x11});
  lockLogin();
  EXPECT_THROW(store_->Remove("device-locked"), std::runtime_error);
  {
    auto store = OpenDefaultSecretStore(fallback);
    std::optional<std::string> failure;
    store->RemoveThen("device-locked", [&](std::optional<std::string> f) { failure = f; });
    ASSERT_TRUE(testing::settle(*store));
    ASSERT_TRUE(failure) << "a removal the locked keyring refused was reported as done";
    EXPECT_EQ(testing::readNow(*store, "device-locked"), std::nullopt);
  }
  unlockLogin();
  EXPECT_EQ(store_->Get("device-locked"), (std::vector<uint8_t>{0x11}));  // the keyring kept it
  auto again = OpenDefaultSecretStore(fallback);
  EXPECT_EQ(testing::readNow(*again, "device-locked"), std::nullopt);
  ASSERT_TRUE(testing::settle(*again));
  EXPECT_EQ(store_->Get("device-locked"), std::nullopt);  // gone at last, once unlocked
}

// The keyring's daemon started again without its password (an automatic login, or a
// restart after a crash): the login collection is locked and hides its items' attributes.
// A removal cannot reach the item and fails until the collection is unlocked; then it goes,
// and another program's item of the same name stays.
TEST_F(LibsecretStoreTest, ARemovalFromAKeyringLockedSinceItsDaemonStartedFailsUntilUnlocked) {
  LibsecretStore other("com.corvane.test.other-program");
  store_->Put("device-locked-start", {0x21});
  other.Put("device-locked-start", {0x33});
  struct Unlocked {
    ~Unlocked() { environment_->Restart(); }
  } restoreForLaterTests;
  ASSERT_TRUE(environment_->Restart(testing::KeyringDaemon::Collection::kLocked)) << "the new daemon does not answer";
  ASSERT_EQ(testing::KeyringDaemon::itemsNamed(std::getenv("DBUS_SESSION_BUS_ADDRESS"), "device-locked-start"), 2u);
  EXPECT_THROW(store_->Remove("device-locked-start"), std::runtime_error);
  unlockLogin();
  store_->Remove("device-locked-start");
  EXPECT_EQ(store_->Get("device-locked-start"), std::nullopt);
  EXPECT_EQ(other.Get("device-locked-start"), (std::vector<uint8_t>{0x33}));
  other.Remove("device-locked-start");
}

// Another program's items under a name the store keeps, one without a schema and one under
// a schema of its own, in the login collection: unlocked; locked in place, a second
// collection the default one; locked since the daemon started (their attributes hidden),
// a second collection made since the default. A write and a removal of the store's own item of the
// name leave both, and neither fails for them. (One suite for every layout: GLib keeps one
// session-bus connection per process.)
TEST_F(LibsecretStoreTest, AnotherProgramsItemsOfTheNameAreNeitherReadNorReplacedNorRemoved) {
  enum class Layout { kUnlocked, kLockedInPlace, kLockedSinceStart };
  const std::pair<Layout, const char*> layouts[] = {{Layout::kUnlocked, "unlocked"},
                                                    {Layout::kLockedInPlace, "locked-in-place"},
                                                    {Layout::kLockedSinceStart, "locked-since-start"}};
  const std::string address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  for (const auto& [layout, label] : layouts) {
    SCOPED_TRACE(label);
    const std::string name = std::string("token-") + label;
    testing::KeyringDaemon::createItem(address, testing::KeyringDaemon::kLoginCollection, {{"name", name}}, "notes-1");
    testing::KeyringDaemon::createItem(address, testing::KeyringDaemon::kLoginCollection,
                                       {{"xdg:schema", "org.example.notes"}, {"name", name}}, "notes-2");
    switch (layout) {
      case Layout::kUnlocked:
        break;
      case Layout::kLockedInPlace:
        testing::KeyringDaemon::makeDefaultCollection(address, "Passwords");
        lockLogin();
        break;
      case Layout::kLockedSinceStart:
        ASSERT_TRUE(environment_->Restart(testing::KeyringDaemon::Collection::kLocked))
            << "the new daemon does not answer";
        testing::KeyringDaemon::makeDefaultCollection(address, "Passwords");
        break;
    }
    EXPECT_EQ(store_->Get(name), std::nullopt);
    EXPECT_NO_THROW(store_->Put(name, {0x5a}));
    EXPECT_EQ(store_->Get(name), (std::vector<uint8_t>{0x5a}));
    EXPECT_NO_THROW(store_->Remove(name));
    EXPECT_EQ(store_->Get(name), std::nullopt);
    EXPECT_EQ(testing::KeyringDaemon::itemsNamed(address, name, testing::KeyringDaemon::kLoginCollection), 2u)
        << "another program's item was removed";
    // The login collection unlocked and the default one again, for the next layout.
    ASSERT_TRUE(environment_->Restart()) << "the new daemon does not answer";
    testing::KeyringDaemon::setDefaultCollection(address, testing::KeyringDaemon::kLoginCollection);
  }
}

// The keyring's watch while the default store writes and removes the account's items, in
// each layout a keyring has: the writes kept in the login collection; refused beside a
// second default collection with a locked copy in the login one (the store's copy there
// removed again); refused by a keyring locked since its daemon started; kept in a second
// default collection. The store's own writes and removals are never heard as changes: the
// watch looks once as it starts, then once as the daemon ends, after every signal the daemon
// sent before it.
TEST_F(LibsecretStoreTest, TheWatchHearsNoneOfTheStoresOwnWrites) {
  enum class Layout { kKept, kRefusedBesideALockedCopy, kLockedSinceStart, kSecondDefault };
  const std::pair<Layout, const char*> layouts[] = {{Layout::kKept, "kept"},
                                                    {Layout::kRefusedBesideALockedCopy, "refused-beside-a-locked-copy"},
                                                    {Layout::kLockedSinceStart, "locked-since-start"},
                                                    {Layout::kSecondDefault, "second-default"}};
  const std::string address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  for (const auto& [layout, label] : layouts) {
    SCOPED_TRACE(label);
    const std::string name = std::string("watched-") + label;
    switch (layout) {
      case Layout::kKept:
        break;
      case Layout::kRefusedBesideALockedCopy:
        store_->Put(name, {0x01});
        testing::KeyringDaemon::makeDefaultCollection(address, "Passwords");
        lockLogin();
        break;
      case Layout::kLockedSinceStart:
        ASSERT_TRUE(environment_->Restart(testing::KeyringDaemon::Collection::kLocked));
        break;
      case Layout::kSecondDefault:
        testing::KeyringDaemon::makeDefaultCollection(address, "Passwords");
        break;
    }
    std::mutex mutex;
    std::condition_variable heard;
    std::size_t looks = 0;
    std::optional<std::size_t> looksBeforeTheEnd;
    auto bus = sdbus::createSessionBusConnectionWithAddress(address);
    auto driver = sdbus::createProxy(*bus, "org.freedesktop.DBus", "/org/freedesktop/DBus");
    SecretServiceWatch watch([&](KeyringChange) {
      bool owned = true;
      driver->callMethod("NameHasOwner")
          .onInterface("org.freedesktop.DBus")
          .withArguments(std::string("org.freedesktop.secrets"))
          .storeResultsTo(owned);
      std::lock_guard lock(mutex);
      if (!owned && !looksBeforeTheEnd) looksBeforeTheEnd = looks;
      ++looks;
      heard.notify_all();
    });
    {
      std::unique_lock lock(mutex);
      ASSERT_TRUE(heard.wait_for(lock, corv::testing::patience(), [&] { return looks > 0; }));
    }
    {
      auto store = OpenDefaultSecretStore(environment_->Folder() / ("watched-" + std::string(label)) / "secrets");
      store->Put(name, {0x02});
      store->Put(name, {0x03});
      store->Remove(name);
      store->Put(name, {0x04});
      ASSERT_TRUE(testing::settle(*store));
    }
    environment_->Stop();
    {
      std::unique_lock lock(mutex);
      ASSERT_TRUE(heard.wait_for(lock, corv::testing::patience(), [&] { return looksBeforeTheEnd.has_value(); }));
      EXPECT_EQ(*looksBeforeTheEnd, 1u) << "the store's own writes were heard as changes";
    }
    ASSERT_TRUE(environment_->Restart()) << "the new daemon does not answer";
    testing::KeyringDaemon::setDefaultCollection(address, testing::KeyringDaemon::kLoginCollection);
  }
}

}  // namespace
}  // namespace secrets
