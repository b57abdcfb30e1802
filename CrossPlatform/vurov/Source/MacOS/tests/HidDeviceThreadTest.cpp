#include <gtest/gtest.h>
#include <sys/socket.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "CrossPlatform/vurov/Source/Executor.h"
#include "CrossPlatform/vurov/Source/MacOS/HidDeviceThread.h"
#include "CrossPlatform/vurov/Source/MacOS/MacOSAbstractionLayer.h"
#include "Platform/hid/SimulatedBackend.h"
#include "testing/Patience.h"

namespace vurov {
namespace {

using Bytes = std::vector<uint8_t>;

hid::DeviceInfo device(const std::string& path) {
  hid::DeviceInfo d;
  d.path = path;
  d.vendorId = 0x2B89;
  d.productId = 0xC33A;
  d.usagePairs = {{0xFF00, 2}};
  d.maxInputReportSize = 20;
  return d;
}

// Collects what the device thread hands on, and lets a test wait for it.
struct Inbox {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<Bytes> reports;
  int gone = 0;
  bool mustNotBlock = false;

  HidDeviceThread::Callbacks callbacks() {
    return {[this](std::span<const uint8_t> r) {
              std::lock_guard lock(mutex);
              mustNotBlock = tl_must_not_block;
              reports.emplace_back(r.begin(), r.end());
              changed.notify_all();
            },
            [this] {
              std::lock_guard lock(mutex);
              ++gone;
              changed.notify_all();
            }};
  }
  template <class Pred>
  bool waitFor(Pred pred) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, corv::testing::patience(), pred);
  }
};

TEST(HidDeviceThread, ReadsReportsOnAThreadThatMustNotBlockAndWritesThroughTheChannel) {
  hid::SimulatedBackend backend;
  hid::UniqueFd end = backend.attach(device("sim:a"));
  Inbox inbox;
  auto thread = HidDeviceThread::start([&] { return backend.open(device("sim:a")); }, inbox.callbacks());
  ASSERT_EQ(thread->openResult(), hid::IoResult::Success);
  ASSERT_TRUE(thread->channel());
  EXPECT_FALSE(thread->onDeviceThread());
  const Bytes a = {0x11, 0xFF, 0x00, 0x1A}, b = {0x10, 0xFF, 0x01, 0x0A};
  ASSERT_EQ(::send(end.get(), a.data(), a.size(), 0), 4);
  ASSERT_EQ(::send(end.get(), b.data(), b.size(), 0), 4);
  ASSERT_TRUE(inbox.waitFor([&] { return inbox.reports.size() == 2; }));
  EXPECT_EQ(inbox.reports, (std::vector<Bytes>{a, b}));
  EXPECT_TRUE(inbox.mustNotBlock);
  EXPECT_EQ(thread->channel()->writeReport(a), hid::IoResult::Success);
  uint8_t buf[64];
  EXPECT_EQ(::recv(end.get(), buf, sizeof buf, 0), 4);
  thread->stop();
  EXPECT_FALSE(thread->channel());
}

TEST(HidDeviceThread, FailedOpenStillGivesAReadyThread) {
  hid::SimulatedBackend backend;
  hid::UniqueFd end = backend.attach(device("sim:a"));
  backend.scriptOpenResult("sim:a", hid::IoResult::ExclusiveAccess);
  Inbox inbox;
  auto thread = HidDeviceThread::start([&] { return backend.open(device("sim:a")); }, inbox.callbacks());
  EXPECT_EQ(thread->openResult(), hid::IoResult::ExclusiveAccess);
  EXPECT_FALSE(thread->channel());
}

TEST(HidDeviceThread, HangUpIsReportedOnce) {
  hid::SimulatedBackend backend;
  hid::UniqueFd end = backend.attach(device("sim:a"));
  Inbox inbox;
  auto thread = HidDeviceThread::start([&] { return backend.open(device("sim:a")); }, inbox.callbacks());
  backend.detach("sim:a");
  ASSERT_TRUE(inbox.waitFor([&] { return inbox.gone == 1; }));
  thread->stop();
  EXPECT_EQ(inbox.gone, 1);
}

TEST(HidDeviceThread, StopFromTheDeviceThreadItselfDoesNotJoinItself) {
  hid::SimulatedBackend backend;
  hid::UniqueFd end = backend.attach(device("sim:a"));
  std::unique_ptr<HidDeviceThread> thread;
  std::mutex m;
  std::condition_variable cv;
  bool stoppedInside = false;
  HidDeviceThread::Callbacks callbacks;
  callbacks.report = [&](std::span<const uint8_t>) {
    std::lock_guard lock(m);
    bool mine = thread->onDeviceThread();
    thread.reset();  // the owner drops the thread from inside its own callback
    stoppedInside = mine;
    cv.notify_all();
  };
  {
    std::lock_guard lock(m);
    thread = HidDeviceThread::start([&] { return backend.open(device("sim:a")); }, callbacks);
  }
  const Bytes a = {0x11, 0xFF, 0x00, 0x1A};
  ASSERT_EQ(::send(end.get(), a.data(), a.size(), 0), 4);
  std::unique_lock lock(m);
  ASSERT_TRUE(cv.wait_for(lock, corv::testing::patience(), [&] { return !thread; }));
  EXPECT_TRUE(stoppedInside);
}

// A back end whose open waits until the test lets it go.
class GatedBackend : public hid::SimulatedBackend {
 public:
  hid::OpenResult open(const hid::DeviceInfo& d) override {
    std::unique_lock lock(mutex);
    inside = true;
    changed.notify_all();
    changed.wait(lock, [&] { return released; });
    return hid::SimulatedBackend::open(d);
  }
  std::mutex mutex;
  std::condition_variable changed;
  bool inside = false;
  bool released = false;
};

struct LayerUser : MacOSAbstractionLayer {
  using MacOSAbstractionLayer::MacOSAbstractionLayer;
  using MacOSAbstractionLayer::HIDDeviceGetProperty;
  using MacOSAbstractionLayer::HIDDeviceOpen;
  using MacOSAbstractionLayer::HIDManagerCopyDevices;
  using MacOSAbstractionLayer::HIDManagerDispatchEvents;
};

TEST(MacOSAbstractionLayer, HandedBackEndIsUsedAndHidCallsRunOneAtATime) {
  GatedBackend backend;
  hid::UniqueFd end = backend.attach(device("sim:a"));
  LayerUser user(backend);
  EXPECT_EQ(user.HIDManagerCopyDevices().size(), 1u);

  std::thread opener([&] { EXPECT_EQ(user.HIDDeviceOpen(device("sim:a")).result, hid::IoResult::Success); });
  {
    std::unique_lock lock(backend.mutex);
    backend.changed.wait(lock, [&] { return backend.inside; });
  }
  // Inside a locked call: another HID call waits, dispatch does not.
  EXPECT_FALSE(MacOSAbstractionLayer::m_iohid_mutex.try_lock());
  user.HIDManagerDispatchEvents();
  {
    std::lock_guard lock(backend.mutex);
    backend.released = true;
  }
  backend.changed.notify_all();
  opener.join();
  EXPECT_TRUE(MacOSAbstractionLayer::m_iohid_mutex.try_lock());
  MacOSAbstractionLayer::m_iohid_mutex.unlock();
}

}  // namespace
}  // namespace vurov
