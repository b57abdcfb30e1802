/*
 * Builds a notice's content from a fixed layout, styles its text, paints its background and turns
 * pointer events into calls on the controller. The constructor makes picture and text labels just
 * where the layout has a place for them, and the setters skip a part that was not made. The style
 * picks the background at each paint but the fonts only when a text is set, so setStyle has to
 * come before setTitle and setInformation. Hovering and clicks count only while the view is
 * clickable.
 */
#include "Mac/Daemon/notices/YMNotificationWindowView.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <optional>
#include <string_view>

#include "Mac/Daemon/notices/YMNotificationWindowController.h"

namespace agent {

namespace {

// The fixed layouts: the window's size and where its parts go (empty: the layout has
// none of that part).
struct Layout {
  std::string_view name;
  QSize size;
  // In the view's own coordinates, as x, y, width, height: the picture-only icon {36, 20, 128,
  // 128} leaves 36 on either side of a 200 wide window and ends at 148, 4 above the text.
  QRect icon, title, information;
};
const Layout kLayouts[] = {
    {"NotificationPictureOnlyWindow", {200, 200}, {36, 20, 128, 128}, {}, {10, 152, 180, 40}},
    {"NotificationWindow", {340, 96}, {16, 16, 64, 64}, {96, 8, 232, 24}, {96, 34, 232, 56}},
    {"NotificationBatteryWarningWindow", {340, 110}, {}, {16, 12, 308, 28}, {16, 44, 308, 56}},
    {"NotificationWindowSlide", {48, 48}, {4, 4, 40, 40}, {}, {}},
};

// The background of each style: corner radius (none: unchanged), colour, and colour
// while clickable and highlighted; kSelection stands for the palette's selection colour.
struct Background {
  std::string_view style;
  std::optional<double> radius;
  QColor normal, hilited;
};
// Compared by value in paintEvent, so no style may use this exact colour as a real one.
const QColor kSelection(0, 0, 0, 1);  // placeholder for the palette's highlight colour
const Background kBackgrounds[] = {
    {"Square", 20, QColor(0, 0, 0, 102), kSelection},
    {"Light Square", 20, QColor(0, 0, 0, 51), kSelection},
    {"Picture Square", 20, QColor(0, 0, 0, 51), kSelection},
    {"Wide", 8, QColor(0, 0, 0, 153), kSelection},
    {"Picture", std::nullopt, Qt::transparent, Qt::transparent},
    {"Quenby Square", std::nullopt, Qt::transparent, Qt::transparent},
    {"Spotlight", std::nullopt, QColor(0, 0, 0, 102), QColor(0, 0, 0, 102)},
    {"NSDebug", 8, QColor(102, 0, 0, 153), QColor(102, 0, 0, 204)},
};
const Background kDefaultBackground{"", 8, QColor(0, 0, 0, 51), QColor(0, 0, 0, 102)};

const Layout* layoutNamed(const std::string& name) {
  for (const Layout& layout : kLayouts)
    if (layout.name == name) return &layout;
  return nullptr;
}

// Matches the whole name, case included; any other style gets the default, so the caller always
// has a background to paint.
const Background& backgroundOf(const std::string& style) {
  for (const Background& b : kBackgrounds)
    if (b.style == style) return b;
  return kDefaultBackground;
}

QLabel* makeField(QWidget* parent, const QRect& where) {
  // An empty rectangle in the layout leaves the field null, which the setters take as "no such
  // part".
  if (where.isNull()) return nullptr;
  auto* label = new QLabel(parent);
  label->setGeometry(where);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  return label;
}

// The brand fonts when installed, else the application's font (the system's unless the
// process sets another) at the same size.
QFont brandFont(const char* family, int points, bool bold) {
  QFont font = QFontDatabase::hasFamily(family) ? QFont(family) : QGuiApplication::font();
  // The sizes are the design's points, one to a device-independent pixel (Qt's points are
  // larger by 96/72, which made the body text overflow its field).
  font.setPixelSize(points);
  font.setBold(bold);
  return font;
}

void styleText(QLabel* field, const QFont& font, const QColor& colour, std::optional<QPointF> shadowOffset,
               double blur) {
  field->setFont(font);
  QPalette palette = field->palette();
  palette.setColor(QPalette::WindowText, colour);
  field->setPalette(palette);
  if (shadowOffset) {
    auto* shadow = new QGraphicsDropShadowEffect(field);
    // Offsets are given upwards; Qt counts down.
    shadow->setOffset(shadowOffset->x(), -shadowOffset->y());
    shadow->setBlurRadius(blur);
    shadow->setColor(Qt::black);
    field->setGraphicsEffect(shadow);
  } else {
    // Removes a shadow set by an earlier call; the label owns its effect and deletes the old one
    // when it is replaced.
    field->setGraphicsEffect(nullptr);
  }
}

const QColor kQuenbyText(47, 49, 50);

}  // namespace

YMNotificationWindowView::YMNotificationWindowView(YMNotificationWindowController& controller,
                                                   const std::string& layoutName)
    : controller_(controller) {
  setObjectName("YMNotificationWindowView");
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_Hover);
  if (const Layout* layout = layoutNamed(layoutName)) {
    resize(layout->size);
    if (!layout->icon.isNull()) {
      fIconView = new QLabel(this);
      fIconView->setGeometry(layout->icon);
      fIconView->setAlignment(Qt::AlignCenter);
      // The picture is stretched to the icon's rectangle whatever its own size, so one that is not
      // square gets distorted.
      fIconView->setScaledContents(true);
    }
    fTitleField = makeField(this, layout->title);
    fInformationField = makeField(this, layout->information);
  } else {
    resize(0, 0);
  }
  // Made for every layout, even an unknown one, because the hover handlers use it without a null
  // check. As the last child it lies above the picture, which it overlaps in the slide layout.
  fCloseWidget = new QLabel(QStringLiteral("\u2715"), this);
  fCloseWidget->setGeometry(4, 4, 16, 16);
  fCloseWidget->hide();
}

void YMNotificationWindowView::setStyle(const std::string& style) {
  _style = style;
  update();
}

void YMNotificationWindowView::setImage(const QPixmap* image) {
  // With no picture given, the one already shown stays.
  if (!image || !fIconView) return;
  fIconView->setPixmap(*image);
}

void YMNotificationWindowView::setTitle(const std::string& text) {
  if (!fTitleField) return;
  fTitleField->setText(QString::fromStdString(text));
  if (_style == "Quenby Square")
    styleText(fTitleField, brandFont("CorvText-Regular", 14, false), kQuenbyText, std::nullopt, 0);
  else
    styleText(fTitleField, brandFont("", 14, true), Qt::white, QPointF(1, -2), 3);
}

void YMNotificationWindowView::setInformation(const std::string* text) {
  if (!text || !fInformationField) return;
  fInformationField->setText(QString::fromStdString(*text));
  // The body's size depends on the style: 11 pixels for these two, 12 for the Quenby style, 24 for
  // the rest, "Square" and "Wide" among them.
  if (_style == "Picture Square" || _style == "Picture")
    styleText(fInformationField, brandFont("", 11, false), Qt::white, QPointF(1, -1.5), 2);
  else if (_style == "Quenby Square")
    styleText(fInformationField, brandFont("CorvText-Light", 12, false), kQuenbyText, std::nullopt, 0);
  else
    styleText(fInformationField, brandFont("", 24, false), Qt::white, QPointF(1, -2), 3);
}

void YMNotificationWindowView::paintEvent(QPaintEvent*) {
  const Background& background = backgroundOf(_style);
  // Both flags are needed: a view made unclickable under the pointer goes back to its normal
  // colour at the next paint.
  QColor colour = (clickable_ && hilited_) ? background.hilited : background.normal;
  if (colour == kSelection) {
    colour = palette().color(QPalette::Highlight);
    colour.setAlphaF(0.8);
  }
  // Fully transparent styles paint nothing here, leaving just the child labels.
  if (colour.alpha() == 0) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  // A style without a radius gets square corners.
  const double radius = background.radius.value_or(0);
  path.addRoundedRect(QRectF(rect()), radius, radius);
  painter.fillPath(path, colour);
}

void YMNotificationWindowView::enterEvent(QEnterEvent*) {
  // The controller is asked only on entering; leaving clears the highlight whatever it would
  // answer by then.
  if (!clickable_ || !controller_.viewShouldHilite()) return;
  hilited_ = true;
  fCloseWidget->show();
  update();
}

void YMNotificationWindowView::leaveEvent(QEvent*) {
  if (!clickable_) return;
  hilited_ = false;
  fCloseWidget->hide();
  update();
  // Comes after the hover state is reset, and is reached only by a clickable view.
  if (willClose_) controller_.willClose();
}

// Acts on the press, not the release, and for any mouse button.
void YMNotificationWindowView::mousePressEvent(QMouseEvent*) {
  if (!clickable_) return;
  hilited_ = false;
  update();
  controller_.clickedNotification();
}

}  // namespace agent
