#pragma once
// A popup view that closes itself when the user clicks outside it or presses Escape
// (once dismissing is allowed), and then tells its delegate. For 0.3 s after it starts
// watching clicks it ignores them, so the click that opened it cannot close it.

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "Mac/CorvUIControls/QBStyleSheet.h"
#include "Mac/CorvUIControls/UIClock.h"

namespace corv::ui {
class LocalEventMonitor;
}
class CorvaneRectangularPopupView;

class CorvaneRectangularPopupViewDelegate {
 public:
  virtual ~CorvaneRectangularPopupViewDelegate() = default;
  virtual void popupDidDismiss(CorvaneRectangularPopupView* popup) = 0;
};

class CorvaneRectangularPopupView : public QWidget {
  Q_OBJECT
  // Read by the window's layout probe: a test clicks outside once the guard says so.
  Q_PROPERTY(bool clickGuardOver READ clickGuardOver)

 public:
  // Why the view was last dismissed.
  enum DismissReason : std::int32_t { kDismissedByEscape = 0, kDismissedByOutsideClick = 1 };

  explicit CorvaneRectangularPopupView(QWidget* parent = nullptr);
  ~CorvaneRectangularPopupView() override;

  void awakeFromNib();

  void setRoundedPopupViewBackgroundColor(const QColor& color);
  const std::optional<QColor>& roundedPopupViewBackgroundColor() const { return backgroundColor_; }
  void setRoundedPopupViewLineColor(const QColor& color);
  const std::optional<QColor>& roundedPopupViewLineColor() const { return lineColor_; }

  // Non-zero: outside clicks and Escape dismiss the view; installs the monitors.
  void setRoundedPopupViewAllowDismissing(std::uint8_t allow);
  std::uint8_t roundedPopupViewAllowDismissing() const { return allowDismissing_; }
  void setupMonitors();
  void removeMonitors();
  bool hasMonitors() const { return mouseMonitor_ || keyboardMonitor_; }
  // Whether a mouse-down now reaches the mouse monitor: one is installed and the guard that
  // its install started has passed.
  bool clickGuardOver() const;
  virtual void dismissPopupView();

  // While modal, the monitors ignore every event.
  void setModal(bool modal) { modal_ = modal; }
  void setModalMode(bool modal) { modal_ = modal; }
  bool modal() const { return modal_; }
  std::int32_t reasonForDismissing() const { return reasonForDismissing_.load(); }

  // The delegate is any object implementing CorvaneRectangularPopupViewDelegate; it is
  // held weakly.
  void setDelegate(QObject* delegate) { delegate_ = delegate; }
  QObject* delegate() const { return delegate_; }

  bool usingAlternateBackground() const { return usingAlternateBackground_; }
  void setUsingAlternateBackground(bool value) { usingAlternateBackground_ = value; }
  const std::shared_ptr<QBStyleSheet>& styleSheet() const { return styleSheet_; }
  void setStyleSheet(std::shared_ptr<QBStyleSheet> sheet) { styleSheet_ = std::move(sheet); }
  void setStyleSheetKey(const QString& key) { setProperty(QBStyleSheet::kStyleSheetKeyProperty, key); }

  // Whether a height y (bottom-up) lies in the band 40 to 13 points below the top.
  bool checkPopupView(std::int32_t y) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void sharedSetup();
  void handleMouseDown(QEvent* event);
  void handleKeyDown(QEvent* event);

  bool setUp_ = false;
  corv::ui::LocalEventMonitor* mouseMonitor_ = nullptr;
  corv::ui::LocalEventMonitor* keyboardMonitor_ = nullptr;
  corv::ui::UIClock::TimePoint allowMouseClickAfterThisDate_{};
  std::uint8_t allowDismissing_ = 0;
  bool usingAlternateBackground_ = false;
  bool modal_ = false;
  std::atomic<std::int32_t> reasonForDismissing_{kDismissedByEscape};
  QPointer<QObject> delegate_;
  std::optional<QColor> lineColor_;
  std::optional<QColor> backgroundColor_;
  std::shared_ptr<QBStyleSheet> styleSheet_;
};
