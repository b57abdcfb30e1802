/*
 * Owns one frameless Qt window for one notice and animates it in and out. The constructor picks
 * the window flags from the notice, builds the view inside the window and places it; show and
 * close then start a fade, or a slide for the mute kind. Both animations end in animationEnded,
 * which flips _visible and reports to the centre whether the window is now shown or closed. While
 * the view is highlighted, tryClose puts the closing off.
 */
#include "Mac/Daemon/notices/YMNotificationWindowController.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSvgRenderer>
#include <QPainter>
#include <QTimer>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <cstring>

#include "Mac/Daemon/notices/NoticeTitles.h"
#include "Mac/Daemon/notices/YMNotificationWindowView.h"

namespace agent {

namespace {

constexpr int kFadeInMs = 125;
constexpr int kSpotlightFadeInMs = 1000;
constexpr int kFadeOutMs = 500;
constexpr int kSlideMs = 300;

// The same flip serves both directions, so toQt and fromQt must be given the same first-screen
// height, or a frame that is read and set back would move. Fractions are cut off towards zero.
QRect toQt(const NoticeRect& r, double firstHeight) {
  const NoticeRect q = notice_placement::flipped(r, firstHeight);
  return QRect(int(q.x), int(q.y), int(q.w), int(q.h));
}

NoticeRect fromQt(const QRect& r, double firstHeight) {
  return notice_placement::flipped(NoticeRect{double(r.x()), double(r.y()), double(r.width()), double(r.height())},
                                   firstHeight);
}

// The far edges are outside, so a point on the border of two adjoining screens belongs to one of
// them only: with x 0 and width 1920, 1919 is inside and 1920 is not.
bool contains(const NoticeRect& r, double x, double y) { return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h; }

}  // namespace

// A drawing is rendered at the wanted size, or at its own default size if that is empty. Other
// pictures are loaded at their own size and the argument is not used. A file that cannot be read
// gives nullopt.
std::optional<QPixmap> YMNotificationWindowController::pixmapOf(const std::filesystem::path& image, QSize size) {
  const QString file = QString::fromStdString(image.string());
  if (image.extension() == ".svg") {
    QSvgRenderer renderer(file);
    if (!renderer.isValid()) return std::nullopt;
    QPixmap pixmap(size.isEmpty() ? renderer.defaultSize() : size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    return pixmap;
  }
  QPixmap pixmap(file);
  if (pixmap.isNull()) return std::nullopt;
  return pixmap;
}

YMNotificationWindowController::YMNotificationWindowController(const YMNotification& notice,
                                                               NoticeWindowReports& reports, Environment environment)
    : _notification(notice), reports_(reports), environment_(std::move(environment)) {
  // Only a "Wide" notice with a context takes the mouse; any other window lets the pointer through
  // to what lies beneath.
  const bool receivesMouse = notice.style == "Wide" && notice.context.has_value();
  Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint;
  if (notice.style == "Quenby Square") flags &= ~Qt::NoDropShadowWindowHint;
  if (!receivesMouse) flags |= Qt::WindowTransparentForInput;
  window_ = std::make_unique<QWidget>(nullptr, flags);
  window_->setObjectName("YMNotificationWindow");
  window_->setAttribute(Qt::WA_TranslucentBackground);
  window_->setAttribute(Qt::WA_ShowWithoutActivating);
  if (!receivesMouse) window_->setAttribute(Qt::WA_TransparentForMouseEvents);
  // Starts fully transparent, because the fade in begins at the window's current opacity.
  window_->setWindowOpacity(0);

  const std::string layout = std::string(notice_titles::layoutName(notice.title).value_or(""));
  _notificationWindowView = new YMNotificationWindowView(*this, layout);
  // The window becomes the Qt parent and deletes the view with itself, which is why the view is
  // held by a plain pointer.
  _notificationWindowView->setParent(window_.get());
  _notificationWindowView->move(0, 0);
  window_->resize(_notificationWindowView->size());

  _notificationWindowView->setStyle(notice.style);
  if (environment_.imageFor) {
    if (auto image = environment_.imageFor(notice)) {
      QLabel* icon = _notificationWindowView->iconView();
      if (auto pixmap = pixmapOf(*image, icon ? icon->size() : QSize())) _notificationWindowView->setImage(&*pixmap);
    }
  }
  if (notice.information) _notificationWindowView->setInformation(&*notice.information);
  _notificationWindowView->setClickable(notice.context.has_value());
  if (notice.style == "Quenby Square" && !notice.name.empty()) _notificationWindowView->setTitle(notice.name);
  // Placement reads the window's current size, so it has to come after the window took on the size
  // of the view.
  place();

  // Any change of the screens moves the window to the resting square.
  if (environment_.screens) screensObserver_ = environment_.screens->observeChanges([this] { displayChanged(); });
}

YMNotificationWindowController::~YMNotificationWindowController() {
  if (environment_.screens) environment_.screens->stopObserving(screensObserver_);
  // The controller leaves with its entry: nothing it runs may report any more.
  if (_animation) _animation->disconnect();
  if (_animation_slide) _animation_slide->disconnect();
  // The animations go before the window they act on. An end already queued by animationEnded is
  // dropped by Qt, since this object is its context.
  _animation.reset();
  _animation_slide.reset();
  window_.reset();
}

NoticeScreen YMNotificationWindowController::firstScreen() const {
  const std::vector<NoticeScreen> screens = environment_.screens ? environment_.screens->screens()
                                                                 : std::vector<NoticeScreen>{};
  return screens.empty() ? NoticeScreen{} : screens.front();
}

// The holding screen is the one that contains the origin corner of the window's current frame; if
// none does, the first screen stands in. Without any screens, default values are used. The size is
// kept and passed to frameFor, which works out the new frame from style, kind and position option.
void YMNotificationWindowController::place() {
  const std::vector<NoticeScreen> screens = environment_.screens ? environment_.screens->screens()
                                                                 : std::vector<NoticeScreen>{};
  NoticeScreen holding, main;
  if (!screens.empty()) main = holding = screens.front();
  const double firstHeight = main.frame.h;
  const NoticeRect current = fromQt(window_->geometry(), firstHeight);
  for (const NoticeScreen& screen : screens)
    if (contains(screen.frame, current.x, current.y)) {
      holding = screen;
      break;
    }
  const NoticeRect frame = notice_placement::frameFor(_notification.style, _notification.kind, current.w, current.h,
                                                      holding, main,
                                                      notice_placement::positionOption(_notification.options));
  window_->setGeometry(toQt(frame, firstHeight));
}

void YMNotificationWindowController::makeSticky() {
  // On X11 the window is on every workspace (the desktop number all ones).
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  // There is no window handle until the native window exists, hence the winId call in show before
  // this one.
  if (!connection || !window_->windowHandle()) return;
  const char* name = "_NET_WM_DESKTOP";
  xcb_intern_atom_reply_t* atom =
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name), nullptr);
  if (!atom) return;
  const std::uint32_t everyDesktop = 0xFFFFFFFF;
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window_->winId()), atom->atom,
                      XCB_ATOM_CARDINAL, 32, 1, &everyDesktop);
  // The reply is allocated by xcb and belongs to the caller.
  std::free(atom);
  // Sends the request out now, so that it does not linger in the buffer while the window is being
  // shown.
  xcb_flush(connection);
}

// Returns while the animation is still running; the centre hears of the shown window only at its
// end. An ordinary notice of 3 seconds thus fades in for 125 ms and then stays its 3 seconds, and
// a "Spotlight" one takes a second to appear.
void YMNotificationWindowController::show() {
  window_->winId();  // the native window, for the workspace property before it is mapped
  makeSticky();
  if (_notification.kind == kNoticeKindMute) {
    const NoticeScreen first = firstScreen();
    const double firstHeight = first.frame.h;
    window_->setGeometry(toQt(notice_placement::hiddenFrame(first), firstHeight));
    window_->setWindowOpacity(1);  // the slide is drawn opaque
    window_->show();
    startSlide(toQt(notice_placement::hiddenFrame(first), firstHeight),
               toQt(notice_placement::restingFrame(first), firstHeight));
    return;
  }
  window_->show();
  startFade(_notification.style == "Spotlight" ? kSpotlightFadeInMs : kFadeInMs, 1.0);
}

void YMNotificationWindowController::startSlide(const QRect& from, const QRect& to) {
  // Replacing the pointer deletes a slide that is still running, and a deleted animation does not
  // emit finished, so only the new one reports its end.
  _animation_slide = std::make_unique<QPropertyAnimation>(window_.get(), "geometry");
  _animation_slide->setDuration(kSlideMs);
  _animation_slide->setEasingCurve(QEasingCurve::InQuad);
  _animation_slide->setStartValue(from);
  _animation_slide->setEndValue(to);
  connect(_animation_slide.get(), &QPropertyAnimation::finished, this, [this] { animationEnded(); });
  _animation_slide->start();
}

void YMNotificationWindowController::startFade(int milliseconds, double to) {
  _animation = std::make_unique<QPropertyAnimation>(window_.get(), "windowOpacity");
  _animation->setDuration(milliseconds);
  // Starting from the current opacity avoids a jump when a fade is begun while another is under
  // way.
  _animation->setStartValue(window_->windowOpacity());
  _animation->setEndValue(to);
  connect(_animation.get(), &QPropertyAnimation::finished, this, [this] { animationEnded(); });
  _animation->start();
}

// _visible turns true only after the show animation has ended. Before that the window is hidden at
// once, with no closing animation.
void YMNotificationWindowController::close() {
  if (!_visible) {
    window_->hide();
    return;
  }
  if (_notification.kind == kNoticeKindMute) {
    const NoticeScreen first = firstScreen();
    const double firstHeight = first.frame.h;
    startSlide(toQt(notice_placement::restingFrame(first), firstHeight),
               toQt(notice_placement::hiddenFrame(first), firstHeight));
    return;
  }
  startFade(kFadeOutMs, 0.0);
}

void YMNotificationWindowController::animationEnded() {
  // Handed on to the next pass of the loop: the animation that ended is not deleted
  // while it still reports, and a controller gone meanwhile drops the end.
  QTimer::singleShot(0, this, [this] {
    // One handler serves both directions, and _visible tells which has ended: true means the
    // window was closing, false that it was appearing. It is flipped before the report, so the
    // centre's calls back into this object see the new state.
    if (_visible) {
      _visible = false;
      window_->hide();
      reports_.notificationDidClose(*this, _notification);
    } else {
      _visible = true;
      reports_.notificationDidShow(*this, _notification);
    }
  });
}

// A highlighted view is told that closing is due, and false tells the centre to keep the entry.
// True means that closing was started, not that the window is gone.
bool YMNotificationWindowController::tryClose() {
  if (_notificationWindowView->isHilited()) {
    _notificationWindowView->setWillClose(true);
    return false;
  }
  close();
  return true;
}

void YMNotificationWindowController::setNotification(const YMNotification& notice) {
  // The window flags were chosen from the style in the constructor, so a notice of another style
  // is ignored.
  if (notice.style != _notification.style) return;
  _notification = notice;
  _notificationWindowView->setStyle(notice.style);
  if (notice.image) {
    if (auto pixmap = pixmapOf(*notice.image, _notificationWindowView->iconView()
                                                  ? _notificationWindowView->iconView()->size()
                                                  : QSize()))
      _notificationWindowView->setImage(&*pixmap);
  }
  if (notice.information) _notificationWindowView->setInformation(&*notice.information);
  _notificationWindowView->setClickable(notice.context.has_value());
  _notificationWindowView->setTitle(notice.style == "Quenby Square" ? notice.name : notice.title);
  _notificationWindowView->update();
}

void YMNotificationWindowController::setNewImage(const std::filesystem::path& image) {
  if (!_notificationWindowView) return;
  QLabel* icon = _notificationWindowView->iconView();
  // A picture that fails to load leaves the present one in place.
  if (auto pixmap = pixmapOf(image, icon ? icon->size() : QSize())) {
    _notificationWindowView->setImage(&*pixmap);
    _notificationWindowView->update();
  }
}

// Takes the resting frame of the first screen whatever the notice's style or position option,
// unlike place. The window is raised only if the activity check is set and says yes.
void YMNotificationWindowController::displayChanged() {
  const NoticeScreen first = firstScreen();
  window_->setGeometry(toQt(notice_placement::restingFrame(first), first.frame.h));
  if (environment_.agentIsActive && environment_.agentIsActive()) window_->raise();
}

void YMNotificationWindowController::willClose() { reports_.willCloseNotification(*this, _notification); }

// The centre drops its entry during this call but leaves the controller's destruction to a task on
// the main loop, so the caller can still return through this object.
void YMNotificationWindowController::clickedNotification() { reports_.clickedNotification(*this, _notification); }

// A running fade while _visible is true can only be the fade out, and that is when highlighting is
// refused. A slide of the mute kind is not considered.
bool YMNotificationWindowController::viewShouldHilite() const {
  if (!_visible) return true;
  return !(_animation && _animation->state() == QAbstractAnimation::Running);
}

}  // namespace agent
