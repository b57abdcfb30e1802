#pragma once
// A grid of shared object references with a fixed column bound: rows of equal length whose
// cells hold an object or are empty (nullptr, the empty-cell marker). Cells can be set,
// fetched, shifted by whole columns or rows and searched. An index outside the grid throws
// std::out_of_range ("Index out of Bounds: ...") and leaves the grid unchanged.
// Not thread-safe.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace corv {

template <typename T>
class CRL2DArray {
 public:
  using Object = std::shared_ptr<T>;
  struct Match {
    std::int64_t row;
    std::int64_t column;
    Object object;  // nullptr for an empty cell
  };

  // Rows below 1 give no rows, columns below 1 rows without cells.
  CRL2DArray(std::int32_t rows, std::int32_t columns) : capacity_(columns) {
    for (std::int32_t r = 0; r < rows; ++r) rows_.emplace_back(columns > 0 ? columns : 0);
  }

  std::int32_t capacity() const { return capacity_; }
  std::int64_t numberOfRows() const { return static_cast<std::int64_t>(rows_.size()); }
  std::int64_t numberOfColumns() const { return rows_.empty() ? 0 : static_cast<std::int64_t>(rows_.front().size()); }

  // A null object empties the cell.
  bool setObject(Object object, std::int64_t row, std::int64_t column) {
    checkBounds(row, column);
    rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = std::move(object);
    return true;
  }
  const Object& objectAt(std::int64_t row, std::int64_t column) const {
    checkBounds(row, column);
    return rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
  }

  void removeAllObjects() { rows_.clear(); }

  // n > 0 moves every cell n columns towards higher indexes, n < 0 towards lower ones;
  // what passes the edge is dropped and empty cells come in.
  void shiftColumns(std::int32_t n) {
    for (auto& row : rows_) {
      for (std::int32_t i = 0; i < n; ++i) {
        row.insert(row.begin(), nullptr);
        row.pop_back();
      }
      for (std::int32_t i = 0; i > n; --i) {
        row.erase(row.begin());
        row.push_back(nullptr);
      }
    }
  }
  // The same for whole rows.
  void shiftRows(std::int32_t n) {
    const std::size_t columns = static_cast<std::size_t>(numberOfColumns());
    for (std::int32_t i = 0; i < n; ++i) {
      rows_.emplace_front(columns);
      rows_.pop_back();
    }
    for (std::int32_t i = 0; i > n; --i) {
      rows_.pop_front();
      rows_.emplace_back(columns);
    }
  }

  // Every cell whose content (nullptr when empty) passes the test, row by row, left to right.
  std::vector<Match> matchingObjects(const std::function<bool(const Object&)>& test) const {
    std::vector<Match> out;
    for (std::int64_t r = 0; r < numberOfRows(); ++r)
      for (std::int64_t c = 0; c < numberOfColumns(); ++c) {
        const Object& object = objectAt(r, c);
        if (test(object)) out.push_back(Match{r, c, object});
      }
    return out;
  }

 private:
  void checkBounds(std::int64_t row, std::int64_t column) const {
    if (row >= 0 && row < numberOfRows() && column >= 0 && column < capacity_ &&
        column < static_cast<std::int64_t>(rows_[static_cast<std::size_t>(row)].size()))
      return;
    throw std::out_of_range("Index out of Bounds: The Indices Provided were Incorrect " +
                            std::to_string(static_cast<std::int32_t>(row)) + ", " +
                            std::to_string(static_cast<std::int32_t>(column)));
  }

  std::int32_t capacity_;
  std::deque<std::vector<Object>> rows_;
};

}  // namespace corv
