#include <gtest/gtest.h>
#include <linux/uhid.h>

#include <cstring>

#include "CorvBrivelDriver/host/UhidMessages.h"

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

// What the host writes reads back as it was written; what does not fit its buffers is refused.
TEST(UhidMessagesTest, HostEventsReadBackAndStayWithinTheirBounds) {
  const Create create{"Corvane Glowline Keys", "corv-clone:0005:2B89:B317.0002", "aa:bb:cc:00:11:02", 5, 0x2B89,
                      0xB317, 0x0100, 0, {0x05, 0x01, 0x09, 0x06, 0xC0}};
  auto decoded = decodeHostEvent(*encodeCreate(create));
  ASSERT_TRUE(decoded);
  const auto& back = std::get<Create>(*decoded);
  EXPECT_EQ(back.name, create.name);
  EXPECT_EQ(back.phys, create.phys);
  EXPECT_EQ(back.uniq, create.uniq);
  EXPECT_EQ(back.product, 0xB317u);
  EXPECT_EQ(back.descriptor, create.descriptor);
  decoded = decodeHostEvent(*encodeInput(std::vector<uint8_t>{1, 0, 0, 0x39}));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(std::get<Input>(*decoded).report, (std::vector<uint8_t>{1, 0, 0, 0x39}));
  decoded = decodeHostEvent(encodeDestroy());
  ASSERT_TRUE(decoded && std::holds_alternative<Destroy>(*decoded));
  decoded = decodeHostEvent(encodeGetReportReply(7, 0, std::vector<uint8_t>{3, 4}));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(std::get<ReportReply>(*decoded).id, 7u);
  EXPECT_EQ(std::get<ReportReply>(*decoded).report, (std::vector<uint8_t>{3, 4}));

  uhid_event noDescriptor{};
  noDescriptor.type = UHID_CREATE2;
  uhid_event longDescriptor = noDescriptor;
  longDescriptor.u.create2.rd_size = HID_MAX_DESCRIPTOR_SIZE + 1;
  uhid_event unterminated = noDescriptor;
  unterminated.u.create2.rd_size = 1;
  std::memset(unterminated.u.create2.name, 'n', sizeof unterminated.u.create2.name);
  uhid_event longInput{};
  longInput.type = UHID_INPUT2;
  longInput.u.input2.size = UHID_DATA_MAX + 1;
  uhid_event kernelsOwn{};
  kernelsOwn.type = UHID_OUTPUT;
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } bad[] = {
      {"empty", {}},
      {"short create", bytesOf(noDescriptor, 40)},
      {"create without descriptor", bytesOf(noDescriptor)},
      {"descriptor beyond its buffer", bytesOf(longDescriptor)},
      {"unterminated name", bytesOf(unterminated)},
      {"input beyond its buffer", bytesOf(longInput)},
      {"an event only the kernel sends", bytesOf(kernelsOwn)},
  };
  for (const auto& c : bad) {
    std::string error;
    EXPECT_FALSE(decodeHostEvent(c.bytes, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

}  // namespace
}  // namespace driverhost::uhid
