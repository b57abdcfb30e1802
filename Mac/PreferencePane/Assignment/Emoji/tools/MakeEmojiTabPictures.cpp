// Draws the emoji picker's tab bar pictures into a folder: for each group's picture name N,
// N.png (the group's emoji dimmed), N_Selected.png (full, over a cyan bar) and N_Hover.png
// (full), with the colour emoji font.
//
// usage: corv-emoji-tab-pictures OUTPUT_DIR

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSaveFile>

#include <cstdio>

namespace {

// Renders each group's emoji in three looks that differ only in opacity and the bar, and writes
// each as a PNG named after the group. The application object has to exist before any drawing, as
// the fonts depend on it. The run ends at the first failure, with exit code 1 for a folder or file
// and 2 for wrong arguments.
struct TabPicture {
  const char* name;
  const char* emoji;  // UTF-8
};

constexpr TabPicture kPictures[] = {
    {"Smileys _ Emotion", "\xF0\x9F\x98\x80"}, {"People _ Body", "\xF0\x9F\x91\x8B"},
    {"Animals _ Nature", "\xF0\x9F\x90\xBB"},  {"Food", "\xF0\x9F\x8D\x94"},
    {"Travel", "\xF0\x9F\x9A\x97"},            {"Activities", "\xE2\x9A\xBD"},
    {"Objects", "\xF0\x9F\x92\xA1"},           {"Symbols", "\xF0\x9F\x94\xA3"},
    {"Flags", "\xF0\x9F\x8F\x81"},
};

enum class Look { kNormal, kSelected, kHover };

QImage draw(const QString& emoji, Look look) {
  QImage image(40, 32, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // Painted before the opacity is set. The bar fills the bottom three rows, 29 + 3 = 32, and is
  // centred, 6 + 28 + 6 = 40.
  if (look == Look::kSelected) painter.fillRect(QRect(6, 29, 28, 3), QColor::fromRgbF(0.0f, 0.918f, 0.916f));
  painter.setOpacity(look == Look::kNormal ? 0.55 : 1.0);
  QFont font("Noto Color Emoji");
  font.setPixelSize(20);
  painter.setFont(font);
  painter.drawText(QRect(0, 0, 40, 28), Qt::AlignCenter, emoji);
  return image;
}

bool save(const QImage& image, const QString& path) {
  // QSaveFile replaces the target only in commit(), so a failed write leaves an existing picture
  // as it was.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG")) return false;
  return file.commit();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: corv-emoji-tab-pictures OUTPUT_DIR\n");
    return 2;
  }
  // Has to come before the application is made, which picks its platform then; offscreen needs no
  // display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  if (!QDir().mkpath(folder.path())) return 1;
  for (const TabPicture& picture : kPictures) {
    const QString emoji = QString::fromUtf8(picture.emoji);
    const QString base = folder.filePath(QString::fromUtf8(picture.name));
    if (!save(draw(emoji, Look::kNormal), base + ".png") || !save(draw(emoji, Look::kSelected), base + "_Selected.png") ||
        !save(draw(emoji, Look::kHover), base + "_Hover.png")) {
      std::fprintf(stderr, "corv-emoji-tab-pictures: cannot write %s\n", qPrintable(base));
      return 1;
    }
  }
  return 0;
}
