// A window for the tests' compositors: a plain Qt window whose application id (the Wayland
// app_id, Qt's desktop file name) is the first argument. It stays until it is ended.

#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>

namespace {

class PlainWindow final : public QRasterWindow {
 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRect(QPoint(), size()), Qt::white); }
};

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  if (argc > 1) QGuiApplication::setDesktopFileName(QString::fromLocal8Bit(argv[1]));
  PlainWindow window;
  window.setTitle(QGuiApplication::desktopFileName());
  window.resize(200, 120);
  window.show();
  return application.exec();
}
