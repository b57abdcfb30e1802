#pragma once
// A window without title bar or frame whose content alone is visible (a clear, see-
// through background) and which can still take keyboard focus; shown above and with
// the window it belongs to.

#include <QWidget>

class NSBorderlessTransparentWindow : public QWidget {
  Q_OBJECT
 public:
  // `owner`: the window this one belongs to (stays above it), or nullptr.
  explicit NSBorderlessTransparentWindow(const QRect& contentRect, QWidget* owner = nullptr);

  // Makes `view` the window's content, filling it; nullptr removes the content (the old
  // content is handed back to its owner, not deleted).
  void setContentView(QWidget* view);
  QWidget* contentView() const { return content_; }
  bool canBecomeKeyWindow() const { return true; }

 signals:
  void windowWillClose();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* content_ = nullptr;
};
