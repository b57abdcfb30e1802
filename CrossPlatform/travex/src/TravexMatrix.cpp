/*
 * Places a device's hosts in a small grid by following their bridges, then adds bridges for hosts
 * that have none. UpdateConfiguration places the bridged hosts first, shifting the grid when one
 * would fall left of or below it, and leaves the others to AddHost, which needs the finished
 * layout to find the right-hand end. The cells persist between calls on the same object, so an
 * earlier arrangement is still there on the next one.
 */
#include "CrossPlatform/travex/src/TravexMatrix.h"

#include <algorithm>
#include <set>
#include <vector>

#include "CrossPlatform/travex/src/TravexLog.h"

namespace corvane::travex {
namespace {

// Hosts that fail this test are skipped by the placement loop and take up no cell.
bool Counts(const HostInfo& host) { return host.status != 0 && host.configured; }

Bridge JoiningBridge(std::uint32_t target, const char* edge) {
  Bridge bridge;
  bridge.target_host_index = target;
  bridge.edge = edge;
  bridge.interpolated = 1;
  return bridge;
}

}  // namespace

std::uint32_t TravexMatrix::At(int column, int row) const {
  // Reading outside the grid is allowed and gives kEmpty; the shifts rely on this. Cell has no
  // such check, so writers must test the position first.
  return Inside(column, row) ? m_cells[static_cast<std::size_t>(row * kSize + column)] : kEmpty;
}

void TravexMatrix::NumberOfHostsOnBothDimensions(int& columns, int& rows) const {
  // The starting values lie outside the grid, so a maximum still at -1 means that no cell was
  // occupied. The result is a span, not a number of hosts: hosts at (0,0) and (2,0) give 3 columns
  // and 1 row.
  int minColumn = kSize, maxColumn = -1, minRow = kSize, maxRow = -1;
  for (int row = 0; row < kSize; ++row)
    for (int column = 0; column < kSize; ++column) {
      if (At(column, row) == kEmpty) continue;
      minColumn = std::min(minColumn, column);
      maxColumn = std::max(maxColumn, column);
      minRow = std::min(minRow, row);
      maxRow = std::max(maxRow, row);
    }
  columns = maxColumn < 0 ? 0 : maxColumn - minColumn + 1;
  rows = maxRow < 0 ? 0 : maxRow - minRow + 1;
}

void TravexMatrix::ShiftColumns(int count) {
  if (count <= 0) return;
  // Goes from right to left so that a cell is read before it is overwritten. With a count of 1,
  // column 2 takes column 1, column 1 takes column 0, and column 0 takes At(-1), which is kEmpty.
  for (int row = 0; row < kSize; ++row)
    for (int column = kSize - 1; column >= 0; --column) Cell(column, row) = At(column - count, row);
}

void TravexMatrix::ShiftRows(int count) {
  if (count <= 0) return;
  // Goes from the top row down for the same reason; the rows freed at the bottom become empty.
  for (int row = kSize - 1; row >= 0; --row)
    for (int column = 0; column < kSize; ++column) Cell(column, row) = At(column, row - count);
}

bool TravexMatrix::UpdateConfiguration(TravexDeviceConfiguration& configuration) {
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] TravexMatrix::UpdateConfiguration()");
  const std::int32_t total = configuration.NumberOfPairedConfiguredHosts();
  bool result = false;
  if (total > 0) {
    int column = 0, row = 0;
    std::vector<std::uint32_t> toAdd;
    std::set<std::uint32_t> seen;  // placed or listed
    std::int32_t handled = 0;
    // The second pass is for hosts met before their neighbour. With A at (0,0), a host B that
    // leads only to the unplaced C is refused at the occupied (0,0); once C stands beside A, the
    // next pass puts B beside C.
    for (int pass = 0; pass < 2 && handled < total; ++pass) {
      for (const auto& [index, host] : configuration.hostsinfos) {
        if (handled >= total) break;
        if (seen.count(host.host_index) || !Counts(host)) continue;
        // Bridges are looked for in both directions, since another host may lead to this one. A
        // host listed here counts as handled and is placed after the loops.
        if (host.bridges.empty() && configuration.IncomingBridgesOriginatingIndexes(host.host_index).empty()) {
          toAdd.push_back(host.host_index);
          seen.insert(host.host_index);
          ++handled;
          continue;
        }
        // The last bridge whose target is already in the grid places the host beside it.
        const Bridge* deciding = nullptr;
        int neighbourColumn = 0, neighbourRow = 0;
        // Vacant cells are ruled out before the comparison, as a bridge target equal to kEmpty
        // would match them.
        for (const Bridge& bridge : host.bridges)
          for (int r = 0; r < kSize; ++r)
            for (int c = 0; c < kSize; ++c)
              if (At(c, r) != kEmpty && At(c, r) == bridge.target_host_index) {
                deciding = &bridge;
                neighbourColumn = c;
                neighbourRow = r;
              }
        if (deciding) {
          // The edge belongs to the host being placed, so the host goes on the opposite side of
          // its neighbour: a "left" edge leading to a neighbour at (0,0) puts it at (1,0).
          if (deciding->edge == "left") column = neighbourColumn + 1, row = neighbourRow;
          else if (deciding->edge == "right") column = neighbourColumn - 1, row = neighbourRow;
          else if (deciding->edge == "top") column = neighbourColumn, row = neighbourRow - 1;
          else if (deciding->edge == "bottom") column = neighbourColumn, row = neighbourRow + 1;
          if (column == -1) {
            // A "right" edge towards a neighbour at (0,0) gives column -1. The shift moves that
            // neighbour to (1,0) and leaves (0,0) for the host.
            ShiftColumns(1);
            column = 0;
          }
          if (row == -1) {
            ShiftRows(1);
            row = 0;
          }
        }
        // Inside is needed as well, because At reports kEmpty beyond the grid too and Cell would
        // then write out of bounds.
        if (Inside(column, row) && At(column, row) == kEmpty) {
          Cell(column, row) = host.host_index;
          seen.insert(host.host_index);
          ++handled;
        } else {
          TRAVEX_TRACE(kTravexTag, kTraceError,
                       "--   cannot add host at (%d, %d) because another host was already added there.", column, row);
          TRAVEX_TRACE(kTravexTag, kTraceError, "--   continuing.");
        }
      }
    }
    if (!toAdd.empty()) {
      TRAVEX_TRACE(kTravexTag, kTraceDebug, "-- there are %d hosts to add.", static_cast<int>(toAdd.size()));
      for (std::uint32_t index : toAdd) result = AddHost(configuration, index);
    }
  }
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "-- hosts were %s.", result ? "MODIFIED" : "NOT MODIFIED");
  return result;
}

bool TravexMatrix::AddHost(TravexDeviceConfiguration& configuration, std::uint32_t hostIndex) {
  int columns = 0, rows = 0;
  NumberOfHostsOnBothDimensions(columns, rows);
  // The first host in an empty grid has no neighbour to join, so it is placed without a bridge and
  // the answer is false.
  if (columns == 0 || rows == 0) {
    Cell(0, 0) = hostIndex;
    return false;
  }
  int anchorRow = -1;
  // Row 0 is the lowest, so the search stops at the lowest host of the last column. The index
  // columns - 1 is right only while the occupied columns begin at 0.
  for (int row = 0; row < kSize && anchorRow < 0; ++row)
    if (At(columns - 1, row) != kEmpty) anchorRow = row;
  if (anchorRow < 0) {
    TRAVEX_TRACE(kTravexTag, kTraceError, "-- could not find a host to attach to!");
    return false;
  }
  if (columns >= kSize || At(columns, anchorRow) != kEmpty) {
    TRAVEX_TRACE(kTravexTag, kTraceError, "-- no place right of the other hosts for host %d: it is not arranged.",
                 static_cast<int>(hostIndex));
    return false;
  }
  const std::uint32_t anchor = At(columns - 1, anchorRow);
  Cell(columns, anchorRow) = hostIndex;
  HostInfo& added = configuration.hostsinfos[hostIndex];
  // The two bridges mirror each other: with 5 at (0,0) and 7 added at (1,0), host 7 gets a "left"
  // bridge to 5 and host 5 a "right" bridge to 7. Both revisions go up by one.
  added.bridges.insert(JoiningBridge(anchor, "left"));
  added.revision += 1;
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "-- added left bridge from host %d to host %d", static_cast<int>(hostIndex),
               static_cast<int>(anchor));
  HostInfo& neighbour = configuration.hostsinfos[anchor];
  neighbour.bridges.insert(JoiningBridge(hostIndex, "right"));
  neighbour.revision += 1;
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "-- added right bridge from host %d to host %d", static_cast<int>(anchor),
               static_cast<int>(hostIndex));
  return true;
}

}  // namespace corvane::travex
