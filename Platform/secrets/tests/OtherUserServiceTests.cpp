// The Secret Service back end on a session bus other users reach: a service whose owner
// runs as another user (presented by the test's pass-through bus, as the test runs as one
// user) is not trusted with the account's secrets, neither when it answers first nor when
// it takes the name after the user's own service ends.

#include <gtest/gtest.h>
#include <algorithm>

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Mac/Common/tests/TempDir.h"
#include "Platform/ipc/tests/OtherUserBus.h"
#include "Platform/secrets/DefaultSecretStore.h"
#include "Platform/secrets/FileSecretStore.h"
#include "Platform/secrets/LibsecretStore.h"
#include "Platform/secrets/SecretServiceWatch.h"
#include "Platform/secrets/tests/FakeSecretService.h"
#include "Platform/secrets/tests/SecretsLog.h"
#include "Platform/secrets/tests/Settle.h"
#include "testing/Patience.h"

namespace secrets {
namespace {

namespace fs = std::filesystem;
using Service = testing::FakeSecretService;
constexpr const char* kSchema = "com.corvane.test.other-user";
const std::vector<uint8_t> kImpostorToken{'f', 'o', 'r', 'g', 'e', 'd'};

// One pass-through bus for every test of the process: GLib keeps one session-bus
// connection per process, to the bus it first met.
class OtherUserServiceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    whyNot_ = ipc::testing::OtherUserBus::unavailableReason();
    if (whyNot_.empty()) whyNot_ = Service::unavailableReason();
    if (!whyNot_.empty()) return;
    bus_ = new ipc::testing::OtherUserBus();
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus_->ownAddress().c_str(), 1);
  }
  static void TearDownTestSuite() {
    delete bus_;
    bus_ = nullptr;
  }
  void SetUp() override {
    if (!whyNot_.empty()) GTEST_SKIP() << whyNot_;
  }
  // A service holding the impostor's token under the name the store reads, its owner the
  // test's user or (through the bus's other address) another.
  static std::unique_ptr<Service> serviceOf(bool otherUser) {
    auto service = std::make_unique<Service>(otherUser ? bus_->otherAddress() : bus_->ownAddress(), "keeping");
    if (!service->waitUntilServing()) return nullptr;
    service->seed(kSchema, "refresh_token", std::string(kImpostorToken.begin(), kImpostorToken.end()));
    return service;
  }
  fs::path file() const { return folder_.path() / "store" / "secrets"; }
  // The lines that say another user's service is not trusted (those of a store that keeps
  // its secrets in the file meanwhile quote it, and do not count).
  size_t saidNotTrusted() { return log_.linesWith("the owner ", "not trusted"); }

  static inline ipc::testing::OtherUserBus* bus_ = nullptr;
  static inline std::string whyNot_;
  corv::testing::TempDir folder_;
  testing::SecretsLog log_;
};

// The control: the same pass-through with the service of the test's own user.
TEST_F(OtherUserServiceTest, AServiceOfThisUserIsTrusted) {
  auto service = serviceOf(false);
  ASSERT_TRUE(service) << "the test's Secret Service does not answer";
  LibsecretStore store(kSchema);
  EXPECT_EQ(store.Get("refresh_token"), kImpostorToken);
  EXPECT_EQ(saidNotTrusted(), 0u);
}

TEST_F(OtherUserServiceTest, AServiceOfAnotherUserIsRefusedWithoutASessionAndSaidOnce) {
  auto service = serviceOf(true);
  ASSERT_TRUE(service) << "the other user's Secret Service does not answer";
  try {
    LibsecretStore store(kSchema);
    ADD_FAILURE() << "another user's service was trusted";
  } catch (const NoService& e) {
    EXPECT_NE(std::string(e.what()).find("runs as user 65534"), std::string::npos) << e.what();
  }
  auto store = OpenDefaultSecretStore(file(), kSchema);
  EXPECT_EQ(testing::readNow(*store, "refresh_token"), std::nullopt) << "the other user's answer was taken";
  store->Put("device-identifier", {0x42});
  ASSERT_TRUE(testing::settle(*store));
  EXPECT_EQ(FileSecretStore(file()).Get("device-identifier"), (std::vector<uint8_t>{0x42}));
  EXPECT_EQ(service->held().size(), 1u) << "the other user's service was handed a secret";
  EXPECT_TRUE(service->calls().empty()) << "the other user's service was asked " << service->calls().front();
  EXPECT_EQ(saidNotTrusted(), 1u);
}

// The user's own service ends, and another user's program queued on the name takes it.
TEST_F(OtherUserServiceTest, AnotherUsersServiceThatTakesTheNameLaterIsRefused) {
  auto own = serviceOf(false);
  ASSERT_TRUE(own) << "the test's Secret Service does not answer";
  auto store = OpenDefaultSecretStore(file(), kSchema);
  store->Put("device-identifier", {0x01});
  ASSERT_TRUE(testing::settle(*store));
  ASSERT_TRUE(own->secretOf("device-identifier"));
  own.reset();
  auto other = serviceOf(true);
  ASSERT_TRUE(other) << "the other user's Secret Service does not answer";
  store->LookAgain(KeyringChange::kUnlocked);
  EXPECT_EQ(testing::readNow(*store, "refresh_token"), std::nullopt) << "the other user's answer was taken";
  store->Put("device-identifier", {0x02});
  ASSERT_TRUE(testing::settle(*store));
  EXPECT_EQ(FileSecretStore(file()).Get("device-identifier"), (std::vector<uint8_t>{0x02}));
  EXPECT_FALSE(other->secretOf("device-identifier")) << "the other user's service was handed a secret";
  EXPECT_TRUE(other->calls().empty()) << "the other user's service was asked " << other->calls().front();
  EXPECT_EQ(saidNotTrusted(), 1u);
}

// The watch over a service of another user that keeps saying its collection was unlocked:
// nothing of it is heard, neither its taking the name nor its signals; its end is (the name
// has no owner then), after every signal it sent. The same with a service of this user hears
// them: its coming and each Locked change as unlocks, each change of the collection as
// another change.
TEST_F(OtherUserServiceTest, TheWatchHearsNothingOfAServiceOfAnotherUser) {
  for (const bool otherUser : {true, false}) {
    SCOPED_TRACE(otherUser ? "another user's service" : "this user's service");
    auto service = serviceOf(otherUser);
    ASSERT_TRUE(service) << "the Secret Service does not answer";
    std::mutex mutex;
    std::condition_variable heard;
    std::size_t looks = 0;
    std::vector<KeyringChange> changes;
    auto watch = std::make_unique<SecretServiceWatch>([&](KeyringChange change) {
      std::lock_guard lock(mutex);
      ++looks;
      changes.push_back(change);
      heard.notify_all();
    });
    const auto waitForLooks = [&](std::size_t n) {
      std::unique_lock lock(mutex);
      return heard.wait_for(lock, corv::testing::patience(), [&] { return looks >= n; });
    };
    // Its first look, once it follows this user's service.
    if (!otherUser) {
      ASSERT_TRUE(waitForLooks(1));
    }
    constexpr int kUnlocks = 20;
    for (int i = 0; i < kUnlocks; ++i) {
      service->setBehaviour("locked");
      service->setBehaviour("keeping");  // says the collection was unlocked
    }
    if (otherUser) {
      service.reset();
      ASSERT_TRUE(waitForLooks(1)) << "the service's end was not heard";
      watch.reset();
      EXPECT_EQ(looks, 1u) << "another user's service was heard";
    } else {
      // Each unlock says the Locked property changed (of each path of the collection), then
      // that the collection changed: heard as unlocks ('u'), then another change ('o').
      const auto otherChanges = [&] { return std::count(changes.begin(), changes.end(), KeyringChange::kOther); };
      std::unique_lock lock(mutex);
      EXPECT_TRUE(heard.wait_for(lock, corv::testing::patience(), [&] { return otherChanges() >= kUnlocks; }))
          << "this user's service's unlocks were not heard";
      std::string runs;
      for (KeyringChange change : changes) {
        const char run = change == KeyringChange::kUnlocked ? 'u' : 'o';
        if (runs.empty() || runs.back() != run) runs += run;
      }
      std::string unlocks;
      for (int i = 0; i < kUnlocks; ++i) unlocks += "uo";
      EXPECT_EQ(runs, unlocks) << "an unlock was heard as another change, or another change as an unlock";
    }
  }
  EXPECT_EQ(saidNotTrusted(), 0u) << log_.text();
}

}  // namespace
}  // namespace secrets
