/*
 * Exercises the gesture device between raw reports and its surroundings: the engine behind it, the
 * driver, the run loop and a monitoring socket. A small subclass counts as configured without real
 * settings, and the fixture's rig supplies the environment, a clock the tests advance by hand and
 * the recorded frames. Reports are mostly built by the replay encoder, given the header and length
 * the product expects, and passed to processReport. The tests then look at the engine's gestures,
 * the frame times, the driver calls or the traces. A report is used once the device has an engine,
 * settings and geometry.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>

#include <nlohmann/json.hpp>

#include "CrossPlatform/GestureLibrary/replay/ReportEncoder.h"
#include "Mac/Daemon/touch/GestureDeviceFactory.h"
#include "Mac/Daemon/touch/QBGestureDevice.h"
#include "TouchFakes.h"

namespace {

using namespace touchtest;
using touch::QBGestureDevice;

// A device that is configured without settings and records its button edges.
class ConfiguredDevice final : public QBGestureDevice {
 public:
  using QBGestureDevice::QBGestureDevice;
  // Ignores both dictionaries, so tests can pass empty ones and still get past the check for a
  // configured engine.
  void setupDeviceGblSettings(const plist::Dictionary&, const plist::Dictionary&) override {
    engineConfigured_ = true;
  }
  // Keeps edges as text in arrival order, so a test can compare their order as well as their
  // number.
  void handleMouseButtonEventIsPressed(uint8_t button, bool pressed) override {
    edges.push_back(std::to_string(button) + (pressed ? " down" : " up"));
  }
  std::vector<std::string> edges;
};

struct DeviceTest : ::testing::Test {
  DeviceRig rig;
  Calls driverCalls;

  // With configure set to false the device keeps its geometry but refuses reports. The calls sent
  // during setup stay in driverCalls, so tests that compare exact lists call take() first.
  std::unique_ptr<ConfiguredDevice> make(uint16_t feature, bool configure = true) {
    auto device = std::make_unique<ConfiguredDevice>(feature, rig.environment());
    device->setDriverClient(std::make_unique<RecordingDriver>(driverCalls));
    device->setDeviceMaxXMaxYResXResYOrgQuadrant(2835, 2356, 600, 600, 1);
    if (configure) device->setupDeviceGblSettings({}, {});
    return device;
  }
};

// Follows the feature number through the factory to the name, type, report period and driver
// flags. 0x6150 and 0x6160 share one product.
TEST_F(DeviceTest, TouchFeatureSelectsTheProduct) {
  struct Row {
    uint16_t feature;
    const char* devname;
    int devtype;
    double period;
    bool converts, forwards;
  } rows[] = {
      {0x6100, "ravik", 0, 0.008, false, false},   {0x6110, "kesho", 2, 0.016, false, false},
      {0x6120, "quibor", 4, 0.011, false, true},   {0x6150, "doltra", 1, 0.011, true, false},
      {0x6160, "doltra", 1, 0.011, true, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.devname);
    auto device = touch::makeGestureDevice(r.feature, rig.environment());
    // Casting to a reference throws if the factory returns some other kind of device, so the test
    // fails here rather than on a bad pointer below.
    auto& d = dynamic_cast<QBGestureDevice&>(*device);
    EXPECT_EQ(d.getDeviceName(), r.devname);
    EXPECT_EQ(d.devtype(), r.devtype);
    // The device type doubles as the engine's product id, so the two numberings have to stay in
    // step.
    EXPECT_EQ(d.engine()->GetProductId(), static_cast<gesture::eProductId>(r.devtype));
    EXPECT_DOUBLE_EQ(d.period(), r.period);
    EXPECT_EQ(d.driverConvertsTouchToMotion(), r.converts);
    EXPECT_EQ(d.driverForwards6120Packets(), r.forwards);
    EXPECT_FALSE(d.engineConfigured());
  }
}

// Values outside the limits are clamped, not refused: width 50 becomes 100, height 30000 becomes
// 20000 and a resolution of 6000 becomes 5000.
TEST_F(DeviceTest, GeometryIsClampedAndTheCornerMapped) {
  auto device = make(0x6150, false);
  device->setDeviceMaxXMaxYResXResYOrgQuadrant(50, 30000, 600, 6000, 2);
  const auto& info = device->info();
  EXPECT_EQ(info.width, 100);
  EXPECT_EQ(info.height, 20000);
  EXPECT_EQ(info.dpiX, 600);
  EXPECT_EQ(info.dpiY, 5000);
  EXPECT_EQ(info.origin, 4);
  EXPECT_EQ(info.word6, 10);
  // The engine has to hold the clamped height as well. With the raw value, device and engine would
  // scale positions differently.
  gesture::TouchDeviceInfo engineInfo;
  device->engine()->GetTouchDeviceInfo(engineInfo);
  EXPECT_EQ(engineInfo.height, 20000);
  EXPECT_DOUBLE_EQ(device->unit(), 4.0);
  // Corners 1 to 4 map to origins 1, 4, 2 and 3, so the number cannot be passed straight through.
  // Corners 0 and 7 lie outside that range and are treated as corner 1.
  for (auto [corner, origin] : {std::pair{1, 1}, {2, 4}, {3, 2}, {4, 3}, {0, 1}, {7, 1}}) {
    device->setDeviceMaxXMaxYResXResYOrgQuadrant(2835, 2356, 600, 600, corner);
    EXPECT_EQ(device->info().origin, origin) << corner;
  }
}

// Each block leaves out one precondition and expects the trace that names it. The texts differ, so
// one recorder can serve all of them.
TEST_F(DeviceTest, ReportsAreDroppedUntilTheDeviceCanUseThem) {
  TraceRecorder traces;
  const std::vector<uint8_t> report(20, 0);
  {
    auto unconfigured = make(0x6100, false);
    unconfigured->processReport(report, 0, 1000, 0, 0, 0);
    EXPECT_TRUE(traces.contains("processReport ignoring report because engine not configured"));
  }
  {
    // Built without make(), which would set the geometry that has to be absent here.
    auto noGeometry = std::make_unique<ConfiguredDevice>(0x6100, rig.environment());
    noGeometry->setupDeviceGblSettings({}, {});
    noGeometry->processReport(report, 0, 1000, 0, 0, 0);
    EXPECT_TRUE(traces.contains("processReport ignoring report because dimensions not obtained"));
  }
  {
    // stop() clears the configured flag and the engine together. The trace names the engine, so
    // that check has to come before the one for the configuration.
    auto stopped = make(0x6100);
    stopped->stop();
    EXPECT_FALSE(stopped->engineConfigured());
    stopped->processReport(report, 0, 1000, 0, 0, 0);
    EXPECT_TRUE(traces.contains("processReport ignoring report because no engine"));
  }
  auto ravik = make(0x6100);
  // Everything is in place this time except the length: 19 bytes where this product's reports have
  // 20.
  ravik->processReport(std::vector<uint8_t>(19, 0), 0, 1000, 0, 0, 0);
  EXPECT_TRUE(traces.contains("Bad report (size 19) - ignoring"));
}

// The report arrives with mode 0 although the device wants finger data. It answers by asking the
// driver for touch mode 1 and feeds nothing to the engine, so the frame number stays 0.
TEST_F(DeviceTest, PassThroughReportOnTheTouchpadAsksForFingerProcessing) {
  auto doltra = make(0x6150);
  driverCalls.take();
  doltra->processReport(std::vector<uint8_t>(21, 0), 0, 1000, 0, 0, 0);
  EXPECT_EQ(driverCalls.take(), (std::vector<std::string>{"touchMode 1"}));
  EXPECT_EQ(doltra->gestures().frameNumber, 0u);
}

// The bytes of one finger-script frame as each product's report carries them, behind the
// header bytes the agent drops.
TEST_F(DeviceTest, ReportBodiesReachTheEngineFromTheirOffset) {
  gesture::replay::ScriptFrame frame;
  frame.timeMs = 10;
  frame.fingers.push_back({1, 0.4, 0.5, 6, 6});
  // The header is the number of leading bytes the agent drops, 4 or 7, and the length is the full
  // report size with that header included.
  struct Row {
    uint16_t feature;
    gesture::eProductId product;
    size_t header;
    size_t length;
    uint16_t mode;
  } rows[] = {
      {0x6100, gesture::ProductRavik, 4, 20, 0},
      {0x6150, gesture::ProductDoltra, 7, 21, 1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.feature);
    auto device = std::make_unique<ConfiguredDevice>(r.feature, rig.environment());
    device->setupDeviceGblSettings({}, {});
    auto encoder = gesture::replay::ReportEncoder::ForProduct(r.product, 0);
    // The device takes the encoder's own surface, so the fractions in the script come back as the
    // same fractions from the engine.
    device->setDeviceMaxXMaxYResXResYOrgQuadrant(encoder->Surface().width, encoder->Surface().height,
                                                 encoder->Surface().dpiX, encoder->Surface().dpiY, 1);
    // Three frames 16 ms apart move the finger from 0.40 over 0.41 to 0.42, the position checked
    // at the end.
    for (int i = 0; i < 3; ++i) {
      frame.timeMs = 1000 + 16 * i;
      frame.fingers[0].x = 0.4 + 0.01 * i;
      for (const auto& encoded : encoder->Encode(frame)) {
        // The header is filled with 0xEE rather than zeros, so reading from a wrong offset would
        // bring visibly wrong bytes into the finger data.
        std::vector<uint8_t> report(r.header, 0xEE);
        report.insert(report.end(), encoded.bytes.begin(), encoded.bytes.end());
        report.resize(r.length, 0);
        // The script counts milliseconds and processReport takes nanoseconds, hence the factor of
        // one million.
        device->processReport(report, r.mode, encoded.timeMs * 1000000, 0, 0, 0);
      }
    }
    EXPECT_EQ(device->gestures().pointCount, 1u);
    EXPECT_NEAR(device->gestures().points[0].x, 0.42, 0.01);
  }
}

// A frame's finger time is the time of its first report. Reports that make no frame in
// between (refused by the agent or the engine, or a surface without fingers) leave no time
// behind: the frame 89 s later carries its own.
TEST_F(DeviceTest, AFrameAfterReportsThatMadeNoFrameCarriesItsOwnTime) {
  using Spoil = std::function<void(std::vector<uint8_t>&)>;
  // Each row describes one way for reports to reach the device without completing a frame. A null
  // spoil leaves the reports as encoded.
  struct Row {
    const char* what;
    uint16_t feature;
    gesture::eProductId product;
    size_t header, length;
    bool lift;  // the fingers lift before the reports between
    Spoil spoil;
  } rows[] = {
      {"touch data the mouse marks invalid", 0x6120, gesture::ProductQuibor, 0, 21, false,
       [](std::vector<uint8_t>& r) { r[7] &= ~0x40; }},
      {"a report too short for the mouse's frames", 0x6120, gesture::ProductQuibor, 0, 21, false,
       [](std::vector<uint8_t>& r) { r.resize(9); }},
      {"reports without fingers after the lift", 0x6120, gesture::ProductQuibor, 0, 21, true, nullptr},
      {"a report of a length the agent refuses", 0x6100, gesture::ProductRavik, 4, 20, false,
       [](std::vector<uint8_t>& r) { r.resize(19); }},
  };
  constexpr uint64_t kMs = 1000000;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    // The rig is shared by the rows, so its frames are cleared to make the index and count checks
    // below refer to this row's device.
    rig.frames.clear();
    auto device = std::make_unique<ConfiguredDevice>(r.feature, rig.environment());
    device->setupDeviceGblSettings({}, {});
    auto encoder = gesture::replay::ReportEncoder::ForProduct(r.product, 0);
    device->setDeviceMaxXMaxYResXResYOrgQuadrant(encoder->Surface().width, encoder->Surface().height,
                                                 encoder->Surface().dpiX, encoder->Surface().dpiY, 1);
    // Encodes one frame, with or without a finger, and feeds its reports. The spoiling comes after
    // the resize, so it works on a report of full length: it can change byte 7 or cut the report
    // short, and nothing pads it again.
    const auto feed = [&](uint64_t timeMs, double x, bool finger, const Spoil& spoil) {
      gesture::replay::ScriptFrame frame;
      frame.timeMs = timeMs;
      if (finger) frame.fingers.push_back({1, x, 0.5, 6, 6});
      for (const auto& encoded : encoder->Encode(frame)) {
        std::vector<uint8_t> report(r.header, 0xEE);
        report.insert(report.end(), encoded.bytes.begin(), encoded.bytes.end());
        report.resize(r.length, 0);
        if (spoil) spoil(report);
        device->processReport(report, 1, timeMs * kMs, 0, 0, 0);
      }
    };
    feed(1000, 0.40, true, nullptr);
    feed(1016, 0.41, true, nullptr);
    if (r.lift) feed(1032, 0.41, false, nullptr);
    // Five reports, from 2000 to 2064 ms, that must leave no start time behind. If one did, the
    // frame at 91000 would carry a finger time near 2000.
    for (uint64_t t = 2000; t <= 2064; t += 16) feed(t, 0.42, !r.lift, r.spoil);
    const size_t before = rig.frames.size();
    // The frame at index 1 is read at the end of the loop, so at least the two good frames must
    // exist.
    ASSERT_GE(before, 2u);
    feed(91000, 0.43, true, nullptr);
    ASSERT_EQ(rig.frames.size(), before + 1) << "the report 89 s later made no frame";
    EXPECT_EQ(rig.frames.back().actionTime, 91000 * kMs);
    EXPECT_EQ(rig.frames.back().fingerTime, 91000 * kMs);
    // The second good frame, at 1016 ms, also has its own time and not that of the first at 1000.
    EXPECT_EQ(rig.frames[1].fingerTime, 1016 * kMs);
  }
}

// Four fingers on the touch mouse take two reports: the frame carries the first one's time.
TEST_F(DeviceTest, AFrameOfTwoReportsCarriesTheFirstOnesTime) {
  constexpr uint64_t kMs = 1000000;
  auto device = std::make_unique<ConfiguredDevice>(0x6120, rig.environment());
  device->setupDeviceGblSettings({}, {});
  auto encoder = gesture::replay::ReportEncoder::ForProduct(gesture::ProductQuibor, 0);
  device->setDeviceMaxXMaxYResXResYOrgQuadrant(encoder->Surface().width, encoder->Surface().height,
                                               encoder->Surface().dpiX, encoder->Surface().dpiY, 1);
  // The second round shows that the held time is given up once a frame is complete: its finger
  // time must be 1016, not the 1000 of the first round.
  for (uint64_t timeMs : {1000, 1016}) {
    gesture::replay::ScriptFrame frame;
    frame.timeMs = timeMs;
    for (int finger = 1; finger <= 4; ++finger) frame.fingers.push_back({finger, 0.2 * finger, 0.5, 6, 6});
    const auto reports = encoder->Encode(frame);
    ASSERT_EQ(reports.size(), 2u);
    rig.frames.clear();
    device->processReport(reports[0].bytes, 1, timeMs * kMs, 0, 0, 0);
    // The first report holds part of the fingers, so the device waits and emits no frame yet.
    EXPECT_TRUE(rig.frames.empty());
    device->processReport(reports[1].bytes, 1, (timeMs + 5) * kMs, 0, 0, 0);
    ASSERT_EQ(rig.frames.size(), 1u);
    // The two times part here. With the second report 5 ms later, the first round's frame has
    // action time 1005 and finger time 1000.
    EXPECT_EQ(rig.frames[0].actionTime, (timeMs + 5) * kMs);
    EXPECT_EQ(rig.frames[0].fingerTime, timeMs * kMs);
  }
}

// A start mode is ended by the mode one below it before another start mode is sent. Going from 21
// to 11 sends 20 and then 11, and going back sends 10 and then 21. Repeating the current mode
// sends nothing.
TEST_F(DeviceTest, TouchModesAreSentOnceWithTheEndModeBetweenStartModes) {
  auto device = make(0x6150);
  driverCalls.take();
  device->setTouchMode(21);
  device->setTouchMode(21);
  device->setTouchMode(11);
  device->setTouchMode(21);
  EXPECT_EQ(driverCalls.take(),
            (std::vector<std::string>{"touchMode 21", "touchMode 20", "touchMode 11", "touchMode 10", "touchMode 21"}));
  device->setDriverClient(nullptr);
  TraceRecorder traces;
  device->setTouchMode(30);
  // Without a driver nothing can be sent, so the stored mode stays at 21. Storing 30 would make a
  // later request for 30 look already done.
  EXPECT_EQ(device->touchMode(), 21);
  EXPECT_TRUE(traces.contains("_nub is nil!"));
}

// The same two calls take one of two routes: feature modes 3 and 0 with a touch task, touch modes
// 1 and 0 without. The resolutions are sent between them on both routes.
TEST_F(DeviceTest, FingerProcessingUsesTheTouchTaskWhenThereIsOne) {
  for (bool task : {false, true}) {
    Calls calls;
    ConfiguredDevice device(0x6150, rig.environment());
    device.setDriverClient(std::make_unique<RecordingDriver>(calls, task));
    device.enableFingerProcessing();
    device.enableNativeMode();
    if (task)
      EXPECT_EQ(calls.take(), (std::vector<std::string>{"featureMode 3", "pointerResolution 600", "wheelResolution 600",
                                                        "featureMode 0"}));
    else
      EXPECT_EQ(calls.take(), (std::vector<std::string>{"touchMode 1", "pointerResolution 600", "wheelResolution 600",
                                                        "touchMode 0"}));
  }
}

// The mask holds the buttons now down, and edges come from comparing it with the previous one.
// From 0x01 to 0x06, bit 0 is cleared and bits 1 and 2 are set, which gives "1 up", "2 down", "3
// down". The repeated 0x06 adds nothing.
TEST_F(DeviceTest, ButtonEdgesInBitOrder) {
  auto device = make(0x6100);
  device->processButtons(0x01);
  device->edges.clear();
  device->processButtons(0x06);
  device->processButtons(0x06);
  EXPECT_EQ(device->edges, (std::vector<std::string>{"1 up", "2 down", "3 down"}));
}

// All button bits are masked at once and a timer on the run loop lifts the mask. The clock stops
// at 499 ms and then at 500 ms to pin the exact moment.
TEST_F(DeviceTest, ClicksAreSuppressedForHalfASecond) {
  auto device = make(0x6120);
  driverCalls.take();
  device->disableButtonClicksTemporarily();
  EXPECT_EQ(driverCalls.take(), (std::vector<std::string>{"disableButtons 255 0"}));
  rig.loop.advance(std::chrono::milliseconds(499));
  EXPECT_TRUE(driverCalls.take().empty());
  rig.loop.advance(std::chrono::milliseconds(1));
  EXPECT_EQ(driverCalls.take(), (std::vector<std::string>{"disableButtons 0 0"}));
}

// The count holds the callbacks still scheduled, and the identifier tells which of them is
// current. The second request abandons the first by raising the identifier to 1, yet both stay
// counted until they fire.
TEST_F(DeviceTest, EmptyFrameCallbacksAreCountedAndAbandoned) {
  auto device = make(0x6150);
  device->requestEmptyReportCallbackKtimeFrameTimeStamp(50000000, rig.nowNs(), 0);
  device->requestEmptyReportCallbackKtimeFrameTimeStamp(20000000, rig.nowNs(), 0);
  EXPECT_EQ(device->emptyReportCallbacksActiveCount(), 2);
  EXPECT_EQ(device->emptyReportCallbackIdentifierValue(), 1);
  EXPECT_TRUE(device->isTimerActive());
  // Playback mode is refused while a callback is outstanding and accepted once the count is back
  // at 0.
  EXPECT_FALSE(device->setPlaybackModeSpeedSilent(true, 2, false));
  // 60 ms covers both delays, 50 and 20 ms. The current callback raises the identifier to 2, and
  // the abandoned one changes just the count.
  rig.loop.advance(std::chrono::milliseconds(60));
  EXPECT_EQ(device->emptyReportCallbacksActiveCount(), 0);
  EXPECT_EQ(device->emptyReportCallbackIdentifierValue(), 2);
  EXPECT_FALSE(device->isTimerActive());
  EXPECT_TRUE(device->setPlaybackModeSpeedSilent(true, 2, false));
  EXPECT_EQ(rig.injected.back().call, "silent off");
}

TEST_F(DeviceTest, ARealReportWithFingersAbandonsThePendingEmptyFrame) {
  auto device = make(0x6150);
  device->requestEmptyReportCallbackKtimeFrameTimeStamp(50000000, rig.nowNs(), 0);
  gesture::replay::ScriptFrame frame;
  frame.fingers.push_back({1, 0.4, 0.5, 6, 6});
  auto encoder = gesture::replay::ReportEncoder::ForProduct(gesture::ProductDoltra, 0);
  for (const auto& encoded : encoder->Encode(frame)) {
    std::vector<uint8_t> report(7, 0);
    report.insert(report.end(), encoded.bytes.begin(), encoded.bytes.end());
    device->processReport(report, 1, 5000000, 0, 0, 0);
  }
  // The report with a finger raised the identifier, so the callback scheduled before it no longer
  // matches.
  EXPECT_EQ(device->emptyReportCallbackIdentifierValue(), 1);
  const auto frameNumber = device->gestures().frameNumber;
  rig.loop.advance(std::chrono::milliseconds(60));  // the stale perform only counts itself out
  EXPECT_EQ(device->emptyReportCallbacksActiveCount(), 0);
  // An empty frame fed after the finger would have raised the frame number, and to the engine it
  // would have looked like a lift.
  EXPECT_EQ(device->gestures().frameNumber, frameNumber);
}

TEST_F(DeviceTest, AnEmptyFrameAfterFingersIsNotFed) {
  TraceRecorder traces;
  auto device = make(0x6150);
  gesture::replay::ScriptFrame frame;
  frame.fingers.push_back({1, 0.4, 0.5, 6, 6});
  auto encoder = gesture::replay::ReportEncoder::ForProduct(gesture::ProductDoltra, 0);
  for (const auto& encoded : encoder->Encode(frame)) {
    std::vector<uint8_t> report(7, 0);
    report.insert(report.end(), encoded.bytes.begin(), encoded.bytes.end());
    device->processReport(report, 1, 5000000, 0, 0, 0);
  }
  const auto frameNumber = device->gestures().frameNumber;
  // Calls the empty frame directly, without the timer, so the refusal comes from the state of the
  // last frame and not from an outdated identifier.
  device->processEmptyFrame(rig.nowNs());
  EXPECT_TRUE(traces.contains("ignoring empty frame request because the last frame had fingers"));
  EXPECT_EQ(device->gestures().frameNumber, frameNumber);
}

// The hot-key default is needed for both helpers, and the product decides as well: 0x6100 gets a
// logger but no tester.
TEST_F(DeviceTest, LoggerAndTesterOnlyWithHotKeys) {
  struct Row {
    uint16_t feature;
    bool hotKeys;
    int loggers, testers;
  } rows[] = {{0x6150, false, 0, 0}, {0x6150, true, 1, 1}, {0x6120, true, 1, 1}, {0x6100, true, 1, 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.feature);
    int loggers = 0, testers = 0;
    // Set before the device is made, because the constructor already decides which helpers to
    // create.
    rig.boolDefaults["com.corvane.trackpad.EnableHotKeys"] = r.hotKeys;
    auto env = rig.environment();
    // Counts the request and returns null, so the device also has to cope with having no logger.
    env.makeLogger = [&loggers](const gesture::GestureResults&, const char*, int, gesture::GeFixedString* buffer)
        -> std::unique_ptr<touch::GestureDeviceLogger> {
      ++loggers;
      EXPECT_EQ(buffer->capacity, 30000u);
      return nullptr;
    };
    env.makeTester = [&testers](QBGestureDevice&) -> std::unique_ptr<touch::GestureDeviceTester> {
      ++testers;
      return std::make_unique<touch::GestureDeviceTester>();
    };
    QBGestureDevice device(r.feature, env);
    EXPECT_EQ(loggers, r.loggers);
    EXPECT_EQ(testers, r.testers);
    EXPECT_EQ(device.tester() != nullptr, r.testers == 1);
  }
}

// Zones are given in units of the pad's width, so the full-width zone has width 1 and the height
// becomes 2356 / 2835, about 0.831.
TEST_F(DeviceTest, TouchZonesByProduct) {
  auto doltra = make(0x6150);
  const auto zones = doltra->getTouchZones();
  ASSERT_EQ(zones.size(), 4u);
  EXPECT_DOUBLE_EQ(zones[0].width, 1.0);
  EXPECT_NEAR(zones[0].height, 2356.0 / 2835.0, 1e-12);
  EXPECT_DOUBLE_EQ(zones[3].x, 0.95);
  auto quibor = make(0x6120);
  quibor->setDeviceMaxXMaxYResXResYOrgQuadrant(1258, 1428, 600, 600, 1);
  const auto q = quibor->getTouchZones();
  ASSERT_EQ(q.size(), 3u);
  // The widths cancel out, leaving 100 / 1428, about 0.07.
  EXPECT_NEAR(q[1].x, 100.0 * (1258.0 / 1428.0) / 1258.0, 1e-12);
  EXPECT_NEAR(q[2].height, 1.0 * 34.25 / 60.04, 1e-12);
  // Zones depend on the geometry, so a device that was given none returns an empty list instead of
  // dividing by a zero size.
  QBGestureDevice none(0x6150, rig.environment());
  EXPECT_TRUE(none.getTouchZones().empty());
}

// Reads one framed text ("STCP", six digits of length, the text) from the peer.
std::string readFramed(int fd) {
  char header[10];
  size_t got = 0;
  while (got < sizeof header) {
    const ssize_t n = ::read(fd, header + got, sizeof header - got);
    if (n <= 0) return {};
    got += n;
  }
  EXPECT_EQ(std::string(header, 4), "STCP");
  const size_t length = std::stoul(std::string(header + 4, 6));
  std::string text(length, '\0');
  got = 0;
  while (got < length) {
    const ssize_t n = ::read(fd, text.data() + got, length - got);
    if (n <= 0) break;
    got += n;
  }
  return text;
}

// Uses a connected socket pair: the device writes to one end and the test reads from the other.
TEST_F(DeviceTest, MonitoringTextsAreFramedAndAFailedWriteDropsTheConnection) {
  int fds[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  auto device = make(0x6150);
  device->setMonitoringConnection(std::make_unique<corv::AbstractSocket>(fds[0], sockaddr_in{}));
  // Both texts are sent before either is read. They wait in the socket one behind the other, and
  // the length in each frame tells where the first one ends.
  device->SendDeviceName();
  device->SendGesturesListToSocket();
  const auto name = nlohmann::json::parse(readFramed(fds[1]));
  EXPECT_EQ(name[0]["device"], "Doltra");
  EXPECT_EQ(name.back()["width"], 2835);
  const auto list = nlohmann::json::parse(readFramed(fds[1]));
  EXPECT_EQ(list[0]["gestureName"], "GestureNone");
  EXPECT_GT(list.size(), 1u);
  ::close(fds[1]);
  TraceRecorder traces;
  // The peer is closed by now, so the write fails. The device must report that and give up the
  // connection, so that it does not keep writing to a dead socket.
  device->SendGesturesToSocket();
  EXPECT_FALSE(device->hasMonitoringConnection());
  EXPECT_TRUE(traces.contains("sendStringToSocket failed. Closing the socket!"));
}

}  // namespace
