// The device object's operations against the simulator over the HID layer: the
// configuration handshake with its cookie cases, shutdown, forget, the frame's refusals
// (device gone, waits on the job queue), activity and commands without reply.

#include <future>

#include <gmock/gmock.h>

#include "CrossPlatform/vurov/Source/Feature0020ConfigChange.h"
#include "CrossPlatform/vurov/Source/GetAndCatch.h"
#include "CrossPlatform/vurov/tests/DeviceTestRig.h"

namespace vurov::testing {
namespace {

constexpr unsigned kSpecialKeys = 0x1B04;

// Counts a device's configuration-change events.
class ConfigChanges : public Subscriber<IIDevice::ConfigChange> {
 public:
  ~ConfigChanges() override { token.retire(); }
  void onConfigChange() override { waiter.locked([&] { ++count; }); }
  int seen() {
    std::lock_guard lock(waiter.mutex());
    return count;
  }
  DeliveryToken token;
  Waiter waiter;
  int count = 0;
};

// Holds the job queue's one worker until released.
class QueueBlock {
 public:
  explicit QueueBlock(executor queue) {
    auto opened = open_.get_future().share();
    queue.run_job(job([opened] { opened.wait(); }, nullptr, "blocked by the test"));
  }
  ~QueueBlock() { release(); }
  void release() {
    if (!released_) open_.set_value();
    released_ = true;
  }

 private:
  std::promise<void> open_;
  bool released_ = false;
};

class DeviceOperationTest : public DeviceRig {
 protected:
  // A configured-capable device whose features are discovered; traffic is counted from here.
  struct Ready {
    Model* model;
    sim::SimulatedDevice* sim;
    std::shared_ptr<Device> device;
    std::shared_ptr<Feature> setter;  // the feature that asks for the handshake
    size_t from;
  };
  Ready ready(bool resetPolicy2 = true, bool withCookie = true, uint16_t deviceCookie = 0) {
    manager->set(ConfigItem::ResetPolicy2, resetPolicy2);
    auto& m = model(firmwareActiveAt(0, 1), {plainFeature(kSpecialKeys)}, 1, withCookie);
    m.cookies->set(deviceCookie);
    auto& s = serve(m);
    auto d = device();
    auto setter = std::dynamic_pointer_cast<Feature>(d->feature_by_id(kSpecialKeys));
    EXPECT_TRUE(setter);
    if (withCookie) {
      EXPECT_TRUE(d->feature_by_id(0x0020));
    }
    return {&m, &s, d, setter, traffic(s)};
  }
  std::string cookieWire(const Ready& r, uint8_t function, uint16_t cookie = 0) {
    char text[32];
    std::snprintf(text, sizeof text, "%u/%u %02x%02x00", r.model->cookieIndex, function, cookie >> 8, cookie & 0xFF);
    return text;
  }
  void subscribe(ConfigChanges& changes, const std::shared_ptr<Device>& d) {
    changes.Subscriber<IIDevice::ConfigChange>::subscribe(std::static_pointer_cast<Producer<IIDevice::ConfigChange>>(d),
                                                          changes.token.executor());
  }
};

// ---- configuration handshake ----------------------------------------------------------------

struct CookieCase {
  const char* name;
  uint16_t deviceCookie;
  int draw;
  uint16_t chosen;
};

class HandshakeCookies : public DeviceOperationTest, public ::testing::WithParamInterface<CookieCase> {};

TEST_P(HandshakeCookies, ReadResetAndWriteExactly) {
  const auto c = GetParam();
  auto r = ready(true, true, c.deviceCookie);
  r.device->set_random([&](int lo, int hi) {
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 0xFFFE);
    return c.draw;
  });
  ASSERT_TRUE(r.device->set_configured(r.setter)) << errstring();
  std::vector<std::string> expected{cookieWire(r, 0)};
  if (c.deviceCookie != 0) expected.push_back(cookieWire(r, 1, 0));
  expected.push_back(cookieWire(r, 1, c.chosen));
  EXPECT_EQ(wire(*r.sim, r.from), expected);
  EXPECT_EQ(r.model->cookies->cookie(), c.chosen);
  EXPECT_EQ(r.device->configured_cookie(), c.chosen);
  EXPECT_EQ(r.device->last_read_cookie(), c.deviceCookie);
  EXPECT_TRUE(r.device->configured());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HandshakeCookies,
    ::testing::Values(CookieCase{"ZeroCookieNeverGetsZero", 0, 1, 2},
                      CookieCase{"ZeroCookieHighestDraw", 0, 0xFFFE, 0xFFFF},
                      CookieCase{"ForeignCookieResetDrawBelow", 0x1234, 1, 1},
                      CookieCase{"ForeignCookieResetDrawEqualSkipsIt", 0x1234, 0x1234, 0x1235},
                      CookieCase{"ForeignCookieResetDrawAbove", 0x1234, 0x2000, 0x2001}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceOperationTest, NewCookieNeverEqualsTheLastReadOne) {
  auto r = ready(true, true, 0x0001);
  r.device->set_random([](int, int) { return 1; });
  ASSERT_TRUE(r.device->set_configured(r.setter));
  EXPECT_EQ(r.model->cookies->cookie(), 2);  // 1 is the cookie read
  // Unconfigured again, the device back at cookie 0: no reset, the new cookie still avoids 1.
  ASSERT_TRUE(r.device->forget(nullptr));
  r.model->cookies->forget();
  auto again = std::dynamic_pointer_cast<Feature>(r.device->feature_by_id(kSpecialKeys));
  const size_t from = traffic(*r.sim);
  ASSERT_TRUE(r.device->set_configured(again));
  EXPECT_EQ(r.model->cookies->cookie(), 2);
  const auto sent = wire(*r.sim, from);
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent.back(), cookieWire(r, 1, 2));
  EXPECT_EQ(std::count(sent.begin(), sent.end(), cookieWire(r, 1, 0)), 0);
}

TEST_F(DeviceOperationTest, ConfiguredDeviceSendsNothingAndAnnouncesEachCall) {
  auto r = ready();
  ConfigChanges changes;
  subscribe(changes, r.device);
  ASSERT_TRUE(r.device->set_configured(r.setter));
  const size_t after = traffic(*r.sim);
  ASSERT_TRUE(r.device->set_configured(r.setter));
  EXPECT_EQ(traffic(*r.sim), after);
  ASSERT_TRUE(changes.waiter.waitFor([&] { return changes.count == 2; }));
}

TEST_F(DeviceOperationTest, WithoutResetPolicyNothingIsSentAndNothingCountsAsConfigured) {
  auto r = ready(false);
  ConfigChanges changes;
  subscribe(changes, r.device);
  ASSERT_TRUE(r.device->set_configured(r.setter));
  ASSERT_TRUE(r.device->shutdown());
  EXPECT_FALSE(r.device->configured());
  EXPECT_TRUE(r.device->shutdown_requested());
  EXPECT_EQ(traffic(*r.sim), r.from);
  EXPECT_EQ(changes.seen(), 0);
}

TEST_F(DeviceOperationTest, DeviceWithoutCookieFeatureBecomesConfiguredWithoutCookieTraffic) {
  auto r = ready(true, false);
  ASSERT_TRUE(r.device->set_configured(r.setter));
  EXPECT_TRUE(r.device->configured());
  // Only the lookup of 0x0020: ping and GetFeature, answered with index 0.
  EXPECT_EQ(wire(*r.sim, r.from), (std::vector<std::string>{"0/1 000010", "0/0 002000"}));
}

TEST_F(DeviceOperationTest, FailedCookieWriteFailsTheHandshakeAndRecordsNothing) {
  auto r = ready();
  ConfigChanges changes;
  subscribe(changes, r.device);
  r.sim->failNext(2, sim::vextor::Error::InvalidArgument);  // GetCookie and its one retry-free answer
  EXPECT_FALSE(r.device->set_configured(r.setter));
  EXPECT_NE(errcode, ErrorCode::Success);
  EXPECT_FALSE(r.device->configured());
  EXPECT_EQ(changes.seen(), 0);
}

// ---- shutdown -------------------------------------------------------------------------------

TEST_F(DeviceOperationTest, ShutdownClearsTheCookieOnceAndStopsLaterHandshakes) {
  auto r = ready();
  ASSERT_TRUE(r.device->set_configured(r.setter));
  const size_t from = traffic(*r.sim);
  ASSERT_TRUE(r.device->shutdown());
  EXPECT_EQ(wire(*r.sim, from), (std::vector<std::string>{cookieWire(r, 1, 0)}));
  EXPECT_EQ(r.model->cookies->cookie(), 0);
  EXPECT_FALSE(r.device->configured());
  EXPECT_FALSE(r.device->unowned_but_dirty());
  // A second shutdown and a handshake afterwards send nothing.
  const size_t after = traffic(*r.sim);
  ASSERT_TRUE(r.device->shutdown());
  auto other = std::dynamic_pointer_cast<Feature>(r.device->feature_by_id(0x0003));
  ASSERT_TRUE(r.device->set_configured(other));
  EXPECT_FALSE(r.device->configured());
  EXPECT_EQ(traffic(*r.sim), after);
}

TEST_F(DeviceOperationTest, ShutdownOfAnUnownedDirtyDeviceClearsItsCookie) {
  auto r = ready(true, true, 0x4444);
  r.device->set_unowned_but_dirty(true);
  ASSERT_TRUE(r.device->shutdown());
  EXPECT_EQ(wire(*r.sim, r.from), (std::vector<std::string>{cookieWire(r, 1, 0)}));
  EXPECT_FALSE(r.device->unowned_but_dirty());
}

TEST_F(DeviceOperationTest, ShutdownOfANeverConfiguredDeviceSendsNothing) {
  auto r = ready();
  ASSERT_TRUE(r.device->shutdown());
  EXPECT_EQ(traffic(*r.sim), r.from);
}

TEST_F(DeviceOperationTest, HandshakeUnderWayWhenShutdownComesLeavesNoCookieBehind) {
  auto r = ready(true, true, 0x1234);
  // The GetCookie's answer is held until the shutdown has come, while the handshake waits for it.
  struct Held {
    std::mutex mutex;
    bool holding = true;
    std::vector<Bytes> answers;
  };
  auto held = std::make_shared<Held>();
  r.sim->setAnswerShaper([held](std::span<const uint8_t>, std::optional<Bytes> answer, runloop::Duration delay) {
    std::vector<sim::SimulatedDevice::Outgoing> out;
    if (!answer) return out;
    std::lock_guard lock(held->mutex);
    if (held->holding)
      held->answers.push_back(*answer);
    else
      out.push_back({delay, *answer});
    return out;
  });
  auto handshake = r.device->set_configured_async(r.setter);
  ASSERT_TRUE(eventually([&] {
    std::lock_guard lock(held->mutex);
    return !held->answers.empty();
  }));
  auto shut = r.device->shutdown_async();
  {
    std::lock_guard lock(held->mutex);
    held->holding = false;
    for (auto& answer : held->answers) r.sim->send(answer);
  }
  get_and_catch(std::move(handshake));
  EXPECT_EQ(errcode, ErrorCode::Success);
  get_and_catch(std::move(shut));
  // The handshake read the cookie and reset it, but wrote none of its own.
  EXPECT_EQ(wire(*r.sim, r.from), (std::vector<std::string>{cookieWire(r, 0), cookieWire(r, 1, 0)}));
  EXPECT_EQ(r.model->cookies->cookie(), 0);
  EXPECT_FALSE(r.device->configured());
}

// ---- forget ---------------------------------------------------------------------------------

TEST_F(DeviceOperationTest, FullForgetDropsEverythingLearntAndAnnouncesOnceWhenConfigured) {
  auto r = ready();
  ConfigChanges changes;
  subscribe(changes, r.device);
  ASSERT_TRUE(r.device->set_configured(r.setter));
  ASSERT_TRUE(changes.waiter.waitFor([&] { return changes.count == 1; }));
  const uint16_t cookie = r.device->configured_cookie();
  ASSERT_TRUE(r.device->forget("all"));
  EXPECT_FALSE(r.device->configured());
  EXPECT_TRUE(r.device->features_found().empty());
  EXPECT_TRUE(r.device->fwinfo().empty());
  EXPECT_EQ(r.device->feature_cache().size(), 0u);
  EXPECT_TRUE(r.device->feature_cache().dirty());
  EXPECT_EQ(r.device->feature_protocol(), static_cast<FeatureProtocol>(0));
  EXPECT_EQ(r.device->configured_cookie(), cookie);
  ASSERT_TRUE(changes.waiter.waitFor([&] { return changes.count == 2; }));
  // Forgetting again sends nothing and announces nothing.
  const size_t from = traffic(*r.sim);
  ASSERT_TRUE(r.device->forget(nullptr));
  EXPECT_EQ(traffic(*r.sim), from);
  // The device is asked again.
  ASSERT_TRUE(r.device->feature_by_id(kSpecialKeys));
  EXPECT_EQ(traffic(*r.sim) - from, 7u);
  EXPECT_EQ(changes.seen(), 2);
}

TEST_F(DeviceOperationTest, CacheForgetKeepsTablesAndConfiguration) {
  auto r = ready();
  ASSERT_TRUE(r.device->set_configured(r.setter));
  const auto before = r.device->features_found();
  ASSERT_TRUE(r.device->forget("cache"));
  EXPECT_EQ(r.device->features_found(), before);
  EXPECT_TRUE(r.device->configured());
  EXPECT_FALSE(r.device->fwinfo().empty());
  EXPECT_EQ(r.device->feature_cache().size(), 0u);
}

TEST_F(DeviceOperationTest, ForgetKeepsItsOwnCopyOfTheText) {
  auto r = ready();
  const auto before = r.device->features_found();
  future<void> forgotten;
  {
    QueueBlock block(manager->internal_job_queue());
    auto text = std::make_unique<std::string>("cache");
    forgotten = r.device->forget_async(text->c_str());
    text.reset();
  }
  forgotten.get();
  EXPECT_EQ(r.device->features_found(), before);
  EXPECT_EQ(r.device->feature_cache().size(), 0u);
}

// ---- the frame ------------------------------------------------------------------------------

TEST_F(DeviceOperationTest, OperationsWhoseDeviceIsGoneFailWithCaptureExpired) {
  auto r = ready();
  future<unsigned> activity;
  future<void> forgotten;
  future<std::shared_ptr<IFeature>> looked_up;
  {
    QueueBlock block(manager->internal_job_queue());
    activity = r.device->activity_async();
    forgotten = r.device->forget_async(nullptr);
    looked_up = r.device->feature_by_id_async(kSpecialKeys);
    release(r.device);
  }
  EXPECT_EQ(get_and_catch(std::move(activity)), 0u);
  EXPECT_EQ(errcode, ErrorCode::CaptureExpired);
  get_and_catch(std::move(forgotten));
  EXPECT_EQ(errcode, ErrorCode::CaptureExpired);
  EXPECT_EQ(get_and_catch(std::move(looked_up)), nullptr);
  EXPECT_EQ(errcode, ErrorCode::CaptureExpired);
}

TEST_F(DeviceOperationTest, SynchronousCallOnTheJobQueueIsRefusedWithDetectionOn) {
  auto r = ready();
  executor::g_deadlock_detection = true;
  std::promise<std::string> outcome;
  manager->internal_job_queue().run_job(job(
      [&] {
        try {
          r.device->feature_by_id(kSpecialKeys);
          outcome.set_value("waited");
        } catch (const future_error& error) {
          outcome.set_value(error.what());
        }
      },
      nullptr, "waits on its own queue"));
  const std::string what = outcome.get_future().get();
  executor::g_deadlock_detection = false;
  // The job queue's thread must not block: the wait is refused instead of hanging.
  EXPECT_THAT(what, ::testing::AnyOf(::testing::HasSubstr("must_not_wait"), ::testing::HasSubstr("will_deadlock")));
}

TEST_F(DeviceOperationTest, ActivityOfADirectDeviceIsZero) {
  auto r = ready();
  EXPECT_EQ(r.device->activity(), 0u);
  EXPECT_EQ(errcode, ErrorCode::Success);
  EXPECT_FALSE(r.device->manager().expired());
}

TEST_F(DeviceOperationTest, IdenticalCommandsWithoutReplyAreBothWrittenInOrder) {
  auto r = ready();
  const Bytes command{0x10, 0xFF, r.model->cookieIndex, 0x1B, 0x00, 0x07, 0x00};
  // The device does not answer them (an answer would be another program's to the engine).
  r.sim->dropNext(2);
  auto first = r.device->sendCommandNoReply(command);
  auto second = r.device->sendCommandNoReply(command);
  first.get();
  second.get();
  eventually([&] { return traffic(*r.sim) >= r.from + 2; });
  EXPECT_EQ(wire(*r.sim, r.from), (std::vector<std::string>{cookieWire(r, 1, 7), cookieWire(r, 1, 7)}));
}

}  // namespace
}  // namespace vurov::testing
