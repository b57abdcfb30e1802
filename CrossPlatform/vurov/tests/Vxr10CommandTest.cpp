// The register commands against the simulated receiver, through a device object that
// hands each request to the receiver and answers with its reply or its error reply.
#include <gtest/gtest.h>

#include "CrossPlatform/vurov/Source/ErrorStatus.h"
#include "CrossPlatform/vurov/Source/Vxr10Command.h"
#include "CrossPlatform/vurov/Source/VurovException.h"
#include "Simulator/SimulatedReceiver.h"

namespace vurov {
namespace {

class ReceiverDeviceOnSimulator : public IDevice {
 public:
  explicit ReceiverDeviceOnSimulator(sim::SimulatedReceiver& r) : receiver(r) {}

  uint32_t pid() override { return 0xC52B; }
  uint32_t swid() override { return 0x0A; }
  FeatureProtocol feature_protocol() override { return FeatureProtocol::Vxr10; }
  bool set_configured(std::shared_ptr<Feature>) override { return true; }
  bool configured() override { return true; }

  future<std::vector<Byte>> send(const std::vector<Byte>& command, Cached, const std::vector<uint32_t>& echo,
                                 MergeFunction, int, RequestOptions) override {
    sent.push_back(command);
    for (auto report : receiver.handle(command)) {
      report.resize(std::max<size_t>(report.size(), 20), 0);
      if (report[2] == 0x8F && report[3] == command[2] && report[4] == command[3])
        return make_exceptional_future<std::vector<Byte>>(
            VurovException(vxr10_error_code(report[5]), nullptr, report[5]));
      bool match = report[1] == command[1] && report[2] == command[2] && report[3] == command[3];
      for (uint32_t p : echo) match = match && p + 4 < command.size() && report[p + 4] == command[p + 4];
      if (match) return make_ready_future(std::move(report));
      notifications.push_back(report);
    }
    return make_exceptional_future<std::vector<Byte>>(VurovException(ErrorCode::NoResponse));
  }
  future<void> sendCommandNoReply(const std::vector<Byte>& command) override {
    sent.push_back(command);
    receiver.handle(command);
    return make_ready_future();
  }
  bool sendSynchronousCommand(const std::vector<Byte>&, std::vector<Byte>&, Cached,
                              const std::vector<uint32_t>&) override {
    return false;
  }

  sim::SimulatedReceiver& receiver;
  std::vector<std::vector<Byte>> sent;
  std::vector<std::vector<Byte>> notifications;
};

sim::SimulatedReceiver::PairedDevice paired(uint16_t pid, const std::string& name) {
  sim::SimulatedReceiver::PairedDevice d;
  d.productId = pid;
  d.name = name;
  return d;
}

struct Vxr10CommandTest : ::testing::Test {
  sim::SimulatedReceiver receiver{6};
  std::shared_ptr<ReceiverDeviceOnSimulator> device = std::make_shared<ReceiverDeviceOnSimulator>(receiver);
};

TEST_F(Vxr10CommandTest, ConnectionStateAndEnumerationWrite) {
  receiver.pair(0, paired(0x4082, "Mouse"));
  receiver.pair(3, paired(0x405E, "Keys"));
  const auto state = Vxr10Command::read_receiver_connection_state(device).get();
  EXPECT_EQ(state.connectedDevices, 2);
  EXPECT_EQ(state.remainingSlots, 4);
  Vxr10Command::set_receiver_connection_state(device, true).get();
  EXPECT_EQ(device->sent.back(), (std::vector<Byte>{0x10, 0xFF, 0x80, 0x02, 0x02, 0x00, 0x00}));
  EXPECT_EQ(device->notifications.size(), 2u);
}

TEST_F(Vxr10CommandTest, BitOperationWritesOnlyWhenTheValueChanges) {
  ASSERT_TRUE(Vxr10Command::short_register_bit_operation(device, 0x00, 0, 0x09, 0, 0, 0, 0));
  EXPECT_TRUE(receiver.softwarePresent());
  EXPECT_EQ(device->sent.size(), 2u);
  ASSERT_TRUE(Vxr10Command::short_register_bit_operation(device, 0x00, 0, 0x01, 0, 0, 0, 0));
  EXPECT_EQ(device->sent.size(), 3u);  // read only: already set
  ASSERT_TRUE(Vxr10Command::short_register_bit_operation(device, 0x00, 0, 0, 0, 0, 0x08, 0));
  EXPECT_FALSE(receiver.softwarePresent());
  EXPECT_EQ(receiver.registerValue(0x00)[1], 0x01);
}

TEST_F(Vxr10CommandTest, ErrorRepliesBecomeTheThreadsLastError) {
  EXPECT_FALSE(Vxr10Command::unpair(device, 2));  // empty slot
  EXPECT_EQ(errcode, ErrorCode::Vxr10UnknownDevice);
  EXPECT_EQ(errcode_sys, 8u);
  EXPECT_TRUE(Vxr10Command::open_lock(device));
  EXPECT_EQ(errcode, ErrorCode::Success);
  EXPECT_TRUE(receiver.lockOpen());
  EXPECT_TRUE(Vxr10Command::close_lock(device));
  EXPECT_FALSE(receiver.lockOpen());
}

TEST_F(Vxr10CommandTest, NamesOfBothFamilies) {
  receiver.pair(2, paired(0x4082, "Travel Mouse"));
  EXPECT_EQ(Vxr10Command::read_receiver_paired_device_name(device, 2, 0, false).get().name, "Travel Mouse");

  sim::SimulatedReceiver newer(6, true);
  auto newerDevice = std::make_shared<ReceiverDeviceOnSimulator>(newer);
  newer.pair(0, paired(0xB316, "A keyboard with a much longer name"));  // 34 characters: three parts
  const auto name = Vxr10Command::read_receiver_paired_device_name(newerDevice, 0, 0, true).get();
  EXPECT_EQ(name.name, "A keyboard with a much longer name");
  EXPECT_EQ(name.device_name_length, 34);
  EXPECT_EQ(newerDevice->sent.size(), 3u);
  EXPECT_THROW(Vxr10Command::read_receiver_paired_device_name(newerDevice, 4, 0, true).get(), VurovException);
}

TEST_F(Vxr10CommandTest, PairingInfoFirmwareAndIdentifier) {
  receiver.pair(1, paired(0x4082, "Mouse"));
  const auto info = Vxr10Command::read_pairing_info(device, 1).get();
  EXPECT_EQ(info.value3_4, 0x4082u);
  EXPECT_EQ(Vxr10Command::read_unique_identifier_async(device).get().size(), 16u);
  EXPECT_EQ(Vxr10Command::read_receiver_firmware_info_async(device, 2).get().value0, 2u);
  EXPECT_EQ(Vxr10Command::get_activity(device).size(), 6u);
}

TEST_F(Vxr10CommandTest, BleTorvCommandsCheckTheirInput) {
  EXPECT_FALSE(Vxr10Command::ble_torv_pair(nullptr, "a6:05:04:03:02:01", 0, 0));
  EXPECT_EQ(errcode, ErrorCode::Vxr10InvalidParamValue);
  EXPECT_FALSE(Vxr10Command::ble_torv_pair(device, "a6:05:04:03:02", 0, 0));
  EXPECT_EQ(errcode, ErrorCode::Vxr10InvalidParamValue);
  EXPECT_TRUE(device->sent.empty());
  EXPECT_EQ(Vxr10Command::read_pairing_info(nullptr, 0).get().value3_4, 0u);
}

}  // namespace
}  // namespace vurov
