/*
 * A one-column table that replaces Qt's mouse selection with its own sequence of callbacks. A
 * press is turned into a row and goes through chooseRow, which asks, selects and reports;
 * selectRowQuietly reaches the same selection without any callback. Each callback may be left
 * empty.
 */
#include "Mac/PreferencePane/AppSS/AppSSTableView.h"

#include <QHeaderView>
#include <QMouseEvent>

#include "Mac/PreferencePane/AppSS/AppCellPalette.h"

namespace prefpane {

AppSSTableView::AppSSTableView(QWidget* parent) : QTableWidget(parent) {
  setColumnCount(1);
  horizontalHeader()->hide();
  verticalHeader()->hide();
  // Rows as high as their entries ask (a spacer of 10 too), not the header's font height.
  verticalHeader()->setMinimumSectionSize(1);
  horizontalHeader()->setStretchLastSection(true);
  setShowGrid(false);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setFocusPolicy(Qt::NoFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFrameShape(QFrame::NoFrame);
  // Rows show their selection in their text colour only.
  QPalette colours = palette();
  colours.setColor(QPalette::Highlight, Qt::transparent);
  setPalette(colours);
}

int AppSSTableView::selectedRow() const { return appcells::selectedRowOf(this); }

// An out-of-range row clears the selection here, while chooseRow leaves it as it was.
void AppSSTableView::selectRowQuietly(int row) {
  if (row < 0 || row >= rowCount()) {
    clearSelection();
    return;
  }
  selectRow(row);
}

void AppSSTableView::chooseRow(int row) {
  // Runs before the range check, so a press below the last row (rowAt gives -1) still announces
  // itself though nothing gets selected.
  if (selectionShouldChange) selectionShouldChange();
  if (row < 0 || row >= rowCount()) return;
  if (shouldSelectRow && !shouldSelectRow(row)) return;
  selectRow(row);
  // Also called when the row was already selected, as the old selection is not compared.
  if (selectionDidChange) selectionDidChange();
}

void AppSSTableView::mousePressEvent(QMouseEvent* event) {
  // The base handler is not called; it would select by itself, past shouldSelectRow.
  event->accept();
  chooseRow(rowAt(static_cast<int>(event->position().y())));
}

}  // namespace prefpane
