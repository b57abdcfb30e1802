#pragma once
// The suite's main push button: a rounded background with a border, and a face with the
// title, an image (with a hover variant) and a badge. Its look comes from its style
// sheet unless the owner set a look value. It hovers, shows a spinner while busy and
// slides a new title in from above or below.

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QVariantAnimation>
#include <memory>
#include <optional>

#include "Mac/CorvUIControls/AttributedString.h"
#include "Mac/CorvUIControls/QBStyleSheet.h"
#include "Mac/CorvUIControls/RoundedButtonGeometry.h"
#include "Mac/CorvUIControls/UIClock.h"

class QBSpinner;

// One face of the button: what it shows and where (bottom-left coordinates of the
// button), and its place in the button.
struct ButtonFacadeLayer {
  corv::ui::AttributedString text;
  std::optional<QPixmap> image;
  std::optional<QPixmap> hoveredImage;
  std::optional<QPixmap> badge;
  std::optional<QPixmap> otherImage;
  std::optional<QPixmap> otherHoveredImage;
  corv::ui::Rect textFrame, imageFrame, badgeFrame, otherImageFrame;
  double imageOpacity = 1, hoveredImageOpacity = 0, opacity = 1, otherHoveredImageOpacity = 0;
  corv::ui::Point position;
  bool hidden = false;
};

class CorvaneRoundedButtonView : public QAbstractButton {
  Q_OBJECT
  // The width its title takes as drawn (for what measures the window from outside).
  Q_PROPERTY(double titleWidth READ titleWidth)
 public:
  explicit CorvaneRoundedButtonView(QWidget* parent = nullptr);
  // Made with a sheet name: the sheet is loaded at once.
  CorvaneRoundedButtonView(const QString& styleSheetKey, QWidget* parent = nullptr);
  ~CorvaneRoundedButtonView() override;

  void awakeFromNib();

  // Look values: set by the owner, or filled from the sheet when unset.
  std::optional<QColor> buttonBackgroundColor;
  std::optional<QColor> buttonHoverBackgroundColor;
  std::optional<QColor> buttonDisabledBackgroundColor;
  std::optional<double> buttonBorderWidth;
  std::optional<double> buttonRoundedCornerRadius;
  std::optional<double> buttonLeftMargin, buttonRightMargin;
  std::optional<double> buttonTextToImagePadding;
  std::optional<double> buttonTextVerticalOffset;
  std::optional<QString> buttonTextFont;
  std::optional<double> buttonTextSize;
  std::optional<QColor> buttonHoverTextColor;
  QString buttonHoveredImageName;
  const std::optional<QColor>& buttonLineColor() const { return buttonLineColor_; }
  void setButtonLineColor(const std::optional<QColor>& color);
  const std::optional<QColor>& buttonDefaultTextColor() const { return buttonDefaultTextColor_; }
  void setButtonDefaultTextColor(const std::optional<QColor>& color);

  bool buttonAutoResize = true;
  bool hoverable = false;
  bool titleAnimationRightAligned = false;
  int imagePosition = corv::ui::kNoImage;

  // Style.
  void setStyleSheetKey(const QString& key);
  const std::shared_ptr<QBStyleSheet>& styleSheet() const { return styleSheet_; }
  void loadPropertiesFromStyleSheet();
  void updateLayers();

  // Content.
  void setTitle(const QString& title);
  const corv::ui::AttributedString& attributedTitle() const { return attributedTitle_; }
  void setAttributedTitle(const corv::ui::AttributedString& title);
  const std::optional<QPixmap>& image() const { return image_; }
  void setImage(const std::optional<QPixmap>& image);
  const std::optional<QPixmap>& hoveredImage() const { return hoveredImage_; }
  void setHoveredImage(const std::optional<QPixmap>& image);
  void setBadge(const std::optional<QPixmap>& badge);
  void setShowBadge(bool show);
  bool showBadge() const { return showBadge_; }

  // State.
  bool hovering() const { return hovering_; }
  void mouseExited();
  double timeButtonWasPressed() const;
  void startSpinning();
  void stopSpinning();
  QBSpinner* spinner() const { return spinner_; }
  void animateToNewTitle(const QString& title, const std::optional<QPixmap>& image, bool slideUp);
  bool buttonIsAnimating() const { return buttonIsAnimating_; }

  QSize sizeHint() const override;
  virtual double intrinsicWidth() const;
  double titleWidth() const { return attributedTitle().size().width(); }

  // What is painted: the background and border now, and the faces.
  const std::optional<QColor>& backgroundColor() const { return background_; }
  const std::optional<QColor>& borderColor() const { return border_; }
  const ButtonFacadeLayer& mainButtonFacade() const { return *main_; }
  const ButtonFacadeLayer& transitionalButtonFacade() const { return *transitional_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void hideEvent(QHideEvent* event) override;

  // The face's layout inputs from the look values; the face layout and the hover fade
  // that a variant of the button does its own way.
  corv::ui::FaceLayoutInput faceLayoutInput(const corv::ui::AttributedString& text) const;
  virtual void layOutFace(ButtonFacadeLayer& face, const corv::ui::AttributedString& text);
  virtual void crossFade(bool toHovered);
  ButtonFacadeLayer& mainFace() { return *main_; }
  const std::optional<QPixmap>& badge() const { return badge_; }

 private:
  void commonSetup();
  void updateTrackingAreas();
  void recolourTitle(const std::optional<QColor>& color);
  corv::ui::AttributedString builtTitle(const QString& title) const;
  QRect spinnerFrame() const;

  std::optional<QColor> buttonLineColor_;
  std::optional<QColor> buttonDefaultTextColor_;
  bool hadStyleSheetKey_ = false;
  std::shared_ptr<QBStyleSheet> styleSheet_;
  corv::ui::AttributedString attributedTitle_;
  std::optional<QPixmap> image_;
  std::optional<QPixmap> hoveredImage_;
  std::optional<QPixmap> badge_;
  bool showBadge_ = false;
  std::unique_ptr<ButtonFacadeLayer> main_ = std::make_unique<ButtonFacadeLayer>();
  std::unique_ptr<ButtonFacadeLayer> transitional_ = std::make_unique<ButtonFacadeLayer>();
  QBSpinner* spinner_ = nullptr;
  bool tracking_ = false;
  bool hovering_ = false;
  bool buttonIsAnimating_ = false;
  std::optional<corv::ui::UIClock::TimePoint> timeButtonPressed_;
  std::optional<QColor> preSpinStateBackgroundColor_;
  std::optional<QColor> background_;
  std::optional<QColor> border_;
  QVariantAnimation fade_;
  QVariantAnimation slide_;
};
