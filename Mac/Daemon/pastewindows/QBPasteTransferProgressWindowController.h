#pragma once
// The list of the paste transfers under way: a row each with its title, its byte counts,
// its progress and a button that aborts it. Up while the clipboard's source lists some
// transfer, sized for five rows at most; it follows the list by itself once made.

#include <memory>

#include "Mac/Daemon/pastewindows/PasteSessionViews.h"

class QTableWidget;
class QWidget;

namespace agent {

class QBPasteTransferProgressWindowController {
 public:
  static constexpr int kMostRows = 5;
  static constexpr int kRowHeight = 44;
  static constexpr int kMinimumContentWidth = 360;

  static std::unique_ptr<QBPasteTransferProgressWindowController> newPasteTransferProgressWindowControllerWithSource(
      PasteTransferList& source);
  ~QBPasteTransferProgressWindowController();
  QBPasteTransferProgressWindowController(const QBPasteTransferProgressWindowController&) = delete;
  QBPasteTransferProgressWindowController& operator=(const QBPasteTransferProgressWindowController&) = delete;

  void resizeView();
  // The abort button of a row: the transfer at that row is aborted.
  void onAbort(QWidget* sender);

  QWidget* panel() const { return panel_.get(); }
  QTableWidget* tableView() const { return tableView_; }

 private:
  explicit QBPasteTransferProgressWindowController(PasteTransferList& source);
  void windowDidLoad();
  void displayedTransactionsChanged();
  void fillRows();

  PasteTransferList& source_;
  std::unique_ptr<QWidget> panel_;
  QTableWidget* tableView_ = nullptr;
  std::shared_ptr<void> observation_;
};

}  // namespace agent
