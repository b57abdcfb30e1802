// The gesture logger's packets and continuous recording, and the log files the writer
// makes of them.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "GestureLogTestRig.h"
#include "Mac/Daemon/touch/GestureLogPackets.h"
#include "Mac/Daemon/touch/GestureLogWriter.h"
#include "TouchFakes.h"
#include "testing/TiedChild.h"

namespace {

using namespace logtest;
using namespace std::chrono_literals;

// A packet as the tests compare it: the four-byte kind that leads it in the ring, then the payload
// without that kind, so the sizes checked below leave those four bytes out.
struct Packet {
  uint32_t kind;
  std::vector<uint8_t> data;
};

// Reads the ring's packets out (consuming them).
std::vector<Packet> drain(corv::CircularBuffer& ring) {
  std::vector<Packet> out;
  // As large as the whole ring LoggerTest makes (1 << 16), so whatever packet that ring can hold
  // fits in one read.
  std::vector<uint8_t> buffer(65536);
  while (!corv::cbIsEmpty(&ring)) {
    const size_t n = corv::cbRead(&ring, buffer.data(), buffer.size());
    uint32_t kind;
    std::memcpy(&kind, buffer.data(), 4);
    // The count cbRead returns includes the kind, so the payload runs from byte 4 to byte n. For a
    // report of two bytes with its two-byte mode, n is 8 and data gets 4.
    out.push_back({kind, {buffer.begin() + 4, buffer.begin() + static_cast<long>(n)}});
  }
  return out;
}

std::vector<uint32_t> kinds(const std::vector<Packet>& packets) {
  std::vector<uint32_t> out;
  for (const auto& p : packets) out.push_back(p.kind);
  return out;
}

struct LoggerTest : ::testing::Test {
  TempHome home;
  runloop::ManualRunLoop loop;
  gesture::GestureResults results;
  // Must stay declared above trace, which takes its pointer and size while the fixture is being
  // built. The trace starts with 5 of the 64 bytes in use, all 'x'.
  std::vector<char> traceStorage = std::vector<char>(64, 'x');
  gesture::GeFixedString trace{traceStorage.data(), traceStorage.size(), 5};

  // The logger works on the fixture's own results, trace and loop, not on copies: tests change
  // results after this call and expect the next frame to show it. The logger must therefore go
  // before the fixture does, which holding it in a test's local variable ensures.
  std::unique_ptr<touch::QBGestureLogger> make(bool continuous = false) {
    touch::GestureLoggerEnvironment e;
    e.loop = &loop;
    e.home = home.path;
    e.continuousLogging = continuous;
    e.continuousFolder = home.path / "continuous";
    e.ringSize = 1 << 16;
    return touch::QBGestureLogger::make(results, "doltra", 1, &trace, e);
  }
  // The logger shows its ring as const, but reading packets out moves the ring's state, so the
  // tests cast that away to drain it.
  corv::CircularBuffer& ring(touch::QBGestureLogger& logger) { return const_cast<corv::CircularBuffer&>(logger.ring()); }
};

TEST_F(LoggerTest, AFrameRecordsItsPointsTraceAndGesturesOnceBeforeItsFirstAction) {
  auto logger = make();
  results.pointCount = 2;
  results.gestureCount = 1;
  logger->frameStart();
  const uint8_t a[] = {1, 2, 3, 4, 5}, b[] = {9};
  logger->logGestureAtTimeEventTimeAction(100, 90, a);
  logger->logGestureAtTimeEventTimeAction(101, 90, b);
  logger->frameEnd();
  auto packets = drain(ring(*logger));
  using namespace touch;
  // The first action brings six packets: its time, the frame's time stamp, points, trace, gestures
  // and the action itself. The second action of the same frame adds just its time and its data,
  // which makes eight.
  EXPECT_EQ(kinds(packets), (std::vector<uint32_t>{kPacketEventTime, kPacketTimeStamp, kPacketTouchPoints, kPacketTrace,
                                                   kPacketGestures, kPacketAction, kPacketEventTime, kPacketAction}));
  EXPECT_EQ(packets[2].data.size(), 80u);
  EXPECT_EQ(packets[3].data, std::vector<uint8_t>(5, 'x'));
  EXPECT_EQ(packets[4].data.size(), 136u);
  EXPECT_EQ(packets[7].data, std::vector<uint8_t>{9});
  // Recording the trace also empties it, so the same text can't be written again with a later
  // frame.
  EXPECT_EQ(trace.length, 0u);

  // A synthetic frame's points go as their own kind.
  results.synthetic = true;
  // A new frame makes the points due again. They are still the third packet, after the two times,
  // which is why index 2 is looked at.
  logger->frameStart();
  logger->logGestureAtTimeEventTimeAction(102, 0, a);
  EXPECT_EQ(drain(ring(*logger))[2].kind, kPacketSyntheticPoints);
}

// The trace has to be emptied even when it isn't stored, or text from one frame would still be
// there in the next.
TEST_F(LoggerTest, ContinuousRecordingStoresNoTraceButStillResetsIt) {
  auto logger = make(true);
  logger->frameStart();
  const uint8_t a[] = {1, 2, 3, 4, 5};
  logger->logGestureAtTimeEventTimeAction(100, 90, a);
  const auto k = kinds(drain(ring(*logger)));
  EXPECT_EQ(std::count(k.begin(), k.end(), touch::kPacketTrace), 0);
  EXPECT_EQ(trace.length, 0u);
}

TEST_F(LoggerTest, DriverActionsPlaybackAndReports) {
  auto logger = make();
  logger->logDriverMouseActionButtonsXYTime(0x22, -3, 4, 77);
  logger->logPlayback(555);
  const uint8_t report[] = {0xAA, 0xBB};
  logger->logReportLengthModeTime(report, 0x0102, 88);
  const auto packets = drain(ring(*logger));
  // Each of the three calls gives two packets: time and action at 0 and 1, the playback time twice
  // at 2 and 3, time and report at 4 and 5. The fixed indexes below rest on this order.
  ASSERT_EQ(packets.size(), 6u);
  int16_t values[3];
  std::memcpy(values, packets[1].data.data(), 6);
  EXPECT_EQ(values[0], 0x22);
  EXPECT_EQ(values[1], -3);
  EXPECT_EQ(values[2], 4);
  uint64_t t1, t2;
  std::memcpy(&t1, packets[2].data.data(), 8);
  std::memcpy(&t2, packets[3].data.data(), 8);
  EXPECT_EQ(t1, 555u);
  EXPECT_EQ(t2, 555u);
  // The mode goes in front of the report's bytes, low byte first: 0x0102 is stored as 02 01.
  EXPECT_EQ(packets[5].data, (std::vector<uint8_t>{0x02, 0x01, 0xAA, 0xBB}));
}

// A dump needs a check that finds no activity since the check before it, so a burst is written one
// interval after it was noticed. How full the ring is sets the length of the next interval; a
// check already pending keeps its time.
TEST_F(LoggerTest, ContinuousChecksFollowTheRingsFill) {
  auto logger = make(true);
  EXPECT_EQ(modeOf(home.path / "continuous"), 0700u);
  const auto dumps = [&] {
    size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(home.path / "continuous"))
      n += entry.path().string().ends_with(".xml.gz");
    return n;
  };
  const uint8_t report[21] = {};
  // Activity, then a pause of a whole interval: the second check dumps (30 s apart while
  // the ring is nearly empty).
  logger->logActivity();
  // Gives the ring something to write, since a dump of an empty ring makes no file.
  logger->logReportLengthModeTime(report, 1, 1000);
  loop.advance(29s);
  EXPECT_EQ(dumps(), 0u);
  loop.advance(1s);  // first check: activity seen, not yet paused
  EXPECT_EQ(dumps(), 0u);
  loop.advance(30s);
  EXPECT_EQ(dumps(), 1u);
  EXPECT_TRUE(std::filesystem::exists(home.path / "continuous" / "ges_doltra001.xml.gz"));
  // Half full: 15 s. Nearly full: 1 s.
  std::vector<uint8_t> half((1 << 15) - 12, 0);
  // 32768 - 12 = 32756 bytes bring the 65536-byte ring to about half. The check at 30 s sees the
  // activity and sets the next one 15 s later, and that one finds a pause and dumps.
  logger->logError(std::string(half.begin(), half.end()));
  logger->logActivity();
  loop.advance(30s);  // the check scheduled while empty
  loop.advance(15s);
  EXPECT_EQ(dumps(), 2u);
  std::vector<uint8_t> full((1 << 16) - 12, 0);
  logger->logError(std::string(full.begin(), full.end()));
  logger->logActivity();
  loop.advance(30s);
  // The check that has just run saw activity, so it left the packets in place. The ring being
  // still full is what brings the next checks down to 1 s.
  EXPECT_EQ(cbPercentageFull(&ring(*logger)), 100u);
  loop.advance(1s);
  loop.advance(1s);
  EXPECT_EQ(dumps(), 3u);
  logger->stop();
  // stop() has to cancel the pending check, as its timer would otherwise stay on the loop after
  // recording has ended.
  EXPECT_EQ(loop.activeTimers(), 0u);
}

// The writer's output of a ring filled by hand.
struct WriterTest : ::testing::Test {
  TempHome home;
  corv::CircularBuffer ring{};
  void SetUp() override { ASSERT_TRUE(corv::cbInit(&ring, 1 << 20)); }
  void TearDown() override { corv::cbRelease(&ring); }
  void put(uint32_t kind, std::span<const uint8_t> data) {
    corv::cbWrite(&ring, static_cast<int32_t>(kind), data.data(), data.size(), nullptr, 0);
  }
  // Stores the time as its eight raw bytes in the machine's own order. The ring has to take a copy
  // during the call, because t is gone when it returns.
  void time(uint32_t kind, uint64_t t) { put(kind, {reinterpret_cast<const uint8_t*>(&t), 8}); }
  // Empties the ring through a fresh writer, so each call starts a new timeline and nothing
  // carries over between cases. The writer gets no closing call: the text must be complete after
  // the last packet.
  std::string body(bool verbose = false) {
    touch::GestureLogBodyWriter writer(verbose, 0);
    std::string out;
    std::vector<uint8_t> buffer(40000);
    while (!corv::cbIsEmpty(&ring)) {
      const size_t n = corv::cbRead(&ring, buffer.data(), buffer.size());
      uint32_t kind;
      std::memcpy(&kind, buffer.data(), 4);
      writer.packet(kind, {buffer.data() + 4, n - 4}, out);
    }
    return out;
  }
};

// The first report's time, 5000000000 ns, becomes zero. The move at 5001500000 is then 1500000 ns
// in, or 1500.0us of processing. The click comes 500000 ns after the move, so its delta is 0.5ms,
// while its processing is still counted from the report: 2000.0us.
TEST_F(WriterTest, ReportsAndActionsOnTheTimelineOfTheFirstReport) {
  const uint8_t stray[] = {1};
  put(touch::kPacketAction, stray);  // older packets were dropped: skipped while waiting
  time(touch::kPacketTimeStamp, 5000000000);
  const uint8_t report[] = {0x01, 0x00, 0x0A, 0xFF};
  put(touch::kPacketReport, report);
  time(touch::kPacketEventTime, 5001500000);
  const input::PointerEvent moved{5, 7, -2};
  put(touch::kPacketAction, touch::serializeEvent(moved));
  time(touch::kPacketEventTime, 5002000000);
  const int16_t click[3] = {0x11, 0, 0};
  put(touch::kPacketDriverAction, {reinterpret_cast<const uint8_t*>(click), 6});
  const std::string text = body();
  EXPECT_EQ(text,
            "  <report sec=\"0.000000000\" mode=\"0x0001\" id=\"000000\"> 0A FF</report>\n"
            "  <event sec=\"0.001500000\" time=\"1500000\" delta=\"0.0ms\" processing=\"1500.0us\">\n"
            "    <action type=\"mouseMoved\" mdx=\"7\" mdy=\"-2\" />\n"
            "  </event>\n"
            "  <event sec=\"0.002000000\" time=\"2000000\" delta=\"0.5ms\" processing=\"2000.0us\">\n"
            "    <action type=\"leftMouseDown\" />\n"
            "  </event>\n");
}

// A recording's stamps are whatever its file holds: events whose times lie further apart
// than a signed count reaches are written with the difference wrapped as the stamps wrap.
TEST_F(WriterTest, EventTimesFurtherApartThanASignedCountAreWritten) {
  time(touch::kPacketTimeStamp, 1);
  const uint8_t report[] = {0x01, 0x00};
  put(touch::kPacketReport, report);
  const input::PointerEvent moved{5, 1, 1};
  // This offset is above INT64_MAX, so the times must be subtracted as unsigned numbers and the
  // result then read as signed.
  time(touch::kPacketEventTime, 1 + 0x9000000000000000u);
  put(touch::kPacketAction, touch::serializeEvent(moved));
  time(touch::kPacketEventTime, 1 + 0x7000000000000000u);
  put(touch::kPacketAction, touch::serializeEvent(moved));
  const std::string text = body();
  std::size_t events = 0;
  for (auto at = text.find("<event "); at != std::string::npos; at = text.find("<event ", at + 1)) ++events;
  EXPECT_EQ(events, 2u) << text;
  // 0x7000... - 0x9000... wraps to -0x2000000000000000 ns.
  EXPECT_NE(text.find("delta=\"-2305843009213.7ms\""), std::string::npos) << text;
}

// The scroll event names its vertical value before the horizontal one: 10, -20 comes out as wpdy
// 10 and wpdx -20. Fractions such as 0.5 and 0.125 are exact in binary, so their printed text can
// be compared literally.
TEST_F(WriterTest, EventSummaries) {
  struct Case {
    std::vector<uint8_t> data;
    std::string action;
  } cases[] = {
      {touch::serializeEvent(input::ScrollWheelEvent{10, -20, 1, -2, 1.0, -2.0, 0, 1, true}),
       "    <action type=\"wheel\" inertia=\"1\" phase=\"0\" wdx=\"-2\" wdy=\"1\" wfdx=\"-2\" wfdy=\"1\" wpdx=\"-20\" "
       "wpdy=\"10\"\n            cont=\"1\" scrollnatural=\"1\" />\n"},
      {[] {
         input::GestureEvent e;
         e.type = 30, e.subtype = 23, e.motion = 2, e.swipeMask = 1, e.progress = 0.5, e.dy = 0.25, e.state = 2;
         return touch::serializeEvent(e);
       }(),
       "    <action type=\"dock\" gesture=\"dockswipe\" motion=\"vertical\" progress=\"0.5\" sY=\"0.25\" dir=\"up\" "
       "state=\"2\" />\n"},
      {[] {
         input::GestureEvent e;
         e.type = 29, e.subtype = 6, e.begend = 61, e.state = 1;
         return touch::serializeEvent(e);
       }(),
       "    <action type=\"gesture\" gesture=\"begin\" what=\"scroll\" motion=\"none\" state=\"1\" />\n"},
      {[] {
         input::GestureEvent e;
         e.kind = input::GestureKind::Zoom, e.scaleFactor = 0.125, e.motion = 3, e.state = 2;
         return touch::serializeEvent(e);
       }(),
       "    <action type=\"gesture\" gesture=\"zoom\" motion=\"scale\" scale=\"0.125\" state=\"2\" />\n"},
      {touch::serializeEvent(input::PointerEvent{3, 0, 0}), "    <action type=\"rightMouseDown\" button=\"2\" />\n"},
      {[] {
         touch::EventDataWriter e;
         e.int32(touch::kFieldEventType, 25);
         // The log prints the stored number plus one. 2147483647 + 1 = 2147483648 doesn't fit in
         // 32 bits, so the sum must be made in a wider type.
         e.int32(touch::kFieldButtonNumber, INT32_MAX);  // the last number a field holds
         return e.data();
       }(),
       "    <action type=\"otherMouseDown\" button=\"2147483648\" />\n"},
  };
  for (const auto& c : cases) {
    // Two stamps are enough for the writer to place the action; it needs no report or event time
    // packet first.
    time(touch::kPacketTimeStamp, 10);
    time(touch::kPacketTimeStamp, 10);
    put(touch::kPacketAction, c.data);
    const std::string text = body();
    SCOPED_TRACE(text);
    EXPECT_NE(text.find(c.action), std::string::npos);
  }
}

TEST_F(WriterTest, FingersOfTheHIDDataAndCorruptFields) {
  input::GestureEvent e;
  e.type = 29;
  e.fingerTime = 7000;
  // The values are x, y, id, width and height. The finger time of 7000 is printed as stored and
  // isn't shifted by the stamp of 10 that starts the timeline.
  e.fingers = {{0.25, 0.75, 3, 2, 1}};
  e.fingerCount = 1;
  auto data = touch::serializeEvent(e);
  time(touch::kPacketTimeStamp, 10);
  time(touch::kPacketTimeStamp, 10);
  put(touch::kPacketAction, data);
  data.push_back(0x00);  // a field header cut short
  put(touch::kPacketAction, data);
  const std::string text = body();
  EXPECT_NE(text.find("    <fingers sec=\"0.000007000\" time=\"7000\">\n"
                      "      <finger id=\"3\" x=\"0.25\" y=\"0.75\" range=\"1\" touch=\"1\" resting=\"0\" width=\"2.0\" "
                      "height=\"1.0\" />\n    </fingers>\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("<error type=\"field corrupt\" />  </event>"), std::string::npos) << text;
  // A child whose size runs past the payload ends the walk without a finger.
  auto broken = touch::serializeEvent(e);
  // With one finger the data ends in two records of equal size, the hand's and then the finger's,
  // so two sizes back from the end is where the hand's record begins.
  const size_t child = broken.size() - 2 * touch::kHIDDigitizerSize + 0;  // the hand record's size field
  const uint32_t huge = 100000;
  std::memcpy(broken.data() + child, &huge, 4);
  time(touch::kPacketTimeStamp, 10);
  time(touch::kPacketTimeStamp, 10);
  put(touch::kPacketAction, broken);
  const std::string cut = body(true);
  EXPECT_EQ(cut.find("<finger "), std::string::npos) << cut;
  // Shows that the event itself was still written, so the missing finger comes from the broken
  // size and not from a dropped event.
  EXPECT_NE(cut.find("<raw type=\"29\">"), std::string::npos);
}

// Bytes that form no valid character become one question mark each, not one per sequence: a
// three-byte surrogate gives three. Tab, line feed and carriage return are kept because XML allows
// them.
TEST(GestureLogText, EscapedIntoEntitiesAndWellFormedUTF8) {
  const struct {
    // In a new case, don't let a hex digit follow a \x escape directly, as the escape would
    // swallow it. The z after \xFE is no hex digit and ends it.
    std::string_view in, out;
  } cases[] = {
      {"a\"b<c>&'d", "a&quot;b&lt;c&gt;&amp;&apos;d"},
      {"tab\there\r\n\x01\x1f", "tab\there\r\n"},                                    // controls dropped
      {"\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},  // kept whole
      {"\xC0\x80", "??"},                                                            // overlong
      {"\xED\xA0\x80", "???"},                                                       // a surrogate
      {"\xEF\xBF\xBE\xEF\xBF\xBF\xEF\xBF\xBD", "??????\xEF\xBF\xBD"},                    // U+FFFE, U+FFFF
      {"\xF4\x90\x80\x80", "????"},                                                  // past U+10FFFF
      {"\xF5\x84\x8A", "???"},                                                       // no sequence starts so
      {"\xFF\xFEz", "??z"},
      {"\xE2\x82", "??"},                                                            // cut short
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(touch::escapeLogText(c.in), c.out);
  }
}

// All three keys turn into a_b, and XML forbids repeating an attribute name within an element.
// Later ones get _2 and _3 in the order they were set.
TEST_F(WriterTest, NamesAnElementHoldsTwiceAreNumbered) {
  touch::GestureLogHeader header;
  header.uiSettings.set("a b", plist::Value(int64_t{1}));
  header.uiSettings.set("a_b", plist::Value(int64_t{2}));
  header.uiSettings.set("a<b", plist::Value(int64_t{3}));
  std::string text;
  touch::writeGestureLogHeader(header, text);
  EXPECT_NE(text.find("<uisettings a_b=\"1\" a_b_2=\"2\" a_b_3=\"3\" />"), std::string::npos) << text;

  // A field repeated in an event's data.
  touch::EventDataWriter event;
  event.int32(touch::kFieldEventType, 5);
  event.int32(touch::kFieldMouseDeltaX, 7);
  event.int32(touch::kFieldMouseDeltaX, 9);
  time(touch::kPacketTimeStamp, 10);
  time(touch::kPacketTimeStamp, 10);
  put(touch::kPacketAction, event.data());
  const std::string verbose = body(true);
  EXPECT_NE(verbose.find("<field f55=\"5\" f4=\"7\" f4_2=\"9\" />"), std::string::npos) << verbose;
  // XML wants a single root, so the header, cut to start at its settings, and the body are wrapped
  // in one element before parsing.
  EXPECT_TRUE(touch::parseGestureLog("<source>" + text.substr(text.find("<uisettings")) + verbose + "</source>")->ok());
}

TEST_F(WriterTest, FilesArePrivateParseAndNameTheFirstFreeVersion) {
  touch::GestureLogHeader header;
  header.deviceName = "doltra";
  // Each character a name can't hold becomes one underscore, so the quote and space before "hi"
  // and the quote, space and bracket after it give say__hi___now_. The control character in the
  // value is dropped.
  header.uiSettings.set("say \"hi\" <now>", plist::Value(std::string("a\"b<c>&'d\x01")));
  header.uiSettings.set("1st key", plist::Value(int64_t{3}));
  header.daemonSettings.set("ok", plist::Value(true));
  touch::GestureLogDump request;
  request.pattern = "~/logs/ges_%s%03d.xml.gz";
  request.versions = 999;
  request.home = home.path;
  ASSERT_TRUE(touch::makePrivateFolder(home.path / "logs"));
  std::vector<std::filesystem::path> written;
  for (int i = 0; i < 3; ++i) {
    // Each dump empties the ring, so every round needs packets of its own or the second would
    // write nothing.
    time(touch::kPacketTimeStamp, 1);
    time(touch::kPacketTimeStamp, 2);
    const auto path = touch::logger_dump(request, ring, header);
    ASSERT_TRUE(path);
    written.push_back(*path);
  }
  EXPECT_EQ(written.back(), home.path / "logs" / "ges_doltra003.xml.gz");
  EXPECT_EQ(modeOf(written.back()), 0600u);
  EXPECT_EQ(modeOf(home.path / "logs"), 0700u);
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(home.path / "logs")) ++files;
  EXPECT_EQ(files, 3u);  // no temporary left
  const auto log = touch::readGestureLog(written.back());
  ASSERT_TRUE(log->ok()) << log->error;
  const auto ui = log->root().child("uisettings");
  EXPECT_STREQ(ui.attribute("say__hi___now_").value(), "a\"b<c>&'d");
  // The leading digit is replaced, not prefixed: "1st key" reads back as _st_key.
  EXPECT_STREQ(ui.attribute("_st_key").value(), "3");
  EXPECT_STREQ(log->root().child("daemonsettings").attribute("ok").value(), "1");
  EXPECT_FALSE(touch::logger_dump(request, ring, header));  // an empty ring writes nothing
  request.pattern = "~/logs/ges_%s%03d.xml.gz";
  request.versions = 3;
  // Without this packet the dump would fail for an empty ring and prove nothing about the numbers.
  // Versions 1 to 3 are all taken by the loop above.
  time(touch::kPacketTimeStamp, 1);
  EXPECT_FALSE(touch::logger_dump(request, ring, header));  // no free number
}

// A dump that dies midway (here: over the file size limit) leaves no partial log.
TEST_F(WriterTest, ADumpKilledMidwayLeavesNoPartialLog) {
  for (bool compressed : {true, false}) {
    SCOPED_TRACE(compressed);
    const pid_t child = corv::testing::forkTied();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Fills the child's own copy of the ring with enough reports for the log to pass 8192 bytes
      // even when compressed.
      for (int i = 0; i < 2000; ++i) {
        time(touch::kPacketTimeStamp, 1000 + i);
        const uint8_t report[23] = {1};
        put(touch::kPacketReport, report);
      }
      rlimit limit{8192, 8192};
      // Writing past the limit raises SIGXFSZ, which by default kills the process at once, so no
      // cleanup code of the writer gets to run.
      setrlimit(RLIMIT_FSIZE, &limit);
      touch::GestureLogHeader header;
      header.deviceName = "doltra";
      touch::GestureLogDump request;
      request.pattern = (home.path / "killed.xml.gz").string();
      request.compressed = compressed;
      request.home = home.path;
      touch::logger_dump(request, ring, header);
      // Reached if the dump survives, and the parent's signal check then fails. Leaving here also
      // keeps the child out of the fixture's teardown, which would delete the home folder the
      // parent still uses.
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ);
    // A killed process can't remove its file, so this holds only if the log doesn't appear under
    // its final name until it is complete.
    EXPECT_FALSE(std::filesystem::exists(home.path / "killed.xml.gz"));
  }
}

}  // namespace
