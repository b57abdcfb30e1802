// A Secret Service that answers but keeps nothing: a GNOME Keyring daemon with no login
// collection, on a private session bus. The default store keeps what it refuses in the
// 0600 file and reads it back.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>

#include "Platform/secrets/DefaultSecretStore.h"
#include "Platform/secrets/tests/Settle.h"
#include "Platform/secrets/FileSecretStore.h"
#include "Platform/secrets/LibsecretStore.h"
#include "Platform/secrets/tests/KeyringDaemon.h"
#include "testing/FileModes.h"

namespace secrets {
namespace {

class RefusingKeyringTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    environment_ = new testing::KeyringEnvironment(testing::KeyringDaemon::Collection::kNone);
    whyNot_ = environment_->Start();
  }
  static void TearDownTestSuite() {
    delete environment_;
    environment_ = nullptr;
  }
  void SetUp() override {
    if (!whyNot_.empty()) GTEST_SKIP() << whyNot_;
  }
  std::filesystem::path fallback() const { return environment_->Folder() / "fallback" / "secrets"; }

  static inline testing::KeyringEnvironment* environment_ = nullptr;
  static inline std::string whyNot_;
};

// With no default keyring, GNOME Keyring answers a store by asking the user to make one
// ("Choose password for new keyring"): the store refuses at once instead of asking.
TEST_F(RefusingKeyringTest, TheServiceAnswersButRefusesToStoreWithoutAskingTheUser) {
  LibsecretStore service;
  try {
    service.Put("refresh_token", {0x01});
    ADD_FAILURE() << "the keyring kept an item without a collection";
  } catch (const NoAnswer& e) {
    ADD_FAILURE() << "the keyring did not answer: " << e.what();
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(LibsecretStore::kWouldAsk), std::string::npos) << e.what();
  }
}

TEST_F(RefusingKeyringTest, TheDefaultStoreKeepsWhatTheServiceRefusesInThePrivateFile) {
  {
    auto store = OpenDefaultSecretStore(fallback());
    store->Put("refresh_token", {0x72, 0x65});
    EXPECT_EQ(testing::readNow(*store, "refresh_token"), (std::vector<uint8_t>{0x72, 0x65}));
  }
  EXPECT_EQ(FileSecretStore(fallback()).Get("refresh_token"), (std::vector<uint8_t>{0x72, 0x65}));
  EXPECT_EQ(corv::testing::permissionBits(fallback()), 0600);
  EXPECT_EQ(corv::testing::permissionBits(fallback().parent_path()), 0700);
  // Opened again, as after a restart.
  auto again = OpenDefaultSecretStore(fallback());
  EXPECT_EQ(testing::readNow(*again, "refresh_token"), (std::vector<uint8_t>{0x72, 0x65}));
  try {
    again->Remove("refresh_token");
  } catch (const std::runtime_error&) {
    // The service may refuse the removal too; the file's copy goes all the same.
  }
  EXPECT_EQ(testing::readNow(*again, "refresh_token"), std::nullopt);
}

}  // namespace
}  // namespace secrets
