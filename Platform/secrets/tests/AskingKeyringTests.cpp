// The secret store against a Secret Service of the test's own on a private session bus:
// one that keeps items, one that answers every change with a prompt that never completes,
// one locked with its items, one that never answers. No call waits on the user or for
// long, a write returns at once, what the keyring does not take stays in the private file
// (said once), a removal a locked keyring refuses is a failure whose mark hides the stale
// item, and the keyring is used again once it keeps items.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "Platform/ipc/tests/PrivateBus.h"
#include "Platform/secrets/DefaultSecretStore.h"
#include "Platform/secrets/FileSecretStore.h"
#include "Platform/secrets/LibsecretStore.h"
#include "Platform/secrets/tests/FakeSecretService.h"
#include "Platform/secrets/tests/SecretsLog.h"
#include "Platform/secrets/tests/Settle.h"

namespace secrets {
namespace {

namespace fs = std::filesystem;
using Fake = testing::FakeSecretService;

constexpr const char* kSchema = "com.corvane.secrets";
// Short, so that a silent service costs the test little; no result depends on it.
constexpr std::chrono::milliseconds kBound{400};

std::vector<uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Runs `call` on a thread of its own; whether it ended within the tests' ceiling (a call
// that waits on the user never does: its thread is left behind).
template <typename Call>
bool ends(Call call) {
  auto ended = std::make_shared<std::promise<void>>();
  auto future = ended->get_future();
  std::thread([call, ended]() mutable {
    try {
      call();
    } catch (...) {
    }
    ended->set_value();
  }).detach();
  return future.wait_for(corv::testing::patience()) == std::future_status::ready;
}

class AskingKeyringTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (whyNot_ = ipc::testing::PrivateBus::unavailableReason(); !whyNot_.empty()) return;
    if (whyNot_ = Fake::unavailableReason(); !whyNot_.empty()) return;
    bus_ = new ipc::testing::PrivateBus();
    // GLib keeps the first session bus it meets for the whole process.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus_->address().c_str(), 1);
    fake_ = new Fake(bus_->address(), "keeping");
    if (!fake_->waitUntilServing()) whyNot_ = "the test's Secret Service never answered";
  }
  static void TearDownTestSuite() {
    delete fake_;
    delete bus_;
    fake_ = nullptr;
    bus_ = nullptr;
  }
  void SetUp() override {
    if (!whyNot_.empty()) GTEST_SKIP() << whyNot_;
    fake_->setBehaviour("keeping");
    fake_->clear();
    char pattern[] = "/tmp/asking-keyring-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    log_ = std::make_unique<testing::SecretsLog>();
  }
  void TearDown() override {
    log_.reset();
    if (!root_.empty()) fs::remove_all(root_);
  }

  fs::path file() const { return root_ / "store" / "secrets"; }
  std::unique_ptr<SecretStore> open() { return OpenDefaultSecretStore(file(), kSchema, kBound); }
  std::optional<std::vector<uint8_t>> inFile(const std::string& name) { return FileSecretStore(file()).Get(name); }
  size_t logged(const std::string& text) { return log_->count(text); }

  static inline ipc::testing::PrivateBus* bus_ = nullptr;
  static inline Fake* fake_ = nullptr;
  static inline std::string whyNot_;
  fs::path root_;
  std::unique_ptr<testing::SecretsLog> log_;
};

// The Secret Service's own calls, in each behaviour: each ends, and says what happened.
TEST_F(AskingKeyringTest, EachCallOfTheServiceEndsAndSaysWhatItDid) {
  enum class Outcome { kDone, kRefused, kNoAnswer };
  struct Case {
    const char* behaviour;
    Outcome put, get, remove;
    bool stays;  // the seeded item is still held after the removal
  } cases[] = {
      {"keeping", Outcome::kDone, Outcome::kDone, Outcome::kDone, false},
      {"prompting", Outcome::kRefused, Outcome::kDone, Outcome::kRefused, true},
      {"locked", Outcome::kRefused, Outcome::kRefused, Outcome::kRefused, true},
      {"silent", Outcome::kNoAnswer, Outcome::kNoAnswer, Outcome::kNoAnswer, true},
  };
  auto outcomeOf = [](auto call) {
    try {
      call();
    } catch (const NoAnswer&) {
      return Outcome::kNoAnswer;
    } catch (const std::runtime_error&) {
      return Outcome::kRefused;
    }
    return Outcome::kDone;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.behaviour);
    fake_->setBehaviour("keeping");
    fake_->clear();
    fake_->seed(kSchema, "device-seeded", "seeded-value");
    LibsecretStore service(kSchema, kBound);
    fake_->setBehaviour(c.behaviour);
    Outcome put{}, get{}, remove{};
    std::optional<std::vector<uint8_t>> read;
    ASSERT_TRUE(ends([&] {
      put = outcomeOf([&] { service.Put("device-new", bytes("new-value")); });
      get = outcomeOf([&] { read = service.Get("device-seeded"); });
      remove = outcomeOf([&] { service.Remove("device-seeded"); });
    })) << "a call waits on the keyring";
    EXPECT_EQ(put, c.put);
    EXPECT_EQ(get, c.get);
    if (get == Outcome::kDone) { EXPECT_EQ(read, bytes("seeded-value")); }
    EXPECT_EQ(remove, c.remove);
    EXPECT_EQ(fake_->secretOf("device-seeded").has_value(), c.stays);
  }
}

// The prompt is never shown: the service hears no Prompt call.
TEST_F(AskingKeyringTest, AQuestionOfTheKeyringIsNeverAsked) {
  fake_->setBehaviour("prompting");
  auto service = std::make_shared<LibsecretStore>(kSchema, kBound);
  auto refused = std::make_shared<std::atomic<bool>>(false);
  ASSERT_TRUE(ends([service, refused] {
    try {
      service->Put("device-new", bytes("v"));
    } catch (const std::runtime_error&) {
      *refused = true;
    }
  })) << "the store waits for the prompt's answer";
  EXPECT_TRUE(*refused);
  const auto calls = fake_->calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "CreateItem"), calls.end());
  EXPECT_EQ(std::find(calls.begin(), calls.end(), "Prompt"), calls.end());
  EXPECT_FALSE(fake_->secretOf("device-new"));
}

// A write to the default store returns at once and reads see it, whatever the keyring
// does; once done, a keyring that did not take it leaves it in the private file, and the
// log says so once for every write.
TEST_F(AskingKeyringTest, AWriteReturnsAtOnceAndStaysInTheFileWhereTheKeyringDoesNotTakeIt) {
  for (const char* behaviour : {"prompting", "locked", "silent"}) {
    SCOPED_TRACE(behaviour);
    fake_->setBehaviour("keeping");
    fake_->clear();
    fs::remove_all(file().parent_path());
    { log_->clear(); }
    fake_->setBehaviour(behaviour);
    auto store = open();
    ASSERT_TRUE(ends([&] {
      store->Put("device-b042-cid", bytes("cid-1"));
      store->Put("device-b043-cid", bytes("cid-2"));
    })) << "a write waits on the keyring";
    EXPECT_EQ(store->Get("device-b042-cid"), bytes("cid-1"));
    ASSERT_TRUE(testing::settle(*store));
    EXPECT_EQ(inFile("device-b042-cid"), bytes("cid-1"));
    EXPECT_EQ(inFile("device-b043-cid"), bytes("cid-2"));
    EXPECT_TRUE(fake_->held().empty());
    EXPECT_EQ(logged("The keyring keeps no secrets now"), 1u) << log_->text();
    EXPECT_EQ(testing::readNow(*store, "device-b043-cid"), bytes("cid-2"));
  }
}

// A service that owns its name and never answers, not even when the store opens it: the
// store's thread waits for it once, and then leaves it alone for a while, like a service
// that stopped answering a call: what is written meanwhile goes to the file at once, and a
// read says the store cannot tell.
TEST_F(AskingKeyringTest, AServiceThatNeverAnswersItsOpeningIsNotAskedAgainForAWhile) {
  fs::remove_all(file().parent_path());
  fake_->setBehaviour("mute");
  fake_->clear();
  auto store = open();
  ASSERT_TRUE(testing::settle(*store)) << "the store never opened";
  const auto asked = fake_->calls();
  ASSERT_FALSE(asked.empty()) << "the store never asked the service";
  store->Put("device-mute", bytes("mute"));
  EXPECT_THROW(testing::readNow(*store, "device-unknown"), std::runtime_error) << "the service may hold it";
  store->Remove("device-mute");
  store->Put("device-mute", bytes("again"));
  ASSERT_TRUE(testing::settle(*store));
  EXPECT_EQ(inFile("device-mute"), bytes("again"));
  EXPECT_EQ(fake_->calls(), asked) << "the service that never answered was asked again";
  fake_->setBehaviour("keeping");
}

// The program ends while the store still waits on a service that never answers (its
// opening takes longer than the store's end may): what was still to write is kept in the
// private file, a removal as its mark, and the next start reads them so.
TEST_F(AskingKeyringTest, WritesLeftWaitingOnAMuteServiceAtTheEndStayInTheFile) {
  fs::remove_all(file().parent_path());
  FileSecretStore(file()).Put("device-old", bytes("old"));
  fake_->setBehaviour("mute");
  fake_->clear();
  auto store = open();
  store->Put("device-late", bytes("late"));
  store->Remove("device-old");
  ASSERT_TRUE(ends([&] { store.reset(); })) << "the store's end waited on the keyring";
  EXPECT_EQ(inFile("device-late"), bytes("late"));
  EXPECT_EQ(inFile("device-old"), std::nullopt);
  fake_->setBehaviour("keeping");
  store = open();
  EXPECT_EQ(testing::readNow(*store, "device-late"), bytes("late"));
  EXPECT_EQ(testing::readNow(*store, "device-old"), std::nullopt);
}

// The keyring comes (the user answered elsewhere, or unlocked it): the next write it keeps
// takes what the file held along, and so does the next start.
TEST_F(AskingKeyringTest, TheKeyringIsTakenUpOnceItKeepsItems) {
  for (bool restart : {false, true}) {
    SCOPED_TRACE(restart ? "at the next start" : "at the next write");
    fake_->setBehaviour("keeping");
    fake_->clear();
    fs::remove_all(file().parent_path());
    fake_->setBehaviour("prompting");
    auto store = open();
    store->Put("device-early", bytes("early"));
    ASSERT_TRUE(testing::settle(*store));
    ASSERT_EQ(inFile("device-early"), bytes("early"));
    fake_->setBehaviour("keeping");
    if (restart) {
      store = open();
    } else {
      store->Put("device-late", bytes("late"));
    }
    ASSERT_TRUE(testing::settle(*store));
    EXPECT_EQ(fake_->secretOf("device-early"), "early");
    EXPECT_EQ(inFile("device-early"), std::nullopt);
    if (!restart) {
      EXPECT_EQ(fake_->secretOf("device-late"), "late");
      EXPECT_EQ(inFile("device-late"), std::nullopt);
    }
    EXPECT_EQ(testing::readNow(*store, "device-early"), bytes("early"));
    // A store that saw the keyring refuse says when it keeps items again.
    EXPECT_EQ(logged("The keyring keeps secrets again"), restart ? 0u : 1u);
    { log_->clear(); }
  }
}

// A removal the locked keyring refuses is a failure; the file's mark hides the stale item,
// also after a restart with the keyring unlocked, when the item goes at last.
TEST_F(AskingKeyringTest, ARemovalTheLockedKeyringRefusesFailsAndItsMarkHidesTheStaleItem) {
  auto store = open();
  std::optional<std::string> putFailure = "not called";
  store->PutThen("refresh_token", bytes("refresh-old"), [&](std::optional<std::string> f) { putFailure = f; });
  ASSERT_TRUE(testing::settle(*store));
  EXPECT_EQ(putFailure, std::nullopt);
  ASSERT_EQ(fake_->secretOf("refresh_token"), "refresh-old");
  EXPECT_FALSE(fs::exists(file()));

  fake_->setBehaviour("locked");
  std::optional<std::string> removeFailure;
  bool heard = false;
  store->RemoveThen("refresh_token", [&](std::optional<std::string> f) {
    removeFailure = f;
    heard = true;
  });
  ASSERT_TRUE(testing::settle(*store));
  ASSERT_TRUE(heard);
  ASSERT_TRUE(removeFailure) << "a removal the keyring refused was reported as done";
  EXPECT_NE(removeFailure->find("locked"), std::string::npos) << *removeFailure;
  EXPECT_EQ(testing::readNow(*store, "refresh_token"), std::nullopt);
  EXPECT_EQ(fake_->secretOf("refresh_token"), "refresh-old");

  store.reset();
  fake_->setBehaviour("keeping");
  store = open();
  EXPECT_EQ(testing::readNow(*store, "refresh_token"), std::nullopt);
  ASSERT_TRUE(testing::settle(*store));
  EXPECT_EQ(fake_->secretOf("refresh_token"), std::nullopt);
  EXPECT_TRUE(FileSecretStore(file()).Names().empty());
}

}  // namespace
}  // namespace secrets
