/*
 * Computes where notice windows go, as plain arithmetic on rectangles without touching a window.
 * frameFor() picks a rule by style, then by kind, and a position option from positionOption()
 * replaces the origin found so far. The resting and hidden frames form a pair for sliding, and
 * flipped() links these bottom-up coordinates to top-down ones.
 */
#include "Mac/Daemon/notices/NoticePlacement.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace agent::notice_placement {

namespace {

constexpr double kRestingSide = 48;
constexpr double kEdgeMargin = 20;

double centredX(const NoticeRect& f, double w) { return f.x + std::ceil((f.w - w) * 0.5); }

}  // namespace

NoticeRect frameFor(const std::string& style, const std::string& kind, double w, double h, const NoticeScreen& screen,
                    const NoticeScreen& mainScreen, std::optional<std::pair<double, double>> position) {
  const NoticeRect& f = screen.frame;
  const NoticeRect& v = screen.visibleFrame;
  NoticeRect out{0, 0, w, h};
  if (style == "Square" || style == "Light Square" || style == "Picture Square") {
    out.x = centredX(f, w);
    // A seventh of the free height, but at least 140: a window 200 high gets 140 on a screen of
    // 1080 (126 is too low) and 178 on one of 1440.
    out.y = f.y + std::max(std::ceil((f.h - h) / 7), 140.0);
  } else if (style == "Wide") {
    out.x = v.x + v.w - w - kEdgeMargin;
    out.y = v.y + v.h - h - kEdgeMargin;
  } else if (style == "Picture") {
    out.x = centredX(f, w);
    out.y = f.y + std::ceil((f.h - h) * 0.5);
  } else if (style == "Spotlight") {
    // Takes over the size as well, so w and h are ignored for this style.
    out = mainScreen.frame;
  } else if (style == "NSDebug") {
    out.x = v.x + v.w - w - kEdgeMargin;
    out.y = v.y + kEdgeMargin;
  } else if (style == "Quenby Square") {
    out.x = centredX(f, w);
    out.y = f.y + std::max(std::ceil((f.h - h) / 7), 160.0);
  } else if (kind == "mute") {
    out.x = f.w;  // just beyond the top right corner
    out.y = f.h;
  } else {
    out.x = centredX(f, w);
    out.y = f.y + std::ceil((f.h - h) * 0.5);
  }
  if (position) {
    // Uses out.w and out.h because the style may have replaced the size. 0.5 centres the window,
    // and the lower limit of 140 holds here too.
    out.x = f.x + std::ceil(position->first * (f.w - out.w));
    out.y = f.y + std::max(std::ceil(position->second * (f.h - out.h)), 140.0);
  }
  return out;
}

std::optional<std::pair<double, double>> positionOption(const std::optional<plist::Dictionary>& options) {
  const plist::Value* position = options ? options->get("Position") : nullptr;
  if (!position) return std::nullopt;
  if (const plist::Array* pair = position->asArray()) {
    if (pair->size() != 2) return std::nullopt;
    const std::optional<double> x = (*pair)[0].asReal(), y = (*pair)[1].asReal();
    if (!x || !y || !std::isfinite(*x) || !std::isfinite(*y)) return std::nullopt;
    return std::make_pair(*x, *y);
  }
  if (const std::string* text = position->asString()) {
    double x = 0, y = 0;
    char end = 0;
    // The count reaches 3 only if a character follows the second number, so text without its
    // closing brace is refused.
    if (std::sscanf(text->c_str(), " { %lf , %lf %c", &x, &y, &end) == 3 && end == '}' && std::isfinite(x) &&
        std::isfinite(y))
      return std::make_pair(x, y);
  }
  return std::nullopt;
}

namespace {
double menuBarHeight(const NoticeScreen& first) {
  const NoticeRect& s = first.frame;
  const NoticeRect& u = first.visibleFrame;
  // What is left after the visible part and the gap below it: 1080 - 1000 - 55 = 25.
  return s.h - u.h - (u.y - s.y);
}
}  // namespace

NoticeRect restingFrame(const NoticeScreen& first) {
  const NoticeRect& s = first.frame;
  return {s.w - kRestingSide, s.h - kRestingSide - menuBarHeight(first), kRestingSide, kRestingSide};
}

NoticeRect hiddenFrame(const NoticeScreen& first) {
  const NoticeRect& s = first.frame;
  // Same y and height as restingFrame(), so the slide is purely horizontal.
  return {s.w, s.h - kRestingSide - menuBarHeight(first), 0, kRestingSide};
}

NoticeRect flipped(const NoticeRect& r, double firstScreenHeight) {
  // The far edge becomes the origin: with height 1080, y 100 and h 50 give 930, and flipping again
  // gives 100.
  return {r.x, firstScreenHeight - (r.y + r.h), r.w, r.h};
}

}  // namespace agent::notice_placement
