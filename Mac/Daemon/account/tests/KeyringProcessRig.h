#pragma once
// The agent's process rig with a GNOME Keyring daemon of the test's own on its session bus.

#include <memory>

#include "Mac/Daemon/account/tests/AccountProcessRig.h"
#include "Platform/secrets/tests/KeyringDaemon.h"

namespace agent::testing {

using Keyring = ::secrets::testing::KeyringDaemon;

// The agent with a GNOME Keyring daemon of the test's own on its session bus.
class KeyringProcessTest : public AccountProcessTest {
 protected:
  // The rig, and a daemon started as `collection` says (skipped where none runs).
  void setUpWith(Keyring::Collection collection) {
    AccountProcessTest::SetUp();
    if (IsSkipped()) return;
    if (auto why = Keyring::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    startKeyring(collection);
  }
  void TearDown() override {
    AccountProcessTest::TearDown();
    keyring.reset();
  }
  // A daemon in place of the one running, on the same keyrings.
  void startKeyring(Keyring::Collection collection) {
    keyring.reset();
    keyring = std::make_unique<Keyring>(buses->session.address(), home.path() / "keyring", collection);
    ASSERT_TRUE(keyring->waitUntilServing()) << "the keyring daemon does not answer";
  }

  std::unique_ptr<Keyring> keyring;
};

}  // namespace agent::testing
