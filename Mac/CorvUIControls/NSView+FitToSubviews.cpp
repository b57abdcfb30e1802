/*
 * Follows a chain of edge rules down a column of subviews and sums gaps and heights on the way.
 * firstSubviewWith() makes one step: it returns the next subview and hands the matching rule to a
 * callback, which picks up the gap. With gaps of 10, 5 and 10 around subviews 20 and 30 high, the
 * result is 10 + 20 + 5 + 30 + 10 = 75. Nothing is resized; the caller gets only a size.
 */
#include "Mac/CorvUIControls/NSView+FitToSubviews.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/CorvUIControls/NSView+ConstraintsAdditions.h"

namespace FitToSubviews {

namespace {

constexpr const char* kTag = "NSView-FitToSubviews";
using ConstraintsAdditions::Attribute;

// An invalid size hint counts as −1, so the frame height wins. A hint of 30 with a frame of 24
// gives 30.
double heightOf(const QWidget* subview) {
  const int preferred = subview->sizeHint().isValid() ? subview->sizeHint().height() : -1;
  return std::max<double>(preferred, subview->height());
}

QList<QWidget*> subviewsOf(const QWidget* view) {
  return view->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
}

// The first subview, in subview order, that `rule(from, subview)` names, other than `from`.
template <class Found>
QWidget* firstSubviewWith(const QWidget* view, const QWidget* from, Attribute attribute, Found&& found) {
  for (QWidget* subview : subviewsOf(view)) {
    if (subview == from) continue;
    if (auto* rule =
            ConstraintsAdditions::findConstraintWithFirstViewWithSecondViewWithAttribute(view, from, subview, attribute)) {
      found(*rule);
      return subview;
    }
  }
  return nullptr;
}

}  // namespace

QSize fittingSizeOfSubviews(const QWidget* view) {
  if (!view) return {};
  double height = 0;
  // The order of items matters: the starting rule must name the view first and the subview second.
  // Rules made by constraintsEqualToSuperView() name the subview first, so they can close a chain
  // but not start one.
  QWidget* current = firstSubviewWith(view, view, Attribute::Top, [&](const ConstraintsAdditions::Constraint& rule) {
    height = std::abs(rule.constant());
  });
  if (!current) return view->size();
  height += heightOf(current);
  corv::trace(kTag, 3, "[NSView fittingSizeOfSubviews] - height: %f", height);
  std::set<const QWidget*> counted{current};
  for (;;) {
    double step = 0;
    QWidget* next = firstSubviewWith(view, current, Attribute::Bottom,
                                     [&](const ConstraintsAdditions::Constraint& rule) { step = std::abs(rule.constant()); });
    // A failed insert means the chain has looped. Breaking before the sum leaves that subview
    // counted once, and current stays on the last newly counted one.
    if (!next || !counted.insert(next).second) break;
    height += step + heightOf(next);
    corv::trace(kTag, 3, "[NSView fittingSizeOfSubviews] - height: %f", height);
    current = next;
  }
  // The closing rule is looked up from the subview where the walk stopped.
  const auto* last =
      ConstraintsAdditions::findConstraintWithFirstViewWithSecondViewWithAttribute(view, current, view, Attribute::Bottom);
  if (!last) return view->size();
  height += std::abs(last->constant());
  corv::trace(kTag, 3, "[NSView fittingSizeOfSubviews] - accumulated height: %f", height);
  return QSize(view->width(), static_cast<int>(std::lround(height)));
}

}  // namespace FitToSubviews
