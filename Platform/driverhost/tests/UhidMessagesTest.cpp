#include <gtest/gtest.h>
#include <linux/uhid.h>

#include <cstring>

#include "Platform/driverhost/UhidMessages.h"

namespace driverhost::uhid {
namespace {

std::vector<uint8_t> bytesOf(const uhid_event& event, size_t size = sizeof(uhid_event)) {
  const auto* p = reinterpret_cast<const uint8_t*>(&event);
  return {p, p + size};
}

TEST(UhidMessagesTest, CreateFillsTheKernelsRequest) {
  Create create{"Corvane Touchtop Mouse", "corv-clone:0005:2B89:B00D.0001", "aa:bb:cc:00:11:01", 5, 0x2B89, 0xB00D,
                0x0100, 0, {0x05, 0x01, 0xC0}};
  const auto bytes = encodeCreate(create);
  ASSERT_TRUE(bytes);
  ASSERT_EQ(bytes->size(), sizeof(uhid_event));
  uhid_event event{};
  std::memcpy(&event, bytes->data(), sizeof event);
  EXPECT_EQ(event.type, UHID_CREATE2);
  EXPECT_STREQ(reinterpret_cast<char*>(event.u.create2.name), "Corvane Touchtop Mouse");
  EXPECT_STREQ(reinterpret_cast<char*>(event.u.create2.phys), "corv-clone:0005:2B89:B00D.0001");
  EXPECT_STREQ(reinterpret_cast<char*>(event.u.create2.uniq), "aa:bb:cc:00:11:01");
  EXPECT_EQ(event.u.create2.bus, 5);
  EXPECT_EQ(event.u.create2.vendor, 0x2B89u);
  EXPECT_EQ(event.u.create2.product, 0xB00Du);
  EXPECT_EQ(event.u.create2.version, 0x0100u);
  EXPECT_EQ(event.u.create2.rd_size, 3);
  EXPECT_EQ(event.u.create2.rd_data[2], 0xC0);
}

TEST(UhidMessagesTest, LimitsOfWhatIsWritten) {
  Create create;
  EXPECT_FALSE(encodeCreate(create)) << "no descriptor";
  create.descriptor.assign(HID_MAX_DESCRIPTOR_SIZE + 1, 0);
  EXPECT_FALSE(encodeCreate(create));
  create.descriptor.assign(HID_MAX_DESCRIPTOR_SIZE, 0);
  create.name.assign(300, 'n');  // cut to its field, terminated
  const auto bytes = encodeCreate(create);
  ASSERT_TRUE(bytes);
  uhid_event event{};
  std::memcpy(&event, bytes->data(), sizeof event);
  EXPECT_EQ(std::strlen(reinterpret_cast<char*>(event.u.create2.name)), sizeof event.u.create2.name - 1);

  EXPECT_FALSE(encodeInput({}));
  EXPECT_FALSE(encodeInput(std::vector<uint8_t>(UHID_DATA_MAX + 1, 0)));
  const auto input = encodeInput(std::vector<uint8_t>{2, 1, 0});
  ASSERT_TRUE(input);
  std::memcpy(&event, input->data(), sizeof event);
  EXPECT_EQ(event.type, UHID_INPUT2);
  EXPECT_EQ(event.u.input2.size, 3);
}

TEST(UhidMessagesTest, RepliesCarryIdErrorAndData) {
  uhid_event event{};
  auto bytes = encodeGetReportReply(9, 0, std::vector<uint8_t>{3, 4});
  std::memcpy(&event, bytes.data(), sizeof event);
  EXPECT_EQ(event.type, UHID_GET_REPORT_REPLY);
  EXPECT_EQ(event.u.get_report_reply.id, 9u);
  EXPECT_EQ(event.u.get_report_reply.size, 2);
  bytes = encodeGetReportReply(9, EIO, std::vector<uint8_t>{3, 4});
  std::memcpy(&event, bytes.data(), sizeof event);
  EXPECT_EQ(event.u.get_report_reply.err, EIO);
  EXPECT_EQ(event.u.get_report_reply.size, 0) << "no data with an error";
  bytes = encodeSetReportReply(10, EPIPE);
  std::memcpy(&event, bytes.data(), sizeof event);
  EXPECT_EQ(event.type, UHID_SET_REPORT_REPLY);
  EXPECT_EQ(event.u.set_report_reply.id, 10u);
  EXPECT_EQ(event.u.set_report_reply.err, EPIPE);
}

TEST(UhidMessagesTest, KernelEventsAreReadWithinTheirBounds) {
  uhid_event output{};
  output.type = UHID_OUTPUT;
  output.u.output.size = 2;
  output.u.output.rtype = UHID_OUTPUT_REPORT;
  output.u.output.data[0] = 1;
  output.u.output.data[1] = 2;
  auto decoded = decodeKernelEvent(bytesOf(output));
  ASSERT_TRUE(decoded);
  ASSERT_TRUE(std::holds_alternative<Output>(*decoded));
  EXPECT_EQ(std::get<Output>(*decoded).report, (std::vector<uint8_t>{1, 2}));

  uhid_event get{};
  get.type = UHID_GET_REPORT;
  get.u.get_report.id = 5;
  get.u.get_report.rnum = 3;
  decoded = decodeKernelEvent(bytesOf(get, 4 + sizeof(uhid_get_report_req)));  // only its own fields
  ASSERT_TRUE(decoded);
  EXPECT_EQ(std::get<GetReport>(*decoded).id, 5u);
  EXPECT_EQ(std::get<GetReport>(*decoded).reportNumber, 3);

  uhid_event start{};
  start.type = UHID_START;
  decoded = decodeKernelEvent(bytesOf(start, 4));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(std::get<Lifecycle>(*decoded).type, static_cast<uint32_t>(UHID_START));

  struct Bad {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  uhid_event oversized = output;
  oversized.u.output.size = UHID_DATA_MAX + 1;
  uhid_event unknown{};
  unknown.type = 99;
  uhid_event setReport{};
  setReport.type = UHID_SET_REPORT;
  setReport.u.set_report.size = UHID_DATA_MAX + 1;
  const std::vector<Bad> bad = {
      {"empty", {}},
      {"short type", {1, 0}},
      {"short output", bytesOf(output, 10)},
      {"output size beyond its buffer", bytesOf(oversized)},
      {"set report size beyond its buffer", bytesOf(setReport)},
      {"unknown type", bytesOf(unknown)},
  };
  for (const auto& c : bad) {
    std::string error;
    EXPECT_FALSE(decodeKernelEvent(c.bytes, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

}  // namespace
}  // namespace driverhost::uhid
