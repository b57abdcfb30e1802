#include "Mac/Daemon/notices/NoticeScreens.h"

#include <QGuiApplication>
#include <QScreen>

namespace agent {

namespace {
NoticeRect fromQt(const QRect& r, double firstHeight) {
  return notice_placement::flipped(NoticeRect{double(r.x()), double(r.y()), double(r.width()), double(r.height())},
                                   firstHeight);
}
}  // namespace

std::vector<NoticeScreen> QtNoticeScreens::screens() const {
  std::vector<NoticeScreen> out;
  QScreen* primary = QGuiApplication::primaryScreen();
  if (!primary) return out;
  QList<QScreen*> all = QGuiApplication::screens();
  all.removeAll(primary);
  all.prepend(primary);
  const double firstHeight = primary->geometry().height();
  for (QScreen* screen : all)
    out.push_back({fromQt(screen->geometry(), firstHeight), fromQt(screen->availableGeometry(), firstHeight)});
  return out;
}

}  // namespace agent
