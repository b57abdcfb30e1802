#pragma once
// The plain container that carries a look: it paints its sheet's main (or alternate)
// background and, through its styleSheetKey, selects the sheet of everything inside it.

#include <QColor>
#include <QWidget>
#include <memory>
#include <optional>

#include "Mac/CorvUIControls/QBStyleSheet.h"

class RMSkinnedView : public QWidget {
  Q_OBJECT
 public:
  explicit RMSkinnedView(QWidget* parent = nullptr);

  // With useSkin on, takes the sheet found from this view up (its own key first).
  void awakeFromNib();

  const std::shared_ptr<QBStyleSheet>& styleSheet() const { return styleSheet_; }
  // Stores the sheet and applies it, unless the sheet says noStyle.
  void setStyleSheet(std::shared_ptr<QBStyleSheet> sheet);
  QString styleSheetKey() const { return property(QBStyleSheet::kStyleSheetKeyProperty).toString(); }
  void setStyleSheetKey(const QString& key) { setProperty(QBStyleSheet::kStyleSheetKeyProperty, key); }
  bool usingAlternateBackground() const { return usingAlternateBackground_; }
  void setUsingAlternateBackground(bool value) { usingAlternateBackground_ = value; }
  bool useSkin() const { return useSkin_; }
  void setUseSkin(bool value) { useSkin_ = value; }
  const std::optional<QColor>& color() const { return color_; }
  void setColor(std::optional<QColor> color);
  const std::optional<QColor>& colorOverride() const { return colorOverride_; }
  void setColorOverride(std::optional<QColor> color);

  void applyStyle();
  bool isOpaque() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::shared_ptr<QBStyleSheet> styleSheet_;
  bool usingAlternateBackground_ = false;
  bool useSkin_ = true;
  std::optional<QColor> color_;
  std::optional<QColor> colorOverride_;
};
