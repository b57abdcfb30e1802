#include <gtest/gtest.h>

#include <thread>

#include "CrossPlatform/vurov/Source/MacOS/MacOSDevice.h"
#include "CrossPlatform/vurov/Source/MacOS/MacOSUtil.h"
#include "CrossPlatform/vurov/Source/RuntimeLog.h"

namespace vurov {
namespace {

TEST(MacOSUtil, OneBluetoothApiMutexForTheProcess) {
  EXPECT_EQ(&bluetooth_api_mutex(), &MacOSUtil::instance().bluetooth_api_mutex());
  std::mutex* fromThread = nullptr;
  std::thread([&] { fromThread = &bluetooth_api_mutex(); }).join();
  EXPECT_EQ(fromThread, &bluetooth_api_mutex());
}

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

TEST(UcObserver, RegistrationIsNotAvailableAndNothingIsDiverted) {
  int calls = 0;
  uc_observer observer;
  observer.enable([&] { ++calls; });
  EXPECT_TRUE(observer.enabled());
  EXPECT_FALSE(observer.registered());
  EXPECT_FALSE(observer.is_keyboard_diverted());
  EXPECT_FALSE(observer.is_mouse_diverted());
  EXPECT_EQ(calls, 0);
}

TEST(UcObserver, StateBitsAndTheFirstCallbackStays) {
  int first = 0, second = 0;
  uc_observer observer;
  observer.enable([&] { ++first; });
  observer.enable([&] { ++second; });
  struct Case {
    uint64_t state;
    bool keyboard, mouse;
  };
  const Case cases[] = {{0, false, false}, {1, true, false}, {2, false, true}, {3, true, true},
                        {0xFFFFFFFFFFFFFFF4u, false, false}, {3, true, true}};
  for (const auto& c : cases) {
    observer.onState(c.state);
    EXPECT_EQ(observer.is_keyboard_diverted(), c.keyboard) << c.state;
    EXPECT_EQ(observer.is_mouse_diverted(), c.mouse) << c.state;
  }
  EXPECT_EQ(first, 6);  // every notification calls, changed or not
  EXPECT_EQ(second, 0);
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
