// Gesture logs replayed through the touchpad's gesture device, and a recorded session
// read back by the tester, the database and Python's own readers.
#include <gtest/gtest.h>

#include <cstdlib>

#include "GestureLogTestRig.h"

namespace {

using namespace logtest;
using namespace std::chrono_literals;

std::string logOf(const std::string& body, const std::string& device = "doltra") {
  return "<?xml version=\"1.0\"?><source><device name=\"" + device + "\" />" + body + "</source>";
}

TEST(GestureTester, ReportsPassTakesWholeReportsAndTheirPointerMotion) {
  TouchpadSession session;
  const std::string report21 = " 02 00 00 00 00 00 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 1FF";
  const auto log = touch::parseGestureLog(logOf(
      "<report sec=\"1.0\" mode=\"0x0101\">" + report21 + "</report>"
      "<report sec=\"1.5\" mode=\"0x0001\"> 01 02</report>"
      "<report sec=\"2.0\" mode=\"0x0001\">" + report21 + "</report>"
      "<event sec=\"0.5\"><action type=\"mouseMoved\" mdx=\"3\" mdy=\"-1\" /></event>"
      "<event sec=\"1.9\"><action type=\"wheel\" /></event>"
      "<event sec=\"1.9\"><action type=\"mouseMoved\" mdx=\"2\" mdy=\"2\" /></event>"
      "<event sec=\"2.5\"><action type=\"mouseMoved\" mdx=\"9\" /></event>"));
  auto& tester = session.tester();
  tester.loadDocument(*log);
  ASSERT_TRUE(tester.wasFilePlayable());
  const auto& reports = tester.reports();
  ASSERT_EQ(reports.size(), 2u);  // the short one is skipped
  EXPECT_EQ(tester.startTime(), 1000000000u);
  EXPECT_EQ(reports[0].getMode(), 0x01);
  EXPECT_EQ(reports[0].getData()[20], 0xFF);
  EXPECT_EQ(reports[0].getX(), 3);
  EXPECT_EQ(reports[0].getY(), -1);
  EXPECT_EQ(reports[1].getX(), 2);
  EXPECT_EQ(reports[1].getY(), 2);

  tester.loadDocument(*touch::parseGestureLog(logOf("<report sec=\"1.0\">" + report21 + "</report>", "Quibor")));
  EXPECT_FALSE(tester.wasFilePlayable());
  EXPECT_TRUE(tester.reports().empty());
}

TEST(GestureTester, FingersPassBuildsTouchpadReports) {
  TouchpadSession session;
  std::string five;
  for (int i = 1; i <= 12; ++i)
    five += "<finger id=\"" + std::to_string(i) + "\" x=\"0.5\" y=\"0.25\" range=\"" + (i == 2 ? "0" : "1") +
            "\" width=\"3.4\" height=\"20\" />";
  const auto log = touch::parseGestureLog(logOf(
      "<event><fingers sec=\"3.0\"><finger id=\"7\" x=\"0.1\" y=\"0.2\" width=\"1\" height=\"2\" /></fingers></event>"
      "<event><fingers sec=\"3.011\">" + five + "</fingers></event>"
      "<event><fingers sec=\"3.1\"></fingers></event>"
      "<event sec=\"3.0112\"><action type=\"mouseMoved\" mdx=\"5\" mdy=\"0\" /></event>"));
  auto& tester = session.tester();
  tester.loadDocument(*log);
  const auto& r = tester.reports();
  // One finger: one report; ten fingers (past ten dropped, the one out of range skipped):
  // five reports 11.2 ms apart; no fingers: one empty report.
  ASSERT_EQ(r.size(), 7u);
  EXPECT_EQ(r[0].getTimeStamp(), 3000000000u);
  EXPECT_EQ(r[0].getData()[0], 2);
  EXPECT_EQ(r[0].getData()[9], 7);
  EXPECT_EQ(r[0].getData()[10] | r[0].getData()[11] << 8, 284);  // 0.1 x 2835, rounded
  EXPECT_EQ(r[0].getData()[12] | r[0].getData()[13] << 8, 471);  // 0.2 x 2356
  EXPECT_EQ(r[0].getData()[14], 2 * 16 + 1);
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(r[1 + k].getTimeStamp(), 3011000000u + k * 11200000u);
    EXPECT_EQ((r[1 + k].getData()[7] & 0x80) != 0, k < 4);
    EXPECT_EQ(r[1 + k].getData()[8], 2);  // (3.0112 - 3.0) s in 4 ms ticks: the contact goes on
  }
  EXPECT_EQ(r[1].getData()[9], 1);
  EXPECT_EQ(r[1].getData()[15], 3);  // 2 is out of range
  EXPECT_EQ(r[1].getData()[20], 15 * 16 + 3);
  EXPECT_EQ(r[5].getData()[15], 11);
  EXPECT_EQ(r[1].getX(), 5);  // the motion within 5 ms of the report
  EXPECT_EQ(r[6].getData()[9], 0);
  EXPECT_EQ(r[6].getData()[8], 16);  // the contact's time runs on into the lift
}

// Positions and sizes no report field holds: none gives 0, the others the field's limits.
TEST(GestureTester, FingersPassTakesPositionsOfAnySize) {
  TouchpadSession session;
  auto& tester = session.tester();
  tester.loadDocument(*touch::parseGestureLog(logOf(
      "<event><fingers sec=\"1.0\"><finger id=\"4\" x=\"nan\" y=\"1e300\" width=\"inf\" height=\"-1e300\" />"
      "</fingers></event>")));
  const auto& r = tester.reports();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].getData()[9], 4);
  EXPECT_EQ(r[0].getData()[10] | r[0].getData()[11] << 8, 0);
  EXPECT_EQ(r[0].getData()[14], 0 * 16 + 15);
}

// A session on the touchpad dumped, read by Python's gzip and xml.etree, and replayed:
// the replay behaves as the recording did.
TEST(GestureTester, RecordedSessionReplaysToTheSameBehaviour) {
  TouchpadSession session(touchtest::with(touchtest::touchpadSettings(), "say \"<x>\" & more", plist::Value(std::string("\"<'>\""))));
  session.stroke(1, 0.01, 0.004, 12);   // pointer motion (the driver moves the pointer)
  session.stroke(2, 0.0, 0.02, 14);     // scrolling
  session.fingers({{1, 0.5, 0.5, 6, 6}});  // a tap
  session.fingers({});
  session.loop.advance(2s);
  const auto recorded = session.logger().dumpVersionsCompressedVerbose("~/gesplay.xml.gz", 1, true, true);
  ASSERT_TRUE(recorded);
  EXPECT_EQ(modeOf(*recorded), 0600u);

  const std::string script =
      "import gzip, sys, xml.etree.ElementTree as E\n"
      "r = E.fromstring(gzip.open(sys.argv[1]).read())\n"
      "print(r.tag, len(r.findall('report')) > 20, len(r.findall('event/action')) > 5,"
      " len(r.findall('event/fingers/finger')) > 5, r.find('device').get('name'))\n";
  const auto scriptPath = session.home.path / "read.py";
  std::ofstream(scriptPath) << script;
  const std::string command = "/usr/bin/python3 " + scriptPath.string() + " " + recorded->string() + " > " +
                              (session.home.path / "out.txt").string();
  ASSERT_EQ(std::system(command.c_str()), 0);
  ASSERT_TRUE(session.device->engineConfigured());
  EXPECT_EQ(readAll(session.home.path / "out.txt"), "source True True True doltra\n");

  // gesplay.txt names where the replay goes too; a line that names no gesture log is refused.
  std::ofstream(session.home.path / "gesplay.txt") << "~/copies/session.xml.gz\r\nignored";
  touch::makePrivateFolder(session.home.path / "copies");
  auto& tester = session.tester();
  tester.PlayXMLAtSpeedSilent(0, true);
  for (int i = 0; i < 1000 && (tester.playing() || !tester.totals().empty() ||
                               !std::filesystem::exists(session.home.path / "gesplay_out" / "summary.csv"));
       ++i)
    session.loop.advance(100ms);
  const auto out = session.home.path / "gesplay_out";
  ASSERT_TRUE(std::filesystem::exists(out / "summary.csv"));
  EXPECT_EQ(modeOf(out), 0700u);
  EXPECT_EQ(modeOf(out / "summary.txt"), 0600u);
  const std::string difference = readAll(out / "gesplay.xml.gz_diff.txt");
  EXPECT_EQ(difference.rfind("Total average similarity for bins>=0.1 is 1.000000\n", 0), 0u) << difference.substr(0, 2000);
  EXPECT_EQ(difference.find("similarity is 0"), std::string::npos) << difference.substr(0, 4000);
  EXPECT_NE(difference.find("/zfinger=depress/"), std::string::npos);
  EXPECT_NE(difference.find("/type=wheel/"), std::string::npos);
  const std::string table = readAll(out / "summary.csv");
  EXPECT_EQ(table.substr(table.rfind("average,")), "average,1.000000\n") << table;
  EXPECT_TRUE(std::filesystem::exists(session.home.path / "copies" / "session-replayed.xml.gz"));
  EXPECT_FALSE(std::filesystem::exists(session.home.path / "gesplay.txt"));
  // The replayed log carries the source's report times.
  const auto source = touch::readGestureLog(session.home.path / "gesplay.xml.gz");
  const auto replayed = touch::readGestureLog(out / "gesplay.xml.gz");
  ASSERT_TRUE(replayed->ok());
  EXPECT_STREQ(source->root().child("report").next_sibling("report").attribute("sec").value(),
               replayed->root().child("report").next_sibling("report").attribute("sec").value());
}

TEST(GestureTester, ControlFileMustNameAGestureLogBelowTheHome) {
  for (const char* line : {"~/victim.txt", "/etc/passwd.xml.gz", "~/../outside.xml.gz"}) {
    SCOPED_TRACE(line);
    TouchpadSession session;
    session.stroke(1, 0.01, 0.0, 5);
    ASSERT_TRUE(session.logger().dumpVersionsCompressedVerbose("~/gesplay.xml.gz", 1, true, false));
    std::ofstream(session.home.path / "victim.txt") << "keep";
    std::ofstream(session.home.path / "gesplay.txt") << line;
    session.tester().PlayXMLAtSpeedSilent(0, true);
    for (int i = 0; i < 1000 && !std::filesystem::exists(session.home.path / "gesplay_out" / "summary.csv"); ++i)
      session.loop.advance(100ms);
    EXPECT_EQ(readAll(session.home.path / "victim.txt"), "keep");
    EXPECT_TRUE(std::filesystem::exists(session.home.path / "gesplay.txt"));
    EXPECT_FALSE(std::filesystem::exists(session.home.path.parent_path() / "outside-replayed.xml.gz"));
  }
}

}  // namespace
