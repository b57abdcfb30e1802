// Keeping a configuration's host entries true to the computers: this computer's entry
// refreshed from the system, stale copies of it cleared, keyboards, lookups and counts.

#include <gtest/gtest.h>

#include "CrossPlatform/travex/src/tests/TravexTestRig.h"

namespace corvane::travex {
namespace {

using testing::MakeHost;
using testing::TestComputer;
using testing::ThreeHosts;
using testing::TraceRecorder;

class ConfigurationHosts : public ::testing::Test {
 protected:
  TestComputer computer;
  TraceRecorder trace;
};

TEST_F(ConfigurationHosts, RefreshFillsThisComputersEntryOnce) {
  TravexDeviceConfiguration c = ThreeHosts();
  c.hostsinfos[1] = MakeHost(1, "", 0, 0);
  ASSERT_TRUE(c.UpdateHostInfos("receiver", 3, 1, "host-b", "bravo", *computer.systemInfo, computer.now));
  const HostInfo& own = c.hostsinfos.at(1);
  EXPECT_EQ(own.status, 1u);
  EXPECT_TRUE(own.configured);
  EXPECT_EQ(own.host_id, "host-b");
  EXPECT_EQ(own.host_name, "bravo");
  EXPECT_EQ(own.os_type, "Linux");
  EXPECT_EQ(own.os_major_version, "6");
  EXPECT_EQ(own.right_edge_threshold, 5u);
  EXPECT_EQ(own.revision, 1u);
  ASSERT_EQ(own.monitors.size(), 1u);
  EXPECT_EQ(own.desktop_workarea.width, 1920u);
  EXPECT_EQ(c.updated, computer.now);

  // The same again: nothing changes, not even the time.
  computer.now += 1000;
  EXPECT_FALSE(c.UpdateHostInfos("receiver", 3, 1, "host-b", "bravo", *computer.systemInfo, computer.now));
  EXPECT_EQ(c.hostsinfos.at(1).revision, 1u);
  EXPECT_EQ(c.updated, computer.now - 1000);

  // Only the system's version moved: not a change. A new computer name does not replace the entry's.
  computer.systemInfo->osVersion = Version(7, 0, 0, 0);
  EXPECT_FALSE(c.UpdateHostInfos("receiver", 3, 1, "host-b", "renamed", *computer.systemInfo, computer.now));
  EXPECT_EQ(c.hostsinfos.at(1).host_name, "bravo");

  // A display added: a change.
  computer.systemInfo->monitors.push_back(MonitorInfo(false, Rect(Point(1920, 0), 1280, 1024)));
  EXPECT_TRUE(c.UpdateHostInfos("receiver", 3, 1, "host-b", "bravo", *computer.systemInfo, computer.now));
  EXPECT_EQ(c.hostsinfos.at(1).revision, 2u);
}

TEST_F(ConfigurationHosts, RefreshRefusesWhatItCannotUse) {
  struct Case {
    const char* name;
    size_t entries;
    std::int32_t hosts;
    std::uint32_t current;
    const char* errorLine;
  };
  const Case cases[] = {
      {"two entries", 2, 3, 0, "Incorrect travex hosts map size. Expected: 3 Actual: 2"},
      {"no entries", 0, 3, 0, "Hosts map is currently empty."},
      {"negative host count", 3, -1, 0, nullptr},
      {"no current host", 3, 3, NO_CURRENT_HOST, nullptr},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    trace.clear();
    TravexDeviceConfiguration c = ThreeHosts();
    while (c.hostsinfos.size() > test.entries) c.hostsinfos.erase(std::prev(c.hostsinfos.end()));
    TravexDeviceConfiguration before = c;
    EXPECT_FALSE(
        c.UpdateHostInfos("receiver", test.hosts, test.current, "me", "me", *computer.systemInfo, computer.now));
    EXPECT_EQ(c.Serialize(), before.Serialize());
    if (test.errorLine) EXPECT_EQ(trace.count(test.errorLine, kTraceError), 1);
    else EXPECT_EQ(trace.count("", kTraceError), 0);
  }
}

TEST_F(ConfigurationHosts, SecondInstanceOfThisComputerIsClearedOneAtATime) {
  TravexDeviceConfiguration c = ThreeHosts();
  c.hostsinfos[0].host_id = "me";
  c.hostsinfos[2].host_id = "me";
  c.hostsinfos[0].revision = 9;
  EXPECT_TRUE(c.UpdateHostInfos("receiver", 3, 2, "me", "me", *computer.systemInfo, computer.now));
  EXPECT_EQ(c.hostsinfos.at(0).host_index, 0u);
  EXPECT_EQ(c.hostsinfos.at(0).revision, 0u);
  EXPECT_EQ(c.hostsinfos.at(0).host_id, "");
  EXPECT_EQ(trace.count("entry for host index 0 is for another instance", kTraceError), 1);
  EXPECT_FALSE(c.CleanupMultipleInstancesInHostInfos(2, 3, "me"));
}

TEST_F(ConfigurationHosts, MonitorUpdateRaisesTheRevisionEachTime) {
  TravexDeviceConfiguration c = ThreeHosts();
  EXPECT_FALSE(c.UpdateMonitorInfo(2, *computer.systemInfo, computer.now));
  EXPECT_FALSE(c.UpdateMonitorInfo(2, *computer.systemInfo, computer.now));
  EXPECT_EQ(c.hostsinfos.at(2).revision, 3u);
  EXPECT_EQ(c.hostsinfos.at(2).monitors.size(), 1u);
  EXPECT_EQ(c.updated, computer.now);
  EXPECT_FALSE(c.UpdateMonitorInfo(NO_CURRENT_HOST, *computer.systemInfo, computer.now));
  EXPECT_EQ(c.hostsinfos.at(2).revision, 3u);
}

TEST_F(ConfigurationHosts, KeyboardsAreAddedAndRemovedOnce) {
  TravexDeviceConfiguration c = ThreeHosts();
  DeviceInfo keyboard(0xB3650, 0x11223344, "Test Keyboard", "");
  EXPECT_TRUE(c.AddKeyboard(1, keyboard, 2));
  EXPECT_FALSE(c.AddKeyboard(1, keyboard, 2));
  EXPECT_EQ(c.hostsinfos.at(1).revision, 2u);
  EXPECT_TRUE(c.AddKeyboard(1, keyboard, 0)) << "another channel is another record";
  EXPECT_TRUE(c.RemoveKeyboard(1, keyboard));
  ASSERT_EQ(c.hostsinfos.at(1).keyboards_device_info.size(), 1u);
  EXPECT_EQ(c.hostsinfos.at(1).keyboards_device_info[0].host_index, 0);
  EXPECT_TRUE(c.RemoveKeyboard(1, keyboard));
  EXPECT_FALSE(c.RemoveKeyboard(1, keyboard));
  EXPECT_FALSE(c.AddKeyboard(NO_CURRENT_HOST, keyboard, 1));
  EXPECT_EQ(c.hostsinfos.size(), 3u) << "an unknown index adds no entry";
  EXPECT_EQ(c.updated, 0);
}

TEST_F(ConfigurationHosts, LookupsAndCounts) {
  TravexDeviceConfiguration c = ThreeHosts();
  c.hostsinfos[2] = MakeHost(2, "charlie", 1);
  c.hostsinfos[2].configured = false;
  EXPECT_EQ(c.HostIndexFromName("BRAVO-NAME"), 1u);
  EXPECT_EQ(c.HostIndexFromID("BRAVO"), NO_CURRENT_HOST);
  EXPECT_EQ(c.HostIndexFromID("bravo"), 1u);
  EXPECT_EQ(c.HostIdFromIndex(2), "charlie");
  EXPECT_EQ(c.HostNameFromIndex(7), "");
  EXPECT_EQ(c.NumberOfPairedHosts(), 3);
  EXPECT_EQ(c.NumberOfPairedConfiguredHosts(), 2);

  TravexDeviceConfiguration gap;
  gap.hostsinfos[0] = MakeHost(0, "a");
  gap.hostsinfos[1] = MakeHost(1, "b");
  gap.hostsinfos[5] = MakeHost(5, "f");
  EXPECT_EQ(gap.NumberOfPairedHosts(), 2);
  EXPECT_EQ(gap.hostsinfos.size(), 4u);
}

}  // namespace
}  // namespace corvane::travex
