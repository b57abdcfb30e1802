#pragma once
// What the three hotspot classes share: the page's identifiers, the state (selected,
// hovering, hoverable), the delegate messages, which arrive on a later turn of the event
// loop, and the 0.3 s guard between accepted clicks. A hotspot is a small control laid
// over a device picture, one per device control.

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <optional>

#include "Mac/CorvUIControls/HotspotGeometry.h"
#include "Mac/CorvUIControls/UIClock.h"

class CorvaneHotspotProtocol;

// The page that owns hotspots; each message has a default that does nothing.
class CorvaneHotspotDelegate {
 public:
  virtual ~CorvaneHotspotDelegate() = default;
  virtual void hotspotSelected(CorvaneHotspotProtocol*) {}
  virtual void hotspotEntered(CorvaneHotspotProtocol*) {}
  virtual void hotspotExited(CorvaneHotspotProtocol*) {}
};

class CorvaneHotspotProtocol : public QWidget {
  Q_OBJECT
  // Read by the window's layout probe: a test clicks again once the guard says so.
  Q_PROPERTY(bool clickGuardOver READ clickGuardOver)

 public:
  explicit CorvaneHotspotProtocol(QWidget* parent = nullptr);

  std::optional<std::int64_t> HotspotTag;
  bool clickable = false;
  std::int32_t insetOffsetForTrackingArea = 0;
  std::optional<QColor> enabledColor;

  // Any object implementing CorvaneHotspotDelegate; held weakly.
  void setDelegate(QObject* delegate) { delegate_ = delegate; }
  QObject* delegate() const { return delegate_; }
  bool selected() const { return selected_; }
  virtual void setSelected(bool selected) = 0;
  bool hovering() const { return hovering_; }
  bool hoverable() const { return hoverable_; }
  virtual void setHoverable(bool hoverable) = 0;
  const std::optional<corv::ui::UIClock::TimePoint>& lastClickDate() const { return lastClickDate_; }
  // Whether a click now counts: none was taken yet, or the guard after the last has passed.
  bool clickGuardOver() const;

  void notifyDelegateHotspotSelected();
  void notifyDelegateHotspotEntered();
  void notifyDelegateHotspotExited();

 protected:
  // The pointer crossed the tracking rectangle (or, for the round hotspot, moved).
  virtual void mouseEnteredTrackingArea() = 0;
  virtual void mouseExitedTrackingArea() = 0;
  virtual void mouseMovedInTrackingArea(const corv::ui::Point&) {}
  virtual bool wantsPointingHand(const corv::ui::Point& point) const;
  virtual void acceptedClick(const corv::ui::Point& point) = 0;
  // The tracking rectangle, in bottom-left coordinates; made once.
  void addTrackingArea(const corv::ui::Rect& rect);

  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

  bool selected_ = false;
  bool hovering_ = false;
  bool hoverable_ = false;

 private:
  void trackPointer(const QPointF& position, bool left);
  void updateCursor(const corv::ui::Point& point);

  QPointer<QObject> delegate_;
  std::optional<corv::ui::UIClock::TimePoint> lastClickDate_;
  std::optional<corv::ui::Rect> trackingRect_;
  bool pointerInTrackingArea_ = false;
};
