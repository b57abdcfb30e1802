/*
 * Paints a coloured capsule with a label and, unless hidden, a connection icon to the left of
 * centre. The setters work out the fill, icon name and text origin beforehand and ask for a
 * repaint; paintEvent only reads them. The text origin depends on the label, the widget's size and
 * the icon's presence, so a change to one of these has to renew it.
 */
#include "Mac/PreferencePane/Pages/Hopline/HoprLabelView.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "Mac/CorvUIControls/FontLookup.h"
#include "Mac/CorvUIControls/QBStyleSheet.h"
#include "Mac/PreferencePane/Assignment/AssignmentPictures.h"
#include "Mac/PreferencePane/Helpers/PrefDeviceModel.h"

namespace prefpane {

namespace {

// The capsule's colours.
struct CapsuleColours {
  QColor setup;
  QColor enabled;
  QColor disabled;
};
const CapsuleColours& capsuleColours() {
  static const CapsuleColours colours{QColor(179, 179, 179), QColor(1, 234, 209), QColor(130, 131, 132)};
  return colours;
}

constexpr std::int64_t kConnected = 1;
constexpr std::int64_t kDisconnected = 2;

int roundHalfAway(double value) { return static_cast<int>(std::lround(value)); }

}  // namespace

// The setup colour shows until the first setEnabled call, although enabled_ already starts as
// true.
HoprLabelView::HoprLabelView(const PaneResources& resources, QWidget* parent)
    : QWidget(parent), resources_(resources), fill_(capsuleColours().setup) {
  const auto sheet = QBStyleSheet::styleSheetForKey("defaultStyleSheet");
  font_ = corv::ui::fontWithNameOrDefault(sheet ? sheet->textFontName() : std::nullopt, kTextPointSize);
}

void HoprLabelView::setEnabled(bool enabled) {
  enabled_ = enabled;
  fill_ = enabled ? capsuleColours().enabled : capsuleColours().disabled;
  // Passes the unchanged bus type again because the icon also depends on enabled_; this call
  // requests the repaint too.
  setBusType(busType_);
}

void HoprLabelView::setBusType(std::int32_t busType) {
  busType_ = busType;
  if (!logoHidden_)
    iconName_ = PrefDeviceModel::connectionStateImage(enabled_ ? kConnected : kDisconnected, busType, true);
  update();
}

void HoprLabelView::setLabel(const QString& label) {
  label_ = label;
  placeText();
  update();
}

void HoprLabelView::hideBluetoothLogo() {
  // Hiding is one-way, and this return keeps the shift from being taken off twice.
  if (logoHidden_) return;
  logoHidden_ = true;
  iconName_.clear();
  textPosition_.rx() -= kIconTextShift;
  update();
}

void HoprLabelView::placeText() {
  const QFontMetrics metrics(font_);
  const double textWidth = metrics.horizontalAdvance(label_);
  const double textHeight = metrics.height();
  // A label 40 wide in a capsule 100 wide starts at 30 + 10 = 40 with the icon, or at 30 without
  // it.
  const double centre = (width() - textWidth) / 2 + (logoHidden_ ? 0 : kIconTextShift);
  // The bottom-up origin one point below the centre is, top-down, one point above it.
  const int bottom = roundHalfAway((height() - textHeight) / 2) - 1;
  textPosition_ = QPoint(roundHalfAway(centre), height() - bottom - static_cast<int>(textHeight));
}

void HoprLabelView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeText();
}

void HoprLabelView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const double r = height() / 2.0;
  QPainterPath capsule;
  capsule.addRoundedRect(QRectF(rect()), r, r);
  painter.fillPath(capsule, fill_);
  if (!iconName_.empty()) {
    // A picture that is missing or has no height is skipped, which also protects the division
    // below.
    if (const auto icon = windowPictureNamed(resources_, iconName_, devicePixelRatioF() > 1.0); icon && icon->height() > 0) {
      // Keeps the picture's proportions: 20 by 30 pixels become 10 by 15 points.
      const double w = kIconHeight * icon->width() / icon->height();
      painter.drawPixmap(QRectF(width() / 2.0 - 10 - w / 2, r - kIconHeight / 2, w, kIconHeight), *icon,
                         QRectF(icon->rect()));
    }
  }
  painter.setFont(font_);
  painter.setPen(Qt::black);
  painter.drawText(QRect(textPosition_, QFontMetrics(font_).size(0, label_)), label_);
}

}  // namespace prefpane
