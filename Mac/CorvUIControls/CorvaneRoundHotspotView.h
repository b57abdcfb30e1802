#pragma once
// A hotspot drawn as a dot with a ring, its diameter and fill following the state
// (rest, hovered, selected) from the sheet's hotspot values; it is entered, left and
// clicked on its circle, not its rectangle. Colour changes ease over 0.2 s.

#include <QColor>
#include <QVariantAnimation>
#include <memory>
#include <optional>

#include "Mac/CorvUIControls/CorvaneHotspotProtocol.h"
#include "Mac/CorvUIControls/QBStyleSheet.h"

class CorvaneRoundHotspotView : public CorvaneHotspotProtocol {
  Q_OBJECT
 public:
  explicit CorvaneRoundHotspotView(QWidget* parent = nullptr);

  void setSelected(bool selected) override;
  void setHoverable(bool hoverable) override { hoverable_ = hoverable; }
  const std::optional<QColor>& borderColor() const { return borderColor_; }
  void setBorderColor(const std::optional<QColor>& color);
  const std::shared_ptr<QBStyleSheet>& styleSheet() const { return styleSheet_; }
  void setStyleSheet(std::shared_ptr<QBStyleSheet> sheet) { styleSheet_ = std::move(sheet); }

  // The circle of the current state, centred in the bounds (bottom-left coordinates).
  corv::ui::Rect getOvalRect() const;

  // What the inner layer shows now.
  struct Look {
    double cornerRadius = 0;
    std::optional<QColor> fill;
    std::optional<QColor> border;
    double borderWidth = 0;
    bool operator==(const Look&) const = default;
  };
  const Look& look() const { return look_; }
  int layerUpdates() const { return layerUpdates_; }

 protected:
  void mouseEnteredTrackingArea() override {}
  void mouseExitedTrackingArea() override;
  void mouseMovedInTrackingArea(const corv::ui::Point& point) override;
  bool wantsPointingHand(const corv::ui::Point& point) const override;
  void acceptedClick(const corv::ui::Point& point) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  enum class State { Rest, Hovered, Selected };
  State state() const;
  void updateLayers();

  std::optional<QColor> borderColor_;
  std::shared_ptr<QBStyleSheet> styleSheet_;
  Look look_;
  QColor shownFill_;
  QVariantAnimation fillAnimation_;
  int layerUpdates_ = 0;
};
