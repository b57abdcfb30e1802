/*
 * Restores a window's stored geometry on construction, then watches the window's events and stores
 * the geometry again on each close. The defaults are held by reference and must outlive the
 * keeper, while the window is tracked by a QPointer and may go first.
 */
#include "Mac/PreferencePane/Helpers/WindowFrameKeeper.h"

#include <QEvent>

#include "Mac/PaneLog/PaneLog.h"
#include "Platform/defaults/UserDefaults.h"

namespace prefpane {

namespace {
constexpr const char* kTag = "PrefsPane";
}

WindowFrameKeeper::WindowFrameKeeper(QWidget& window, defaults::UserDefaults& hostDefaults)
    : window_(&window), defaults_(hostDefaults) {
  restore();
  window.installEventFilter(this);
}

void WindowFrameKeeper::restore() {
  const std::optional<plist::Value> stored = defaults_.object(kWindowFrameKey);
  // A stored value of another type gives null here and is treated like no stored frame.
  const plist::Data* frame = stored ? stored->asData() : nullptr;
  if (frame && !frame->empty()) {
    const QByteArray bytes(reinterpret_cast<const char*>(frame->data()), static_cast<qsizetype>(frame->size()));
    if (!window_->restoreGeometry(bytes)) paneLog(kTag, 0, "the window's stored frame cannot be read; it opens at its own size");
  }
  // Never smaller than what the content needs (a stored frame may come from a smaller layout).
  window_->resize(frame ? window_->size().expandedTo(window_->minimumSizeHint())
                        : window_->size().expandedTo(window_->sizeHint()));
}

void WindowFrameKeeper::save() {
  // The QPointer turns null once the window is destroyed, which makes a late save() do nothing.
  if (!window_) return;
  const QByteArray bytes = window_->saveGeometry();
  defaults_.set(kWindowFrameKey, plist::Value(plist::Data(bytes.begin(), bytes.end())));
}

bool WindowFrameKeeper::eventFilter(QObject* watched, QEvent* event) {
  // Saved before the window handles the close, while its geometry is still current. The event is
  // then passed on, so closing goes ahead as usual.
  if (watched == window_ && event->type() == QEvent::Close) save();
  return QObject::eventFilter(watched, event);
}

}  // namespace prefpane
