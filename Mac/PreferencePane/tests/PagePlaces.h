#pragma once
// Where the shown page's parts lie in the page area of a probed window, and how they moved
// between two probes.

#include <map>

#include "Mac/PreferencePane/tests/DesktopWindowRig.h"

namespace prefpane::testing {

// The named widgets of the shown page (those inside the page area), each with its frame in
// the page area.
inline std::map<QString, QRect> pagePlaces(const ProbedWindow& w) {
  std::map<QString, QRect> places;
  const auto area = w.named("myTargetView");
  if (!area) return places;
  for (const ProbedWidget& widget : w.widgets())
    if (!widget.name().isEmpty() && !widget.visible().isEmpty() &&
        widget.o["ancestors"].toString().split('/').contains("myTargetView"))
      places[widget.name()] = widget.frame().translated(-area->frame().topLeft());
  return places;
}

// Where the page's widgets went from `before` to `after`: one line for each that did not move
// by `by` (in the page area), or that went or came.
inline std::vector<std::string> unlikeMoves(const std::map<QString, QRect>& before,
                                            const std::map<QString, QRect>& after, QPoint by) {
  std::vector<std::string> faults;
  const auto text = [](const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
  };
  for (const auto& [name, was] : before) {
    const auto now = after.find(name);
    if (now == after.end()) faults.push_back(name.toStdString() + " went");
    else if ((now->second.topLeft() - was.topLeft() - by).manhattanLength() > 2 || now->second.size() != was.size())
      faults.push_back(name.toStdString() + " at " + text(now->second) + ", not " + text(was.translated(by)));
  }
  for (const auto& [name, now] : after)
    if (!before.count(name)) faults.push_back(name.toStdString() + " came at " + text(now));
  return faults;
}

}  // namespace prefpane::testing
