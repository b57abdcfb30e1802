// The inbox of the devices' link changes: what a device's changes since the last delivery
// amount to (and how many they were), and one delivery started at a time.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CrossPlatform/vurov/Source/IDevice.h"
#include "Mac/Daemon/devices/ConnectionEventInbox.h"

namespace {

// A device the inbox only tells apart by its address.
std::shared_ptr<vurov::IDevice> someDevice(int n) {
  return std::shared_ptr<vurov::IDevice>(
      reinterpret_cast<vurov::IDevice*>(static_cast<std::uintptr_t>(0x1000 + n * 16)), [](vurov::IDevice*) {});
}

// A change as "connected/disconnected, +disconnection meanwhile, settings kept or lost".
std::string text(const ConnectionEventInbox::Change& change) {
  std::string out = change.connected ? "connected" : "disconnected";
  if (change.disconnectedMeanwhile) out += " after a disconnection";
  if (change.connected) out += change.settingsRetained ? ", settings kept" : ", settings lost";
  return out;
}

TEST(ConnectionEventInbox, ADevicesChangesAmountToItsLatestState) {
  // 'C': connected with its settings, 'L': connected having lost them, 'D': disconnected.
  struct Case {
    const char* changes;
    const char* delivered;
  };
  const Case cases[] = {
      {"C", "connected, settings kept"},
      {"L", "connected, settings lost"},
      {"D", "disconnected after a disconnection"},
      {"CD", "disconnected after a disconnection"},
      {"DC", "connected after a disconnection, settings kept"},
      {"CDC", "connected after a disconnection, settings kept"},
      {"LDC", "connected after a disconnection, settings lost"},
      {"CC", "connected, settings kept"},
      {"CL", "connected, settings lost"},
      {"LC", "connected, settings lost"},
      {"DCDCDCDCD", "disconnected after a disconnection"},
      {"DCDCDCDCDC", "connected after a disconnection, settings kept"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.changes);
    ConnectionEventInbox inbox;
    const auto device = someDevice(1);
    int deliveries = 0;
    for (const char* change = c.changes; *change; ++change)
      deliveries +=
          (*change == 'D' ? inbox.recordDisconnect(device) : inbox.recordConnect(device, *change == 'C')) ? 1 : 0;
    EXPECT_EQ(deliveries, 1);
    EXPECT_EQ(inbox.waitingDevices(), 1u);
    const std::size_t recorded = std::string(c.changes).size();
    EXPECT_EQ(inbox.waitingChanges(), recorded);
    const auto taken = inbox.take();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].device, device);
    EXPECT_EQ(text(taken[0]), c.delivered);
    EXPECT_EQ(taken[0].changes, recorded) << "a burst is told as one";
    EXPECT_EQ(inbox.waitingChanges(), 0u);
    EXPECT_EQ(inbox.waitingDevices(), 0u);
  }
}

// Each device keeps an entry of its own, in the order the devices first changed; a change
// after a delivery took the rest starts the next, which begins from nothing.
TEST(ConnectionEventInbox, OneDeliveryAtATimeCarriesEveryDeviceOnce) {
  ConnectionEventInbox inbox;
  const auto mouse = someDevice(1), keyboard = someDevice(2);
  EXPECT_TRUE(inbox.recordDisconnect(keyboard));
  for (int i = 0; i < 1000; ++i) {
    EXPECT_FALSE(inbox.recordConnect(mouse, true));
    EXPECT_FALSE(inbox.recordDisconnect(mouse));
  }
  EXPECT_FALSE(inbox.recordConnect(keyboard, false));
  EXPECT_EQ(inbox.waitingDevices(), 2u);
  auto taken = inbox.take();
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(taken[0].device, keyboard);
  EXPECT_EQ(text(taken[0]), "connected after a disconnection, settings lost");
  EXPECT_EQ(taken[1].device, mouse);
  EXPECT_EQ(text(taken[1]), "disconnected after a disconnection");

  EXPECT_TRUE(inbox.recordConnect(keyboard, true));
  taken = inbox.take();
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(text(taken[0]), "connected, settings kept");
  EXPECT_TRUE(inbox.take().empty());
}

// A device that is gone leaves nothing to deliver; the others keep their entries.
TEST(ConnectionEventInbox, AForgottenDeviceLeavesNothing) {
  ConnectionEventInbox inbox;
  const auto mouse = someDevice(1), keyboard = someDevice(2);
  inbox.recordConnect(mouse, true);
  inbox.recordDisconnect(keyboard);
  inbox.forget(mouse.get());
  const auto taken = inbox.take();
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].device, keyboard);
}

}  // namespace
