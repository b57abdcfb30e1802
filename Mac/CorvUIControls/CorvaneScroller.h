#pragma once
// A scroll bar drawn as two thin flat bars: the knob over the track.

#include <QColor>
#include <QScrollBar>
#include <memory>
#include <optional>

#include "Mac/CorvUIControls/QBStyleSheet.h"

class CorvaneScroller : public QScrollBar {
  Q_OBJECT
 public:
  explicit CorvaneScroller(Qt::Orientation orientation, QWidget* parent = nullptr);

  // Takes the sheet that applies to the scroller where it stands.
  void awakeFromNib();

  const std::optional<QColor>& knobColor() const { return knobColor_; }
  void setKnobColor(std::optional<QColor> color);
  const std::optional<QColor>& slotColor() const { return slotColor_; }
  void setSlotColor(std::optional<QColor> color);
  const std::shared_ptr<QBStyleSheet>& styleSheet() const { return styleSheet_; }
  void setStyleSheet(std::shared_ptr<QBStyleSheet> sheet);


 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::optional<QColor> knobColor_;
  std::optional<QColor> slotColor_;
  std::shared_ptr<QBStyleSheet> styleSheet_;
};
