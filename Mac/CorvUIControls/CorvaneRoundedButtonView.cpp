/*
 * Draws a push button from a background, a border and two faces, each face holding a title,
 * pictures, frames and opacities. Setters store a value and call updateLayers, which picks the
 * colours and lays out main_; paintEvent then draws what is stored. Sheet values fill only the
 * properties still empty, and they are read by the constructor that takes a key, by awakeFromNib
 * and on a change of key. A new title slides in on transitional_, and the two face pointers are
 * swapped at the end.
 */
#include "Mac/CorvUIControls/CorvaneRoundedButtonView.h"

#include <QEnterEvent>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "Mac/CorvUIControls/ColorUtils.h"
#include "Mac/CorvUIControls/CorvaneProgressIndicator.h"
#include "Mac/CorvUIControls/FontLookup.h"
#include "Mac/CorvUIControls/NSAttributedString+CorvaneAdditions.h"
#include "Mac/CorvUIControls/NamedImages.h"

using corv::ui::AttributedString;
using corv::ui::Rect;
using corv::ui::toQt;

namespace {
constexpr int kTransitionMilliseconds = 250;

// Sizes are in points, so a pixmap 32 pixels wide with a pixel ratio of 2 counts as 16.
std::optional<corv::ui::Size> sizeOf(const std::optional<QPixmap>& image) {
  if (!image) return std::nullopt;
  const QSizeF size = image->deviceIndependentSize();
  return corv::ui::Size{size.width(), size.height()};
}
}  // namespace

CorvaneRoundedButtonView::CorvaneRoundedButtonView(QWidget* parent) : QAbstractButton(parent) { commonSetup(); }

CorvaneRoundedButtonView::CorvaneRoundedButtonView(const QString& styleSheetKey, QWidget* parent)
    : QAbstractButton(parent) {
  commonSetup();
  setStyleSheetKey(styleSheetKey);
  loadPropertiesFromStyleSheet();
}

CorvaneRoundedButtonView::~CorvaneRoundedButtonView() = default;

void CorvaneRoundedButtonView::commonSetup() {
  buttonAutoResize = true;
  // Reaches updateLayers before the spinner below exists, which is why that method checks spinner_
  // for null.
  setShowBadge(false);
  spinner_ = new QBSpinner(spinnerFrame(), 3.0, this);
  spinner_->hide();
  transitional_->position = {0, double(height())};
  transitional_->hidden = true;
  fade_.setDuration(kTransitionMilliseconds);
  fade_.setEasingCurve(QEasingCurve::InOutQuad);
  // The two opacities add up to 1, so one picture fades in as the other fades out. The values go
  // to whichever face is main_ at that moment.
  connect(&fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    main_->hoveredImageOpacity = value.toDouble();
    main_->imageOpacity = 1 - value.toDouble();
    update();
  });
  slide_.setDuration(kTransitionMilliseconds);
  slide_.setStartValue(0.0);
  slide_.setEndValue(1.0);
  connect(&slide_, &QVariantAnimation::valueChanged, this, [this] { update(); });
  updateTrackingAreas();
  updateLayers();
}

void CorvaneRoundedButtonView::awakeFromNib() {
  hoverable = true;
  setImage(image_);
  loadPropertiesFromStyleSheet();
  if (!buttonHoveredImageName.isEmpty()) {
    // A name that finds no picture leaves the hovered picture as it was.
    if (auto hovered = corv::ui::imageNamed(buttonHoveredImageName)) setHoveredImage(hovered);
  }
  tracking_ = true;
}

// A centred square with 7 points above and below: a button of 120 by 30 gets a side of 16 at (52,
// 7). Heights of 14 or less give an empty square.
QRect CorvaneRoundedButtonView::spinnerFrame() const {
  const int side = std::max(0, height() - 14);
  return QRect((width() - side) / 2, (height() - side) / 2, side, side);
}

void CorvaneRoundedButtonView::setButtonLineColor(const std::optional<QColor>& color) {
  // An unchanged colour returns early and so costs no new layout.
  if (color == buttonLineColor_) return;
  buttonLineColor_ = color;
  updateLayers();
}

void CorvaneRoundedButtonView::setButtonDefaultTextColor(const std::optional<QColor>& color) {
  if (color == buttonDefaultTextColor_) return;
  buttonDefaultTextColor_ = color;
  recolourTitle(color);
}

void CorvaneRoundedButtonView::recolourTitle(const std::optional<QColor>& color) {
  ColorUtils::setButtonColorForButton(color, this);
}

// The first key is only stored, and the caller loads the sheet afterwards, as the constructor
// does. From the second key on, the properties below are emptied and loaded again. They must be
// emptied because loading skips those that have a value, so values set by hand are lost here too.
void CorvaneRoundedButtonView::setStyleSheetKey(const QString& key) {
  setProperty(QBStyleSheet::kStyleSheetKeyProperty, key);
  if (!hadStyleSheetKey_) {
    hadStyleSheetKey_ = true;
    return;
  }
  buttonBackgroundColor.reset();
  buttonHoverBackgroundColor.reset();
  buttonLineColor_.reset();
  buttonLeftMargin.reset();
  buttonRightMargin.reset();
  buttonRoundedCornerRadius.reset();
  buttonTextVerticalOffset.reset();
  buttonTextToImagePadding.reset();
  buttonTextFont.reset();
  buttonTextSize.reset();
  buttonDefaultTextColor_.reset();
  buttonHoverTextColor.reset();
  buttonBorderWidth.reset();
  loadPropertiesFromStyleSheet();
  updateLayers();
}

void CorvaneRoundedButtonView::loadPropertiesFromStyleSheet() {
  styleSheet_ = QBStyleSheet::styleSheetForView(this);
  if (styleSheet_) {
    const QBStyleSheet& s = *styleSheet_;
    // Writes only into an empty property, so a value set by the caller beats the sheet.
    auto fill = [](auto& mine, const auto& theirs) {
      if (!mine) mine = theirs;
    };
    fill(buttonBackgroundColor, s.buttonDefaultBackground());
    fill(buttonHoverBackgroundColor, s.buttonHoverBackground());
    fill(buttonLineColor_, s.buttonBorderColor());
    fill(buttonLeftMargin, s.buttonLeftMargin());
    fill(buttonRightMargin, s.buttonRightMargin());
    fill(buttonRoundedCornerRadius, s.elementCornerRadius());
    fill(buttonTextVerticalOffset, s.buttonTextVerticalOffset());
    fill(buttonTextToImagePadding, s.buttonTextToImagePadding());
    fill(buttonTextFont, s.textFontName());
    fill(buttonTextSize, s.buttonFontSize());
    // Goes through the setter so that the present title is recoloured as well as the value stored.
    if (!buttonDefaultTextColor_ && s.buttonDefaultTextColor()) setButtonDefaultTextColor(s.buttonDefaultTextColor());
    if (!buttonHoverTextColor && s.buttonHighlightTextColor()) buttonHoverTextColor = s.buttonHighlightTextColor();
    if (!buttonBorderWidth && s.buttonBorderWidth()) buttonBorderWidth = s.buttonBorderWidth();
  }
  if (buttonTextSize) setFont(corv::ui::fontWithNameOrDefault(buttonTextFont, *buttonTextSize));
  // A disabled button takes the sheet's disabled colour and leaves buttonDefaultTextColor_
  // untouched, ready for when it is enabled again.
  if (isEnabled()) {
    if (buttonDefaultTextColor_) recolourTitle(buttonDefaultTextColor_);
  } else {
    recolourTitle(styleSheet_ ? styleSheet_->buttonDisabledTextColor() : std::nullopt);
  }
}

// Dresses a plain string in the look of the present title. The attributes of that title's first
// character are spread over the whole new string, so a title with mixed styles becomes uniform.
AttributedString CorvaneRoundedButtonView::builtTitle(const QString& title) const {
  const bool upper = styleSheet_ && styleSheet_->buttonTextUppercase();
  AttributedString built(upper ? title.toUpper() : title);
  if (!attributedTitle_.isEmpty()) built.setAttributes(0, built.length(), attributedTitle_.attributesAt(0));
  // A first title has no colour to take over: it gets the colour of the button's state.
  if (!built.attributesAt(0).foregroundColor) {
    corv::ui::TextAttributes colour;
    colour.foregroundColor =
        isEnabled() ? buttonDefaultTextColor_ : (styleSheet_ ? styleSheet_->buttonDisabledTextColor() : std::nullopt);
    built.addAttributes(colour);
  }
  return built;
}

void CorvaneRoundedButtonView::setTitle(const QString& title) {
  const AttributedString built = builtTitle(title);
  setText(built.string());
  setAttributedTitle(built);
}

// Font and kerning are put over the whole title, replacing those it came with. The sheet's own
// text attributes are added last so that they win over both. The layout is redone because the text
// size may have changed.
void CorvaneRoundedButtonView::setAttributedTitle(const AttributedString& title) {
  AttributedString copy =
      styleSheet_ && styleSheet_->buttonTextUppercase() ? CorvaneAdditions::uppercase(title) : title;
  corv::ui::TextAttributes whole;
  // Without a font or kerning from the look, the default font and no kerning.
  whole.font = corv::ui::fontWithNameOrDefault(buttonTextFont, buttonTextSize.value_or(0));
  whole.kerning = styleSheet_ ? styleSheet_->elementKerningValue().value_or(0) : 0;
  copy.addAttributes(whole);
  if (styleSheet_ && styleSheet_->buttonTextAttributes()) copy.addAttributes(*styleSheet_->buttonTextAttributes());
  attributedTitle_ = copy;
  setText(copy.string());
  updateGeometry();
  updateLayers();
}

void CorvaneRoundedButtonView::setImage(const std::optional<QPixmap>& image) {
  // The button keeps its own copy besides the one in the face, because the layout and the width
  // read image_ while the faces trade places.
  image_ = image;
  main_->image = image;
  updateGeometry();
  updateLayers();
}

void CorvaneRoundedButtonView::setHoveredImage(const std::optional<QPixmap>& image) {
  hoveredImage_ = image;
  main_->hoveredImage = image;
  // A repaint is enough, since the hovered picture is drawn in the frame of the normal one.
  update();
}

void CorvaneRoundedButtonView::setBadge(const std::optional<QPixmap>& badge) {
  badge_ = badge;
  main_->badge = badge;
  updateGeometry();
  updateLayers();
}

void CorvaneRoundedButtonView::setShowBadge(bool show) {
  showBadge_ = show;
  updateGeometry();
  updateLayers();
}

// Takes the title as an argument so that an incoming title can be measured while the old one is
// still shown.
corv::ui::FaceLayoutInput CorvaneRoundedButtonView::faceLayoutInput(const AttributedString& text) const {
  corv::ui::FaceLayoutInput in;
  in.bounds = {double(width()), double(height())};
  const QSizeF textSize = text.size();
  in.text = {textSize.width(), textSize.height()};
  in.image = sizeOf(image_);
  in.badge = sizeOf(badge_);
  in.showBadge = showBadge_;
  in.leftMargin = buttonLeftMargin.value_or(0);
  in.padding = buttonTextToImagePadding.value_or(0);
  // The sheets' vertical offset lifts a title out of AppKit's line box; Qt's line box already
  // sets the capitals in its middle, so the title's box is centred as it is (lifted, the
  // titles stood in the top of their buttons).
  in.textVerticalOffset = 0;
  in.autoResize = buttonAutoResize;
  in.imagePosition = imagePosition;
  return in;
}

void CorvaneRoundedButtonView::layOutFace(ButtonFacadeLayer& face, const AttributedString& text) {
  const auto layout = corv::ui::roundedButtonFaceLayout(faceLayoutInput(text));
  // Without a layout the face keeps its earlier text and frames together, so the two never
  // disagree.
  if (!layout) return;
  face.text = text;
  face.textFrame = layout->text;
  // With no picture in the layout the old frame stays, and paintEvent skips it because there is no
  // pixmap to draw.
  if (layout->image) face.imageFrame = *layout->image;
  face.badgeFrame = layout->badge;
}

// Call this after any change to size, title, picture or colour. A disabled button without a
// disabled colour keeps the background and border it had; with one, both take that colour, so the
// border blends in.
void CorvaneRoundedButtonView::updateLayers() {
  if (isEnabled()) {
    background_ = hovering_ ? buttonHoverBackgroundColor : buttonBackgroundColor;
    border_ = buttonLineColor_;
  } else if (buttonDisabledBackgroundColor) {
    background_ = border_ = buttonDisabledBackgroundColor;
  }
  if (spinner_) spinner_->setGeometry(spinnerFrame());
  layOutFace(*main_, attributedTitle_);
  update();
}

double CorvaneRoundedButtonView::intrinsicWidth() const {
  // An empty value tells the width calculation that there is no picture, which is different from a
  // picture of width 0.
  std::optional<double> imageWidth;
  if (image_) imageWidth = image_->deviceIndependentSize().width();
  return corv::ui::roundedButtonIntrinsicWidth(attributedTitle_.size().width(), buttonLeftMargin.value_or(0),
                                               buttonRightMargin.value_or(0), imageWidth,
                                               buttonTextToImagePadding.value_or(0));
}

QSize CorvaneRoundedButtonView::sizeHint() const {
  // Rounded up so that a width of 80.2 gets 81 and the text is not cut. A button without a height
  // yet asks for 30.
  return QSize(static_cast<int>(std::ceil(intrinsicWidth())), height() > 0 ? height() : 30);
}

void CorvaneRoundedButtonView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange) {
    const bool enabled = isEnabled();
    recolourTitle(styleSheet_ ? (enabled ? styleSheet_->buttonDefaultTextColor() : styleSheet_->buttonDisabledTextColor())
                              : std::nullopt);
    updateLayers();
    // Tracking is refreshed on enabling only. Disabling leaves it on, so hovering_ goes on
    // following the pointer and updateLayers picks the right background when the button is enabled
    // again.
    if (enabled) updateTrackingAreas();
  }
  QAbstractButton::changeEvent(event);
}

void CorvaneRoundedButtonView::updateTrackingAreas() { tracking_ = isEnabled(); }

void CorvaneRoundedButtonView::crossFade(bool toHovered) {
  if (!hoveredImage_) return;
  fade_.stop();
  // Starts at the present opacity, so a pointer that leaves when the hovered picture is at 0.4
  // fades it from 0.4 to 0 without a jump. Without a hovered picture nothing fades, or the normal
  // one would vanish.
  fade_.setStartValue(main_->hoveredImageOpacity);
  fade_.setEndValue(toHovered ? 1.0 : 0.0);
  fade_.start();
}

void CorvaneRoundedButtonView::enterEvent(QEnterEvent* event) {
  QAbstractButton::enterEvent(event);
  if (!tracking_) return;
  // Recorded before the enabled check, so that a disabled button still knows the pointer is over
  // it.
  hovering_ = true;
  if (hoverable) setCursor(Qt::PointingHandCursor);
  if (!isEnabled()) return;
  crossFade(true);
  background_ = buttonHoverBackgroundColor;
  recolourTitle(buttonHoverTextColor);
  update();
}

void CorvaneRoundedButtonView::leaveEvent(QEvent* event) {
  QAbstractButton::leaveEvent(event);
  if (!tracking_) return;
  hovering_ = false;
  mouseExited();
}

void CorvaneRoundedButtonView::mouseExited() {
  if (!isEnabled()) return;
  crossFade(false);
  background_ = buttonBackgroundColor;
  recolourTitle(buttonDefaultTextColor_);
  update();
}

void CorvaneRoundedButtonView::hideEvent(QHideEvent* event) {
  QAbstractButton::hideEvent(event);
  // Puts the resting look back without waiting for a leave event, so the button does not come back
  // looking hovered.
  mouseExited();
}

void CorvaneRoundedButtonView::mousePressEvent(QMouseEvent* event) {
  // Taken before the base handler, which emits pressed(); a slot that asks for the elapsed time
  // then gets the one for this press.
  timeButtonPressed_ = corv::ui::UIClock::of(*this).now();
  QAbstractButton::mousePressEvent(event);
}

// Seconds since the latest press, or 0 before the first one. Releasing the button does not reset
// it, so the value goes on growing.
double CorvaneRoundedButtonView::timeButtonWasPressed() const {
  if (!timeButtonPressed_) return 0;
  return std::chrono::duration<double>(corv::ui::UIClock::of(*this).now() - *timeButtonPressed_).count();
}

void CorvaneRoundedButtonView::startSpinning() {
  preSpinStateBackgroundColor_ = buttonBackgroundColor;
  background_ = QColor(43, 45, 46);
  // Hides title and pictures together, because paintEvent skips a face of opacity 0. Background
  // and border are painted apart from the faces and stay.
  main_->opacity = 0;
  spinner_->start();
  updateLayers();
}

void CorvaneRoundedButtonView::stopSpinning() {
  spinner_->stop();
  background_ = preSpinStateBackgroundColor_;
  main_->opacity = 1;
  updateLayers();
}

void CorvaneRoundedButtonView::animateToNewTitle(const QString& title, const std::optional<QPixmap>& image,
                                                 bool slideUp) {
  // A request made during a slide is dropped and not queued.
  if (buttonIsAnimating_) return;
  // Letter case is ignored because the sheet may have changed the shown title to capitals: asking
  // for "Save" while "SAVE" is shown does nothing. The picture is not compared, so a new picture
  // with the same title is not taken here.
  if (title.compare(text(), Qt::CaseInsensitive) == 0 ||
      title.compare(attributedTitle_.string(), Qt::CaseInsensitive) == 0)
    return;
  buttonIsAnimating_ = true;
  const AttributedString newTitle = builtTitle(title);
  transitional_->image = image;
  layOutFace(*transitional_, newTitle);
  // With slideUp and a height of 30, d is -30: the incoming face starts at y 30 and ends at 0
  // while the old one goes from 0 to -30. Without slideUp the signs are reversed. The faces stay
  // exactly one height apart.
  const double d = slideUp ? -double(height()) : double(height());
  transitional_->position = {main_->position.x, -d};
  transitional_->hidden = false;
  // Both faces move by d over the transition: the old one out, the new one in.
  const corv::ui::Point mainFrom = main_->position, transitionalFrom = transitional_->position;
  auto moveFaces = [this, mainFrom, transitionalFrom, d](const QVariant& progress) {
    const double t = progress.toDouble();
    main_->position = {mainFrom.x, mainFrom.y + d * t};
    transitional_->position = {transitionalFrom.x, transitionalFrom.y + d * t};
  };
  // Drops all connections from the slide to this button, including the finished handler of the
  // last run. If they stayed, each new title would add another handler, and two of them would swap
  // the faces back.
  slide_.disconnect(this);
  connect(&slide_, &QVariantAnimation::valueChanged, this, [this, moveFaces](const QVariant& v) {
    moveFaces(v);
    update();
  });
  QPointer<CorvaneRoundedButtonView> self(this);
  connect(&slide_, &QVariantAnimation::finished, this, [self, newTitle, image, d] {
    if (!self) return;
    // Has to come first: setAttributedTitle and setImage below write to main_, which must already
    // be the face that slid in.
    std::swap(self->main_, self->transitional_);
    self->main_->position = {0, 0};
    self->transitional_->position = {0, d};
    self->transitional_->hidden = true;
    self->setText(newTitle.string());
    self->setAttributedTitle(newTitle);
    self->setImage(image);
    // The face that comes in shows its picture as the button stands now: it kept the cross-
    // fade of its last turn (a hovered face left with its picture faded out), and the
    // hovered picture went to the face shown when it was given.
    self->main_->hoveredImage = self->hoveredImage_;
    const bool hovered = self->hovering_ && self->hoveredImage_;
    // A running fade writes to main_, now the other face, and would overwrite the opacities set
    // next.
    self->fade_.stop();
    self->main_->hoveredImageOpacity = hovered ? 1 : 0;
    self->main_->imageOpacity = hovered ? 0 : 1;
    self->buttonIsAnimating_ = false;
    self->update();
  });
  slide_.start();
}

void CorvaneRoundedButtonView::resizeEvent(QResizeEvent* event) {
  QAbstractButton::resizeEvent(event);
  updateLayers();
}

void CorvaneRoundedButtonView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const double h = height();
  const double radius = buttonRoundedCornerRadius.value_or(0);
  const double borderWidth = buttonBorderWidth.value_or(0);
  QPainterPath outline;
  outline.addRoundedRect(QRectF(rect()), radius, radius);
  if (background_) painter.fillPath(outline, *background_);
  // Keeps the sliding faces inside the rounded outline, so the part that has moved beyond the
  // button is not seen.
  painter.setClipPath(outline);
  for (const ButtonFacadeLayer* face : {main_.get(), transitional_.get()}) {
    if (face->hidden || face->opacity <= 0) continue;
    painter.save();
    painter.setOpacity(face->opacity);
    // Positions count upwards and the painter counts downwards, hence the minus sign.
    painter.translate(face->position.x, -face->position.y);
    face->text.draw(painter, toQt(face->textFrame, h));
    auto drawImage = [&](const std::optional<QPixmap>& image, const Rect& frame, double opacity) {
      if (!image || opacity <= 0) return;
      // The opacities multiply: a picture at 0.4 on a face at 0.5 is drawn at 0.2. Each call sets
      // the value afresh, so one picture's opacity does not reach the next.
      painter.setOpacity(face->opacity * opacity);
      painter.drawPixmap(toQt(frame, h), *image, QRectF());
    };
    drawImage(face->image, face->imageFrame, face->imageOpacity);
    drawImage(face->hoveredImage, face->imageFrame, face->hoveredImageOpacity);
    drawImage(face->badge, face->badgeFrame, 1);
    drawImage(face->otherImage, face->otherImageFrame, 1);
    drawImage(face->otherHoveredImage, face->otherImageFrame, face->otherHoveredImageOpacity);
    painter.restore();
  }
  // The border is drawn last and without the clip, so it lies over the faces and its outer edge is
  // not trimmed.
  painter.setClipping(false);
  if (border_ && borderWidth > 0) {
    painter.setPen(QPen(*border_, borderWidth));
    painter.setBrush(Qt::NoBrush);
    // Moving the path in by half the width keeps the whole line in the widget: a border of 2 runs
    // 1 point inside the edge.
    const double half = borderWidth / 2;
    painter.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), radius, radius);
  }
}
