// Makes the permissions window's pictures: for each prompt, "<name>.png" in the folder
// given, a sketch of what the person does on this system, with no words of any language:
// a terminal with the prompt's command typed (each command of a chain on its own line, in
// type small enough for every line to fit), or, for a prompt without a command, the
// device's plug pulled out and put back in. Run by the build on Qt's offscreen platform.

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <cstdio>
#include <filesystem>

#include "Mac/Daemon/permissions/QBUserPermissionsWindowController.h"
#include "Mac/Daemon/permissions/tools/TerminalPictureLayout.h"

namespace {

constexpr int kWidth = agent::TerminalPictureLayout::kPictureWidth;
constexpr int kHeight = agent::TerminalPictureLayout::kPictureHeight;
const QColor kPanel(24, 24, 28);
const QColor kHeader(56, 56, 62);
const QColor kText(236, 236, 240);
const QColor kBrandCyan(1, 234, 209);  // the window's titles
const QColor kDevice(90, 90, 100);

QImage blankPanel(QPainterPath& panel) {
  QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  panel.addRoundedRect(QRectF(0, 0, kWidth, kHeight), 14, 14);
  return image;
}

// A terminal window: its title bar with the window buttons, the prompt and the command,
// the cursor after it, laid out to fit the picture.
QImage terminalWith(const QString& command) {
  QPainterPath panel;
  QImage image = blankPanel(panel);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.fillPath(panel, kPanel);
  painter.setClipPath(panel);
  painter.fillRect(QRectF(0, 0, kWidth, 36), kHeader);
  painter.setClipping(false);
  painter.setPen(Qt::NoPen);
  for (int i = 0; i < 3; ++i) {
    painter.setBrush(i == 0 ? kBrandCyan : QColor(120, 120, 130));
    painter.drawEllipse(QRectF(16 + i * 22, 12, 12, 12));
  }
  const agent::TerminalPictureLayout layout = agent::TerminalPictureLayout::of(command, QSizeF(kWidth, kHeight));
  if (!layout.fits()) std::fprintf(stderr, "the command does not fit its picture: %s\n", qPrintable(command));
  painter.setFont(layout.font);
  painter.setPen(kBrandCyan);
  painter.drawText(layout.promptBaseline, QStringLiteral("$"));
  painter.setPen(kText);
  for (const agent::TerminalPictureLayout::Line& line : layout.lines) painter.drawText(line.baseline, line.text);
  painter.setPen(Qt::NoPen);
  painter.setBrush(kText);
  painter.drawRect(layout.cursor);
  return image;
}

// An arrow from `from` to `to`, its head at `to`.
void arrow(QPainter& painter, QPointF from, QPointF to) {
  painter.drawLine(from, to);
  const qreal direction = to.x() > from.x() ? -1 : 1;
  painter.drawLine(to, QPointF(to.x() + direction * 12, to.y() - 9));
  painter.drawLine(to, QPointF(to.x() + direction * 12, to.y() + 9));
}

// The computer's port on the left, the device's plug on the right pulled out of it and an
// arrow back in.
QImage plugOutAndIn() {
  QPainterPath panel;
  QImage image = blankPanel(panel);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(panel, kPanel);
  // The computer's side with its port.
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(48, 48, 54));
  painter.drawRoundedRect(QRectF(24, 40, 120, 152), 10, 10);
  painter.setBrush(QColor(10, 10, 12));
  painter.drawRect(QRectF(124, 98, 20, 36));
  // The plug: its metal end and its body, then its cable.
  painter.setBrush(QColor(180, 180, 190));
  painter.drawRect(QRectF(230, 102, 40, 28));
  painter.setBrush(kDevice);
  painter.drawRoundedRect(QRectF(270, 92, 80, 48), 8, 8);
  painter.setPen(QPen(kDevice, 8, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(QPointF(350, 116), QPointF(450, 116));
  // Out, and back in.
  painter.setPen(QPen(kText, 4, Qt::SolidLine, Qt::RoundCap));
  arrow(painter, QPointF(190, 70), QPointF(290, 70));
  painter.setPen(QPen(kBrandCyan, 4, Qt::SolidLine, Qt::RoundCap));
  arrow(painter, QPointF(290, 170), QPointF(164, 170));
  return image;
}

QImage pictureOf(const agent::QBUserPermissionsWindowController::Picture& picture) {
  const std::string command = agent::QBUserPermissionsWindowController::commandToType(picture.prompt);
  return command.empty() ? plugOutAndIn() : terminalWith(QString::fromStdString(command));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  QGuiApplication application(argc, argv);
  const std::filesystem::path folder = argv[1];
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  for (const auto& picture : agent::QBUserPermissionsWindowController::pictures()) {
    const std::filesystem::path file = folder / (std::string(picture.name) + ".png");
    if (!pictureOf(picture).save(QString::fromStdString(file.string()), "PNG")) {
      std::fprintf(stderr, "%s: cannot write %s\n", argv[0], file.c_str());
      return 1;
    }
  }
  return 0;
}
