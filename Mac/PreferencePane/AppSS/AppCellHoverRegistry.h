#pragma once
// The cell under the pointer per table, for one kind of cell: the state of what makes the
// cells (the popup, a tour's application list), which hands it to each cell it makes and
// outlives them. Entries are never erased: leaving a cell clears its table's entry. Main
// thread.

#include <QPointer>
#include <QTableWidget>

#include <map>

#include "Mac/PaneLog/PaneLog.h"

namespace prefpane::appcells {

template <class Cell>
class AppCellHoverRegistry {
 public:
  AppCellHoverRegistry() = default;
  AppCellHoverRegistry(const AppCellHoverRegistry&) = delete;
  AppCellHoverRegistry& operator=(const AppCellHoverRegistry&) = delete;

  // Registers `cell` as the one hovered in its table. False when it already is; a cell of
  // the same table that missed its exit is sent its exit first.
  bool enter(const QTableWidget* table, Cell* cell) {
    auto it = hovered_.find(table);
    if (it != hovered_.end() && it->second) {
      if (it->second == cell) {
        paneLog("Untagged", 3, "-- already hovering over this cell.");
        return false;
      }
      Cell* previous = it->second;
      paneLog("Untagged", 3, "-- previous cell (%s) did not receive mouseExited event.",
              previous->name().toUtf8().constData());
      previous->mouseExited();
    }
    hovered_[table] = cell;
    return true;
  }
  void leave(const QTableWidget* table) { hovered_[table] = nullptr; }
  Cell* hovered(const QTableWidget* table) const {
    auto it = hovered_.find(table);
    return it == hovered_.end() ? nullptr : it->second.data();
  }

 private:
  std::map<const QTableWidget*, QPointer<Cell>> hovered_;
};

}  // namespace prefpane::appcells
