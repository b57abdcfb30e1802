// Draws the controls' named images (radio marks, check boxes, chevrons) at 1x and 2x
// into a folder: corv-uicontrols-images <folder>. The PNGs in images/ come from here.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdlib>
#include <functional>

namespace {

// Paints small control images in code and saves each as two PNG files, one at single and one at
// double size. The drawing functions work in points and know nothing of the scale; write() makes
// the canvas, scales the painter and calls them. main() pairs the file names with drawings and
// colours and turns the results into the exit code.
const QColor kWhite(255, 255, 255), kCiano(1, 234, 209), kGray(88, 90, 91), kBlack(0, 0, 0);

using Drawing = std::function<void(QPainter&)>;

// The pen is 1.5 wide and centred on the path, so the ring reaches from 1 to 15 and leaves a
// margin of 1 in the 16-point image. The dot runs from 4.5 to 11.5 and shares the centre at 8.
void radio(QPainter& p, const QColor& ring, std::optional<QColor> dot) {
  p.setPen(QPen(ring, 1.5));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QRectF(1.75, 1.75, 12.5, 12.5));
  if (dot) {
    p.setPen(Qt::NoPen);
    p.setBrush(*dot);
    p.drawEllipse(QRectF(4.5, 4.5, 7, 7));
  }
}

void box(QPainter& p, const QColor& outline, bool checked) {
  // A checked box is filled and has no outline, so the outline colour is not used. The fill from 1
  // to 15 ends where the stroke of an empty box does, and both look equally large.
  if (checked) {
    p.setPen(Qt::NoPen);
    p.setBrush(kCiano);
    p.drawRoundedRect(QRectF(1, 1, 14, 14), 2, 2);
    QPainterPath tick;
    tick.moveTo(4, 8.5);
    tick.lineTo(7, 11.5);
    tick.lineTo(12, 5);
    p.setPen(QPen(kBlack, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
    return;
  }
  p.setPen(QPen(outline, 1.5));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(1.75, 1.75, 12.5, 12.5), 2, 2);
}

void chevron(QPainter& p, const QColor& colour) {
  QPainterPath path;
  path.moveTo(2, 1.5);
  path.lineTo(6.5, 6);
  path.lineTo(2, 10.5);
  p.setPen(QPen(colour, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
}

// Stops at the first file that cannot be saved, so the small image may exist without the large
// one.
bool write(const QString& folder, const QString& name, QSize points, const Drawing& draw) {
  for (int scale : {1, 2}) {
    QImage image(points * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // A 16-point mark gets 32 by 32 pixels at double size, and the shapes are drawn anew at that
    // size, not enlarged from the small image.
    painter.scale(scale, scale);
    draw(painter);
    painter.end();
    const QString file = folder + "/" + name + (scale == 2 ? "@2x.png" : ".png");
    if (!image.save(file, "PNG")) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before the application object, which picks its platform when it is made. With
  // "offscreen" the tool runs without a display.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication application(argc, argv);
  // Checked after the application is made, because Qt takes the options it knows out of argc and
  // argv.
  if (argc != 2) return 2;
  const QString folder = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(folder);
  const QSize mark(16, 16), arrow(8, 12);
  bool ok = true;
  // The &= does not cut the evaluation short, so after a failure the remaining images are still
  // drawn and the exit code is 1.
  ok &= write(folder, "RadioButton-Unchecked", mark, [](QPainter& p) { radio(p, kWhite, std::nullopt); });
  ok &= write(folder, "RadioButton-Checked", mark, [](QPainter& p) { radio(p, kCiano, kCiano); });
  ok &= write(folder, "RadioButtonHover", mark, [](QPainter& p) { radio(p, kCiano, std::nullopt); });
  ok &= write(folder, "empty-checkbox", mark, [](QPainter& p) { box(p, kWhite, false); });
  ok &= write(folder, "empty-checkbox-hover", mark, [](QPainter& p) { box(p, kCiano, false); });
  ok &= write(folder, "check-box", mark, [](QPainter& p) { box(p, kCiano, true); });
  ok &= write(folder, "rightWhite-chevron", arrow, [](QPainter& p) { chevron(p, kWhite); });
  ok &= write(folder, "right_Chevron", arrow, [](QPainter& p) { chevron(p, kCiano); });
  ok &= write(folder, "rightWhite-chevron-disabled", arrow, [](QPainter& p) { chevron(p, kGray); });
  return ok ? 0 : 1;
}
