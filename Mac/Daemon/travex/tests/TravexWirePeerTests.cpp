// The agent in front of a computer written from the wire layout alone (wire_peer.py, with
// the outside reference's frames and keys, none of the project's serializer): the agent on
// computer A, in a network namespace of its own with its buses, X server and receiver; the
// peer on the mouse's host slot 1 in another. Forced discovery from A's settings window
// finds the peer by broadcast, A opens the tunnel and connects the mouse, the two exchange
// their configurations, heartbeats go both ways, the peer's host switch places A's pointer,
// its clipboard hint is pasted on A (A's agent fetches header and data from the peer) after
// a hint nesting 100,000 levels was refused, and the peer's beacon sent again is dropped by
// A as one it took before; the other way, A's pointer pushed into its edge is handed to the
// peer with A's clipboard hint, and the peer fetches what A's application copied.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "CrossPlatform/travex/src/TravexHostEnvironment.h"
#include "Mac/Daemon/travex/tests/TwoComputers.h"
#include "Platform/clipboard/tests/X11ClipboardPeers.h"
#include "Mac/Daemon/travex/tests/EdgePush.h"
#include "testing/Patience.h"

namespace agent::testing {
namespace {

constexpr const char* kPeerId = "wire-peer-b";

// The key material's random bytes: the crypto identifier the simulated receiver gives the
// mouse in its slot 0, as hexadecimal text.
std::string cryptoIdentifierOfSlot0() {
  std::string hex;
  char digits[3];
  for (int i = 0; i < 32; ++i) {
    std::snprintf(digits, sizeof digits, "%02x", (0xA0 + i * 5) & 0xFF);
    hex += digits;
  }
  return hex;
}

// The stored configuration with the feature and clipboard sharing on (its global revision
// raised so that the agent takes it).
plist::Dictionary withClipboardSharing(const plist::Dictionary& settings) {
  plist::Dictionary configuration =
      settings.getDict("travexSettings") ? *settings.getDict("travexSettings") : plist::Dictionary{};
  plist::Dictionary global =
      configuration.getDict("global_settings") ? *configuration.getDict("global_settings") : plist::Dictionary{};
  global.set("enabled", 1);
  global.set("clipboard_sync", 1);
  global.set("global_revision", global.getInteger("global_revision") + 10);
  configuration.set("global_settings", global);
  return plist::Dictionary{{"travexSettings", configuration}};
}

class TravexWirePeerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto why = rigUnavailable(3, rig); !why.empty()) GTEST_SKIP() << why;
    try {
      a = std::make_unique<Computer>("A", "1280x800x24");
    } catch (const std::exception& e) {
      FAIL() << e.what();
    }
    ASSERT_FALSE(a->display.name().empty()) << "Xvfb did not start";
    receiver = std::make_unique<ControlledReceiver>(a->folder(), crossComputerMouseInSlot0());
    ASSERT_TRUE(receiver->ready());
    a->start(*rig, 1);
    ASSERT_TRUE(a->started());
    ASSERT_TRUE(a->notes->waitFor(kDarwinNotificationUpAndRunning)) << a->log();
    ASSERT_TRUE(eventually([&] { return configuredHosts(a->settings(unitId)).size() == 1; })) << a->log();
    idOfA = *configuredHosts(a->settings(unitId)).begin();

    peer = startWirePeer(2, kPeerId);
    ASSERT_TRUE(peer && peer->WaitForLine("listening"));
  }

  // wire_peer.py in the rig's member `member` as the host `hostId`, with more arguments.
  std::unique_ptr<corv::testing::RigProcess> startWirePeer(std::size_t member, const std::string& hostId,
                                                           const std::vector<std::string>& more = {}) {
    char unit[16];
    std::snprintf(unit, sizeof unit, "%u", unitId);
    std::vector<std::string> argv{"/usr/bin/python3", WIRE_PEER_SCRIPT, "--reference", PROTECT_REFERENCE_SCRIPT,
                                  "--host-id", hostId, "--address", corv::testing::NamespaceRig::MemberAddress(member),
                                  "--broadcast", corv::testing::NamespaceRig::BroadcastAddress(), "--random",
                                  cryptoIdentifierOfSlot0(), "--password",
                                  corvane::travex::TravexHostEnvironment::kDefaultPassword, "--model",
                                  std::to_string(kCrossComputerModel), "--unit", unit};
    argv.insert(argv.end(), more.begin(), more.end());
    return rig->Start(member, argv);
  }

  // Forced discovery from A's settings window: the peer's tunnel, its device connect and
  // the configurations exchanged.
  void connectThePeer() {
    a->store(unitId, plist::Dictionary{{"travexCommand", 1},
                                       {"travexCommandParameters",
                                        plist::Dictionary{{"travexCommandParameterForce", true}}}});
    ASSERT_TRUE(peerSays("initiation from 10.231.0.1"));
    ASSERT_TRUE(peerSays("beacon from " + idOfA));
    ASSERT_TRUE(peerSays("client hello from " + idOfA));
    ASSERT_TRUE(peerSays("tunnel up " + idOfA));
    ASSERT_TRUE(peerSays("device connect from " + idOfA + " channel 0"));
    ASSERT_TRUE(peerSays("config received from 0"));
    ASSERT_TRUE(peerSays("config sent"));
    ASSERT_TRUE(eventually([&] { return configuredHosts(a->settings(unitId)) == std::set<std::string>{idOfA, kPeerId}; }))
        << a->log();
  }

  // Waits for the peer's line, with A's log and the peer's lines when it does not come.
  ::testing::AssertionResult peerSays(const std::string& text, std::chrono::milliseconds limit = corv::testing::patience()) {
    if (peer->WaitForLine(text, limit)) return ::testing::AssertionSuccess();
    std::string lines;
    for (const auto& line : peer->Lines()) lines += "  " + line + "\n";
    return ::testing::AssertionFailure() << "the peer never said \"" << text << "\"; it said:\n"
                                         << lines << a->log();
  }

  const std::uint32_t unitId = sim::pairedDeviceUnitId(0, 0xB028);
  std::string idOfA;
  std::unique_ptr<corv::testing::NamespaceRig> rig;
  std::unique_ptr<Computer> a;
  std::unique_ptr<ControlledReceiver> receiver;
  std::unique_ptr<corv::testing::RigProcess> peer;
};

TEST_F(TravexWirePeerTest, APeerOfTheWireLayoutDiscoversConnectsSwitchesAndSharesTheClipboardWithTheAgent) {
  ASSERT_NO_FATAL_FAILURE(connectThePeer());
  const std::set<std::string> both{idOfA, kPeerId};

  // The peer's beacon, sent again within the interval: A drops it.
  peer->WriteLine("replay-beacon");
  ASSERT_TRUE(peerSays("beacon replayed"));
  EXPECT_TRUE(eventually([&] {
    return a->log().find("Refused a discovery datagram from 10.231.0.2 that was taken before.") != std::string::npos;
  })) << a->log();

  // Heartbeats: the peer's keep the tunnel; A's arrive after its send silence.
  peer->WriteLine("heartbeat");
  ASSERT_TRUE(peerSays("heartbeat sent"));
  EXPECT_TRUE(peerSays("heartbeat received"));

  // The peer hands the pointer over by its right edge: A places it on its left edge.
  peer->WriteLine("switch 3 450 1600 900 right");
  ASSERT_TRUE(peerSays("switch sent"));
  EXPECT_TRUE(eventually([&] { return a->log().find("RepositionCursor Setting cursor to") != std::string::npos; }))
      << a->log();

  // With clipboard sharing on, the peer's hint is pasted on A: A asks the peer for the
  // header and the data.
  a->store(unitId, withClipboardSharing(a->settings(unitId)));
  ASSERT_TRUE(eventually([&] {
    const plist::Dictionary settings = a->settings(unitId);
    const plist::Dictionary* configuration = settings.getDict("travexSettings");
    const plist::Dictionary* global = configuration ? configuration->getDict("global_settings") : nullptr;
    return global && global->getInteger("clipboard_sync") == 1;
  })) << a->log();
  // A hint nesting 100,000 levels is refused with one line, and the agent goes on.
  peer->WriteLine("deep-hint 100000");
  ASSERT_TRUE(peerSays("deep hint sent"));
  const std::string refusal = "whose JSON nests deeper than 512 levels: dropping it";
  ASSERT_TRUE(eventually([&] { return a->log().find(refusal) != std::string::npos; })) << a->log();
  EXPECT_EQ(a->log().find(refusal), a->log().rfind(refusal));
  EXPECT_EQ(configuredHosts(a->settings(unitId)), both) << a->log();
  const std::string text = "copied on the wire peer";
  peer->WriteLine("hint " + text);
  ASSERT_TRUE(peerSays("hint sent"));
  clipboard::testing::Reader pasting(a->display.name());
  ASSERT_TRUE(pasting.ready());
  ASSERT_TRUE(eventually([&] {
    const auto targets = pasting.targets();
    return std::find(targets.begin(), targets.end(), "UTF8_STRING") != targets.end();
  })) << a->log();
  const auto pasted = pasting.read("UTF8_STRING");
  ASSERT_TRUE(pasted) << a->log();
  EXPECT_EQ(pasted->bytes, text);
  EXPECT_TRUE(peerSays("clipboard pasteboard_request_header from " + idOfA));
  EXPECT_TRUE(peerSays("clipboard pasteboard_request_data from " + idOfA));

  // The other way: with the peer to the right of A, the user pushes A's pointer into A's
  // right edge; A hands it over with its host switch and the hint of what an application
  // owns on A's clipboard, and the peer fetches header and data from A.
  a->store(unitId, withBridge(a->settings(unitId), idOfA, kPeerId));
  ASSERT_TRUE(eventually([&] { return a->log().find("-- adding a switch zone (edge: right)") != std::string::npos; }))
      << a->log();
  const std::string copied = "copied on A for the wire peer";
  clipboard::testing::Owner application(a->display.name(), {{"UTF8_STRING", copied}}, true);
  ASSERT_TRUE(application.ready());
  ASSERT_TRUE(eventually([&] { return a->log().find("Captured the following") != std::string::npos; })) << a->log();
  ASSERT_TRUE(pushPointerIntoTheRightEdge(*a, *receiver, 1280, [&] {
    return peer->WaitForLine("control message 1 from 0", std::chrono::milliseconds(5)).has_value();
  })) << a->log();
  ASSERT_TRUE(peerSays("clipboard pasteboard_hint from " + idOfA));
  peer->WriteLine("fetch");
  EXPECT_TRUE(peerSays("pasted " + copied));
  EXPECT_EQ(peer->CountLines("tunnel closed"), 0u) << a->log();
}

TEST_F(TravexWirePeerTest, RecordsNestingTooDeepFromAThirdComputerLeaveTheAgentServingItsPeer) {
  ASSERT_NO_FATAL_FAILURE(connectThePeer());
  auto intruder = startWirePeer(3, "wire-intruder", {"--intrude", corv::testing::NamespaceRig::MemberAddress(1),
                                                     "--rounds", "20", "--levels", "100000"});
  ASSERT_TRUE(intruder);
  const auto intruderLines = [&] {
    std::string lines;
    for (const auto& line : intruder->Lines()) lines += "  " + line + "\n";
    return lines;
  };
  ASSERT_TRUE(intruder->WaitForLine("intruder tunnel up")) << intruderLines() << a->log();
  ASSERT_TRUE(intruder->WaitForLine("intrusion done")) << intruderLines() << a->log();
  EXPECT_EQ(intruder->CountLines("round "), 20u);
  // The peer on its slot sends one too, 4,000 levels deep (within the elements a record may
  // hold: its depth is what is refused).
  peer->WriteLine("deep-error 4000");
  ASSERT_TRUE(peerSays("deep error sent"));
  const std::string refusal = "the record nests deeper than 512 levels";
  ASSERT_TRUE(eventually([&] { return a->log().find(refusal) != std::string::npos; })) << a->log();
  // Only the peer's was decoded; the intruder's were dropped by their slot.
  EXPECT_EQ(a->log().find(refusal), a->log().rfind(refusal)) << a->log();
  EXPECT_NE(a->log().find("Dropped ErrorPacket from channel 1: its peer is not connected on peer: wire-intruder"),
            std::string::npos)
      << a->log();

  // A goes on serving its peer: the peer's host switch places A's pointer, A's heartbeats
  // arrive, its settings window still reads the configuration.
  peer->WriteLine("switch 3 450 1600 900 right");
  ASSERT_TRUE(peerSays("switch sent"));
  EXPECT_TRUE(eventually([&] { return a->log().find("RepositionCursor Setting cursor to") != std::string::npos; }))
      << a->log();
  peer->WriteLine("heartbeat");
  EXPECT_TRUE(peerSays("heartbeat received"));
  EXPECT_EQ(configuredHosts(a->settings(unitId)), (std::set<std::string>{idOfA, kPeerId})) << a->log();
  EXPECT_EQ(peer->CountLines("tunnel closed"), 0u) << a->log();
  EXPECT_EQ(intruder->CountLines("intruder tunnel closed"), 0u) << intruderLines();
}

}  // namespace
}  // namespace agent::testing
