#pragma once
// The row of tabs of a device page: tab buttons (CorvaneHighlightedButton) among the
// row's children, exactly one selected; titles coloured by state (selected, not
// selected, hovered) from "buttonRowStyleSheet", a bar along each tab's top edge, and a
// click on a tab not yet selected forwarded to the row's target on the next turn of the
// event loop. The cross-computer tab ("TRAVEX") shows only when the delegate allows it.

#include <QAbstractButton>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Mac/CorvUIControls/AttributedString.h"
#include "Mac/CorvUIControls/QBStyleSheet.h"
#include "Mac/CorvUIControls/UIGeometry.h"

class CorvaneHighlightedButton : public QAbstractButton {
  Q_OBJECT
 public:
  explicit CorvaneHighlightedButton(QWidget* parent = nullptr);

  bool selected() const { return selected_; }
  void setSelected(bool selected) { selected_ = selected; }
  bool invisiblyDisabled() const { return invisiblyDisabled_; }
  void setInvisiblyDisabled(bool value) { invisiblyDisabled_ = value; }
  const std::shared_ptr<QBStyleSheet>& styleSheet() const { return styleSheet_; }
  const corv::ui::AttributedString& attributedTitle() const { return title_; }
  // Adds the sheet's kerning over the whole title.
  void setAttributedTitle(const corv::ui::AttributedString& title);
  double intrinsicWidth() const;
  QSize sizeHint() const override;
  // The bar along the top edge, in the tab's bottom-left coordinates, and its colour.
  corv::ui::Rect barRect() const;
  std::optional<QColor> barColor() const;

  std::optional<double> highlightedButtonLeftMargin;
  std::optional<double> highlightedButtonRightMargin;
  double highlightedButtonTextVerticalOffset = 3;

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void pointerAt(std::optional<QPointF> position);
  void mouseEntered();
  void mouseExited();

  bool selected_ = false;
  bool invisiblyDisabled_ = false;
  std::shared_ptr<QBStyleSheet> styleSheet_;
  corv::ui::AttributedString title_;
  QSize trackingSize_;
  bool pointerInside_ = false;
};

// The row's delegate. isTravexSupported answers nullopt when the delegate has no opinion.
class ButtonRowViewDelegate {
 public:
  virtual ~ButtonRowViewDelegate() = default;
  virtual std::optional<bool> isTravexSupported() { return std::nullopt; }
};

class ButtonRowView : public QWidget {
  Q_OBJECT
 public:
  explicit ButtonRowView(QWidget* parent = nullptr);

  void awakeFromNib();
  void setTarget(QObject* target) { target_ = target; }
  void setAction(std::function<void(CorvaneHighlightedButton* tab)> action) { action_ = std::move(action); }
  void setDelegate(QObject* delegate) { delegate_ = delegate; }

  static void setButtonColorForWithColorWithFont(CorvaneHighlightedButton* button, const std::optional<QColor>& color,
                                                 const QFont& font);
  void selectButtonAndDeselectOtherButton(CorvaneHighlightedButton* select, CorvaneHighlightedButton* deselect);
  void buttonAction(CorvaneHighlightedButton* tab);
  void selectButtonWithIndex(int index);
  int buttonIndexFromButton(const QWidget* button) const;
  void setButtonTitleAtIndex(const QString& title, int index);
  void showButtonWithIndexVisible(int index, bool visible);
  // Makes the tabs ignore (or heed again) clicks and hover without changing their look;
  // the row itself stays enabled.
  void setEnabled(bool enabled);

  std::vector<CorvaneHighlightedButton*> tabs() const;
  CorvaneHighlightedButton* currentSelection() const { return current_; }
  const std::shared_ptr<QBStyleSheet>& styleSheet() const { return styleSheet_; }

 protected:
  bool event(QEvent* event) override;

 private:
  // Each tab at least as wide as its title needs (its intrinsic width): a tab that grows
  // pushes what lies after it along, the row grows with them and, where it would reach past
  // its parent, moves left.
  void fitTabsToTitles();
  CorvaneHighlightedButton* tabAt(int index) const;

  std::shared_ptr<QBStyleSheet> styleSheet_;
  QPointer<QObject> delegate_;
  QPointer<CorvaneHighlightedButton> current_;
  QPointer<QObject> target_;
  std::function<void(CorvaneHighlightedButton*)> action_;
};
