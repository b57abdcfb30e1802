// The grid of object references: bounds, empty cells, shifting of columns and rows,
// clearing and searching.

#include <gtest/gtest.h>

#include <string>

#include "Mac/Common/Utils/CRL2DArray.h"

namespace {

using Grid = corv::CRL2DArray<std::string>;
using Object = Grid::Object;

Object named(const char* name) { return std::make_shared<std::string>(name); }

std::string row(const Grid& grid, std::int64_t r) {
  std::string out;
  for (std::int64_t c = 0; c < grid.numberOfColumns(); ++c) {
    const Object& o = grid.objectAt(r, c);
    out += o ? *o : "-";
  }
  return out;
}

Grid filled() {
  Grid grid(3, 3);
  const char* names[3][3] = {{"A", "B", "C"}, {"D", "E", "F"}, {"G", "H", "I"}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) grid.setObject(named(names[r][c]), r, c);
  return grid;
}

TEST(CRL2DArray, NewGridHasEmptyCellsAndSetWithoutObjectEmptiesACell) {
  Grid grid(3, 3);
  EXPECT_EQ(grid.numberOfRows(), 3);
  EXPECT_EQ(grid.numberOfColumns(), 3);
  for (int r = 0; r < 3; ++r) EXPECT_EQ(row(grid, r), "---");
  const Object a = named("A");
  EXPECT_TRUE(grid.setObject(a, 1, 2));
  EXPECT_EQ(grid.objectAt(1, 2), a);  // the same object, not a copy
  EXPECT_TRUE(grid.setObject(nullptr, 1, 2));
  EXPECT_EQ(grid.objectAt(1, 2), nullptr);
  EXPECT_EQ(Grid(0, 3).numberOfRows(), 0);
  EXPECT_EQ(Grid(2, 0).numberOfColumns(), 0);
}

TEST(CRL2DArray, IndexesOutsideTheGridThrowAndStoreNothing) {
  struct Case {
    std::int64_t row, column;
    const char* text;
  };
  for (const Case& c : {Case{3, 0, "3, 0"}, Case{0, 3, "0, 3"}, Case{-1, 1, "-1, 1"}, Case{1, -2, "1, -2"}}) {
    Grid grid = filled();
    try {
      grid.setObject(named("X"), c.row, c.column);
      ADD_FAILURE() << c.text << " was accepted";
    } catch (const std::out_of_range& e) {
      EXPECT_EQ(std::string(e.what()), std::string("Index out of Bounds: The Indices Provided were Incorrect ") + c.text);
    }
    EXPECT_THROW((void)grid.objectAt(c.row, c.column), std::out_of_range);
    EXPECT_EQ(row(grid, 0) + row(grid, 1) + row(grid, 2), "ABCDEFGHI");
  }
}

TEST(CRL2DArray, ShiftsMoveContentsAndDropWhatPassesTheEdge) {
  struct Case {
    const char* name;
    bool columns;
    int n;
    const char* expected;  // rows 0, 1, 2
  };
  const Case cases[] = {
      {"columns +1", true, 1, "-AB|-DE|-GH"}, {"columns -1", true, -1, "BC-|EF-|HI-"},
      {"columns +5", true, 5, "---|---|---"}, {"columns 0", true, 0, "ABC|DEF|GHI"},
      {"rows +1", false, 1, "---|ABC|DEF"},   {"rows -1", false, -1, "DEF|GHI|---"},
      {"rows -4", false, -4, "---|---|---"},  {"rows 0", false, 0, "ABC|DEF|GHI"},
  };
  for (const Case& c : cases) {
    Grid grid = filled();
    if (c.columns) grid.shiftColumns(c.n);
    else grid.shiftRows(c.n);
    EXPECT_EQ(row(grid, 0) + "|" + row(grid, 1) + "|" + row(grid, 2), c.expected) << c.name;
    EXPECT_EQ(grid.numberOfRows(), 3) << c.name;
    EXPECT_EQ(grid.numberOfColumns(), 3) << c.name;
  }
}

TEST(CRL2DArray, RemovingAllObjectsKeepsTheColumnBound) {
  Grid grid = filled();
  grid.removeAllObjects();
  EXPECT_EQ(grid.numberOfRows(), 0);
  EXPECT_EQ(grid.numberOfColumns(), 0);
  EXPECT_EQ(grid.capacity(), 3);
  EXPECT_THROW(grid.setObject(named("A"), 0, 0), std::out_of_range);
  grid.shiftRows(1);  // nothing to shift, nothing to fail
  EXPECT_EQ(grid.numberOfRows(), 0);
}

TEST(CRL2DArray, MatchingObjectsGoesRowByRowIncludingEmptyCells) {
  Grid grid(3, 3);
  const Object a = named("A"), b = named("B");
  grid.setObject(b, 2, 0);
  grid.setObject(a, 0, 1);
  const auto all = grid.matchingObjects([](const Object&) { return true; });
  ASSERT_EQ(all.size(), 9u);
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i].row, static_cast<std::int64_t>(i / 3));
    EXPECT_EQ(all[i].column, static_cast<std::int64_t>(i % 3));
  }
  EXPECT_EQ(all[1].object, a);
  EXPECT_EQ(all[0].object, nullptr);
  const auto filledCells = grid.matchingObjects([](const Object& o) { return o != nullptr; });
  ASSERT_EQ(filledCells.size(), 2u);
  EXPECT_EQ(filledCells[0].object, a);
  EXPECT_EQ(filledCells[1].object, b);
  EXPECT_EQ(filledCells[1].row, 2);
  EXPECT_EQ(filledCells[1].column, 0);
}

}  // namespace
