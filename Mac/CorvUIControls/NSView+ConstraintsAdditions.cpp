/*
 * Keeps a widget's edges at fixed offsets from its parent's edges. Pinning creates four rule
 * objects as children of the parent and applies them at once; afterwards each rule watches the
 * parent for resizes and runs apply() again. There is no separate registry: the parent's child
 * list is the store, which constraints() reads for applying, finding and removing rules.
 */
#include "Mac/CorvUIControls/NSView+ConstraintsAdditions.h"

#include <QEvent>
#include <cmath>

namespace ConstraintsAdditions {

namespace {

// Applies every rule of the parent that names `view` to its geometry.
void apply(QWidget* owner, QWidget* view) {
  // Starting from the current geometry leaves an edge without a rule where it is. Rules run in
  // creation order, so a later rule for the same edge wins, for example when a view is pinned
  // twice.
  QRectF frame(view->geometry());
  const QRectF parent(QPointF(0, 0), QSizeF(owner->size()));
  for (Constraint* rule : constraints(owner)) {
    if (rule->firstItem() != view || rule->secondItem() != owner) continue;
    switch (rule->firstAttribute()) {
      case Attribute::Leading: frame.setLeft(parent.left() + rule->constant()); break;
      case Attribute::Trailing: frame.setRight(parent.right() + rule->constant()); break;
      case Attribute::Top: frame.setTop(parent.top() + rule->constant()); break;
      case Attribute::Bottom: frame.setBottom(parent.bottom() + rule->constant()); break;
      case Attribute::None: break;
    }
  }
  // QRect's corner constructor takes an inclusive bottom-right point, hence the − 1. With tooltip
  // margins in a 100 × 50 parent the edges are 2, 1.5, 98 and 48.5; lround gives 2, 2, 98 and 49,
  // so the view becomes 96 × 47.
  view->setGeometry(QRect(QPoint(std::lround(frame.left()), std::lround(frame.top())),
                          QPoint(std::lround(frame.right()) - 1, std::lround(frame.bottom()) - 1)));
}

void pin(QWidget* view, double top, double bottom, double leading, double trailing) {
  QWidget* parent = view ? view->parentWidget() : nullptr;
  if (!parent) return;
  new Constraint(parent, view, parent, Attribute::Top, top);
  new Constraint(parent, view, parent, Attribute::Bottom, bottom);
  new Constraint(parent, view, parent, Attribute::Leading, leading);
  new Constraint(parent, view, parent, Attribute::Trailing, trailing);
  apply(parent, view);
}

}  // namespace

// The owner, which must not be null, is both the QObject parent and the watched object, so the
// rule is deleted along with it.
Constraint::Constraint(QWidget* owner, QWidget* first, QWidget* second, Attribute attribute, double constant)
    : QObject(owner), first_(first), second_(second), attribute_(attribute), constant_(constant) {
  owner->installEventFilter(this);
}

bool Constraint::eventFilter(QObject* watched, QEvent* event) {
  // Each of a view's four rules reacts to the same resize and applies the whole set; the repeats
  // give the same geometry. first_ is a QPointer, so it reads as null once the view is destroyed
  // and the rule then does nothing.
  if (event->type() == QEvent::Resize && watched == parent() && first_) apply(second_, first_);
  // Returning false lets the owner still receive its own event.
  return false;
}

std::vector<Constraint*> constraints(const QWidget* owner) {
  std::vector<Constraint*> result;
  if (!owner) return result;
  for (QObject* child : owner->children())
    if (auto* rule = dynamic_cast<Constraint*>(child)) result.push_back(rule);
  return result;
}

Constraint* findConstraintWithFirstViewWithSecondViewWithAttribute(const QWidget* owner, const QWidget* first,
                                                                    const QWidget* second, Attribute attribute) {
  for (Constraint* rule : constraints(owner)) {
    if (rule->firstItem() != first) continue;
    // A null second item matches any, which the shorter overload relies on.
    if (second && rule->secondItem() != second) continue;
    if (attribute != Attribute::None && rule->firstAttribute() != attribute) continue;
    return rule;
  }
  return nullptr;
}

Constraint* findConstraintWithFirstViewWithAttribute(const QWidget* owner, const QWidget* first, Attribute attribute) {
  return findConstraintWithFirstViewWithSecondViewWithAttribute(owner, first, nullptr, attribute);
}

void removeAllSuperviewConstraints(QWidget* view) {
  if (!view) return;
  for (QWidget* ancestor = view->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
    // constraints() returns a separate vector, so deleting a rule, which changes the ancestor's
    // child list, does not disturb this loop.
    for (Constraint* rule : constraints(ancestor))
      if (rule->firstItem() == view || rule->secondItem() == view) delete rule;
  }
}

void constraintsEqualToSuperView(QWidget* view) { pin(view, 0, 0, 0, 0); }

void corvaneToolTipConstraints(QWidget* view) { pin(view, 1.5, -1.5, 2, -2); }

}  // namespace ConstraintsAdditions
