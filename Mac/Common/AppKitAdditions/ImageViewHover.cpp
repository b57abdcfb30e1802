/*
 * Lights one hover zone at a time and reports the pointer to a delegate. The Qt event handlers
 * pass screen positions to the mouse methods, which ignore a disabled zone, switch the light
 * through setActive() and then call the delegate. All zones share the weak record behind
 * currentRecord(), so lighting one puts out the zone lit before it.
 */
#include "Mac/Common/AppKitAdditions/ImageViewHover.h"

#include <QCursor>
#include <QEnterEvent>
#include <QMouseEvent>

#include "Mac/Common/AppKitAdditions/ViewAlpha.h"
#include "Mac/Common/OtherAdditions/Trace.h"

namespace corv {

namespace {
constexpr const char* kTag = "ImageViewHover";
// The QPointer turns null when its widget is destroyed, so the destructor has nothing to clear.
QPointer<ImageViewHover>& currentRecord() {
  static QPointer<ImageViewHover> current;
  return current;
}
}  // namespace

// Without tracking, Qt sends move events only while a button is held, and mouseMoved() would miss
// plain hovering.
ImageViewHover::ImageViewHover(QWidget* parent) : QLabel(parent) { setMouseTracking(true); }

ImageViewHover::~ImageViewHover() = default;

void ImageViewHover::awakeFromNib() { setActive(false); }

ImageViewHover* ImageViewHover::currentZone() { return currentRecord().data(); }

double ImageViewHover::squareDistanceFromPointTo(QPointF a, QPointF b) {
  const double dx = a.x() - b.x(), dy = a.y() - b.y();
  return dx * dx + dy * dy;
}

// setActive() changes the alpha but does not show the widget, so a hidden zone can hold the record
// and still not count as active.
bool ImageViewHover::isActive() const { return !isHidden() && alphaValue(*this) == 1.0; }

void ImageViewHover::setActive(bool active) {
  trace(kTag, 3, "%s video indicator with tag: %d", active ? "Activating" : "Deactivating", tag_);
  QPointer<ImageViewHover>& current = currentRecord();
  if (active) {
    if (current && current != this) {
      trace(kTag, 3, "-- deactivating hover zone with tag: %d", current->tag());
      // The inner call clears the shared record, which is why the tag is traced before it and the
      // record is set after it. The delegate is not told of this change.
      current->setActive(false);
    }
    current = this;
  } else if (current == this) {
    current = nullptr;
  }
  setAlphaValue(*this, active ? 1.0 : 0.0);
}

void ImageViewHover::mouseEntered(QPointF screenPoint) {
  if (!isEnabled()) return;
  trace(kTag, 3, "Entering hover zone with tag: %d", tag_);
  // Stays fixed until the next entry, so mouseMoved() measures from here and not from the previous
  // move.
  entryPoint_ = screenPoint;
  trace(kTag, 3, "-- activating on enter");
  setActive(true);
  if (delegate_) delegate_->imageViewWasHoveredForTag(tag_);
}

void ImageViewHover::deactivateIfWanted() {
  if (!deactivateOnExit_) return;
  trace(kTag, 3, "-- deactivating on exit");
  setActive(false);
  // On leaving, the delegate therefore hears a hover of -1 first and the left zone's tag second.
  if (delegate_) delegate_->imageViewWasHoveredForTag(-1);
}

void ImageViewHover::mouseExited() {
  if (!isEnabled()) return;
  trace(kTag, 3, "Leaving hover zone with tag: %d", tag_);
  deactivateIfWanted();
  if (delegate_) delegate_->imageViewWasLeftForTag(tag_);
}

void ImageViewHover::mouseMoved(QPointF screenPoint) {
  // Only a zone that stays lit on exit, and has since been put out, gets further. An offset of
  // (6,8) gives exactly 100 and sends nothing; (7,8) gives 113 and sends the hover without
  // lighting the zone.
  if (!isEnabled() || deactivateOnExit_ || isActive()) return;
  if (squareDistanceFromPointTo(screenPoint, entryPoint_) > kRehoverSquareDistance && delegate_)
    delegate_->imageViewWasHoveredForTag(tag_);
}

void ImageViewHover::mouseDown() {
  if (!isEnabled()) return;
  // Lit before the delegate is called, so the delegate finds this zone as currentZone().
  setActive(true);
  trace(kTag, 3, "Press mouse button on hover zone tag: %d", tag_);
  if (delegate_) delegate_->imageViewHoverClicked(this);
}

void ImageViewHover::enterEvent(QEnterEvent* event) {
  QLabel::enterEvent(event);
  mouseEntered(event->globalPosition());
}

void ImageViewHover::leaveEvent(QEvent* event) {
  QLabel::leaveEvent(event);
  mouseExited();
}

void ImageViewHover::mouseMoveEvent(QMouseEvent* event) {
  QLabel::mouseMoveEvent(event);
  mouseMoved(event->globalPosition());
}

void ImageViewHover::mousePressEvent(QMouseEvent* event) {
  QLabel::mousePressEvent(event);
  mouseDown();
}

void ImageViewHover::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() != QEvent::EnabledChange) return;
  if (isEnabled()) {
    // A disabled zone hears neither enter nor leave: enabled again, it says where the
    // pointer is now, so that what it lit while the pointer was on it goes out once the
    // pointer is elsewhere.
    const QPointF pointer = QCursor::pos();
    if (rect().contains(mapFromGlobal(pointer.toPoint()))) mouseEntered(pointer);
    else if (delegate_) delegate_->imageViewWasLeftForTag(tag_);
  } else {
    // mouseExited() would return at once, as the zone is already disabled; so the light is put out
    // directly, and no "left" call is sent.
    deactivateIfWanted();
  }
}

}  // namespace corv
