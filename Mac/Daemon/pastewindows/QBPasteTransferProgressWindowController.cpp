/*
 * Shows the running paste transfers as table rows and keeps the panel's size and visibility in
 * step with their number. Each change of the source rebuilds the rows from a fresh list, then
 * sizes the panel from the row count, then shows or hides it. The table keeps no link to the
 * transfers: an abort button is traced back to its row when pressed, and that row number is looked
 * up in the source's list of that moment.
 */
#include "Mac/Daemon/pastewindows/QBPasteTransferProgressWindowController.h"

#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWidget>

namespace agent {

namespace {
// The columns of a row.
enum Column { kTitleColumn = 0, kProgressColumn = 1, kAbortColumn = 2, kColumns = 3 };
}  // namespace

std::unique_ptr<QBPasteTransferProgressWindowController>
QBPasteTransferProgressWindowController::newPasteTransferProgressWindowControllerWithSource(PasteTransferList& source) {
  return std::unique_ptr<QBPasteTransferProgressWindowController>(new QBPasteTransferProgressWindowController(source));
}

QBPasteTransferProgressWindowController::QBPasteTransferProgressWindowController(PasteTransferList& source)
    : source_(source) {
  panel_ = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
  panel_->setObjectName("PasteTransferProgressWindow");
  auto* layout = new QVBoxLayout(panel_.get());
  layout->setContentsMargins(0, 0, 0, 0);
  tableView_ = new QTableWidget(0, kColumns, panel_.get());
  tableView_->setObjectName("tableView");
  // The window's size is the rows' (resizeView), not the table's own hint.
  tableView_->setMinimumSize(0, 0);
  tableView_->setFrameShape(QFrame::NoFrame);
  // Lets the panel shrink to the height resizeView() asks for, instead of being held at the
  // layout's own minimum.
  layout->setSizeConstraint(QLayout::SetNoConstraint);
  layout->addWidget(tableView_);
  windowDidLoad();
  observation_ = source_.observeDisplayedTransactions([this] { displayedTransactionsChanged(); });
}

QBPasteTransferProgressWindowController::~QBPasteTransferProgressWindowController() = default;

void QBPasteTransferProgressWindowController::windowDidLoad() {
  tableView_->setSelectionMode(QAbstractItemView::NoSelection);
  tableView_->setFocusPolicy(Qt::NoFocus);
  tableView_->horizontalHeader()->hide();
  tableView_->verticalHeader()->hide();
  tableView_->setShowGrid(false);
  tableView_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // resizeView() multiplies by this same sum, so the two must change together or the last visible
  // row is cut off or followed by a gap.
  tableView_->verticalHeader()->setDefaultSectionSize(kRowHeight + 2);
  tableView_->horizontalHeader()->setSectionResizeMode(kTitleColumn, QHeaderView::Stretch);
  tableView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Shown without taking the focus from the application in front.
  panel_->setAttribute(Qt::WA_ShowWithoutActivating);
}

void QBPasteTransferProgressWindowController::fillRows() {
  const auto transfers = source_.displayedTransactions();
  // Rows beyond the new count go away with their cell widgets; the rows that stay get new widgets
  // below, which the table owns.
  tableView_->setRowCount(int(transfers.size()));
  for (int row = 0; row < int(transfers.size()); ++row) {
    const PasteTransferItem& item = *transfers[size_t(row)];
    auto* title = new QLabel(QStringLiteral("%1\n%2").arg(QString::fromStdString(item.displayTransferTitle()),
                                                          QString::fromStdString(item.displayBytesString())));
    tableView_->setCellWidget(row, kTitleColumn, title);
    auto* progress = new QProgressBar;
    progress->setTextVisible(false);
    // A range of 0 to 0 makes Qt draw a busy bar. Testing the total as well keeps the division
    // below from dividing by zero.
    if (item.indeterminateProgress() || item.displayBytesTotal() == 0) {
      progress->setRange(0, 0);
    } else {
      // Per mille: the byte counts may not fit the bar's int.
      progress->setRange(0, 1000);
      // The cap keeps the value at 1000 or less when more bytes are counted than the total. For
      // 4000 of 8000 bytes it is 4000 * 1000 / 8000 = 500.
      progress->setValue(int(std::min<std::uint64_t>(item.displayBytesTransfered(), item.displayBytesTotal()) * 1000 /
                             item.displayBytesTotal()));
    }
    tableView_->setCellWidget(row, kProgressColumn, progress);
    auto* abort = new QPushButton(QStringLiteral("\u2715"));
    abort->setObjectName("abortButton");
    abort->setFlat(true);
    // The lambda keeps the button and not the row number, so onAbort() can work out the row at the
    // time of the click.
    QObject::connect(abort, &QPushButton::clicked, panel_.get(), [this, abort] { onAbort(abort); });
    tableView_->setCellWidget(row, kAbortColumn, abort);
  }
}

void QBPasteTransferProgressWindowController::displayedTransactionsChanged() {
  fillRows();
  // Must follow fillRows(), as the height comes from the table's row count.
  resizeView();
  if (tableView_->rowCount() == 0) {
    panel_->hide();
    return;
  }
  panel_->show();
  panel_->raise();
}

void QBPasteTransferProgressWindowController::resizeView() {
  // Two rows give a height of 2 * 46 = 92; eight are held to five, 230, and the others are reached
  // by scrolling.
  const int rows = std::min(tableView_->rowCount(), kMostRows);
  // Qt's origin is the top left: the top edge stays where it was as the height changes.
  panel_->resize(kMinimumContentWidth, rows * (kRowHeight + 2));
}

void QBPasteTransferProgressWindowController::onAbort(QWidget* sender) {
  int row = -1;
  for (int candidate = 0; candidate < tableView_->rowCount() && row < 0; ++candidate)
    if (tableView_->cellWidget(candidate, kAbortColumn) == sender) row = candidate;
  const auto transfers = source_.displayedTransactions();
  // The list may have become shorter since the rows were built: with eight rows on screen and six
  // transfers left, the button of row 7 does nothing.
  if (row < 0 || row >= int(transfers.size())) return;
  transfers[size_t(row)]->abortTransaction();
}

}  // namespace agent
