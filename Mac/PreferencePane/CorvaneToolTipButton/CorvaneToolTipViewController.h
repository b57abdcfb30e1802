#pragma once
// The content of a tool-tip panel: a rounded root view in the tool tip's colour holding one
// read-only text, inset by the tool-tip margins.

#include <QLabel>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

class CorvaneToolTipViewController {
 public:
  // The text as the panel shows it: rich text with its colour and font.
  static std::unique_ptr<CorvaneToolTipViewController> corvaneToolTipViewControllerWithAttributedToolTip(
      const QString& attributedToolTip);
  explicit CorvaneToolTipViewController(QString attributedToolTip);

  const QString& attributedToolTip() const { return attributedToolTip_; }
  // Made on first use, with `parent` as its parent.
  QWidget* view(QWidget* parent = nullptr);
  QLabel* textField() const { return textField_; }

 private:
  void loadView(QWidget* parent);
  void setupUI();

  QString attributedToolTip_;
  QPointer<QWidget> view_;
  QPointer<QLabel> textField_;
};
