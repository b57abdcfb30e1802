#pragma once
// A basic cell with a check box at its right end: the candidate rows of the popup and the
// application lists of the tours. A tick tells the delegate once the box has toggled.

#include "Mac/CorvUIControls/CorvaneCheckboxView.h"
#include "Mac/PreferencePane/AppSS/QBUIAppBasicCellView.h"

class QBUIAppCheckBoxCellView;

class QBUIAppCheckBoxCellViewDelegate {
 public:
  virtual ~QBUIAppCheckBoxCellViewDelegate() = default;
  virtual void checkBoxStateChanged(QBUIAppCheckBoxCellView* cell) = 0;
};

class QBUIAppCheckBoxCellView : public QBUIAppBasicCellView {
 public:
  QBUIAppCheckBoxCellView(const QRect& frame, QTableWidget* table, HoverRegistry& hover, const QString& identifier,
                          bool hasCheckBox = true, bool hasMetaText = false);

  CorvaneCheckboxView* checkBoxView() const { return checkBoxView_; }
  void setHasCheckbox(bool hasCheckbox);
  bool hasCheckbox() const { return hasCheckbox_; }
  void setState(std::int64_t state);
  std::int64_t state() const;
  void setDelegate(QBUIAppCheckBoxCellViewDelegate* delegate);
  QBUIAppCheckBoxCellViewDelegate* delegate() const { return delegate_; }
  void onCheckboxClicked();
  void setFrame(const QRect& frame);

 private:
  bool hasCheckbox_ = false;
  CorvaneCheckboxView* checkBoxView_ = nullptr;
  QBUIAppCheckBoxCellViewDelegate* delegate_ = nullptr;
};
