// The choice of a new software id after other software used ours.

#include <gtest/gtest.h>

#include <limits>
#include <thread>

#include "CrossPlatform/vurov/Source/SwidConflictTable.h"

namespace vurov {
namespace {

// With nothing noted, all ids tie, and a tie goes to the highest of 1-15.
TEST(SwidConflictTable, NeverSeenIdsGoToTheHighest) {
  SwidConflictTable table;
  EXPECT_EQ(table.least_recent(), 15u);
}

TEST(SwidConflictTable, ChoicesAfterConflicts) {
  struct Row {
    std::vector<unsigned> seen;
    unsigned expected;
  };
  // Unseen ids come before seen ones: with 3 and 9 both missing, 9 wins the tie. Once all fifteen
  // are seen, the oldest last use decides: in the last row 1 is noted again at the end, which
  // leaves 5 the oldest.
  const Row rows[] = {
      {{3}, 15},
      {{15}, 14},
      {{15, 14}, 13},
      {{0}, 15},  // notifications' id is noted but changes nothing for 1-15
      {{1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15}, 7},
      {{1, 2, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15}, 9},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 1},
      {{5, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 1}, 5},
  };
  for (const Row& row : rows) {
    // A new table for each row, so that no stamps carry over.
    SwidConflictTable table;
    for (unsigned swid : row.seen) table.note(swid);
    EXPECT_EQ(table.least_recent(), row.expected) << "after " << row.seen.size() << " conflicts";
  }
}

TEST(SwidConflictTable, StampsTakeTheRunningCount) {
  SwidConflictTable table;
  table.note(9);
  // 0x13 & 0x0F is 3, so the second note stamps id 3 with 2.
  table.note(0x13);  // low four bits only
  table.note(9);
  EXPECT_EQ(table.count(), 3);
  EXPECT_EQ(table.stamps()[9], 3);
  EXPECT_EQ(table.stamps()[3], 2);
}

TEST(SwidConflictTable, CountAtItsLimitRenumbersWithoutChangingTheChoice) {
  SwidConflictTable::Stamps stamps{};
  stamps[4] = std::numeric_limits<int32_t>::max() - 5;
  stamps[7] = 100;
  stamps[12] = std::numeric_limits<int32_t>::max();
  // No id from 1 to 15 is left at zero, so the choice rests on the stamps' order alone.
  for (unsigned swid = 1; swid < 16; ++swid) {
    if (stamps[swid] == 0) stamps[swid] = 50;
  }
  SwidConflictTable table(stamps, std::numeric_limits<int32_t>::max());
  // The count cannot go up from the int32_t maximum, so this note forces the renumbering. The old
  // order 4 before 12 must survive it, with 7 now the newest.
  table.note(7);
  EXPECT_GT(table.count(), 0);
  const auto after = table.stamps();
  EXPECT_EQ(after[7], table.count());
  EXPECT_LT(after[12], after[7]);
  EXPECT_LT(after[4], after[12]);
  EXPECT_EQ(table.least_recent(), 15u);  // the ids stamped 50 tie; the highest wins
}

TEST(SwidConflictTable, NotesFromSeveralThreads) {
  SwidConflictTable table;
  std::thread a([&] { for (int i = 0; i < 1000; ++i) table.note(3); });
  std::thread b([&] { for (int i = 0; i < 1000; ++i) table.note(5); });
  a.join();
  b.join();
  EXPECT_EQ(table.count(), 2000);
  // Either thread may note last, so only the larger stamp is sure to equal the count; a lost
  // update would leave the count below 2000.
  EXPECT_EQ(std::max(table.stamps()[3], table.stamps()[5]), 2000);
}

}  // namespace
}  // namespace vurov
