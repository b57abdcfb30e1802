#pragma once
// A link-style button: a line of text followed by a small chevron, without bezel or
// background. Text colour and chevron change under the pointer; disabled, both show
// their disabled look. A click sends the button's action like any button.

#include <QAbstractButton>
#include <QPixmap>
#include <memory>
#include <optional>

#include "Mac/CorvUIControls/AttributedString.h"
#include "Mac/CorvUIControls/QBStyleSheet.h"
#include "Mac/CorvUIControls/UIGeometry.h"

namespace corv::ui {
struct URLButtonLayout {
  Point title;
  Point image;
  Size intrinsic;
};
// Title at (lm + 2, (H − th) / 2), chevron after it; intrinsic width tw + lm + 2 + pad + iw + 1.
URLButtonLayout urlButtonLayout(const Size& bounds, const Size& title, const Size& image, double leftMargin,
                                double padding, double imageOffset, bool verticalSizeToFit);
}  // namespace corv::ui

class CorvaneURLButtonView : public QAbstractButton {
  Q_OBJECT
 public:
  explicit CorvaneURLButtonView(QWidget* parent = nullptr);

  void awakeFromNib();
  void setTitle(const QString& title);
  const corv::ui::AttributedString& attributedTitle() const { return title_; }
  void setAttributedTitle(const corv::ui::AttributedString& title);
  // Runs on every call, also without a change of state.
  void setEnabled(bool enabled);
  const QString& imageName() const { return imageName_; }
  void setImageNamed(const QString& name);
  bool hasImage() const { return image_.has_value(); }
  corv::ui::URLButtonLayout layout() const;
  QSize sizeHint() const override;

  std::optional<double> URLButtonLeftMargin, URLButtonRightMargin, URLButtonTextToImagePadding,
      URLButtonVerticalImageOffset;
  std::optional<QColor> URLButtonTextColor, URLButtonTextColorHighlight, URLButtonDisabledColor;
  std::optional<QString> textFont;
  std::optional<double> textSize;
  bool URLButtonVerticalSizeToFit = false;
  const std::shared_ptr<QBStyleSheet>& styleSheet() const { return styleSheet_; }

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void pointerAt(std::optional<QPointF> position);
  std::shared_ptr<QBStyleSheet> styleSheet_;
  corv::ui::AttributedString title_;
  std::optional<QPixmap> image_;
  QString imageName_;
  std::optional<QSize> trackingSize_;
};
