// The dial overlay while the session is locked: logind (python3-dbusmock's template on a
// private bus) says LockedHint, the agent's session follower passes it to the renderer's
// lock state, and the overlay requests the pointer-speed handler makes through the device
// objects' plug-in host stop reaching the renderer until the session is unlocked.

#include <gtest/gtest.h>
#include <sdbus-c++/sdbus-c++.h>

#include <filesystem>

#include "CrossPlatform/plugin_manager/src/IVaridivo.h"
#include "CrossPlatform/plugin_manager/src/PluginManager.h"
#include "CrossPlatform/plugin_manager/src/PluginManagerImpl.h"
#include "CrossPlatform/plugin_manager/src/RecordingOverlayVaridivo.h"
#include "CrossPlatform/plugin_manager/src/SessionLockedOverlay.h"
#include "Mac/Daemon/plugins/PluginManagerDeviceQueries.h"
#include "Platform/ipc/tests/DbusMockTemplate.h"
#include "Platform/ipc/tests/PrivateBus.h"
#include "Platform/power/LogindSessionEvents.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "testing/RunLoopUntil.h"
#include "Mac/Common/tests/TempDir.h"

namespace agent {
namespace {

constexpr const char* kGlobal = "95a7c72d-86dd-4e81-90f5-7e7c9cb2c472";

TEST(OverlayLock, LockedSessionKeepsOverlayRequestsFromTheRenderer) {
  if (auto why = ipc::testing::DbusMockTemplate::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
  ipc::testing::PrivateBus bus;
  ipc::testing::DbusMockTemplate logind(bus.address(), "logind");
  ASSERT_TRUE(logind.waitForName("org.freedesktop.login1"));
  std::string sessionPath;
  sdbus::createProxy(logind.connection(), "org.freedesktop.login1", "/org/freedesktop/login1")
      ->callMethod("AddSession")
      .onInterface("org.freedesktop.DBus.Mock")
      .withArguments("s7", "seat0", std::uint32_t(1000), "tester", true)
      .storeResultsTo(sessionPath);
  auto setLockedHint = [&](bool locked) {
    sdbus::createProxy(logind.connection(), "org.freedesktop.login1", sessionPath)
        ->callMethod("SetLockedHint")
        .onInterface("org.freedesktop.login1.Session")
        .withArguments(locked);
  };

  // The agent: its session follower feeds the lock state the renderer reads.
  runloop::ManualRunLoop loop;
  auto lock = std::make_shared<SessionLockedOverlay::LockState>();
  power::LogindSessionEvents session(bus.address(), "s7");
  power::SessionEvents::Handlers handlers;
  handlers.sessionLockedChanged = [lock](bool locked) { lock->setLocked(locked); };
  ASSERT_TRUE(session.start(loop, handlers));

  auto manager = std::make_shared<PluginManager>(host_clock::MonotonicMilliseconds, loop);
  RecordingOverlayVaridivo* renderer = nullptr;
  manager->impl().SetRendererFactory([&](IVaridivoCallback&) {
    auto recording = std::make_unique<RecordingOverlayVaridivo>();
    renderer = recording.get();
    return std::make_unique<SessionLockedOverlay>(std::move(recording), lock);
  });
  const ::corv::testing::TempDir empty;
  const std::string none = (empty / "no-plugins").string();
  manager->Initialize(none, nullptr, none);
  PluginManagerDeviceQueries deviceHost(*manager);
  const auto overlay = deviceHost.varidivo();
  ASSERT_TRUE(overlay);

  // The pointer-speed handler's overlay: shown, updated, dismissed.
  auto showUpdateDismiss = [&] {
    renderer->Clear();
    overlay->vantorTouch(kGlobal, kGlobal, true, "adjustMasterDPI", "/usr/bin/app", 0x4082, false);
    overlay->toolUpdate(kGlobal, kGlobal, "adjustMasterDPI", "adjustMasterDPI", "G:50", false);
    overlay->vantorTap(kGlobal, kGlobal);
    overlay->vantorTouch(kGlobal, kGlobal, false, "adjustMasterDPI");
    return renderer->Calls().size();
  };
  EXPECT_EQ(showUpdateDismiss(), 5u);
  EXPECT_FALSE(overlay->isScreenMasked());

  setLockedHint(true);
  ASSERT_TRUE(corv::testing::runLoopUntil(loop, [&] { return lock->locked(); }));
  EXPECT_TRUE(overlay->isScreenMasked());
  EXPECT_EQ(showUpdateDismiss(), 0u);

  setLockedHint(false);
  ASSERT_TRUE(corv::testing::runLoopUntil(loop, [&] { return !lock->locked(); }));
  EXPECT_FALSE(overlay->isScreenMasked());
  EXPECT_EQ(showUpdateDismiss(), 5u);

  session.stop();
}

}  // namespace
}  // namespace agent
