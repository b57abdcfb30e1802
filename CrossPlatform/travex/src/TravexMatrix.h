#pragma once
// The screen arrangement of a device's hosts, rebuilt from their bridges in a grid of three
// columns by three rows (columns grow to the right, rows upwards: a host whose "top" edge
// leads to another lies one row below it). A configured host without any bridge gets the
// place right of the others, joined to its neighbour by a bridge each way. Made anew for
// each bridge update.

#include <array>
#include <cstdint>

#include "CrossPlatform/travex/src/TravexDeviceConfiguration.h"

namespace corvane::travex {

class TravexMatrix {
 public:
  static constexpr int kSize = 3;
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;

  // True when it added bridges. Without a paired, configured host nothing changes.
  bool UpdateConfiguration(TravexDeviceConfiguration& configuration);
  // Places `hostIndex` right of the occupied columns, next to the lowest host of the last
  // one, and joins the two; true when bridges were added. Refused (nothing added) where
  // there is no column left or the place is taken.
  bool AddHost(TravexDeviceConfiguration& configuration, std::uint32_t hostIndex);
  // The columns and rows the occupied cells span (0 and 0 when empty).
  void NumberOfHostsOnBothDimensions(int& columns, int& rows) const;
  // Every host `count` columns to the right, or rows up; hosts moved out leave the grid.
  void ShiftColumns(int count);
  void ShiftRows(int count);
  void DumpMatrix() const {}

  // The host at (column, row), kEmpty for an empty cell or one outside the grid.
  std::uint32_t At(int column, int row) const;

 private:
  bool Inside(int column, int row) const { return column >= 0 && column < kSize && row >= 0 && row < kSize; }
  std::uint32_t& Cell(int column, int row) { return m_cells[static_cast<std::size_t>(row * kSize + column)]; }

  // Row by row.
  std::array<std::uint32_t, kSize * kSize> m_cells{kEmpty, kEmpty, kEmpty, kEmpty, kEmpty,
                                                   kEmpty, kEmpty, kEmpty, kEmpty};
};

}  // namespace corvane::travex
