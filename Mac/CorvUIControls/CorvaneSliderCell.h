/*
 * Keeps the slider's drawing values as optional members that both the sheet and the setters write,
 * so the last writer wins. Values meant to override the sheet must be set after awakeFromNib, and
 * colours again after each change of the enabled state while a sheet is held.
 */
#pragma once
// A slider drawn as a thin flat track and a round knob; platform tick marks.

#include <QColor>
#include <QSlider>
#include <memory>
#include <optional>

#include "Mac/CorvUIControls/QBStyleSheet.h"

class CorvaneSliderCell : public QSlider {
  Q_OBJECT
 public:
  explicit CorvaneSliderCell(Qt::Orientation orientation, QWidget* parent = nullptr);

  // Takes "defaultStyleSheet" and its slider colours and sizes.
  void awakeFromNib();

  const std::shared_ptr<QBStyleSheet>& styleSheet() const { return styleSheet_; }
  // Swaps the sheet alone: the copied colours and sizes stay, and the colours come from the new
  // sheet at the next enabled change.
  void setStyleSheet(std::shared_ptr<QBStyleSheet> sheet) { styleSheet_ = std::move(sheet); }
  const std::optional<QColor>& sliderKnobColor() const { return sliderKnobColor_; }
  // Like the other setters here, only stores the value; it shows at the next repaint.
  void setSliderKnobColor(std::optional<QColor> color) { sliderKnobColor_ = std::move(color); }
  const std::optional<QColor>& sliderSlotColor() const { return sliderSlotColor_; }
  void setSliderSlotColor(std::optional<QColor> color) { sliderSlotColor_ = std::move(color); }
  const std::optional<double>& sliderWidth() const { return sliderWidth_; }
  void setSliderWidth(std::optional<double> width) { sliderWidth_ = width; }
  const std::optional<double>& sliderKnobDiameter() const { return sliderKnobDiameter_; }
  void setSliderKnobDiameter(std::optional<double> diameter) { sliderKnobDiameter_ = diameter; }

 protected:
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  std::shared_ptr<QBStyleSheet> styleSheet_;
  // An empty colour leaves its part undrawn.
  std::optional<QColor> sliderKnobColor_;
  std::optional<QColor> sliderSlotColor_;
  // An empty size counts as 0 when painting.
  std::optional<double> sliderWidth_;
  std::optional<double> sliderKnobDiameter_;
};
