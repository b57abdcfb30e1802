#pragma once
// A one-column list of radio rows under category headers that keeps exactly one selected
// tag (-1 for none). A radio row's click selects its tag and sends the table's action on the
// next turn, also when the tag was selected already; setting the tag sends nothing. Rows
// are never selected as table rows. The column is as wide as the table's view (less a
// shown scroller), at most `maximumWidth` when that is set.

#include <QLabel>
#include <QPointer>
#include <QTableWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Mac/PreferencePane/Controls/CorvaneRadioboxView.h"

// Draws its text moved 2 points left and 10 down from where a text cell draws it (2 points
// in from its left edge).
class OffsetTextFieldCell : public QLabel {
 public:
  using QLabel::QLabel;
  static constexpr int kTextCellInset = 2;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class CorvaneCategorizedRadioTableView : public QTableWidget {
 public:
  enum RowType { kHeader = 0, kRadio = 1 };
  struct Row {
    int type = kRadio;
    QString string;
    std::uint32_t tag = 0;
  };
  static constexpr int kHeaderHeight = 30;
  static constexpr int kRadioHeight = 25;
  static constexpr int kOtherHeight = 1;

  explicit CorvaneCategorizedRadioTableView(QWidget* parent = nullptr);

  void addRadioButtonWithStringWithTag(const QString& string, std::uint32_t tag);
  void addCategoryHeaderWithString(const QString& string);
  void addRow(Row row);
  void removeCategoryHeaderWithString(const QString& string);
  void removeAllRows();
  bool hasRadioWithTag(std::uint32_t tag) const;
  void selectFirstRadio();
  void setSelectedTag(std::int32_t tag);
  std::int32_t selectedTag() const { return selectedTag_; }
  void scrollToTag(std::uint32_t tag);
  void setEnabled(bool enabled);
  void setRadioCellTextOffsetY(double offset);
  void setMaximumWidth(double width);
  void reloadData();
  void radioAction(QObject* sender);
  void adjustColumnWidth();

  void setAction(std::function<void(CorvaneCategorizedRadioTableView*)> action) { action_ = std::move(action); }
  const std::vector<Row>& contents() const { return contents_; }
  bool categoryHeadersUpperCase = false;
  double radioCellTextOffsetY() const { return radioCellTextOffsetY_; }
  double maximumWidth() const { return maximumWidth_; }
  // The radio box of a row, when the row is a radio row.
  CorvaneRadioboxView* radioAt(int row) const;

 protected:
  // The column follows the table's width: a table laid out again keeps its rows whole.
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* makeRowView(int row);
  int heightOfRow(int row) const;

  std::vector<Row> contents_;
  std::int32_t selectedTag_ = -1;
  double radioCellTextOffsetY_ = 0;
  double maximumWidth_ = 0;
  std::shared_ptr<QBStyleSheet> styleSheet_;
  std::function<void(CorvaneCategorizedRadioTableView*)> action_;
};
