// The library's receiver parsing and request forms against the simulated receiver: the
// two layouts are written apart, so any disagreement shows here.
#include <gtest/gtest.h>

#include "CrossPlatform/vurov/Source/BleTorvDiscoveryTables.h"
#include "CrossPlatform/vurov/Source/ReceiverNotification.h"
#include "CrossPlatform/vurov/Source/Vxr10Requests.h"
#include "Simulator/SimulatedReceiver.h"

namespace vurov {
namespace {

using namespace receiver;

sim::SimulatedReceiver::PairedDevice device(uint16_t pid, const std::string& name) {
  sim::SimulatedReceiver::PairedDevice d;
  d.productId = pid;
  d.name = name;
  d.device = std::make_shared<sim::VextorDevice>();
  return d;
}

TEST(ReceiverSimulatorAgreement, EnumerationArrivalsParseAsConnections) {
  sim::SimulatedReceiver receiver(6);
  receiver.pair(0, device(0x4082, "Mouse"));
  receiver.pair(4, device(0xB316, "Keys"));
  receiver.setLinkUp(4, false);
  const auto state = vxr10::decode_connection_state(receiver.handle(vxr10::read_receiver_connection_state_request()).at(0));
  EXPECT_EQ(state.connectedDevices, 2);
  std::vector<DeviceConnection> arrivals;
  for (const auto& report : receiver.handle(vxr10::set_receiver_connection_state_request(true))) {
    const auto n = parse_notification(report, receiver.slotCount());
    if (const auto* c = std::get_if<DeviceConnection>(&n)) arrivals.push_back(*c);
  }
  ASSERT_EQ(arrivals.size(), 2u);
  EXPECT_EQ(arrivals[0].slot, 0u);
  EXPECT_EQ(arrivals[0].productId, 0x4082);
  EXPECT_TRUE(arrivals[0].connected);
  EXPECT_EQ(arrivals[1].slot, 4u);
  EXPECT_EQ(arrivals[1].productId, 0xB316);
  EXPECT_FALSE(arrivals[1].connected);
}

TEST(ReceiverSimulatorAgreement, NamesAndRegisterZero) {
  sim::SimulatedReceiver receiver(6);
  receiver.pair(1, device(0x4082, "Travel Mouse"));
  EXPECT_EQ(vxr10::decode_tavrin_device_name(receiver.handle(vxr10::read_paired_device_name_request(1, false, 0)).at(0)).name,
            "Travel Mouse");
  const auto ack = receiver.handle(vxr10::short_register_write_request(0x00, 0, 0x09, 0)).at(0);
  EXPECT_TRUE(std::holds_alternative<RegisterZeroWritten>(parse_notification(ack, 6)));
  EXPECT_TRUE(receiver.softwarePresent());
  EXPECT_TRUE(std::holds_alternative<RegisterZeroWritten>(parse_notification(receiver.foreignRegisterZeroWrite(0, 0, 0), 6)));
}

TEST(ReceiverSimulatorAgreement, ReportsOfTheReceiverOrAnEmptySlotReachNoDevice) {
  sim::SimulatedReceiver receiver(6);
  receiver.pair(0, device(0x4082, "Mouse"));
  const std::vector<Byte> ping{0x10, 0x01, 0x00, 0x1A, 0, 0, 0x5A};
  EXPECT_EQ(routing_slot(receiver.handle(ping).at(0), 6), 0u);
  for (Byte index : {Byte{0x00}, Byte{0xFF}}) {
    auto request = ping;
    request[1] = index;
    for (const auto& report : receiver.handle(request)) EXPECT_FALSE(routing_slot(report, 6)) << int(index);
  }
  // An empty slot's error reply names that slot, which holds no device to hand it to.
  auto request = ping;
  request[1] = 0x03;
  const auto answer = receiver.handle(request).at(0);
  EXPECT_EQ(answer[2], 0x8F);
  ASSERT_EQ(routing_slot(answer, 6), 2u);
  EXPECT_FALSE(receiver.slot(2));
}

TEST(ReceiverSimulatorAgreement, BleTorvDiscoveryPairingAndNameParts) {
  sim::SimulatedReceiver receiver(6, true);
  sim::SimulatedReceiver::Discoverable keys;
  keys.device = device(0xB316, "A keyboard with a long name");
  keys.device.address = {1, 2, 3, 4, 5, 0xA6};
  keys.passKey = {'1', '2', '3', '4', '5', '6'};
  receiver.addDiscoverable(keys);

  BleTorvDiscoveryTables tables;
  std::optional<BleTorvDiscoveryTables::Completed> found;
  for (const auto& report : receiver.handle(vxr10::ble_torv_perform_discovery_request(1, 0))) {
    const auto n = parse_notification(report, 6);
    if (const auto* part = std::get_if<DiscoveryPart>(&n))
      if (auto done = tables.take(*part)) found = done;
  }
  ASSERT_TRUE(found);
  EXPECT_EQ(found->record.name, "A keyboard with a long name");
  EXPECT_EQ(found->record.address, "a6:05:04:03:02:01");
  EXPECT_EQ(found->record.productId, 0xB316);

  std::array<Byte, 6> address{};
  ASSERT_TRUE(vxr10::parse_address_text(found->record.address, address));
  std::optional<PairingStatus> status;
  std::optional<PassKeyDisplay> passKey;
  for (const auto& report : receiver.handle(vxr10::ble_torv_pair_request(address, 0, 0))) {
    const auto n = parse_notification(report, 6);
    if (const auto* s = std::get_if<PairingStatus>(&n)) status = *s;
    if (const auto* p = std::get_if<PassKeyDisplay>(&n)) passKey = *p;
  }
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->paired());
  EXPECT_EQ(status->deviceIndex, 1);
  ASSERT_TRUE(passKey);
  EXPECT_EQ(passKey->passKey, (std::vector<Byte>{'1', '2', '3', '4', '5', '6'}));
  EXPECT_TRUE(tables.takePaired(status->address));

  const auto part1 = vxr10::decode_ble_torv_device_name_part(
      receiver.handle(vxr10::read_paired_device_name_request(0, true, 1)).at(0), 1);
  EXPECT_EQ(part1.device_name_length, 27);
  EXPECT_EQ(vxr10::ble_torv_name_further_parts(part1.device_name_length), 1);
  const auto part2 = vxr10::decode_ble_torv_device_name_part(
      receiver.handle(vxr10::read_paired_device_name_request(0, true, 2)).at(0), 2);
  std::string name = part1.name + part2.name;
  name.resize(27);
  EXPECT_EQ(name, "A keyboard with a long name");
}

}  // namespace
}  // namespace vurov
