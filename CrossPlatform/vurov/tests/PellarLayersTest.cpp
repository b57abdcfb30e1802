/*
 * Checks how Pellar messages are cut into packets, carried and joined again over a fake wire.
 * Going down, the packet layer splits a message and the transport puts its header bytes into each
 * packet; going up, the transport recognises the header and the layer collects packets until the
 * last one. The remaining tests use the transport alone to check what an adapter passes on and
 * when it subscribes to the device beneath. An EventRecorder on top keeps what arrives.
 */
#include <gtest/gtest.h>

#include "CrossPlatform/vurov/Source/PellarPacketLayer.h"
#include "CrossPlatform/vurov/Source/PellarTransport.h"
#include "CrossPlatform/vurov/tests/FakeHardwareDevice.h"
#include "CrossPlatform/vurov/tests/VerboseFileLog.h"

namespace vurov {
namespace {

using testing_support::EventRecorder;
using testing_support::FakeHardwareDevice;
using B = std::vector<Byte>;

// Two fixed bytes and then a payload counting up from 0xA0, so a lost or swapped packet shows.
// message(12) has 14 bytes and ends in 0xAB; long payloads wrap around after 0xFF.
B message(size_t payload) {
  B m{0x12, 0xFF};
  for (size_t k = 0; k < payload; ++k) m.push_back(static_cast<Byte>(0xA0 + k));
  return m;
}

struct PellarStack : ::testing::Test {
  std::shared_ptr<FakeHardwareDevice> wire = std::make_shared<FakeHardwareDevice>();
  std::shared_ptr<PellarTransport> transport = std::make_shared<PellarTransport>(wire, B{0xC1, 0xC2}, true);
  // A full packet is 8 bytes here: id, length, control byte and five of payload. The transport's
  // two header bytes make it 10 on the wire.
  std::shared_ptr<PellarPacketLayer> layer = std::make_shared<PellarPacketLayer>(transport, 8, 2);
  EventRecorder recorder;
};

TEST_F(PellarStack, AMessageGoesOutAsPacketsThroughTheTransport) {
  auto done = layer->write(message(12), true);
  done.get();
  const auto writes = wire->writes();
  ASSERT_EQ(writes.size(), 3u);
  // The 0xFF of the message is not sent. The length byte counts the control byte and the payload,
  // 1 + 5 = 6. The control byte holds the packet's index shifted left by one, with the lowest bit
  // set while more follow: 0x01, 0x03, and 0x04 for index 2, the last.
  EXPECT_EQ(writes[0].report, (B{0x12, 0xC1, 0xC2, 0x06, 0x01, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4}));
  EXPECT_EQ(writes[1].report, (B{0x12, 0xC1, 0xC2, 0x06, 0x03, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9}));
  EXPECT_EQ(writes[2].report, (B{0x12, 0xC1, 0xC2, 0x03, 0x04, 0xAA, 0xAB}));
  for (const auto& w : writes) EXPECT_TRUE(w.blocking);
}

TEST_F(PellarStack, AFailedPacketStopsTheMessage) {
  // The second of three packets fails. It is still counted among the writes, and the third is
  // never sent.
  wire->failWrite = 2;
  auto done = layer->write(message(12), false);
  EXPECT_THROW(done.get(), VurovException);
  EXPECT_EQ(wire->writes().size(), 2u);
}

TEST_F(PellarStack, AMessageOfMoreThan128PacketsIsRefused) {
  // 641 payload bytes at five a packet need 129 packets, but the index has seven bits and ends at
  // 127. The message is refused before its first packet goes out; 640 bytes fit exactly.
  auto done = layer->write(message(128 * 5 + 1), false);
  try {
    done.get();
    FAIL() << "no failure";
  } catch (const VurovException& e) {
    EXPECT_EQ(e.status().code(), ErrorCode::WriteExceedsCollectionSize);
  }
  EXPECT_TRUE(wire->writes().empty());
  layer->write(message(128 * 5), false).get();
  EXPECT_EQ(wire->writes().size(), 128u);
}

TEST_F(PellarStack, PacketsReadAreJoinedIntoOneMessage) {
  recorder.attach(layer);
  wire->read(B{0x99, 0xC1, 0xC2, 0x06, 0x01, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4}, 5);
  wire->read(B{0x99, 0xC1, 0xC2, 0x06, 0x03, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9}, 5);
  EXPECT_TRUE(recorder.reads.empty());
  // The length 0x03 covers the control byte and two of payload, so the zeros after them are
  // padding and are left out. The joined message has its leading 0x12 0xFF again, whatever id the
  // wire delivered: 2 + 12 = 14 bytes.
  wire->read(B{0x99, 0xC1, 0xC2, 0x03, 0x04, 0xAA, 0xAB, 0, 0, 0}, 5);
  ASSERT_EQ(recorder.reads.size(), 1u);
  EXPECT_EQ(recorder.reads[0].report, message(12));
  EXPECT_EQ(recorder.reads[0].value, 5u);
  EXPECT_EQ(recorder.reads[0].length, 14u);
}

// Tracing at its most verbose, to the log file: the Vextor messages the transport carries
// behind its header are written with their bytes; a keyboard report of the same device
// (typed letters as HID usages 09 04 0f 0f) is written as its id and length only.
TEST_F(PellarStack, KeyboardReportBytesReachNoLogFile) {
  testing_support::VerboseFileLog log;
  recorder.attach(layer);
  // A whole message in one packet: control byte 0x00 is index 0 with nothing following.
  wire->read(B{0x00, 0xC1, 0xC2, 0x03, 0x00, 0x5C, 0x3E});
  wire->read(B{0x00, 0x20, 0x00, 0x00, 0x09, 0x04, 0x0F, 0x0F, 0x00});
  wire->read(B{0x00, 0x41, 0x00, 0x09, 0x04, 0x0F, 0x0F, 0x00, 0x00});
  // A report without the header that the packet layer would take as a whole message.
  wire->read(B{0x00, 0x41, 0x00, 0x05, 0x00, 0x09, 0x04, 0x0F, 0x0F});
  const std::string text = log.written();
  EXPECT_NE(text.find("00 c1 c2 03 00 5c 3e"), std::string::npos) << text;
  EXPECT_NE(text.find("0xab01 original [R] was: 00 (9 bytes)"), std::string::npos) << text;
  // All three reports without the header contain this sequence, so finding it would mean that one
  // of them was written out.
  EXPECT_EQ(text.find("04 0f 0f"), std::string::npos) << text;
}

TEST_F(PellarStack, FastDisconnectDropsThePartialMessageAndIsPublished) {
  recorder.attach(layer);
  wire->read(B{0x99, 0xC1, 0xC2, 0x06, 0x01, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4});
  wire->fastDisconnect();
  // The last packet of a message whose start was dropped; without that start it must not yield a
  // message.
  wire->read(B{0x99, 0xC1, 0xC2, 0x03, 0x04, 0xAA, 0xAB});
  EXPECT_TRUE(recorder.reads.empty());
  EXPECT_EQ(recorder.fastDisconnects, 1);
}

TEST(AdapterDevice, SubscribesBeneathOnDemandAndOnce) {
  auto wire = std::make_shared<FakeHardwareDevice>();
  auto adapter = std::make_shared<PellarTransport>(wire, B{}, false);
  EventRecorder first;
  EventRecorder second;
  first.Subscriber<IIHardwareDevice::Read>::subscribe(adapter, testing_support::immediateExecutor());
  second.Subscriber<IIHardwareDevice::Read>::subscribe(adapter, testing_support::immediateExecutor());
  // Two readers above make one subscription beneath, and the kinds of event nobody asked for are
  // not subscribed at all.
  EXPECT_EQ(wire->readSubscribers, 1);
  EXPECT_EQ(wire->fastDisconnectSubscribers, 0);
  EXPECT_EQ(wire->writeSubscribers, 0);
  wire->read(B{0x11, 0x01, 0x02});
  ASSERT_EQ(first.reads.size(), 1u);
  EXPECT_EQ(first.reads[0].report, (B{0x12, 0xFF, 0x01, 0x02}));
  EXPECT_EQ(first.reads[0].length, 3u);  // the length as the wrapped device delivered it
}

TEST(AdapterDevice, ForwardsOperationsButNotDenied) {
  auto wire = std::make_shared<FakeHardwareDevice>();
  auto adapter = std::make_shared<PellarTransport>(wire, B{}, false);
  EXPECT_EQ(adapter->denied(), 0u);
  EXPECT_EQ(adapter->pid(), 0xAB01);
  EXPECT_EQ(adapter->path(), "/fake/0");
  EXPECT_EQ(adapter->bus_port(), 3);
  EXPECT_EQ(adapter->commandTimeoutInMs(), 4500);
  EXPECT_EQ(adapter->piece_max_write_size(), 64);
  EXPECT_FALSE(adapter->verify_connection_following_timeout());
  adapter->storeCommandTime();
  adapter->setActualResponseTimeMs(33);
  EXPECT_EQ(wire->commandTimesStored, 1);
  EXPECT_EQ(wire->actualResponseTime, 33);
  std::vector<std::string> paths{"before"};
  adapter->paths(&paths);
  // The path is appended; what the caller's list already held stays.
  EXPECT_EQ(paths, (std::vector<std::string>{"before", "/fake/0"}));
}

TEST(AdapterDevice, EventsForAnAdapterThatIsGoneAreDropped) {
  auto wire = std::make_shared<FakeHardwareDevice>();
  EventRecorder recorder;
  {
    auto adapter = std::make_shared<PellarTransport>(wire, B{}, false);
    recorder.attach(adapter);
  }
  // The wire outlives the adapter that subscribed to it, so this event finds nobody to pass it on
  // to the recorder.
  wire->read(B{0x11, 0x01, 0x02});
  EXPECT_TRUE(recorder.reads.empty());
}

}  // namespace
}  // namespace vurov
