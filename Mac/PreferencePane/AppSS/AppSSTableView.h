#pragma once
// One of the popup's tables: one column of rows with cell widgets. A click on a row asks the
// owner whether the row may be selected, selects it and tells the owner; the owner can also
// select a row without being told (its own choice, not the user's).

#include <QTableWidget>

#include <functional>

namespace prefpane {

class AppSSTableView : public QTableWidget {
 public:
  explicit AppSSTableView(QWidget* parent = nullptr);

  std::function<void()> selectionShouldChange;
  std::function<bool(int row)> shouldSelectRow;
  std::function<void()> selectionDidChange;

  int selectedRow() const;
  // As a click on the row.
  void chooseRow(int row);
  // Selects the row (-1: none) without telling the owner.
  void selectRowQuietly(int row);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace prefpane
