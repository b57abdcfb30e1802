// The keyring through the running agent: once a sign-in's writes have ended, the agent asks
// the keyring nothing more until a change from outside, whatever the keyring refused (its
// calls counted by a monitor of the session bus); another program's items under the names
// the agent keeps stay where they are.

#include <cstdio>

#include "Mac/Daemon/account/tests/KeyringProcessRig.h"
#include "Platform/secrets/tests/SecretServiceCalls.h"

namespace agent::testing {
namespace {

using Calls = ::secrets::testing::SecretServiceCalls;

// Where the keyring refuses the sign-in's writes, which stay in the private file: a second
// collection the default one, the login collection locked with the older sign-in's items; the
// daemon started without its password (every collection locked); a second default collection
// locked, the login one alone unlocked (as the next login leaves it); no login collection.
enum class Layout { kSecondDefaultLockedLoginCopy, kLockedSinceStart, kOnlyLoginUnlocked, kNoLoginCollection };
constexpr const char* kLayoutNames[] = {"SecondDefaultLockedLoginCopy", "LockedSinceTheDaemonStarted",
                                        "OnlyTheLoginCollectionUnlocked", "NoLoginCollection"};

class KeyringQuietProcessTest : public KeyringProcessTest, public ::testing::WithParamInterface<Layout> {
 protected:
  void SetUp() override {
    setUpWith(GetParam() == Layout::kNoLoginCollection ? Keyring::Collection::kNone : Keyring::Collection::kLogin);
  }
  // A call of the test's own (a collection it makes): not the agent's.
  static bool agents(const Calls::Message& m) {
    return m.interface != "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface" &&
           !(m.member == "OpenSession" && m.first == "plain");
  }
};

TEST_P(KeyringQuietProcessTest, AfterASignInTheAgentAsksTheKeyringNothingUntilAChangeFromOutside) {
  const std::string address = buses->session.address();
  bool readable = true;
  switch (GetParam()) {
    case Layout::kSecondDefaultLockedLoginCopy:
      ASSERT_NO_FATAL_FAILURE(signInAndStop("older"));
      Keyring::makeDefaultCollection(address, "Passwords");
      Keyring::lockLogin(address);
      readable = false;  // the older sign-in's items, locked
      break;
    case Layout::kLockedSinceStart:
      ASSERT_NO_FATAL_FAILURE(startKeyring(Keyring::Collection::kLocked));
      break;
    case Layout::kOnlyLoginUnlocked:
      Keyring::makeDefaultCollection(address, "Passwords");
      ASSERT_NO_FATAL_FAILURE(startKeyring(Keyring::Collection::kLocked));
      Keyring::unlockLogin(address);
      break;
    case Layout::kNoLoginCollection:
      break;
  }
  Calls calls(address);
  startAgent(readable);
  // The agent's watch follows the keyring's owner by its unique name, and looks once as it
  // does (nobody is signed in: the account is read); the sign-in comes after that look.
  const auto follows = [](const Calls::Message& m) {
    return !m.call && m.member == "AddMatch" && m.first.find("sender=':") != std::string::npos;
  };
  ASSERT_TRUE(calls.waitFor(0, follows)) << calls.describeSince(0) << agentProcess->log();
  std::size_t followed = 0;
  for (const auto& m : calls.all()) {
    ++followed;
    if (follows(m)) break;
  }
  ASSERT_TRUE(calls.waitFor(followed, [](auto& m) { return m.call && m.member == "SearchItems"; }))
      << calls.describeSince(0);
  const std::size_t atSignIn = calls.mark();
  {
    AccountWindow window(address);
    webSignIn(window, "WEB-NEW", "newer", true);
    const auto in = window.reply("WEB-NEW");
    ASSERT_TRUE(in && in->getBool("succeeded")) << agentProcess->log();
  }
  // The sign-in's writes have ended once the file holds both items and, where the keyring
  // took a copy before it refused (an older one stays locked), that copy is gone again (the
  // file's is read first).
  const auto count = [&](const char* member) {
    return calls.callsSince(atSignIn, [member](auto& m) { return m.member == member; });
  };
  const bool takesCopies = GetParam() == Layout::kSecondDefaultLockedLoginCopy;
  ASSERT_EQ(storedSecretOnce("refresh_token", "refresh-newer"), "refresh-newer") << agentProcess->log();
  ASSERT_TRUE(eventually([&] {
    return storedSecret("token").has_value() && (!takesCopies || count("CreateItem") == count("Delete"));
  })) << calls.describeSince(atSignIn);
  const std::size_t settled = calls.mark();

  // A change from outside: the agent looks, and tries the file's items again. Everything the
  // agent heard from the keyring before it is done by the time it asks the keyring for it.
  Keyring::makeDefaultCollection(address, "Marker");
  ASSERT_TRUE(calls.waitFor(settled, [](auto& m) { return !m.call && m.member == "CollectionCreated"; }))
      << calls.describeSince(settled);
  const auto all = calls.all();
  std::size_t outside = settled;
  while (outside < all.size() && !(!all[outside].call && all[outside].member == "CollectionCreated")) ++outside;
  ASSERT_TRUE(calls.waitFor(outside + 1, [](auto& m) { return m.call && agents(m); }))
      << "the agent did not look after the change\n"
      << calls.describeSince(settled) << agentProcess->log();

  // What the agent asked between the sign-in and the change. The account's cache writes its
  // token pair again as the sign-in's last steps end (its own writes, of that item alone); a
  // look would move the file's every item, the refresh token first: nothing asks for that.
  std::size_t looks = 0;
  for (std::size_t i = settled; i < outside; ++i) looks += all[i].call && all[i].item == "refresh_token";
  EXPECT_EQ(looks, 0u) << "the agent looked again without a change from outside\n" << calls.describeSince(settled);
  EXPECT_TRUE(isUserLoggedIn());
  stopAgent();
  expectNoSecretsLogged();
}

INSTANTIATE_TEST_SUITE_P(Layouts, KeyringQuietProcessTest,
                         ::testing::Values(Layout::kSecondDefaultLockedLoginCopy, Layout::kLockedSinceStart,
                                           Layout::kOnlyLoginUnlocked, Layout::kNoLoginCollection),
                         [](const auto& info) { return std::string(kLayoutNames[static_cast<int>(info.param)]); });

// Another program's items under the names the agent keeps, one without a schema and one
// under a schema of its own, in the login collection: unlocked, or locked with a second
// collection the default one. A sign-in and a sign-out leave them, and the sign-out succeeds.
class OtherProgramsItemsProcessTest : public KeyringProcessTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override { setUpWith(Keyring::Collection::kLogin); }
  bool locked() const { return GetParam(); }
};

TEST_P(OtherProgramsItemsProcessTest, ASignInAndASignOutLeaveThemAndTheSignOutSucceeds) {
  const std::string address = buses->session.address();
  for (const char* name : {"refresh_token", "token"}) {
    Keyring::createItem(address, Keyring::kLoginCollection, {{"name", name}}, "notes-plain");
    Keyring::createItem(address, Keyring::kLoginCollection, {{"xdg:schema", "org.example.notes"}, {"name", name}},
                        "notes-schema");
  }
  const auto othersLeft = [&] {
    return Keyring::itemsNamed(address, "refresh_token", Keyring::kLoginCollection) +
           Keyring::itemsNamed(address, "token", Keyring::kLoginCollection);
  };
  if (locked()) {
    Keyring::makeDefaultCollection(address, "Passwords");
    Keyring::lockLogin(address);
  }
  startAgent();
  EXPECT_FALSE(isUserLoggedIn());
  AccountWindow window(address);
  webSignIn(window, "WEB-OTHERS", "beside", true);
  const auto in = window.reply("WEB-OTHERS");
  ASSERT_TRUE(in && in->getBool("succeeded")) << agentProcess->log();
  server.reply("/identity/signout", {200, "", {}, false});
  window.call("SSOSignOutManualAction", [](sdbus::Message& m) { m << std::string("OUT-OTHERS") << true; });
  const auto out = window.reply("OUT-OTHERS");
  ASSERT_TRUE(out && out->contains("succeeded")) << agentProcess->log();
  EXPECT_TRUE(out->getBool("succeeded")) << out->getString("error");
  EXPECT_FALSE(isUserLoggedIn());
  stopAgent();
  EXPECT_EQ(othersLeft(), 4u) << "another program's item went";
  EXPECT_FALSE(std::filesystem::exists(secretsFile())) << "the keyring refused the agent's own items";
  expectNoSecretsLogged();
}

INSTANTIATE_TEST_SUITE_P(Layouts, OtherProgramsItemsProcessTest, ::testing::Bool(), [](const auto& info) {
  return std::string(info.param ? "LockedWithASecondDefault" : "Unlocked");
});

}  // namespace
}  // namespace agent::testing
