// The register commands against the simulated receiver, through a device object that
// hands each request to the receiver and answers with its reply or its error reply.
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "CrossPlatform/vurov/Source/ErrorStatus.h"
#include "CrossPlatform/vurov/Source/IReceiver.h"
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
  EXPECT_EQ(Vxr10Command::read_unique_identifier_async(device).get(),
            (std::vector<Byte>{0x5A, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77}));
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

// A device object that answers each request with the next scripted outcome: reply bytes
// as they stand (no padding), or a failure code.
class ScriptedReceiverDevice : public IDevice {
 public:
  struct Outcome {
    std::vector<Byte> reply;
    ErrorCode failure = ErrorCode::Success;
  };
  uint32_t pid() override { return 0xC52B; }
  uint32_t swid() override { return 0x0A; }
  FeatureProtocol feature_protocol() override { return FeatureProtocol::Vxr10; }
  bool set_configured(std::shared_ptr<Feature>) override { return true; }
  bool configured() override { return true; }
  future<std::vector<Byte>> send(const std::vector<Byte>& command, Cached, const std::vector<uint32_t>&, MergeFunction,
                                 int, RequestOptions) override {
    sent.push_back(command);
    if (script.empty()) return make_exceptional_future<std::vector<Byte>>(VurovException(ErrorCode::NoResponse));
    Outcome next = script.front();
    script.erase(script.begin());
    if (next.failure != ErrorCode::Success)
      return make_exceptional_future<std::vector<Byte>>(VurovException(next.failure));
    return make_ready_future(std::move(next.reply));
  }
  future<void> sendCommandNoReply(const std::vector<Byte>& command) override {
    sent.push_back(command);
    noReply.push_back(command);
    return make_ready_future();
  }
  bool sendSynchronousCommand(const std::vector<Byte>&, std::vector<Byte>&, Cached,
                              const std::vector<uint32_t>&) override {
    return false;
  }

  std::vector<Outcome> script;
  std::vector<std::vector<Byte>> sent;
  std::vector<std::vector<Byte>> noReply;
};

using B = std::vector<Byte>;

struct ScriptedCommandTest : ::testing::Test {
  std::shared_ptr<ScriptedReceiverDevice> device = std::make_shared<ScriptedReceiverDevice>();
  void reply(B bytes) { device->script.push_back({std::move(bytes)}); }
  void fail(ErrorCode code) { device->script.push_back({{}, code}); }
};

TEST_F(ScriptedCommandTest, BitOperationSetWinsOverClearAndShortReadsCountAsZero) {
  reply({0x10, 0xFF, 0x81, 0x00, 0x00, 0x00, 0x00});
  reply({0x10, 0xFF, 0x80, 0x00, 0x00, 0x00, 0x00});
  EXPECT_TRUE(Vxr10Command::short_register_bit_operation(device, 0x00, 0, 0x01, 0, 0, 0x01, 0));
  ASSERT_EQ(device->sent.size(), 2u);
  EXPECT_EQ(device->sent[1], (B{0x10, 0xFF, 0x80, 0x00, 0x00, 0x01, 0x00}));

  device->sent.clear();
  reply({0x10, 0xFF, 0x81, 0x00, 0x07});  // bytes 5 and 6 missing: taken as zero
  reply({0x10, 0xFF, 0x80, 0x00, 0x00, 0x00, 0x00});
  EXPECT_TRUE(Vxr10Command::short_register_bit_operation(device, 0x00, 0, 0x08, 0, 0x07, 0, 0));
  ASSERT_EQ(device->sent.size(), 2u);
  EXPECT_EQ(device->sent[1], (B{0x10, 0xFF, 0x80, 0x00, 0x00, 0x08, 0x00}));
}

TEST_F(ScriptedCommandTest, BitOperationFailuresEndItWithTheirError) {
  fail(ErrorCode::Vxr10Busy);
  EXPECT_FALSE(Vxr10Command::short_register_bit_operation(device, 0x00, 0, 0x08, 0, 0, 0, 0));
  EXPECT_EQ(errcode, ErrorCode::Vxr10Busy);
  EXPECT_EQ(device->sent.size(), 1u);  // no write after a failed read

  reply({0x10, 0xFF, 0x81, 0x00, 0x00, 0x00, 0x00});
  fail(ErrorCode::Vxr10ResourceError);
  EXPECT_FALSE(Vxr10Command::short_register_bit_operation(device, 0x00, 0, 0x08, 0, 0, 0, 0));
  EXPECT_EQ(errcode, ErrorCode::Vxr10ResourceError);
}

TEST_F(ScriptedCommandTest, EnterDfuAddressesTheCallersIndexAndReportsFailures) {
  reply({0x10, 0x01, 0x80, 0xF0, 0, 0, 0});
  EXPECT_TRUE(Vxr10Command::enter_dfu(device, 1, 'a', 'b', 'c'));
  EXPECT_EQ(device->sent.back(), (B{0x10, 0x01, 0x80, 0xF0, 'a', 'b', 'c'}));
  reply({0x10, 0xFF, 0x80, 0xF0, 0, 0, 0});
  EXPECT_TRUE(Vxr10Command::enter_dfu(device, 0x1FF, 'x', 'y', 'z'));
  EXPECT_EQ(device->sent.back()[1], 0xFF);

  fail(ErrorCode::NoResponse);  // a time-out is a failure, not a success
  EXPECT_FALSE(Vxr10Command::enter_dfu(device, 1, 'a', 'b', 'c'));
  EXPECT_EQ(errcode, ErrorCode::NoResponse);
  reply({0x10, 0x01, 0x80, 0xF0, 0, 0});
  EXPECT_FALSE(Vxr10Command::enter_dfu(device, 1, 'a', 'b', 'c'));
  EXPECT_EQ(errcode, ErrorCode::CommandResponseTooShort);
}

TEST_F(ScriptedCommandTest, DfuControlWritesWithoutAReplyAndReadsBitZero) {
  Vxr10Command::set_dfu_control(device, true, B{0x05}).get();
  B expected(20, 0);
  expected[0] = 0x11; expected[1] = 0xFF; expected[2] = 0x82; expected[3] = 0xF5; expected[4] = 0x01; expected[8] = 0x05;
  ASSERT_EQ(device->noReply.size(), 1u);
  EXPECT_EQ(device->noReply[0], expected);
  Vxr10Command::set_dfu_control(device, false, B{1, 2, 3, 4}).get();
  EXPECT_EQ(B(device->noReply[1].begin() + 4, device->noReply[1].begin() + 12), (B{0, 0, 0, 0, 1, 2, 3, 0}));

  reply({0x11, 0xFF, 0x83, 0xF5, 0x03, 0x00, 0x1E, 0x02});
  auto info = Vxr10Command::read_dfu_control(device).get();
  EXPECT_TRUE(info.enabled);
  EXPECT_EQ(info.value2, 30);
  EXPECT_EQ(info.value3, 2);
  reply({0x11, 0xFF, 0x83, 0xF5, 0x02});
  EXPECT_FALSE(Vxr10Command::read_dfu_control(device).get().enabled);
  fail(ErrorCode::Vxr10Busy);
  EXPECT_THROW(Vxr10Command::read_dfu_control(device).get(), VurovException);
}

TEST_F(ScriptedCommandTest, SessionPasswordAndMaskJudgeTheirReplies) {
  Byte answer = 0x99;
  reply({0x10, 0xFF, 0x82, 0xF7, 0x2A, 0x00, 0x00});
  EXPECT_TRUE(Vxr10Command::start_session(device, B{1, 2, 3}, &answer));
  EXPECT_EQ(answer, 0x2A);
  B expected(20, 0);
  expected[0] = 0x11; expected[1] = 0xFF; expected[2] = 0x82; expected[3] = 0xF7;
  expected[4] = 1; expected[5] = 2; expected[6] = 3;
  EXPECT_EQ(device->sent.back(), expected);

  answer = 0x99;
  reply({0x10, 0xFF, 0x82, 0xF8, 0x2A, 0x00, 0x00});  // another register
  EXPECT_FALSE(Vxr10Command::start_session(device, B(20, 7), &answer));
  EXPECT_EQ(errcode, ErrorCode::CommandResponseInvalid);
  EXPECT_EQ(answer, 0x99);
  EXPECT_EQ(B(device->sent.back().begin() + 4, device->sent.back().end()), B(16, 7));

  reply({0x10, 0xFF, 0x82, 0xF8, 0x01, 0x00, 0x00});
  EXPECT_TRUE(Vxr10Command::set_passwd0(device, B{9}, &answer));
  EXPECT_EQ(answer, 0x01);

  Byte a = 0, b = 0, c = 0;
  reply({0x10, 0xFF, 0x81, 0xF9, 0x01, 0x02, 0x03});
  EXPECT_TRUE(Vxr10Command::mdf_get_info(device, &a, &b, &c));
  EXPECT_EQ((B{a, b, c}), (B{1, 2, 3}));

  fail(ErrorCode::Vxr10Busy);
  EXPECT_FALSE(Vxr10Command::mdf_enable_features(device, 0x04));
  EXPECT_EQ(errcode, ErrorCode::NoResponse);
  reply({0x10, 0xFF, 0x80, 0xFA});
  EXPECT_FALSE(Vxr10Command::mdf_enable_features(device, 0x04));
  EXPECT_EQ(errcode, ErrorCode::CommandResponseTooShort);
  reply({0x10, 0xFF, 0x80, 0xF9, 0, 0, 0});
  EXPECT_TRUE(Vxr10Command::mdf_disable_features(device, 0x04));
  EXPECT_EQ(device->sent.back(), (B{0x10, 0xFF, 0x80, 0xF9, 0x04, 0, 0}));
}

TEST_F(ScriptedCommandTest, ActivityNeedsTenBytes) {
  reply({0x11, 0xFF, 0x83, 0xB3, 1, 2, 3, 4, 5, 6});
  EXPECT_EQ(Vxr10Command::get_activity(device), (B{1, 2, 3, 4, 5, 6}));
  reply({0x11, 0xFF, 0x83, 0xB3, 1, 2, 3, 4, 5});
  EXPECT_TRUE(Vxr10Command::get_activity(device).empty());
  EXPECT_EQ(errcode, ErrorCode::CommandResponseTooShort);
}

TEST(Vxr10NullDevice, EveryCheckingCommandRefusesWithoutSending) {
  Byte out = 0;
  const std::vector<std::pair<const char*, std::function<bool()>>> commands = {
      {"enter_dfu", [] { return Vxr10Command::enter_dfu(nullptr, 1, 'a', 'b', 'c'); }},
      {"start_session", [&] { return Vxr10Command::start_session(nullptr, {}, &out); }},
      {"set_passwd0", [&] { return Vxr10Command::set_passwd0(nullptr, {}, &out); }},
      {"mdf_get_info", [&] { return Vxr10Command::mdf_get_info(nullptr, &out, &out, &out); }},
      {"mdf_disable_features", [] { return Vxr10Command::mdf_disable_features(nullptr, 1); }},
      {"mdf_enable_features", [] { return Vxr10Command::mdf_enable_features(nullptr, 1); }},
      {"ble_torv_cancel_pairing", [] { return Vxr10Command::ble_torv_cancel_pairing(nullptr); }},
  };
  for (const auto& [name, command] : commands) {
    clear_last_error();
    EXPECT_FALSE(command()) << name;
    EXPECT_EQ(errcode, ErrorCode::Vxr10InvalidParamValue) << name;
  }
  const auto dfu = Vxr10Command::read_dfu_control(nullptr).get();
  EXPECT_EQ((std::tuple{dfu.enabled, dfu.value2, dfu.value3}), (std::tuple{false, 30, 1}));
  EXPECT_STREQ(errcode_str, "null device pointer passed to Vxr10Command::read_dfu_control!");
  Vxr10Command::set_dfu_control(nullptr, true, {}).get();
  EXPECT_TRUE(Vxr10Command::read_unique_identifier_async(nullptr).get().empty());
}

TEST_F(Vxr10CommandTest, ConfigPendingSetsItsBitInTheSimulatedRegister) {
  ASSERT_TRUE(Vxr10Command::set_config_pending(device, 2));
  EXPECT_EQ(receiver.registerValue(0x03)[0], 0x04);
  ASSERT_TRUE(Vxr10Command::set_config_pending(device, 0));
  EXPECT_EQ(receiver.registerValue(0x03)[0], 0x05);
}

TEST(ReceiverStubTest, DefaultsAnswerAtOnceAndTouchNothing) {
  struct Stub : ReceiverStub {
    std::shared_ptr<IDevice> device() override { return nullptr; }
  } stub;
  EXPECT_FALSE(stub.is_lock_open());
  EXPECT_TRUE(stub.open_lock());
  EXPECT_FALSE(stub.is_lock_open());
  EXPECT_EQ(stub.get_max_pairable_device_count(), 0u);
  EXPECT_TRUE(stub.get_activity());
  EXPECT_EQ(stub.pairing_method(), 3u);
  auto status = static_cast<IIReceiver::BleTorvDiscovery::Status>(42);
  EXPECT_TRUE(stub.ble_torv_read_discovery_status(&status));
  EXPECT_EQ(static_cast<int>(status), 42);
  EXPECT_TRUE(stub.ble_torv_read_discovery_status(nullptr));
  const auto dfu = stub.read_dfu_control().get();
  EXPECT_EQ((std::tuple{dfu.enabled, dfu.value2, dfu.value3}), (std::tuple{false, 30, 1}));
  const auto fw = stub.read_fw_info(3).get();
  EXPECT_EQ((std::tuple{fw.value0, fw.value1, fw.value2, fw.value3_4}), (std::tuple{0u, 0u, 0u, 0u}));
  EXPECT_TRUE(fw.value5_9.empty());
  EXPECT_TRUE(stub.read_unique_identifier_async().get().empty());
  Byte untouched = 7;
  EXPECT_TRUE(stub.start_session({1}, &untouched));
  EXPECT_EQ(untouched, 7);
  EXPECT_TRUE(stub.paired_devices().empty());
  static_assert(std::is_abstract_v<ReceiverStub>);
}

}  // namespace
}  // namespace vurov
