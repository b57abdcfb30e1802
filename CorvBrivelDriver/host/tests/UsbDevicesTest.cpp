// The host's USB side over the fake platform: a Tavrin receiver whose Vextor 1.0 mouse is
// answered as a Vextor 2.0 device through the receiver's clone, an unsupported mouse's
// traffic left as it is, and a corded mouse with its virtual Vextor device and its vendor
// request.

#include <gtest/gtest.h>
#include <linux/uhid.h>
#include <sys/socket.h>

#include <cstring>
#include <memory>

#include "CorvBrivelDriver/layouts/VextorBytes.h"
#include "CorvBrivelDriver/host/HostLog.h"
#include "CorvBrivelDriver/host/LibusbVendorRequest.h"
#include "CorvBrivelDriver/host/tests/HostRig.h"
#include "Simulator/legacy/CordedMice.h"
#include "Simulator/legacy/LegacyHidLink.h"
#include "Simulator/legacy/TavrinReceiver.h"

namespace driverhost::testing {
namespace {

constexpr uint16_t kReceiverPid = 0xC0B7;

std::vector<uint8_t> longRequest(uint8_t index, uint8_t feature, uint8_t functionAndSw,
                                 std::vector<uint8_t> params = {}) {
  std::vector<uint8_t> r(corvdrv::vxr::kLongSize, 0);
  r[0] = corvdrv::vxr::kLongId;
  r[1] = index;
  r[2] = feature;
  r[3] = functionAndSw;
  std::copy(params.begin(), params.end(), r.begin() + 4);
  return r;
}

// What the kernel hands a uhid device when its user writes an output report.
void writeAsUser(int kernelEnd, const std::vector<uint8_t>& report) {
  uhid_event event{};
  event.type = UHID_OUTPUT;
  event.u.output.size = static_cast<uint16_t>(report.size());
  event.u.output.rtype = UHID_OUTPUT_REPORT;
  std::memcpy(event.u.output.data, report.data(), report.size());
  ASSERT_EQ(::send(kernelEnd, &event, sizeof event, 0), static_cast<ssize_t>(sizeof event));
}

// The input reports the host wrote for a uhid device.
std::vector<std::vector<uint8_t>> inputsOf(const std::vector<uhid_event>& events) {
  std::vector<std::vector<uint8_t>> out;
  for (const auto& e : events)
    if (e.type == UHID_INPUT2) {
      const uint8_t* data = e.u.input2.data;
      out.emplace_back(data, data + e.u.input2.size);
    }
  return out;
}

HidNode usbNode(const std::string& devnode, uint16_t productId, const std::string& name, int number) {
  char hidId[32];
  std::snprintf(hidId, sizeof hidId, "0003:%04X:%04X.%04X", static_cast<unsigned>(CORV_VENDOR_ID), productId, number);
  HidNode node;
  node.hidId = hidId;
  node.syspath = "/sys/devices/pci0000:00/usb1/1-1/1-1:1.0/" + node.hidId;
  node.devnode = devnode;
  node.identity = {kBusUsb, static_cast<uint16_t>(CORV_VENDOR_ID), productId, name, "TV-0042-7A", "usb-0000:00:14.0-1"};
  node.descriptor = {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0xC0};
  node.evdevNodes = {"/dev/input/event-usb" + std::to_string(number)};
  node.usbBus = 1;
  node.usbAddress = static_cast<uint8_t>(number);
  return node;
}

TEST(UsbDevicesTest, AReceiverMouseIsAnsweredThroughTheCloneAndAnUnsupportedOnePassesUnchanged) {
  HostRig rig(0, {}, {{kReceiverPid, UsbDriver::TavrinReceiver}});
  sim::legacy::TavrinReceiver receiver;
  receiver.pair(1, {.productId = 0x1017});
  receiver.pair(2, {.productId = 0x1026});
  auto link = sim::legacy::LegacyHidLink::attach(rig.platform.backend, sim::legacy::tavrinReceiverInfo("sim:receiver"),
                                                 rig.loop, [&](std::span<const uint8_t> r) { return receiver.handle(r); });
  ASSERT_TRUE(link);
  const HidNode node = usbNode("sim:receiver", kReceiverPid, "Corvane Tavrin Receiver", 5);
  rig.nodes.setPresent({node});
  ASSERT_TRUE(rig.host->start());
  rig.settle();
  ASSERT_NE(rig.host->usbDevice(node.hidId), nullptr);
  EXPECT_EQ(rig.platform.grabbed, node.evdevNodes);
  // The clone first, then the virtual mouse of the supported mouse only; it is switched to
  // Pavri input, the other is not.
  ASSERT_EQ(rig.platform.uhidKernel.size(), 2u);
  const auto cloneEvents = rig.uhidEvents(0);
  ASSERT_FALSE(cloneEvents.empty());
  EXPECT_EQ(cloneEvents[0].type, UHID_CREATE2);
  EXPECT_STREQ(reinterpret_cast<const char*>(cloneEvents[0].u.create2.phys), ("corv-clone:" + node.hidId).c_str());
  const auto mouseEvents = rig.uhidEvents(1);
  ASSERT_FALSE(mouseEvents.empty());
  EXPECT_STREQ(reinterpret_cast<const char*>(mouseEvents[0].u.create2.name), "Corvane Tavrin Receiver mouse 1");
  EXPECT_EQ(receiver.switched(), 0x01);

  // A root request to index 1 through the clone: answered by the emulated device, as
  // input of the clone; the receiver never sees it.
  const size_t toReceiver = link->received().size();
  writeAsUser(rig.platform.uhidKernel[0].get(), longRequest(1, 0x00, 0x0A, {0x00, 0x05}));
  rig.settle();
  const auto answers = inputsOf(rig.uhidEvents(0));
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0][0], corvdrv::vxr::kLongId);
  EXPECT_EQ(answers[0][1], 1);
  EXPECT_EQ(answers[0][2], 0x00);
  EXPECT_EQ(answers[0][3], 0x0A);
  EXPECT_EQ(answers[0][4], 3) << "0x0005 is at index 3 of feature set A";
  EXPECT_EQ(link->received().size(), toReceiver);

  // The same request to index 2 (product 0x1026): it reaches the receiver as it was, and
  // the receiver's answer comes back through the clone unchanged.
  const auto request = longRequest(2, 0x00, 0x0A, {0x00, 0x05});
  writeAsUser(rig.platform.uhidKernel[0].get(), request);
  rig.settle();
  ASSERT_GT(link->received().size(), toReceiver);
  EXPECT_EQ(link->received().back(), request);
  const auto passed = inputsOf(rig.uhidEvents(0));
  ASSERT_EQ(passed.size(), 1u);
  EXPECT_EQ(passed[0], receiver.handle(request).at(0));

  // Removal: the clone and the virtual mouse go, the grab ends.
  rig.nodes.remove(node.hidId);
  rig.settle();
  EXPECT_EQ(rig.host->usbDevice(node.hidId), nullptr);
  for (size_t i = 0; i < 2; ++i) {
    const auto last = rig.uhidEvents(i);
    ASSERT_FALSE(last.empty()) << i;
    EXPECT_EQ(last.back().type, UHID_DESTROY) << i;
  }
  EXPECT_TRUE(peerClosed(rig.platform.grabEnds[0].get()));
}

TEST(UsbDevicesTest, ACordedMousesVirtualVextorAnswersAndItsSmartScrollGoesAsAVendorRequest) {
  const auto& model = sim::legacy::infoOf(sim::legacy::CordedModel::MouseC);
  HostRig rig(0, {}, {{model.productId, UsbDriver::LegacyMouseC}});
  auto link = sim::legacy::LegacyHidLink::attach(rig.platform.backend, sim::legacy::cordedDeviceInfo(model.model, "sim:mouse"),
                                                 rig.loop, [](std::span<const uint8_t>) { return std::vector<sim::Bytes>{}; });
  ASSERT_TRUE(link);
  HidNode node = usbNode("sim:mouse", model.productId, model.name, 6);
  node.version = model.versionNumber;
  rig.nodes.setPresent({node});
  ASSERT_TRUE(rig.host->start());
  rig.settle();
  ASSERT_NE(rig.host->usbDevice(node.hidId), nullptr);
  ASSERT_EQ(rig.platform.uhidKernel.size(), 2u) << "the clone and the virtual Vextor device";
  const auto created = rig.uhidEvents(1);
  ASSERT_FALSE(created.empty());
  EXPECT_EQ(created[0].type, UHID_CREATE2);
  EXPECT_EQ(created[0].u.create2.rd_data[1], 0x43) << "the vendor page 0xFF43";
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(created[0].u.create2.phys)).rfind("corv-virtual:", 0), 0u);

  // The root feature asked for 0x1B04 at index 0xFF: answered on the virtual device.
  const int vextor = rig.platform.uhidKernel[1].get();
  writeAsUser(vextor, longRequest(0xFF, 0x00, 0x0B, {0x1B, 0x04}));
  rig.settle();
  auto answers = inputsOf(rig.uhidEvents(1));
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0][1], 0xFF);
  EXPECT_EQ(answers[0][4], 5) << "0x1B04 is at index 5";
  // A request to another device index is taken and not answered.
  writeAsUser(vextor, longRequest(0x01, 0x00, 0x0B, {0x1B, 0x04}));
  rig.settle();
  EXPECT_TRUE(inputsOf(rig.uhidEvents(1)).empty());

  // Diverting control 0x5B (smart scroll) turns smart scroll off by the vendor request.
  writeAsUser(vextor, longRequest(0xFF, 0x05, 0x3B, {0x00, 0x5B, 0x03}));
  rig.settle();
  EXPECT_EQ(rig.platform.usbRequests, std::vector<std::string>{"40 2 0017 0 0"});

  // A report with the buttons and motion goes on to the clone.
  link->send(sim::legacy::cordedMouseReport(0x01, 3, -2, 0));
  rig.settle();
  const auto passed = inputsOf(rig.uhidEvents(0));
  ASSERT_FALSE(passed.empty());
  EXPECT_EQ(passed.back()[0], 0x01);
}

// libusb as the host calls it: the device opened at its bus and address, each request a
// control transfer without data with the driver's values, the device closed at the end.
TEST(UsbDevicesTest, TheVendorRequestIsAControlTransferWithoutData) {
  struct Transfer {
    uint8_t type, request;
    uint16_t value, index, length;
  };
  std::vector<Transfer> transfers;
  std::vector<std::pair<uint8_t, uint8_t>> opened;
  int closed = 0;
  auto* handle = reinterpret_cast<libusb_device_handle*>(0x1);
  LibusbCalls calls;
  calls.open = [&](uint8_t bus, uint8_t address) {
    opened.emplace_back(bus, address);
    return address == 7 ? handle : nullptr;
  };
  calls.controlTransfer = [&](libusb_device_handle* h, uint8_t type, uint8_t request, uint16_t value, uint16_t index,
                              uint16_t length, unsigned) {
    EXPECT_EQ(h, handle);
    transfers.push_back({type, request, value, index, length});
    return transfers.size() == 2 ? -4 : 0;  // the second fails (LIBUSB_ERROR_NO_DEVICE)
  };
  calls.close = [&](libusb_device_handle*) { ++closed; };
  calls.errorName = [](int) { return std::string("LIBUSB_ERROR_NO_DEVICE"); };
  std::vector<std::string> logged;
  HostLog log;
  log.setSink([&](std::string_view line) { logged.emplace_back(line); });

  std::string error;
  EXPECT_FALSE(LibusbVendorRequest::open(calls, 1, 6, "mouse", log, &error));
  EXPECT_FALSE(error.empty());
  {
    auto request = LibusbVendorRequest::open(calls, 1, 7, "mouse", log, &error);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->deviceRequest(0x40, 2, 0x17, 1, 0), corvdrv::kIOReturnSuccess);
    EXPECT_EQ(request->deviceRequest(0x40, 2, 0x17, 0, 0), corvdrv::kIOReturnError);
  }
  log.setSink(nullptr);
  EXPECT_EQ(opened, (std::vector<std::pair<uint8_t, uint8_t>>{{1, 6}, {1, 7}}));
  ASSERT_EQ(transfers.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(transfers[i].type, 0x40);
    EXPECT_EQ(transfers[i].request, 2);
    EXPECT_EQ(transfers[i].value, 0x17);
    EXPECT_EQ(transfers[i].index, i == 0 ? 1 : 0);
    EXPECT_EQ(transfers[i].length, 0);
  }
  EXPECT_EQ(closed, 1);
  ASSERT_EQ(logged.size(), 2u);
  EXPECT_NE(logged[1].find("LIBUSB_ERROR_NO_DEVICE"), std::string::npos) << logged[1];
}

}  // namespace
}  // namespace driverhost::testing
