#pragma once
// The window's popover: a frameless pop-up whose root view lays a black background behind
// everything it holds once it is in a window. Its content text is only stored.

#include <QPaintEvent>
#include <QPointer>
#include <QString>
#include <QWidget>

// Fills itself with black; the root view keeps it behind its other children.
class CorvanePopoverBackgroundView : public QWidget {
 public:
  explicit CorvanePopoverBackgroundView(QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class CorvanePopoverRootView : public QWidget {
 public:
  explicit CorvanePopoverRootView(QWidget* parent = nullptr);
  CorvanePopoverBackgroundView* backgroundView() const { return background_; }

 protected:
  // Moving into a window (being shown with it) lays the background behind all children.
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QPointer<CorvanePopoverBackgroundView> background_;
};

class CorvanePopoverViewController {
 public:
  CorvanePopoverRootView* view() const { return view_; }
  void setView(CorvanePopoverRootView* view) { view_ = view; }

 private:
  QPointer<CorvanePopoverRootView> view_;
};

class CorvanePopover : public QWidget {
 public:
  explicit CorvanePopover(QWidget* parent = nullptr);

  CorvanePopoverViewController& contentViewController() { return controller_; }
  const QString& contentTxt() const { return contentTxt_; }
  void setContentTxt(const QString& text) { contentTxt_ = text; }

 private:
  CorvanePopoverViewController controller_;
  QString contentTxt_;
};
