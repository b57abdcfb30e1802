// Control messages as they reach the device peer from the peer layer: through its event
// proxy and the main loop, checked (sender byte against the channel the packet came by,
// content type, message id) and dispatched.

#include <gtest/gtest.h>

#include "CrossPlatform/travex/src/ControlMessage.h"
#include "CrossPlatform/travex/src/TravexDevicePeerEventProxy.h"
#include "CrossPlatform/travex/src/TravexHostSwitchMagnetChangeMessage.h"
#include "CrossPlatform/travex/src/TravexHostSwitchMessage.h"
#include "CrossPlatform/travex/src/tests/PeerComputer.h"

namespace corvane::travex {
namespace {

using testing::PeerComputer;
using testing::TraceRecorder;

class DevicePeerMessages : public ::testing::Test {
 protected:
  void SetUp() override {
    a.RefreshOwnEntry();
    a.MakePeer();
    a.In([&] { a.peer->DeviceConnect(); });
    ASSERT_NE(a.Record(), nullptr);
    for (const auto& handler : a.Record()->GetRegisteredEventHandlers())
      if (auto found = std::dynamic_pointer_cast<TravexDevicePeerEventProxy>(handler)) proxy = found;
    ASSERT_NE(proxy, nullptr);
  }

  // The payload as the peer layer hands it over, from its network thread.
  void Deliver(std::uint32_t channel, const std::vector<std::uint8_t>& payload) {
    std::thread network([&] {
      proxy->HandleDeviceData(*a.Record(), channel, payload.data(), static_cast<std::uint32_t>(payload.size()));
    });
    network.join();
    main.RunPending();
  }
  static std::vector<std::uint8_t> Envelope(std::uint8_t contentType, std::uint8_t id, std::uint8_t sender,
                                            const std::string& body) {
    ControlEnvelope envelope{contentType, id, sender, body};
    return envelope.Encode();
  }

  testing::MainLoop main;
  PeerComputer a{main, "host-a", "127.0.0.2", 0};
  std::shared_ptr<TravexDevicePeerEventProxy> proxy;
  TraceRecorder trace;
};

TEST_F(DevicePeerMessages, EnvelopesAreCheckedBeforeTheyAreDispatched) {
  TravexDeviceConfiguration remote = testing::ThreeHosts();
  remote.device = a.mouse.info;
  const std::string config = remote.Serialize();
  struct Case {
    const char* name;
    std::uint32_t channel;
    std::vector<std::uint8_t> payload;
    std::vector<std::pair<std::string, int>> lines;  // (text, count)
    bool merged;
  };
  const Case cases[] = {
      {"sender byte 3", 1, Envelope(2, 0, 3, config),
       {{"-- sender host index is invalid. Actual: 3 Expected: 0 - 2", 1},
        {"-- CONTENT_TYPE_TEXT (message ID: 0) message rejected!", 1},
        {"HandleConfigMessage", 0}},
       false},
      {"sender byte unlike its channel", 1, Envelope(2, 0, 2, config),
       {{"-- sender host index is invalid. Actual: 2 Expected: 1", 1},
        {"message rejected!", 1},
        {"HandleConfigMessage", 0}},
       false},
      {"id 2", 1, Envelope(2, 2, 1, "{}"), {{"Received message with unknown id: 2", 1}}, false},
      {"id 7", 1, Envelope(2, 7, 1, "{}"), {{"Received message with unknown id: 7", 1}}, false},
      {"id 9", 1, Envelope(2, 9, 1, "{}"), {{"Received message with unknown id: 9", 1}}, false},
      {"content type 1", 1, Envelope(1, 0, 1, config),
       {{"TravexDevicePeer::HandleDeviceData - PID", 1}, {"HandleTextMessage", 0}},
       false},
      {"empty body", 1, Envelope(2, 0, 1, ""),
       {{"received an invalid or empty message. Size received: 3. Expected: > 3", 1},
        {"TravexDevicePeer::HandleDeviceData", 0}},
       false},
      {"body that is no JSON", 1, Envelope(2, 0, 1, "{not json"),
       {{"TravexDevicePeer::HandleConfigMessage(MESSAGE_ID_CONFIG) from host: 1", 1},
        {"TravexDeviceConfiguration::Parse() - invalid JSON content.", 1}},
       false},
      {"configuration nesting 100,000 levels", 1, Envelope(2, 0, 1, std::string(100000, '[') + std::string(100000, ']')),
       {{"-- CONTENT_TYPE_TEXT (message ID: 0) message refused: its JSON nests deeper than 512 levels", 1},
        {"HandleConfigMessage", 0}},
       false},
      {"host switch nesting 100,000 levels", 1,
       Envelope(2, 1, 1, "{\"x\":" + std::string(100000, '{') + std::string(100000, '}') + "}"),
       {{"-- CONTENT_TYPE_TEXT (message ID: 1) message refused", 1}, {"HandleHostSwitchMessage", 0}},
       false},
      {"configuration nesting 512 levels goes on", 1, Envelope(2, 0, 1, std::string(512, '[') + std::string(512, ']')),
       {{"message refused", 0}, {"TravexDeviceConfiguration::Parse() - the JSON content is not an object", 1}},
       false},
      {"configuration from its channel", 1, Envelope(2, 0, 1, config),
       {{"TravexDevicePeer::HandleConfigMessage(MESSAGE_ID_CONFIG) from host: 1", 1}, {"-- merging configuration", 1}},
       true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    trace.clear();
    const int storesBefore = a.mouse.stores;
    Deliver(test.channel, test.payload);
    for (const auto& [text, count] : test.lines) EXPECT_EQ(trace.count(text), count) << text;
    EXPECT_EQ(a.mouse.stores > storesBefore, test.merged);
  }
}

TEST_F(DevicePeerMessages, FourBytePayloadReachesThePeer) {
  Deliver(1, Envelope(2, 9, 1, "x"));
  EXPECT_EQ(trace.count("TravexDevicePeer::HandleTextMessage - PID = 0x000b0340, unitID = 0x5a6b7c8d. Buffer length: 4"), 1);
}

TEST_F(DevicePeerMessages, PayloadForAPeerThatIsGoneIsDroppedWithOneLine) {
  std::vector<std::uint8_t> payload = Envelope(2, 9, 1, "{}");
  std::thread network([&] {
    proxy->HandleDeviceData(*a.Record(), 1, payload.data(), static_cast<std::uint32_t>(payload.size()));
  });
  network.join();
  auto record = a.Record();
  a.In([&] { a.peer.reset(); });
  main.RunPending();
  EXPECT_EQ(trace.count("Attempting to execute job TravexDevicePeerEventProxy::HandleDeviceData on main thread but "
                        "target object is gone!"),
            1);
  EXPECT_EQ(trace.count("Received message with unknown id"), 0);
}

TEST_F(DevicePeerMessages, HostSwitchAndMagnetMessagesReachTheFacadeAndTheMouse) {
  TravexHostSwitchMessage arrival(a.mouse.info, 1, 0, 12, 340, 1920, 1080, "left");
  Deliver(1, Envelope(2, 1, 1, arrival.Serialize()));
  ASSERT_EQ(a.feature->arrivals.size(), 1u);
  EXPECT_EQ(a.feature->arrivals[0].y_pointer, 340);
  EXPECT_EQ(a.feature->arrivals[0].edge, "left");
  // A text that is no JSON object is dropped with one line; an object's missing members read 0.
  Deliver(1, Envelope(2, 1, 1, "not json"));
  Deliver(1, Envelope(2, 1, 1, "[1, 2]"));
  EXPECT_EQ(a.feature->arrivals.size(), 1u);
  EXPECT_EQ(trace.count("is no JSON object: dropped.", kTraceError), 2);
  Deliver(1, Envelope(2, 1, 1, R"({"edge":"right"})"));
  ASSERT_EQ(a.feature->arrivals.size(), 2u);
  EXPECT_EQ(a.feature->arrivals[1].device_id, 0u);
  EXPECT_EQ(a.feature->arrivals[1].y_pointer, 0);
  EXPECT_EQ(a.feature->arrivals[1].edge, "right");

  TravexHostSwitchMagnetChangeMessage magnet(a.mouse.info, 2, 1, true);
  Deliver(1, Envelope(2, 8, 1, magnet.Serialize()));
  TravexHostSwitchMagnetChangeMessage other(DeviceInfo(0xB0999, 1, "", ""), 2, 1, true);
  Deliver(1, Envelope(2, 8, 1, other.Serialize()));
  Deliver(1, Envelope(2, 8, 1, R"({"device_id":1})"));
  ASSERT_EQ(a.mouse.magnets.size(), 1u) << "another mouse's and a broken message change nothing";
  EXPECT_EQ(a.mouse.magnets[0], (std::vector<int>{1, 2, 1}));
  EXPECT_EQ(trace.count("'unit_id' JSON attribute is missing or not a number"), 1);
}

}  // namespace
}  // namespace corvane::travex
