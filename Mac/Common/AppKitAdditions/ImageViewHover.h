#pragma once
// An image marking one hover zone over a device picture (a video indicator). The zone's
// tag names the control; a zone is active when it is shown at alpha exactly 1, inactive
// at alpha 0, and only the zone activated last is active: the process keeps one weak
// record of it. The delegate hears the pointer enter, leave, move away and press; a zone
// enabled again reports the pointer entered or left, where it is then.

#include <QLabel>
#include <QPointF>
#include <QPointer>

namespace corv {

class ImageViewHover;

class ImageViewHoverDelegate {
 public:
  virtual ~ImageViewHoverDelegate() = default;
  virtual void imageViewWasHoveredForTag(int tag) = 0;  // -1: no zone
  virtual void imageViewWasLeftForTag(int tag) = 0;
  virtual void imageViewHoverClicked(ImageViewHover* view) = 0;
};

class ImageViewHover : public QLabel {
  Q_OBJECT
 public:
  // Moves farther than this (squared, in points) from the entry point re-send the hover.
  static constexpr double kRehoverSquareDistance = 100;

  explicit ImageViewHover(QWidget* parent = nullptr);
  ~ImageViewHover() override;

  void awakeFromNib();  // starts inactive
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  // Held weakly: the delegate outlives the view or clears itself.
  void setDelegate(ImageViewHoverDelegate* delegate) { delegate_ = delegate; }
  void setActive(bool active);
  bool isActive() const;
  void deactivateOnExit(bool deactivate) { deactivateOnExit_ = deactivate; }
  static double squareDistanceFromPointTo(QPointF a, QPointF b);
  // The zone activated last, while it lives.
  static ImageViewHover* currentZone();

  // The pointer's events, in screen coordinates.
  void mouseEntered(QPointF screenPoint);
  void mouseExited();
  void mouseMoved(QPointF screenPoint);
  void mouseDown();

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void deactivateIfWanted();

  int tag_ = 0;
  ImageViewHoverDelegate* delegate_ = nullptr;
  QPointF entryPoint_;
  bool deactivateOnExit_ = false;
};

}  // namespace corv
