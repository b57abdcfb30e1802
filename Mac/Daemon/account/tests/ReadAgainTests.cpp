// When the account front reads its secrets again, on a manual run loop: after a change of
// the keyring with nobody signed in, the store is read again (and looked at) a few times
// until a sign-in decides the account; from then on, however long nothing else happens, the
// store is neither read nor looked at.

#include <gtest/gtest.h>

#include "Mac/Daemon/account/tests/AccountFrontRig.h"

namespace agent::testing {
namespace {

using namespace std::chrono_literals;

// A keyring that cannot tell what it holds (locked) and keeps what it is given meanwhile in
// the file (as the default store does); its reads and looks are counted.
class LockedKeyring final : public secrets::SecretStore {
 public:
  std::optional<std::vector<uint8_t>> Get(const std::string&) override {
    ++reads;
    throw std::runtime_error("looking up: the keyring is locked");
  }
  void Put(const std::string& name, const std::vector<uint8_t>& value) override { kept.Put(name, value); }
  void Remove(const std::string& name) override { kept.Remove(name); }
  void LookAgain(secrets::KeyringChange) override { ++looks; }
  secrets::MemorySecretStore kept;
  int reads = 0;
  int looks = 0;
};

TEST(ReadAgain, ASignInEndsTheReadsOfAStoreThatCouldNotTell) {
  corv::testing::TempDir folder;
  runloop::ManualRunLoop loop;
  ipc::InProcessNotificationCenter notifications;
  QBSettingsManager::Configuration c;
  c.settingsFolder = folder / "settings";
  c.root = folder / "root";
  c.bundleVersion = "10.26.0";
  c.osVersionLegacy = "120";
  QBSettingsManager settings(c);
  SignedInIdentity identity;
  identity.signedOut = true;
  ScriptedCloudData data{loop};
  auto keyring = std::make_shared<LockedKeyring>();
  QBSSOBackend::Services s;
  s.mainLoop = &loop;
  s.settings = &settings;
  s.notifications = &notifications;
  s.secrets = keyring;
  s.identity = &identity;
  s.data = &data;
  s.identityUrl = "https://accounts.quillmere.invalid";
  s.userAgent = "Brivel/10.26.0 (Linux 12)";
  s.reachable = [](const ServiceEndpoint&, int) { return true; };
  auto front = std::make_shared<QBSSOBackend>(std::move(s));
  // The keyring's watch looks as it starts: nobody is signed in, so the account is read,
  // and read again (the keyring looked at) a while later.
  front->secretServiceChanged(secrets::KeyringChange::kUnlocked);
  loop.runUntilIdle();
  const int readsAtStart = keyring->reads;
  ASSERT_GT(readsAtStart, 0);
  loop.advance(QBSSOBackend::kFirstReadAgain);
  ASSERT_GT(keyring->reads, readsAtStart);
  ASSERT_GT(keyring->looks, 1);

  plist::Dictionary answer;
  plist::Array arguments;
  for (const char* a : {"code-front", "verifier-front", "challenge-front", "WEB-FRONT"})
    arguments.emplace_back(std::string(a));
  front->request("signInWithWebSSO", arguments, "WEB-FRONT", [&](const plist::Dictionary& p) { answer = p; });
  loop.runUntilIdle();
  ASSERT_TRUE(answer.getBool("succeeded"));
  const int reads = keyring->reads, looks = keyring->looks;
  loop.advance(60s);
  EXPECT_EQ(keyring->reads, reads) << "the store was read again after the sign-in";
  EXPECT_EQ(keyring->looks, looks) << "the store was looked at again after the sign-in";
  front.reset();
  loop.runUntilIdle();
}

}  // namespace
}  // namespace agent::testing
