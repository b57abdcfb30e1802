#pragma once
// The height a view needs for a column of its subviews, added up from the view's own edge
// rules (ConstraintsAdditions): from the rule (view, S, top) to the first subview S, then
// from each subview to the next through a rule (current, next, bottom), down to the rule
// (last, view, bottom); each rule's constant counts as its magnitude, each subview with
// the larger of its preferred and its frame height. Without the first or the last rule
// the view's own size stands. A chain that comes back to a subview already counted stops
// there.

#include <QSize>
#include <QWidget>

namespace FitToSubviews {

QSize fittingSizeOfSubviews(const QWidget* view);

}  // namespace FitToSubviews
