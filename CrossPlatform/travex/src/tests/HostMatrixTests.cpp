// The host matrix: hosts placed from their bridges, a host without bridges added to the
// right of the others with a bridge each way, shifts, and a host with no column left.

#include <gtest/gtest.h>

#include "CrossPlatform/travex/src/TravexMatrix.h"
#include "CrossPlatform/travex/src/tests/TravexTestRig.h"

namespace corvane::travex {
namespace {

using testing::MakeBridge;
using testing::MakeHost;
using testing::ThreeHosts;
using testing::TraceRecorder;

class HostMatrix : public ::testing::Test {
 protected:
  TraceRecorder trace;
  testing::TestComputer computer;
};

TEST_F(HostMatrix, PlacementFromBridgesAndHostsAddedToTheRight) {
  struct Case {
    const char* name;
    std::function<void(TravexDeviceConfiguration&)> arrange;
    bool modified;
    // Host at columns 0, 1, 2 of row 0 (kEmpty: none).
    std::array<std::uint32_t, 3> row0;
  };
  const std::uint32_t E = TravexMatrix::kEmpty;
  const Case cases[] = {
      {"no host counts",
       [](auto& c) {
         for (auto& [i, h] : c.hostsinfos) h.configured = false;
       },
       false,
       {E, E, E}},
      {"0 right of 1 is the drawn arrangement: nothing added",
       [](auto& c) {
         c.hostsinfos[2] = MakeHost(2, "", 0);
         c.hostsinfos[0].bridges.insert(MakeBridge(1, "right"));
         c.hostsinfos[1].bridges.insert(MakeBridge(0, "left"));
       },
       false,
       {0, 1, E}},
      {"a third host without bridges joins on the right",
       [](auto& c) {
         c.hostsinfos[0].bridges.insert(MakeBridge(1, "right"));
         c.hostsinfos[1].bridges.insert(MakeBridge(0, "left"));
       },
       true,
       {0, 1, 2}},
      {"a host left of column 0 shifts the row",
       [](auto& c) {
         c.hostsinfos[2] = MakeHost(2, "", 0);
         c.hostsinfos[0].bridges.insert(MakeBridge(1, "left"));
         c.hostsinfos[1].bridges.insert(MakeBridge(0, "right"));
       },
       false,
       {1, 0, E}},
      {"one host alone: placed, no bridges",
       [](auto& c) {
         c.hostsinfos[1] = MakeHost(1, "", 0);
         c.hostsinfos[2] = MakeHost(2, "", 0);
       },
       false,
       {0, E, E}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    TravexDeviceConfiguration c = ThreeHosts();
    test.arrange(c);
    const TravexDeviceConfiguration before = c;
    TravexMatrix matrix;
    EXPECT_EQ(matrix.UpdateConfiguration(c), test.modified);
    for (int column = 0; column < 3; ++column) EXPECT_EQ(matrix.At(column, 0), test.row0[column]) << column;
    if (!test.modified) {
      for (const auto& [index, host] : c.hostsinfos) EXPECT_TRUE(host.Equals(before.hostsinfos.at(index))) << index;
      continue;
    }
    ASSERT_NE(c.FindBridge(2, 1), nullptr);
    EXPECT_EQ(c.FindBridge(2, 1)->edge, "left");
    EXPECT_EQ(c.FindBridge(2, 1)->interpolated, 1u);
    ASSERT_NE(c.FindBridge(1, 2), nullptr);
    EXPECT_EQ(c.FindBridge(1, 2)->edge, "right");
    EXPECT_EQ(c.hostsinfos[2].revision, before.hostsinfos.at(2).revision + 1);
    EXPECT_EQ(c.hostsinfos[1].revision, before.hostsinfos.at(1).revision + 1);
  }
}

TEST_F(HostMatrix, ShiftsAndSpans) {
  TravexDeviceConfiguration c = ThreeHosts();
  c.hostsinfos[0].bridges.insert(MakeBridge(1, "bottom"));
  c.hostsinfos[1].bridges.insert(MakeBridge(0, "top"));
  c.hostsinfos[2] = MakeHost(2, "", 0);
  TravexMatrix matrix;
  EXPECT_FALSE(matrix.UpdateConfiguration(c));
  // Host 1's top leads to host 0: host 1 lies one row below, which shifts the grid up.
  EXPECT_EQ(matrix.At(0, 1), 0u);
  EXPECT_EQ(matrix.At(0, 0), 1u);
  int columns = 0, rows = 0;
  matrix.NumberOfHostsOnBothDimensions(columns, rows);
  EXPECT_EQ(columns, 1);
  EXPECT_EQ(rows, 2);
  matrix.ShiftColumns(2);
  EXPECT_EQ(matrix.At(2, 1), 0u);
  EXPECT_EQ(matrix.At(0, 1), TravexMatrix::kEmpty);
  matrix.ShiftColumns(0);
  EXPECT_EQ(matrix.At(2, 1), 0u);
  matrix.ShiftRows(3);
  matrix.NumberOfHostsOnBothDimensions(columns, rows);
  EXPECT_EQ(columns, 0);
  EXPECT_EQ(rows, 0);
}

TEST_F(HostMatrix, NoFourthColumnAndNoTakenPlace) {
  // Three hosts side by side already: a host to add has no column left.
  TravexDeviceConfiguration c = ThreeHosts();
  c.hostsinfos[0].bridges.insert(MakeBridge(1, "right"));
  c.hostsinfos[1].bridges = {MakeBridge(0, "left"), MakeBridge(2, "right")};
  c.hostsinfos[2].bridges.insert(MakeBridge(1, "left"));
  TravexMatrix full;
  EXPECT_FALSE(full.UpdateConfiguration(c));
  c.hostsinfos[3] = MakeHost(3, "delta");
  const TravexDeviceConfiguration before = c;
  EXPECT_FALSE(full.AddHost(c, 3));
  EXPECT_EQ(trace.count("-- no place right of the other hosts for host 3: it is not arranged.", kTraceError), 1);
  for (const auto& [index, host] : c.hostsinfos) EXPECT_TRUE(host.Equals(before.hostsinfos.at(index))) << index;

  // The occupied cells start at column 1: the column after their span (2) is taken.
  TravexMatrix shifted;
  TravexDeviceConfiguration two = ThreeHosts();
  two.hostsinfos[2] = MakeHost(2, "", 0);
  two.hostsinfos[0].bridges.insert(MakeBridge(1, "left"));
  two.hostsinfos[1].bridges.insert(MakeBridge(0, "right"));
  EXPECT_FALSE(shifted.UpdateConfiguration(two));
  shifted.ShiftColumns(1);  // hosts at columns 1 and 2, span 2: column 2 is taken
  EXPECT_FALSE(shifted.AddHost(two, 2));
  EXPECT_EQ(trace.count("-- no place right of the other hosts for host 2", kTraceError), 1);
}

}  // namespace
}  // namespace corvane::travex
