#pragma once
// Pinning a widget's edges to its parent's, kept as small rule objects owned by the
// parent (the widget that "owns" the rules), which re-apply on every resize of the
// parent: pin a view to fill its parent, or inset it by a tooltip bubble's margin; find
// and remove such rules.

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace ConstraintsAdditions {

enum class Attribute { None = 0, Leading, Trailing, Top, Bottom };

// first.attribute = second.attribute + constant (second is the parent).
class Constraint : public QObject {
 public:
  Constraint(QWidget* owner, QWidget* first, QWidget* second, Attribute attribute, double constant);
  QWidget* firstItem() const { return first_; }
  QWidget* secondItem() const { return second_; }
  Attribute firstAttribute() const { return attribute_; }
  double constant() const { return constant_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> first_;
  QPointer<QWidget> second_;
  Attribute attribute_;
  double constant_;
};

// The rules a widget owns, in the order they were made.
std::vector<Constraint*> constraints(const QWidget* owner);
// The first rule of `owner` whose first item is `first`, whose second item is `second`
// when one is given, and whose attribute is `attribute` unless that is None.
Constraint* findConstraintWithFirstViewWithSecondViewWithAttribute(const QWidget* owner, const QWidget* first,
                                                                    const QWidget* second, Attribute attribute);
Constraint* findConstraintWithFirstViewWithAttribute(const QWidget* owner, const QWidget* first, Attribute attribute);
// Removes from every ancestor of `view` the rules that name it; its own rules stay.
void removeAllSuperviewConstraints(QWidget* view);
// Pins the four edges to the parent's; nothing without a parent.
void constraintsEqualToSuperView(QWidget* view);
// Insets the view in its parent by a tooltip bubble's margin: 1.5 top and bottom, 2 at
// the sides; nothing without a parent.
void corvaneToolTipConstraints(QWidget* view);

}  // namespace ConstraintsAdditions
