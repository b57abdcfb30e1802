#pragma once
// One on-screen notice: what the notice centre queues, replaces and shows, and what its
// window lays out. A plain value, safe to copy between threads.

#include <optional>
#include <string>

#include "Platform/plist/Value.h"
#include "Platform/runloop/RunLoop.h"

namespace agent {

struct YMNotification {
  std::string name;   // empty: none; the heading of the "Quenby Square" style
  std::string kind;   // the display slot: at most one window per kind
  std::string style;  // the window's layout and look; empty: the default one
  // Tells notices of one kind apart for replacement; "" matches any shown notice of the
  // kind, none never replaces one.
  std::optional<std::string> identifier;
  std::string title;  // key of the picture and layout tables
  std::optional<std::string> information;
  double duration = 3;  // seconds the window stays once it is fully shown
  double delay = 0;     // seconds between scheduling and showing
  std::optional<plist::Dictionary> context;  // payload of a click; makes the window clickable
  std::optional<plist::Dictionary> options;  // layout options ("Position")
  std::optional<std::string> image;          // a picture file of the caller's
  std::optional<runloop::TimePoint> timeout;  // a queued notice past it is dropped
  bool suspended = false;  // posted while the centre held notices back

  bool hasTimeout() const { return timeout.has_value(); }
  bool isSuspended() const { return suspended; }
  // A notice made with a duration of 0 or less keeps it.
  void setDuration(double seconds) {
    if (duration > 0) duration = seconds;
  }
  void setStyle(const std::string& newStyle) {
    if (style != newStyle) style = newStyle;
  }

  bool operator==(const YMNotification&) const = default;
};

// The kinds the centre treats apart; every other kind is handled alike.
inline constexpr const char* kNoticeKindSquare = "Square";
inline constexpr const char* kNoticeKindMute = "mute";
inline constexpr const char* kNoticeKindDebug = "NSDebug";

}  // namespace agent
