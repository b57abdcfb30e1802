#include <gtest/gtest.h>


#include "CrossPlatform/vurov/Source/MacOS/MacOSDevice.h"
#include "CrossPlatform/vurov/Source/MacOS/MacOSUtil.h"
#include "CrossPlatform/vurov/Source/RuntimeLog.h"

namespace vurov {
namespace {

TEST(MacOSUtil, SecureInputIsOffSoThereIsNoOwner) { EXPECT_EQ(secure_input_app(), ""); }

TEST(MacOSDevice, PermissionTraceTakesTheNotAvailablePaths) {
  std::vector<std::string> lines;
  auto previous = runtime_log::set_sink([&](const runtime_log::Record& r) {
    if (r.tag == "MacOSDevice") lines.push_back(r.message);
  });
  MacOSDevice::checkHidPermission();
  runtime_log::set_sink(previous);
  EXPECT_EQ(lines, (std::vector<std::string>{"Unable to load IOKit", "Secure input not enabled"}));
}

TEST(HexText, DigitsAndNumbers) {
  const std::pair<int, int> digits[] = {{'0', 0}, {'9', 9}, {'A', 10}, {'f', 15}, {'g', -1}, {'/', -1}, {0xC3, -1}};
  for (auto [c, v] : digits) EXPECT_EQ(hexValue(c), v) << c;
  EXPECT_EQ(to_hex(255), "FF");
  EXPECT_EQ(to_hex(0), "0");
  EXPECT_EQ(to_hex(0x1A, 4), "001A");
  EXPECT_EQ(to_hex(0x12345, 4), "12345");
  EXPECT_EQ(to_hex(0xFFFFFFFF, 12), "0000FFFFFFFF");
}

TEST(HexText, TextOrHex) {
  EXPECT_EQ(toTextOrHex({'a', 'b', 'c'}), "616263");  // three printable bytes stay hexadecimal
  EXPECT_EQ(toTextOrHex({'a', 'b', 'c', 'd'}), "\"abcd\"");
  EXPECT_EQ(toTextOrHex({'a', 'b', 0x7F, 'd'}), "\"ab\x7f" "d\"");
  EXPECT_EQ(toTextOrHex({'a', 'b', 0x1F, 'd'}), "61621F64");
  EXPECT_EQ(toTextOrHex({'a', 'b', 0x80, 'd'}), "61628064");
  EXPECT_EQ(toTextOrHex({}), "");
}

}  // namespace
}  // namespace vurov
