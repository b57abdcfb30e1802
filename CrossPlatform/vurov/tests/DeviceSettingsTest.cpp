// Root loading and the firmware check, the settings check with its configuration cookie,
// the reset to the out-of-box state and the wireless-status reports of a device object,
// against a simulated device with firmware information (0x0003), configuration change
// (0x0020) and wireless status (0x1D4B).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>

#include "CrossPlatform/vurov/Source/GetAndCatch.h"
#include "CrossPlatform/vurov/Source/RuntimeLog.h"
#include "CrossPlatform/vurov/Source/VurovException.h"
#include "CrossPlatform/vurov/tests/DeviceLifecycleRig.h"
#include "Simulator/ConfigChangeFeature.h"
#include "Simulator/FirmwareInfoFeature.h"
#include "Simulator/ProtocolModes.h"
#include "Simulator/WirelessStatusFeature.h"

namespace vurov::testing {
namespace {

using Events = std::vector<std::string>;
using Bytes = std::vector<Byte>;

constexpr const char* kTypicalFwinfo = "0MPM120400330A1B2C3D";

// A bare make() builds these defaults, and a test names just the fields it changes. Designated
// initializers must follow the declaration order, so moving a field breaks calls such as
// make({.wirelessStatus = true, .resetPolicy2 = false, .bus = BusType::Tavrin}).
struct Shape {
  bool configChange = true;
  bool wirelessStatus = false;
  bool resetPolicy2 = true;
  BusType bus = BusType::USB;
  bool vextor10Only = false;
};

// Fixture around one device object and its simulated counterpart. The usual order is make(),
// connect(), load() and, where cookies matter, configure(); each step drops the events or writes
// it caused, so a test sees just its own. Table tests call make() once per row, which replaces the
// model, its states and the rig.
class DeviceSettingsTest : public ::testing::Test {
 protected:
  void make(Shape shape = {}) {
    model_ = std::make_shared<sim::VextorDevice>();
    firmware_ = std::make_shared<sim::FirmwareInfoState>(sim::typicalFirmware());
    cookies_ = std::make_shared<sim::CookieStore>();
    model_->addFeature(sim::firmwareInfoFeature(firmware_));
    if (shape.configChange) configIndex_ = model_->addFeature(sim::configChangeFeature(cookies_));
    if (shape.wirelessStatus) model_->addFeature(sim::wirelessStatusFeature());
    if (shape.vextor10Only) sim::useVextor10Only(*model_);
    // The new rig is complete before the assignment destroys the one left from a previous table
    // row.
    rig_ = std::make_unique<LifecycleRig>(model_, shape.bus,
                                       std::map<ConfigItem, bool>{{ConfigItem::ResetPolicy2, shape.resetPolicy2}});
    rig_->log->attach(rig_->device);
    rig_->settle();
  }
  Device& device() { return *rig_->device; }
  Events events() { return rig_->log->events(); }
  // Waits for the event that carries the settings outcome, such as "connect(retained)". A plain
  // "connect" is told before it and does not match the prefix with the parenthesis, so clearing
  // the log at that point would let the outcome leak into the test's events.
  void connect() {
    rig_->hardware->connect();
    ASSERT_TRUE(rig_->settleUntil([&] { return !events().empty() && events().back().rfind("connect(", 0) == 0; }));
    rig_->log->clear();
  }
  // Loads the root and the firmware information, then forgets the traffic.
  void load() {
    // The result is read from errcode afterwards, so a code left by an earlier call has to go
    // first.
    clear_last_error();
    get_and_catch(device().load_feature_root());
    ASSERT_EQ(errcode, ErrorCode::Success) << errstring();
    // Jobs queued by the load may still write; settling first keeps their requests out of the
    // writes the test looks at after the clear.
    rig_->settle();
    rig_->hardware->clearWrites();
  }
  // Settles, then passes an empty request behind the ones under way (the engine serves them
  // in order, and completes each on its write thread after its answer was delivered), and
  // settles again: the jobs their answers queued have run.
  void settleIncludingRequests() {
    rig_->settle();
    clear_last_error();
    get_and_catch(device().send({}, Cached::No, {}, {}, 0, RequestOptions::None));
    rig_->settle();
  }
  // Takes the future over, waits for it and turns its failure into a code. A call that throws
  // before it returns a future does not get this far and needs EXPECT_THROW instead.
  ErrorCode outcome(future<void> result) {
    clear_last_error();
    get_and_catch(std::move(result));
    return errcode;
  }
  // Configured by this host with `ours`; the device holds `held`.
  void configure(uint16_t ours, uint16_t held) {
    // Both cookies are planted directly, without traffic: equal values stand for settings still in
    // place, a held 0 for a device that was reset, another value for a different host.
    rig_->markConfigured();
    device().set_config_cookie(ours);
    cookies_->set(held);
    rig_->hardware->clearWrites();
  }
  // Requests written to the 0x0020 feature, as "GetCookie" / "SetComplete(c)".
  std::vector<std::string> cookieTraffic() {
    std::vector<std::string> seen;
    for (const auto& w : rig_->hardware->writes()) {
      // Byte 2 of a request is the feature index and the high half of byte 3 the function, as the
      // shifts below show; the low half of byte 3 is ignored.
      if (w.size() < 4 || w[2] != configIndex_) continue;
      if ((w[3] >> 4) == 0) seen.push_back("GetCookie");
      // The cookie travels high byte first and is printed in decimal: bytes 0x12 0x34 give
      // "SetComplete(4660)".
      if ((w[3] >> 4) == 1) seen.push_back("SetComplete(" + std::to_string((w[4] << 8) | w[5]) + ")");
    }
    return seen;
  }
  // Root GetFeature requests for a feature id.
  int lookupsOf(uint16_t id) {
    int count = 0;
    for (const auto& w : rig_->hardware->writes()) {
      // The root sits at index 0 and its function 0 takes the id high byte first, so a lookup of
      // 0x0020 carries 0x00 0x20 in bytes 4 and 5. The length test comes first because byte 5 is
      // read.
      if (w.size() >= 6 && w[2] == 0 && (w[3] >> 4) == 0 && ((w[4] << 8) | w[5]) == id) ++count;
    }
    return count;
  }
  // Counts requests to function 1 of the root, leaving out those with a non-zero byte 6. A report
  // too short to have that byte is counted without reading it.
  int targetSws() {
    int count = 0;
    for (const auto& w : rig_->hardware->writes()) {
      if (w.size() >= 4 && w[2] == 0 && (w[3] >> 4) == 1 && !(w.size() >= 7 && w[6] != 0)) ++count;
    }
    return count;
  }

  std::shared_ptr<sim::VextorDevice> model_;
  // Shared with the simulated feature, so swapping the identity in the middle of a test changes
  // what the device answers from then on.
  std::shared_ptr<sim::FirmwareInfoState> firmware_;
  // The simulated device's side of the cookie: configure() plants it, and the reset test reads it
  // back to see what the device was really told.
  std::shared_ptr<sim::CookieStore> cookies_;
  uint8_t configIndex_ = 0xFF;
  // Declared last and therefore destroyed first, while the fixture still holds the model and its
  // states.
  std::unique_ptr<LifecycleRig> rig_;
};

// ---- root loading and the firmware check ----------------------------------------------------

TEST_F(DeviceSettingsTest, RootLoadingDecidesTheProtocolOnceAndLoadsTheFirmwareText) {
  make({.resetPolicy2 = false});
  connect();
  EXPECT_EQ(outcome(device().load_feature_root()), ErrorCode::Success);
  EXPECT_EQ(device().feature_protocol(), FeatureProtocol::Vxr20);
  EXPECT_EQ(device().fwinfo(), kTypicalFwinfo);
  EXPECT_TRUE(device().feature_tables().by_index(0));
  const size_t written = rig_->hardware->writes().size();
  EXPECT_GT(written, 1u);
  EXPECT_EQ(outcome(device().load_feature_root()), ErrorCode::Success);
  EXPECT_EQ(rig_->hardware->writes().size(), written) << "a known protocol needs no request";
}

TEST_F(DeviceSettingsTest, AVextor10DeviceIsAskedOnce) {
  make({.resetPolicy2 = false, .vextor10Only = true});
  connect();
  EXPECT_EQ(outcome(device().load_feature_root()), ErrorCode::NotVxr20);
  EXPECT_EQ(device().feature_protocol(), FeatureProtocol::Vxr10);
  const size_t written = rig_->hardware->writes().size();
  // The first refusal came through the future, this one must be thrown by the call itself: the
  // protocol is already known, so there is no request to wait for.
  EXPECT_THROW(device().load_feature_root(), VurovExceptionNotVxr20);
  EXPECT_EQ(rig_->hardware->writes().size(), written);
}

TEST_F(DeviceSettingsTest, ATargetSwWithoutAnswerIsTriedAgainNextTime) {
  make({.resetPolicy2 = false});
  connect();
  // The last argument is the quarantine in seconds, as the test that passes 60 for a minute shows.
  // With 0 the silence does not bar the second attempt.
  device().set_retries(0, 5, 0);
  rig_->hardware->setAnswering(false);
  EXPECT_EQ(outcome(device().load_feature_root()), ErrorCode::NoResponse);
  // Silence must leave the protocol undecided. Had it been recorded as Vxr10, the next load would
  // throw without asking, as for a real 1.0 device.
  EXPECT_EQ(static_cast<int>(device().feature_protocol()), 0);
  rig_->hardware->setAnswering(true);
  rig_->hardware->clearWrites();
  EXPECT_EQ(outcome(device().load_feature_root()), ErrorCode::Success);
  EXPECT_EQ(targetSws(), 1);
}

TEST_F(DeviceSettingsTest, UnchangedFirmwarePassesTheCheck) {
  make({.resetPolicy2 = false});
  connect();
  load();
  // The check is carried out with the next request, so an empty one is sent to trigger it. The
  // continuation drops the bytes to give outcome() a future<void>, and its get() passes a failure
  // on.
  device().firmware_check().request();
  EXPECT_EQ(outcome(device().send({}, Cached::No, {}, {}, 0, RequestOptions::None).then(
                [](future<Bytes> f) { f.get(); }, "drop")),
            ErrorCode::Success);
  EXPECT_FALSE(device().need_fwcheck());
  EXPECT_FALSE(rig_->hardware->writes().empty()) << "the text was read again";
  EXPECT_EQ(events(), Events{});
}

TEST_F(DeviceSettingsTest, ChangedFirmwareIsReportedOnceAndForgotten) {
  make({.resetPolicy2 = false});
  connect();
  load();
  auto other = sim::typicalFirmware();
  other.entities[0].bcdBuild = 0x0034;
  firmware_->swap(other);
  device().firmware_check().request();
  // This request meets the changed firmware and fails with FwVersionChanged, so its caller learns
  // that what it knew about the device no longer holds.
  auto first = device().send({0x10, 0xFF, 0x00, 0x0B, 0x00, 0x01}, Cached::No, {}, {}, 0, RequestOptions::None);
  clear_last_error();
  get_and_catch(std::move(first));
  EXPECT_EQ(errcode, ErrorCode::FwVersionChanged);
  ASSERT_TRUE(rig_->settleUntil([&] { return events() == Events{"firmware-changed"}; }));
  // Text, protocol and feature table go together, because feature indexes learned from the old
  // firmware may not fit the new one.
  EXPECT_EQ(device().fwinfo(), "");
  EXPECT_EQ(static_cast<int>(device().feature_protocol()), 0);
  EXPECT_FALSE(device().feature_tables().by_index(0));
  // The next request goes through; the firmware is loaded anew with the next root load.
  EXPECT_EQ(outcome(device().load_feature_root()), ErrorCode::Success);
  // With the old text forgotten, the reload has nothing to differ from, so the change is not told
  // a second time.
  EXPECT_EQ(events(), Events{"firmware-changed"});
}

// ---- settings check ---------------------------------------------------------------------------

TEST_F(DeviceSettingsTest, SettingsRetainedOutcomes) {
  struct Case {
    const char* name;
    Shape shape;
    bool configured;
    uint16_t ours, held;
    bool firmwareChanged;
    ErrorCode result;
    bool invalidated;
    // Expected just in the row without 0x0020, where the device has no cookie by which its
    // settings could be recognized.
    bool unownedButDirty;
    std::vector<std::string> cookieTraffic;
  };
  // The rows also fix the order of the decisions through their traffic. Policy and configured
  // state come first and cost no cookie request; the firmware is compared next, so its row fails
  // without GetCookie although the cookies match; the cookie comes last. Two zero cookies are
  // equal and still a mismatch, since 0 does not mark a configured device.
  const std::vector<Case> cases = {
      {"retained", {}, true, 0x5A5A, 0x5A5A, false, ErrorCode::Success, false, false, {"GetCookie"}},
      {"policy off", {.resetPolicy2 = false}, true, 0x5A5A, 0x5A5A, false, ErrorCode::NotConfigured, false, false, {}},
      {"not configured", {}, false, 0, 0x5A5A, false, ErrorCode::NotConfigured, false, false, {}},
      {"another cookie", {}, true, 0x5A5A, 0x1234, false, ErrorCode::CookieMismatch, true, false, {"GetCookie"}},
      {"both zero", {}, true, 0, 0, false, ErrorCode::CookieMismatch, true, false, {"GetCookie"}},
      {"device reset", {}, true, 0x5A5A, 0, false, ErrorCode::CookieMismatch, true, false, {"GetCookie"}},
      {"no 0x0020", {.configChange = false}, true, 0x5A5A, 0, false, ErrorCode::FeatureNotPresent, true, true, {}},
      {"firmware changed", {}, true, 0x5A5A, 0x5A5A, true, ErrorCode::FwVersionChanged, true, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    make(c.shape);
    connect();
    load();
    if (c.configured) configure(c.ours, c.held);
    if (!c.configured) cookies_->set(c.held);
    const uint16_t deviceCookieBefore = device().last_read_cookie();
    if (c.firmwareChanged) {
      auto other = sim::typicalFirmware();
      other.entities[0].bcdBuild = 0x0099;
      firmware_->swap(other);
    }
    EXPECT_EQ(outcome(device().settings_retained()), c.result);
    rig_->settle();
    // The policy counts too: the "policy off" row was marked configured and is not invalidated,
    // yet configured() must be false.
    const bool stillConfigured = c.configured && c.shape.resetPolicy2 && !c.invalidated;
    EXPECT_EQ(device().configured(), stillConfigured);
    EXPECT_EQ(device().unowned_but_dirty(), c.unownedButDirty);
    EXPECT_EQ(cookieTraffic(), c.cookieTraffic);
    const Events configChanges = c.invalidated ? Events{"config-change"} : Events{};
    Events seen;
    // Other events are left out of the comparison, as a firmware change is announced by an event
    // of its own.
    for (const auto& e : events()) {
      if (e == "config-change") seen.push_back(e);
    }
    EXPECT_EQ(seen, configChanges);
    // A cookie is expected to be remembered when it was read, is not zero and is not ours: 0x1234
    // in "another cookie" replaces the earlier value, while the 0 of "device reset" leaves it as
    // it was.
    if (c.held != 0 && c.held != c.ours && c.configured && c.shape.resetPolicy2) {
      EXPECT_EQ(device().last_read_cookie(), c.held);
    } else {
      EXPECT_EQ(device().last_read_cookie(), deviceCookieBefore);
    }
  }
}

TEST_F(DeviceSettingsTest, AnUnconfiguredDeviceNeverLooksUpItsConfigurationFeature) {
  make({.configChange = false});
  connect();
  load();
  EXPECT_EQ(outcome(device().settings_retained()), ErrorCode::NotConfigured);
  // load() cleared the writes, so a lookup counted here could come just from the settings check,
  // which must refuse before it spends a request.
  EXPECT_EQ(lookupsOf(0x0020), 0);
}

TEST_F(DeviceSettingsTest, ConnectReportsWhetherTheSettingsWereRetained) {
  make();
  connect();
  load();
  configure(0x5A5A, 0x5A5A);
  // Nothing settles between the two changes; the short interruption must still be told as a
  // disconnection, followed by a connection and the settings outcome.
  rig_->hardware->disconnect();
  rig_->hardware->connect();
  ASSERT_TRUE(rig_->settleUntil([&] { return events().size() == 3; }));
  EXPECT_EQ(events(), (Events{"disconnect", "connect", "connect(retained)"}));
}

// ---- wireless status --------------------------------------------------------------------------

// A quarantined device reports through its wireless status that it connected again: its
// link went down in between, which ends the quarantine as a disconnection does (its end is
// told, the timer stopped, and the settings check that follows reaches the device). A
// settings check without a reconnection leaves the quarantine on, and says so again after
// the disconnection it re-announces.
TEST_F(DeviceSettingsTest, AReportedReconnectionEndsAQuarantineAndASettingsCheckKeepsIt) {
  struct Case {
    const char* name;
    bool resetPolicy2;
    bool reconnect;
    bool configNeeded;
    bool stillQuarantined;
    Events events;
  };
  const std::vector<Case> cases = {
      {"reconnected, settings lost, policy off", false, true, true, false,
       {"unresponsive-timeout", "disconnect", "connect", "connect(lost)"}},
      {"reconnected, no configuration needed", true, true, false, false, {"unresponsive-timeout"}},
      // The request that met the silence left no configuration cookie: the check, which
      // now reaches the device, finds the settings lost.
      {"reconnected, settings checked", true, true, true, false,
       {"unresponsive-timeout", "config-change", "disconnect", "connect", "connect(lost)"}},
      {"a settings check without a reconnection", false, false, true, true,
       {"disconnect", "connect", "connect(lost)", "unresponsive"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    make({.wirelessStatus = true, .resetPolicy2 = c.resetPolicy2, .bus = BusType::Tavrin});
    connect();
    load();
    configure(0x5A5A, 0x5A5A);
    // Silent: quarantined for a minute.
    device().set_retries(0, 0, 60);
    rig_->hardware->setAnswering(false);
    clear_last_error();
    get_and_catch(device().send({0x10, 0xFF, 0x00, 0x0B, 0x00, 0x01}, Cached::No, {}, {}, 0, RequestOptions::None));
    EXPECT_EQ(errcode, ErrorCode::NoResponse);
    rig_->settle();
    ASSERT_TRUE(device().quarantined());
    ASSERT_TRUE(rig_->timer(Device::kQuarantineTimer)->running());
    rig_->log->clear();
    rig_->hardware->clearWrites();

    // Answers have to be on before the event goes in, since the event may start a settings check
    // that sends GetCookie at once.
    rig_->hardware->setAnswering(true);
    rig_->hardware->inject(sim::wirelessStatusEvent(*model_, c.reconnect, c.configNeeded, false));
    rig_->settle();
    // Waiting for the expected number finds missing events; the settle after it gives surplus ones
    // time to arrive, so that the comparison catches them as well.
    ASSERT_TRUE(rig_->settleUntil([&] { return events().size() >= c.events.size(); }));
    rig_->settle();
    EXPECT_EQ(events(), c.events);
    EXPECT_EQ(device().quarantined(), c.stillQuarantined);
    EXPECT_EQ(rig_->timer(Device::kQuarantineTimer)->running(), c.stillQuarantined);
    // The check of the kept settings reached the device once the quarantine was over.
    const bool checked = c.resetPolicy2 && c.configNeeded;
    const auto traffic = cookieTraffic();
    EXPECT_EQ(!traffic.empty() && traffic.front() == "GetCookie", checked) << ::testing::PrintToString(traffic);
  }
}

TEST_F(DeviceSettingsTest, WirelessStatusDecisions) {
  struct Case {
    const char* name;
    bool resetPolicy2;
    bool connected;
    bool configNeeded;
    bool retained;
    Events events;
  };
  // In "nothing needed" the device holds 0 against our 0x5A5A, so a check would have found the
  // settings lost; the empty event list shows that none was made. With the policy off the settings
  // count as lost even though the cookies match. A loss is told by announcing the device again as
  // disconnected and connected.
  const std::vector<Case> cases = {
      {"nothing needed", true, true, false, false, {}},
      {"not connected", true, false, true, false, {}},
      {"policy off", false, true, true, true, {"disconnect", "connect", "connect(lost)"}},
      {"retained", true, true, true, true, {}},
      {"lost", true, true, true, false, {"config-change", "disconnect", "connect", "connect(lost)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    make({.wirelessStatus = true, .resetPolicy2 = c.resetPolicy2, .bus = BusType::Tavrin});
    connect();
    load();
    configure(0x5A5A, c.retained ? 0x5A5A : 0x0000);
    // The event of this disconnection is cleared, so the row's empty list speaks for the wireless
    // report alone.
    if (!c.connected) {
      rig_->hardware->disconnect();
      rig_->settle();
      rig_->log->clear();
    }
    // The device follows its wireless-status feature since root loading (Tavrin bus).
    rig_->hardware->inject(sim::wirelessStatusEvent(*model_, true, c.configNeeded, false));
    rig_->settle();
    ASSERT_TRUE(rig_->settleUntil([&] { return events().size() >= c.events.size(); }));
    rig_->settle();
    EXPECT_EQ(events(), c.events);
  }
}

// ---- reset to the out-of-box state --------------------------------------------------------------

TEST_F(DeviceSettingsTest, ResetOutcomes) {
  struct Case {
    const char* name;
    uint16_t ours, held;
    std::vector<std::string> traffic;
    bool invalidated;
    uint16_t deviceCookie;
  };
  // GetCookie comes first in each row, and 0 is written just when the device holds our cookie, so
  // another host's 0x1234 survives. Two zeros do count as ours here, unlike in the settings check.
  // A row without the write leaves the device configured.
  const std::vector<Case> cases = {
      {"ours", 0x5A5A, 0x5A5A, {"GetCookie", "SetComplete(0)"}, true, 0},
      {"both zero", 0, 0, {"GetCookie", "SetComplete(0)"}, true, 0},
      {"device already reset", 0x5A5A, 0, {"GetCookie"}, false, 0},
      {"another host's", 0x5A5A, 0x1234, {"GetCookie"}, false, 0x1234},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    make();
    connect();
    load();
    configure(c.ours, c.held);
    device().reset_to_oob();
    ASSERT_TRUE(rig_->settleUntil([&] { return cookieTraffic().size() == c.traffic.size(); }));
    // The traffic shows a request when it is written, before its answer has been handled. Without
    // this wait configured() and last_read_cookie() could still show the state before the reset.
    settleIncludingRequests();
    EXPECT_EQ(cookieTraffic(), c.traffic);
    EXPECT_EQ(device().configured(), !c.invalidated);
    EXPECT_EQ(device().last_read_cookie(), c.deviceCookie);
    EXPECT_EQ(cookies_->cookie(), c.invalidated ? 0 : c.held);
  }
}

TEST_F(DeviceSettingsTest, ResetSkipsADeviceThatIsNotFollowedOrNotConnected) {
  make();
  // The device's queues trace from their own threads while the sink is set, and a trace
  // under way may still run the sink after it was replaced: the lines are shared with it.
  struct Lines {
    std::mutex mutex;
    std::vector<std::string> lines;
  };
  auto traced = std::make_shared<Lines>();
  // The sink holds its own reference to the lines, and the previous sink is put back right after
  // the call under test.
  auto previous = runtime_log::set_sink([traced](const runtime_log::Record& r) {
    std::lock_guard lock(traced->mutex);
    traced->lines.push_back(r.message);
  });
  device().reset_to_oob();  // connected? no
  runtime_log::set_sink(previous);
  std::vector<std::string> lines;
  {
    std::lock_guard lock(traced->mutex);
    lines = traced->lines;
  }
  char skipped[96];
  // The trace is compared as a whole, so its wording and the hexadecimal pid must match the
  // device's message exactly.
  std::snprintf(skipped, sizeof skipped, "Deactivation for device %x skipped due to !m_hwdev->connected()",
                static_cast<unsigned>(device().pid()));
  EXPECT_NE(std::find(lines.begin(), lines.end(), skipped), lines.end()) << ::testing::PrintToString(lines);
  rig_->settle();
  rig_->hardware->connect();
  rig_->settle();
  device().uninitDevice();  // connected, but no longer followed
  device().reset_to_oob();
  rig_->settle();
  // No writes were cleared in this test, so this covers both skipped resets and the connection
  // between them.
  EXPECT_TRUE(rig_->hardware->writes().empty());
}

TEST_F(DeviceSettingsTest, DeactivationResetsAConfiguredDeviceOfAnInactiveSession) {
  make();
  connect();
  load();
  configure(0x5A5A, 0x5A5A);
  // The session ends while the hardware stays connected: listeners are told "disconnect", but the
  // reset started by the timer can still reach the device.
  rig_->manager->setActive(false);
  rig_->settle();
  EXPECT_EQ(events(), Events{"disconnect"});
  // Firing by hand replaces the wait for the deactivation delay.
  ASSERT_TRUE(rig_->timer(Device::kDeactivateTimer)->fire());
  ASSERT_TRUE(rig_->settleUntil([&] { return cookieTraffic().size() == 2; }));
  EXPECT_EQ(cookieTraffic(), (std::vector<std::string>{"GetCookie", "SetComplete(0)"}));
  // The second request being written does not mean it was answered, so the loss of the configured
  // state is awaited separately.
  ASSERT_TRUE(rig_->settleUntil([&] { return !device().configured(); }));
}

TEST_F(DeviceSettingsTest, DiversionResetPutsTheDeviceIntoItsDisconnectedState) {
  make();
  connect();
  load();
  configure(0x5A5A, 0x5A5A);
  rig_->diversion->set(false, true);
  ASSERT_TRUE(rig_->settleUntil([&] { return device().universal_connect_active(); }));
  // Checked without a further wait: the reset must be through by the time the device reports its
  // disconnected state, because requests are refused from then on.
  EXPECT_EQ(cookieTraffic(), (std::vector<std::string>{"GetCookie", "SetComplete(0)"}));
  clear_last_error();
  // The hardware is still connected; the refusal comes from the state that the diversion put the
  // device into.
  get_and_catch(device().send({0x10, 0xFF, 0x00, 0x0B, 0x00, 0x01}, Cached::No, {}, {}, 0, RequestOptions::None));
  EXPECT_EQ(errcode, ErrorCode::NotConnected);
  rig_->diversion->set(false, false);
  ASSERT_TRUE(rig_->settleUntil([&] { return !device().universal_connect_active(); }));
}

}  // namespace
}  // namespace vurov::testing
