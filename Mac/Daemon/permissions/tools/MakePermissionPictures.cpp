// Makes the permissions window's pictures: for each prompt, "<name>.png" in the folder
// given, a sketch of the desktop settings' page where the grant is given, with the two
// programs to switch on (the agent and the settings window) switched on. Run by the build
// on Qt's offscreen platform.

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <cstdio>
#include <filesystem>

#include "Mac/Daemon/permissions/QBUserPermissionsWindowController.h"

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 232;
const QColor kPanel(38, 38, 42);
const QColor kHeader(56, 56, 62);
const QColor kRow(48, 48, 54);
const QColor kText(236, 236, 240);
const QColor kSwitchOn(1, 234, 209);  // the brand cyan of the window's titles

// A settings row: the program's tile, its name and a switch turned on.
void drawRow(QPainter& painter, int top, const QString& name) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(kRow);
  painter.drawRoundedRect(QRectF(20, top, kWidth - 40, 52), 8, 8);
  painter.setBrush(QColor(90, 90, 100));
  painter.drawRoundedRect(QRectF(34, top + 12, 28, 28), 6, 6);
  painter.setPen(kText);
  painter.setFont(QFont(QStringLiteral("Sans"), 13));
  painter.drawText(QRectF(76, top, 280, 52), Qt::AlignVCenter | Qt::AlignLeft, name);
  painter.setPen(Qt::NoPen);
  painter.setBrush(kSwitchOn);
  const QRectF track(kWidth - 92, top + 14, 46, 24);
  painter.drawRoundedRect(track, 12, 12);
  painter.setBrush(Qt::white);
  painter.drawEllipse(QRectF(track.right() - 22, track.top() + 2, 20, 20));
}

QImage pictureOf(const agent::QBUserPermissionsWindowController::Picture& picture) {
  QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  QPainterPath panel;
  panel.addRoundedRect(QRectF(0, 0, kWidth, kHeight), 14, 14);
  painter.fillPath(panel, kPanel);
  // The page's title bar: the panel's top, square below.
  painter.setClipPath(panel);
  painter.fillRect(QRectF(0, 0, kWidth, 56), kHeader);
  painter.setClipping(false);
  painter.setPen(kText);
  painter.setFont(QFont(QStringLiteral("Sans"), 15, QFont::Bold));
  painter.drawText(QRectF(24, 0, kWidth - 48, 56), Qt::AlignVCenter | Qt::AlignLeft,
                   QString::fromUtf8(picture.settingsPage));
  drawRow(painter, 80, QStringLiteral("Corv Brivel Daemon"));
  drawRow(painter, 148, QStringLiteral("Corv Brivel"));
  return image;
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
