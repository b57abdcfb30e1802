// The lock-key panel items over a recording panel, and StatusNotifierItem objects on a
// private bus with a watcher of the test's own.

#include <gtest/gtest.h>
#include <sdbus-c++/sdbus-c++.h>

#include <future>
#include <thread>

#include "Mac/Daemon/app/YMKeysLockStatusMenu.h"
#include "Platform/desktop/StatusNotifierItems.h"
#include "Platform/ipc/BusDriver.h"
#include "Platform/ipc/tests/PrivateBus.h"
#include "Platform/runloop/AsioRunLoop.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "testing/Patience.h"

namespace agent {
namespace {

TEST(KeysLockStatusMenu, CapsLockShowsOneItemAndMicrophoneReplacesItsItem) {
  runloop::ManualRunLoop loop;
  desktop::RecordingStatusItems panel;
  {
    // The inner block ends the menu's life while the panel and the loop it refers to still exist,
    // so the panel can be checked afterwards.
    YMKeysLockStatusMenu menu(panel, loop);
    menu.setCapsLock(true);
    menu.setCapsLock(true);
    loop.runUntilIdle();
    ASSERT_EQ(panel.shown.size(), 1u);
    EXPECT_EQ(panel.shown.begin()->second.title, "\u21EA");
    // Setting caps lock on twice adds one item: a repeated state is not shown again.
    EXPECT_EQ(panel.additions, 1);

    menu.setMuteMicrophone(true);
    menu.setMuteMicrophone(true);
    loop.runUntilIdle();
    // The count covers every item ever added: 1 for caps lock plus 2 for the microphone. Only 2
    // items are shown, so the second microphone call took the first one's item away.
    EXPECT_EQ(panel.additions, 3);
    EXPECT_EQ(panel.shown.size(), 2u);  // one caps-lock item, one microphone item

    menu.setCapsLock(false);
    loop.runUntilIdle();
    ASSERT_EQ(panel.shown.size(), 1u);
    EXPECT_EQ(panel.shown.begin()->second.iconName, "MuteMic");
  }
  EXPECT_TRUE(panel.shown.empty());  // the menu's end removes what it showed
}

TEST(StatusNotifierItems, ItemsAreObjectsOnTheBusRegisteredWithTheWatcher) {
  if (auto why = ipc::testing::PrivateBus::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
  ipc::testing::PrivateBus bus;

  // The panel's watcher: records what registers.
  std::mutex mutex;
  // The handler fills the list on the watcher connection's own thread while the test reads it, so
  // both hold the mutex.
  std::condition_variable registered;
  std::vector<std::pair<std::string, std::string>> registrations;  // sender, path
  auto watcherConnection = sdbus::createSessionBusConnectionWithAddress(bus.address());
  watcherConnection->requestName("org.kde.StatusNotifierWatcher");
  auto watcher = sdbus::createObject(*watcherConnection, "/StatusNotifierWatcher");
  watcher->registerMethod("RegisterStatusNotifierItem")
      .onInterface("org.kde.StatusNotifierWatcher")
      .implementedAs([&](const std::string& path) {
        std::lock_guard lock(mutex);
        // The sender is the caller's unique bus name, known only while its message is being
        // handled; it is compared with uniqueName below.
        registrations.emplace_back(watcher->getCurrentlyProcessedMessage()->getSender(), path);
        registered.notify_all();
      });
  watcher->finishRegistration();
  watcherConnection->enterEventLoopAsync();

  // The loop has to outlast the gaps between tasks, since onLoop waits for a running loop.
  runloop::AsioRunLoop loop(runloop::AsioRunLoop::WhenIdle::kKeepRunning);
  std::thread thread([&] { loop.run(); });
  // Runs f on the loop's thread and blocks until it is done, which keeps the captured references
  // valid. Called from the loop's thread itself, it would wait forever.
  auto onLoop = [&](auto f) {
    std::promise<void> done;
    loop.perform([&] {
      f();
      done.set_value();
    });
    done.get_future().get();
  };
  std::unique_ptr<sdbus::IConnection> connection;
  std::unique_ptr<ipc::BusDriver> driver;
  std::unique_ptr<desktop::StatusNotifierItems> items;
  std::string uniqueName;
  onLoop([&] {
    connection = sdbus::createSessionBusConnectionWithAddress(bus.address());
    uniqueName = connection->getUniqueName();
    driver = std::make_unique<ipc::BusDriver>(*connection, loop, [](const std::string&) {});
    // The callback reaches the driver through the outer pointer, so the driver is made first.
    items =
        std::make_unique<desktop::StatusNotifierItems>(*connection, loop, "CorvMgrDaemon", [&] { driver->refresh(); });
    desktop::StatusItem capsLock;
    capsLock.title = "\u21EA";
    items->add(capsLock);
  });
  {
    std::unique_lock lock(mutex);
    // The predicate also catches a registration that arrived before the wait began.
    ASSERT_TRUE(registered.wait_for(lock, corv::testing::patience(), [&] { return !registrations.empty(); }));
    EXPECT_EQ(registrations[0], std::make_pair(uniqueName, std::string("/StatusNotifierItem/1")));
  }
  // A panel reads the item's properties.
  auto reader = sdbus::createSessionBusConnectionWithAddress(bus.address());
  auto item = sdbus::createProxy(*reader, uniqueName, "/StatusNotifierItem/1");
  EXPECT_EQ(item->getProperty("Title").onInterface("org.kde.StatusNotifierItem").get<std::string>(), "\u21EA");
  EXPECT_EQ(item->getProperty("Id").onInterface("org.kde.StatusNotifierItem").get<std::string>(), "CorvMgrDaemon");
  onLoop([&] { items->remove(1); });
  // onLoop returned only after the removal, so this read finds no object at the path.
  EXPECT_THROW(item->getProperty("Title").onInterface("org.kde.StatusNotifierItem").get<std::string>(), sdbus::Error);

  // Reverse order of creation, on the loop's thread: items and driver both hold the connection by
  // reference.
  onLoop([&] {
    items.reset();
    driver.reset();
    connection.reset();
  });
  loop.stop();
  // Joined before the thread object is destroyed, which would otherwise terminate the process.
  thread.join();
  watcherConnection->leaveEventLoop();
}

}  // namespace
}  // namespace agent
