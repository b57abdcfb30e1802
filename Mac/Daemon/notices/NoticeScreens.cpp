/*
 * Reports the screens in placement coordinates and tells observers when their arrangement changes.
 * Qt's signals all end in screensChanged(), which passes on no details, so an observer asks
 * screens() again for the new state.
 */
#include "Mac/Daemon/notices/NoticeScreens.h"

#include <QGuiApplication>
#include <QScreen>

namespace agent {

NoticeScreens::ObserverId NoticeScreens::observeChanges(std::function<void()> observer) {
  // Ids only grow, and the map is sorted by id, so observers are told in the order they
  // registered.
  observers_[++lastId_] = std::move(observer);
  return lastId_;
}

void NoticeScreens::stopObserving(ObserverId id) { observers_.erase(id); }

void NoticeScreens::screensChanged() {
  // An observer may remove itself or another one while it is told.
  std::vector<ObserverId> ids;
  // Works from a list of ids, looked up again before each call; an observer added meanwhile waits
  // for the next change.
  for (const auto& [id, observer] : observers_) ids.push_back(id);
  for (ObserverId id : ids)
    if (auto it = observers_.find(id); it != observers_.end()) {
      // A copy, because an observer that removes itself would otherwise destroy the function while
      // it runs.
      const std::function<void()> observer = it->second;
      observer();
    }
}

namespace {
NoticeRect fromQt(const QRect& r, double firstHeight) {
  return notice_placement::flipped(NoticeRect{double(r.x()), double(r.y()), double(r.width()), double(r.height())},
                                   firstHeight);
}
}  // namespace

QtNoticeScreens::QtNoticeScreens() : context_(std::make_unique<QObject>()) {
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (!app) return;  // no windows without Qt's application: nothing to place
  QObject* context = context_.get();
  auto watch = [this, context](QScreen* screen) {
    QObject::connect(screen, &QScreen::geometryChanged, context, [this] { screensChanged(); });
    QObject::connect(screen, &QScreen::availableGeometryChanged, context, [this] { screensChanged(); });
  };
  for (QScreen* screen : QGuiApplication::screens()) watch(screen);
  QObject::connect(app, &QGuiApplication::screenAdded, context, [this, watch](QScreen* screen) {
    // Screens added later need their own connections, or their geometry changes would go
    // unnoticed.
    watch(screen);
    screensChanged();
  });
  QObject::connect(app, &QGuiApplication::screenRemoved, context, [this] { screensChanged(); });
  QObject::connect(app, &QGuiApplication::primaryScreenChanged, context, [this] { screensChanged(); });
}

// Defined here because the header only declares QObject, and deleting context_ needs the full
// type.
QtNoticeScreens::~QtNoticeScreens() = default;

std::vector<NoticeScreen> QtNoticeScreens::screens() const {
  std::vector<NoticeScreen> out;
  QScreen* primary = QGuiApplication::primaryScreen();
  if (!primary) return out;
  QList<QScreen*> all = QGuiApplication::screens();
  // Moves the primary screen to the front, as callers rely on the first entry, and its height is
  // the axis for flipping all of them.
  all.removeAll(primary);
  all.prepend(primary);
  const double firstHeight = primary->geometry().height();
  for (QScreen* screen : all)
    out.push_back({fromQt(screen->geometry(), firstHeight), fromQt(screen->availableGeometry(), firstHeight)});
  return out;
}

}  // namespace agent
