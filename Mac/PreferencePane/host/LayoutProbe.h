#pragma once
// What the window's tests read of its layout from outside the process: when the variable
// CORV_BRIVEL_LAYOUT_PROBE names a folder, each file "request" that appears there (holding a
// request number) is taken away and answered with "<folder>/layout.json" (written
// atomically, carrying that number as its sequence) describing every visible top-level window and each of
// its visible widgets as laid out now: class, object name, text, frame and parent's frame
// in window coordinates, whether it fills its background, the part left visible by its ancestors, its centre on the screen,
// and which widget QApplication::widgetAt finds there, and whether a text fits its box (a
// label's lines, a wrapping field's lines, a button's title with room on both sides), and,
// for a widget that ignores clicks for a while after one, whether that while has passed.
// Without the variable nothing is installed.
//
// Main thread.

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <memory>

class QFileSystemWatcher;

namespace brivel {

class LayoutProbe final : public QObject {
 public:
  static constexpr const char* kFolderVariable = "CORV_BRIVEL_LAYOUT_PROBE";
  static constexpr const char* kReportName = "layout.json";
  static constexpr const char* kRequestName = "request";

  // The probe the environment asks for, or null.
  static std::unique_ptr<LayoutProbe> fromEnvironment();
  ~LayoutProbe() override;

  // The report of the windows shown now.
  static QJsonObject describe(int sequence);

 private:
  explicit LayoutProbe(QString folder);
  void answer();

  QString folder_;
  QFileSystemWatcher* watcher_ = nullptr;
};

}  // namespace brivel
