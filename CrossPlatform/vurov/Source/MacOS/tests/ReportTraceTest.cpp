// With tracing at its most verbose and written to the log file, a keyboard's reports
// travel through the HID device's report path; their bytes (the typed keys) are in no log
// file, while the Vextor message beside them is written in full.

#include <sys/socket.h>

#include "BusFixture.h"
#include "CrossPlatform/vurov/tests/VerboseFileLog.h"

namespace vurov::testing {
namespace {

using vurov::testing_support::VerboseFileLog;

class ReportTraceTest : public BusFixture {};

TEST_F(ReportTraceTest, KeyboardReportBytesReachNoLogFile) {
  VerboseFileLog log;
  // Typed letters as HID usages: "09 04 0f 0f" (f a l l) in a keyboard report 0x20, and a
  // 0x41 report of the same keys; a Vextor notification beside them.
  const Bytes keys = {0x20, 0x00, 0x00, 0x09, 0x04, 0x0f, 0x0f, 0x00};
  const Bytes keys41 = {0x41, 0x00, 0x09, 0x04, 0x0f, 0x0f, 0x00, 0x00};
  const Bytes vextor = {0x11, 0xFF, 0x04, 0x00, 0x5c, 0x3e, 0x7a};

  hid::UniqueFd keyboard;  // the test is the device
  auto device = startWithRawDevice("sim:keyboard", keyboard);
  ASSERT_TRUE(device);
  DeviceEvents reads;
  reads.subscribeAll(device, reads.executor());
  for (const Bytes* report : {&keys, &keys41, &vextor})
    ASSERT_EQ(::send(keyboard.get(), report->data(), report->size(), 0), static_cast<ssize_t>(report->size()));
  ASSERT_TRUE(reads.waiter.waitFor([&] { return reads.reads.size() == 1; }));  // only the Vextor report
  reads.Subscriber<IIHardwareDevice::Read>::unsubscribe(device);

  const std::string text = log.written();
  EXPECT_NE(text.find("11 ff 04 00 5c 3e 7a"), std::string::npos) << "the Vextor report is traced in full";
  EXPECT_EQ(text.find("09 04 0f 0f"), std::string::npos) << text;
  EXPECT_EQ(text.find("04 0f 0f"), std::string::npos) << text;
  EXPECT_NE(text.find("0xc33a [R]: 20 (8 bytes)"), std::string::npos) << text;
  EXPECT_NE(text.find("0xc33a [R]: 41 (8 bytes)"), std::string::npos) << text;
}

}  // namespace
}  // namespace vurov::testing
