// A short session on the touchpad (one finger moving, a two-finger flick and its inertia,
// one finger resting) dumped as a gesture log, read by Python's gzip and xml.etree and
// compared, times masked, with the log it must give.
#include <gtest/gtest.h>

#include <cstdlib>

#include "GestureLogTestRig.h"
#include "generated/CorvTreePaths.h"

namespace {

using namespace logtest;
using namespace std::chrono_literals;

// Reads the log as any reader would, then prints it with every time masked.
constexpr const char* kMaskTimes =
    "import gzip, re, sys, xml.etree.ElementTree as E\n"
    "text = gzip.open(sys.argv[1]).read().decode('utf-8')\n"
    "E.fromstring(text)\n"
    "sys.stdout.write(re.sub(r' (sec|time|delta|processing)=\"[^\"]*\"', r' \\1=\"*\"', text))\n";

TEST(GestureLogGolden, TouchpadSessionGivesTheLogItMust) {
  TouchpadSession session;
  session.stroke(1, 0.03, 0.01, 3);
  session.stroke(2, 0.0, 0.03, 4);
  session.fingers({{1, 0.5, 0.5, 6, 6}});
  session.fingers({{1, 0.5, 0.5, 6, 6}});
  session.fingers({});
  session.loop.advance(2s);
  const auto written = session.logger().dumpVersionsCompressedVerbose("~/golden.xml.gz", 1, true, false);
  ASSERT_TRUE(written);

  const auto script = session.home.path / "mask.py";
  std::ofstream(script) << kMaskTimes;
  const auto masked = session.home.path / "masked.xml";
  const std::string command = "/usr/bin/python3 " + script.string() + " " + written->string() + " > " + masked.string();
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string golden = readAll(std::filesystem::path(CORV_SOURCE_DIR) / "Mac/Daemon/touch/tests/golden/touchpad-session.xml");
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(readAll(masked), golden);
}

}  // namespace
