// Merging another computer's copy entry by entry by revision, the lag test, and the
// bridge rules (void, contradictory and lonely bridges, loops through three hosts).

#include <gtest/gtest.h>

#include "CrossPlatform/travex/src/tests/TravexTestRig.h"

namespace corvane::travex {
namespace {

using testing::MakeBridge;
using testing::MakeHost;
using testing::TestComputer;
using testing::ThreeHosts;
using testing::TraceRecorder;

class ConfigurationMerge : public ::testing::Test {
 protected:
  TestComputer computer;
  TraceRecorder trace;
};

TEST_F(ConfigurationMerge, SenderWithTwoEntriesIsRefused) {
  TravexDeviceConfiguration ours = ThreeHosts();
  TravexDeviceConfiguration theirs = ThreeHosts();
  theirs.hostsinfos.erase(2);
  theirs.global_settings.global_revision = 9;
  std::string before = ours.Serialize();
  EXPECT_FALSE(ours.MergeWith(theirs, 1, 0, *computer.systemInfo, computer.now));
  EXPECT_EQ(ours.Serialize(), before);
  EXPECT_EQ(trace.count("", kTraceError), 2);
  EXPECT_FALSE(ours.IsBehindConfiguration(theirs));
}

TEST_F(ConfigurationMerge, EntriesFollowTheHigherRevision) {
  struct Case {
    const char* name;
    std::function<void(TravexDeviceConfiguration& ours, TravexDeviceConfiguration& theirs)> arrange;
    std::uint32_t sender;
    bool changed;
    std::function<void(const TravexDeviceConfiguration& merged)> check;
  };
  const Case cases[] = {
      {"global revision higher: all seven taken",
       [](auto& ours, auto& theirs) {
         ours.global_settings.global_revision = 4;
         theirs.global_settings = {1, 0xB3650, 0x77, 5, true, 1, 1};
       },
       1, true,
       [](const auto& m) {
         EXPECT_EQ(m.global_settings.global_revision, 5u);
         EXPECT_EQ(m.global_settings.linked_keyboard_device_id, 0xB3650u);
         EXPECT_TRUE(m.global_settings.clipboard_sync);
         EXPECT_EQ(m.global_settings.ctrl_key_enabled, 1u);
       }},
      {"global revision equal: nothing taken",
       [](auto& ours, auto& theirs) {
         ours.global_settings.global_revision = 4;
         theirs.global_settings.global_revision = 4;
         theirs.global_settings.enabled = 1;
       },
       1, false, [](const auto& m) { EXPECT_EQ(m.global_settings.enabled, 0u); }},
      {"no sender index: only global settings",
       [](auto& ours, auto& theirs) {
         theirs.hostsinfos[1].revision = 8;
         theirs.hostsinfos[1].host_name = "newer";
         ours.global_settings.global_revision = 0;
         theirs.global_settings.global_revision = 1;
       },
       NO_CURRENT_HOST, true,
       [](const auto& m) {
         EXPECT_EQ(m.hostsinfos.at(1).host_name, "bravo-name");
         EXPECT_EQ(m.global_settings.global_revision, 1u);
       }},
      {"newer entry taken",
       [](auto&, auto& theirs) {
         theirs.hostsinfos[2].revision = 3;
         theirs.hostsinfos[2].host_name = "renamed";
       },
       1, true,
       [](const auto& m) {
         EXPECT_EQ(m.hostsinfos.at(2).host_name, "renamed");
         EXPECT_EQ(m.hostsinfos.at(2).revision, 3u);
       }},
      {"same or lower revision with other contents: kept",
       [](auto& ours, auto& theirs) {
         theirs.hostsinfos[2].host_name = "same-revision";
         ours.hostsinfos[1].revision = 5;
         theirs.hostsinfos[1].host_name = "older";
       },
       1, false,
       [](const auto& m) {
         EXPECT_EQ(m.hostsinfos.at(2).host_name, "charlie-name");
         EXPECT_EQ(m.hostsinfos.at(1).host_name, "bravo-name");
       }},
      {"sender's own entry with a new host id: taken at our revision plus one",
       [](auto& ours, auto& theirs) {
         ours.hostsinfos[1].revision = 6;
         theirs.hostsinfos[1].revision = 2;
         theirs.hostsinfos[1].host_id = "bravo-reinstalled";
       },
       1, true,
       [](const auto& m) {
         EXPECT_EQ(m.hostsinfos.at(1).host_id, "bravo-reinstalled");
         EXPECT_EQ(m.hostsinfos.at(1).revision, 7u);
       }},
      {"our own entry with an old host id: our id put back, revision one above",
       [](auto& ours, auto& theirs) {
         theirs.hostsinfos[0].revision = 4;
         theirs.hostsinfos[0].host_id = "alpha-old";
         ours.hostsinfos[0].monitors = theirs.hostsinfos[0].monitors;
       },
       1, true,
       [](const auto& m) {
         EXPECT_EQ(m.hostsinfos.at(0).host_id, "alpha");
         EXPECT_EQ(m.hostsinfos.at(0).revision, 5u);
       }},
      {"a merged entry with a bridge: every entry takes the sender's bridges",
       [](auto& ours, auto& theirs) {
         ours.hostsinfos[0].bridges.insert(MakeBridge(2, "left"));
         theirs.hostsinfos[1].revision = 2;
         theirs.hostsinfos[1].bridges.insert(MakeBridge(0, "left"));
         theirs.hostsinfos[0].bridges.insert(MakeBridge(1, "right"));
       },
       1, true,
       [](const auto& m) {
         ASSERT_EQ(m.hostsinfos.at(0).bridges.size(), 1u);
         EXPECT_EQ(m.hostsinfos.at(0).bridges.begin()->target_host_index, 1u);
         EXPECT_EQ(m.hostsinfos.at(1).bridges.size(), 1u);
       }},
      {"no merged entry had bridges: ours stay",
       [](auto& ours, auto& theirs) {
         ours.hostsinfos[2].bridges.insert(MakeBridge(0, "top"));
         theirs.hostsinfos[1].revision = 2;
       },
       1, true, [](const auto& m) { EXPECT_EQ(m.hostsinfos.at(2).bridges.size(), 1u); }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    TravexDeviceConfiguration ours = ThreeHosts();
    TravexDeviceConfiguration theirs = ThreeHosts();
    test.arrange(ours, theirs);
    EXPECT_EQ(ours.MergeWith(theirs, test.sender, 0, *computer.systemInfo, computer.now), test.changed);
    EXPECT_EQ(ours.updated, test.changed ? computer.now : 0);
    EXPECT_EQ(ours.hostsinfos.size(), 3u);
    test.check(ours);
  }
}

TEST_F(ConfigurationMerge, OwnEntryWithOtherDisplaysIsRedetected) {
  TravexDeviceConfiguration ours = ThreeHosts();
  TravexDeviceConfiguration theirs = ThreeHosts();
  theirs.hostsinfos[0].revision = 4;
  theirs.hostsinfos[0].monitors.push_back(TravexMonitorInfo(MonitorInfo(true, Rect(Point(0, 0), 800, 600))));
  EXPECT_TRUE(ours.MergeWith(theirs, 1, 0, *computer.systemInfo, computer.now));
  const HostInfo& own = ours.hostsinfos.at(0);
  ASSERT_EQ(own.monitors.size(), 1u);
  EXPECT_EQ(own.monitors[0].frame.width, 1920u) << "this computer's displays, not the sender's";
  EXPECT_EQ(own.revision, 5u);
}

TEST_F(ConfigurationMerge, NeedForMergeAndLag) {
  TravexDeviceConfiguration ours = ThreeHosts();
  TravexDeviceConfiguration theirs = ThreeHosts();
  EXPECT_FALSE(ours.NeedConfigMerge(theirs));
  theirs.global_settings.global_revision = 1;
  EXPECT_TRUE(ours.NeedConfigMerge(theirs));
  theirs = ThreeHosts();
  theirs.hostsinfos[2].host_id = "delta";
  EXPECT_TRUE(ours.NeedConfigMerge(theirs));
  theirs.hostsinfos[2].status = 0;
  EXPECT_FALSE(ours.NeedConfigMerge(theirs));

  theirs = ThreeHosts();
  theirs.hostsinfos[1].revision = 2;
  ours.hostsinfos[2].revision = 9;
  EXPECT_TRUE(ours.IsBehindConfiguration(theirs));
  EXPECT_FALSE(theirs.IsBehindConfiguration(ThreeHosts()));
  TravexDeviceConfiguration strayIndex = ThreeHosts();
  strayIndex.hostsinfos[1].host_index = 7;  // an entry whose index is not its key: nothing to compare
  EXPECT_FALSE(strayIndex.IsBehindConfiguration(theirs));
}

struct BridgeCase {
  const char* name;
  std::vector<std::pair<std::uint32_t, Bridge>> bridges;
  bool removed;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> left;  // (source, target) still there
  std::vector<std::uint32_t> revisions;
};

TEST_F(ConfigurationMerge, ContradictoryAndLonelyBridgesAreRemoved) {
  const BridgeCase cases[] = {
      {"two outgoing on one edge: the longer goes",
       {{0, MakeBridge(1, "right")}, {0, MakeBridge(2, "right")}, {1, MakeBridge(0, "left")}},
       true,
       {{0, 1}, {1, 0}},
       {2, 1, 1}},
      {"two outgoing on different edges stay",
       {{0, MakeBridge(1, "right")}, {0, MakeBridge(2, "left")}, {1, MakeBridge(0, "left")}, {2, MakeBridge(0, "right")}},
       false,
       {{0, 1}, {0, 2}, {1, 0}, {2, 0}},
       {1, 1, 1}},
      {"two outgoing on one edge, none coming in: the short one is lonely then",
       {{0, MakeBridge(1, "right")}, {0, MakeBridge(2, "right")}},
       true,
       {},
       {2, 1, 1}},
      {"two incoming on one edge: the farther source loses",
       {{0, MakeBridge(2, "left")}, {1, MakeBridge(2, "left")}, {1, MakeBridge(0, "top")}, {2, MakeBridge(1, "right")}},
       true,
       {{1, 0}, {1, 2}, {2, 1}},
       {2, 1, 1}},
      {"a lonely bridge goes, its entry's revision stays",
       {{1, MakeBridge(2, "top")}},
       true,
       {},
       {1, 1, 1}},
  };
  for (const BridgeCase& test : cases) {
    SCOPED_TRACE(test.name);
    TravexDeviceConfiguration c = ThreeHosts();
    for (const auto& [source, bridge] : test.bridges) c.hostsinfos[source].bridges.insert(bridge);
    EXPECT_EQ(c.RemoveInvalidBridges(), test.removed);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> left;
    for (const auto& [index, host] : c.hostsinfos)
      for (const Bridge& bridge : host.bridges) left.emplace_back(index, bridge.target_host_index);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, test.left);
    EXPECT_EQ((std::vector<std::uint32_t>{c.hostsinfos[0].revision, c.hostsinfos[1].revision,
                                          c.hostsinfos[2].revision}),
              test.revisions);
  }
}

TEST_F(ConfigurationMerge, LoopThroughThreeHosts) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::uint32_t, Bridge>> bridges;
    bool loop;
  };
  const Case cases[] = {
      {"1 to 2 and 2 to 0", {{1, MakeBridge(2, "right")}, {2, MakeBridge(0, "right")}}, true},
      {"1 only back to 0", {{1, MakeBridge(0, "left")}}, false},
      {"1 without bridges", {{2, MakeBridge(0, "right")}}, false},
      {"2 leads only back to 1", {{1, MakeBridge(2, "right")}, {2, MakeBridge(1, "left")}}, false},
      {"1 to a channel nobody has", {{1, MakeBridge(7, "right")}}, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    TravexDeviceConfiguration c = ThreeHosts();
    for (const auto& [source, bridge] : test.bridges) c.hostsinfos[source].bridges.insert(bridge);
    EXPECT_EQ(c.BridgeWouldCreateLoop(MakeBridge(1, "right"), 0), test.loop);
    EXPECT_EQ(c.hostsinfos.size(), 3u);
  }
}

TEST_F(ConfigurationMerge, VoidBridgesLookupsAndTheUpdate) {
  TravexDeviceConfiguration c = ThreeHosts();
  c.hostsinfos[0].bridges.insert(MakeBridge(1, ""));
  c.hostsinfos[0].bridges.insert(MakeBridge(2, ""));
  c.hostsinfos[0].bridges.insert(MakeBridge(1, "right"));
  c.hostsinfos[1].bridges.insert(MakeBridge(0, "left"));
  c.CleanUpBridges(0);
  EXPECT_EQ(c.hostsinfos[0].bridges.size(), 1u);
  EXPECT_EQ(c.hostsinfos[0].revision, 1u);
  ASSERT_NE(c.FindBridge(0, 1), nullptr);
  EXPECT_EQ(c.FindBridge(0, 1)->edge, "right");
  EXPECT_EQ(c.FindBridge(3, 1), nullptr);
  EXPECT_EQ(c.IncomingBridgesOriginatingIndexes(0), std::vector<std::uint32_t>{1});

  // The third host has no bridge: the arrangement puts it right of host 1.
  EXPECT_TRUE(c.UpdateBridges(0, computer.now));
  ASSERT_NE(c.FindBridge(2, 1), nullptr);
  EXPECT_EQ(c.FindBridge(2, 1)->edge, "left");
  ASSERT_NE(c.FindBridge(1, 2), nullptr);
  EXPECT_EQ(c.FindBridge(1, 2)->edge, "right");
  EXPECT_FALSE(c.UpdateBridges(0, computer.now));
  EXPECT_EQ(trace.count("[Travex] -- no bridges added or modified."), 1);
  c.hostsinfos[2].bridges.insert(MakeBridge(1, ""));
  EXPECT_FALSE(c.UpdateBridges(2, computer.now)) << "a void bridge's removal alone changes no time";
  EXPECT_EQ(c.hostsinfos[2].bridges.size(), 1u);
  // Host 2 with nothing but a bridge from its top to host 0, which has none back.
  c.hostsinfos[2].bridges.clear();
  c.hostsinfos[1].bridges.erase(*c.FindBridge(1, 2));
  c.hostsinfos[2].bridges.insert(MakeBridge(0, "top"));
  EXPECT_TRUE(c.UpdateBridges(2, computer.now)) << "a lonely bridge goes";
  EXPECT_EQ(c.FindBridge(2, 0), nullptr);
  EXPECT_EQ(c.updated, computer.now);

  TravexDeviceConfiguration gap;
  gap.hostsinfos[0] = MakeHost(0, "a");
  gap.hostsinfos[1] = MakeHost(1, "b");
  gap.hostsinfos[5] = MakeHost(5, "f");
  EXPECT_FALSE(gap.UpdateBridges(0, computer.now));
  EXPECT_EQ(gap.hostsinfos.size(), 4u);
  EXPECT_EQ(trace.count("Expected: 3 Actual: 4", kTraceError), 1);
}

}  // namespace
}  // namespace corvane::travex
