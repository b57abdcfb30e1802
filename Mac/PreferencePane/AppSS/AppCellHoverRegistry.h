#pragma once
// The cell under the pointer per table, one registry per kind of cell, for the whole
// process (main thread). Entries are never erased: leaving a cell clears its table's entry.

#include <QPointer>
#include <QTableWidget>

#include <map>

#include "Mac/PaneLog/PaneLog.h"

namespace prefpane::appcells {

template <class Cell>
class AppCellHoverRegistry {
 public:
  // Registers `cell` as the one hovered in its table. False when it already is; a cell of
  // the same table that missed its exit is sent its exit first.
  static bool enter(const QTableWidget* table, Cell* cell) {
    auto it = map().find(table);
    if (it != map().end() && it->second) {
      if (it->second == cell) {
        paneLog("Untagged", 3, "-- already hovering over this cell.");
        return false;
      }
      Cell* previous = it->second;
      paneLog("Untagged", 3, "-- previous cell (%s) did not receive mouseExited event.",
              previous->name().toUtf8().constData());
      previous->mouseExited();
    }
    map()[table] = cell;
    return true;
  }
  static void leave(const QTableWidget* table) { map()[table] = nullptr; }
  static Cell* hovered(const QTableWidget* table) {
    auto it = map().find(table);
    return it == map().end() ? nullptr : it->second.data();
  }

 private:
  static std::map<const QTableWidget*, QPointer<Cell>>& map() {
    static std::map<const QTableWidget*, QPointer<Cell>> mapTableViewToCurrentlyHoveredCell;
    return mapTableViewToCurrentlyHoveredCell;
  }
};

}  // namespace prefpane::appcells
