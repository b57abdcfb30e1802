#pragma once
// The item list a popup button opens: a column of item cells sized from its items and
// scrolled when taller than a maximum height. Every dismissal (a choice, an outside
// click, Escape, a caller) sends the list's action once, on a later turn of the event
// loop; selectedTag is the chosen index or -1 when nothing was chosen.

#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "Mac/CorvUIControls/CorvaneRectangularPopupView.h"
#include "Mac/CorvUIControls/PopupListGeometry.h"

class MyButtonCell;
class QScrollArea;

class CorvanePopupView : public CorvaneRectangularPopupView {
  Q_OBJECT
 public:
  using Images = std::vector<std::optional<QPixmap>>;

  // `frame` in the parent's bottom-up coordinates; the list then sizes itself from its
  // items (layout()) and stands at layout().listFrame.
  CorvanePopupView(const corv::ui::Rect& frame, const QStringList& itemsList, std::optional<double> popupWidth,
                   std::optional<double> popupMaxWidth, const QString& popupFontName, double popupFontSize,
                   double elementEdgeToTextMargin, double maxContentHeight, Images LHSImages, Images RHSImages,
                   const QColor& backgroundColor, const QString& currentTitle, QWidget* parent = nullptr);

  double textOffset() const;

  void setItemColor(const std::optional<QColor>& color);
  void setHighlightedItemBackgroundColor(const std::optional<QColor>& color);
  void setDefaultItemBackgroundColor(const std::optional<QColor>& color);
  void setSelectedItemColor(const std::optional<QColor>& color) { selectedItemColor_ = color; }
  void setSelectedItemString(const QString& string);

  // The list's action goes to `action` while `target` lives; both must be set.
  void setTarget(QObject* target) { target_ = target; }
  void setAction(std::function<void(CorvanePopupView* sender)> action) { action_ = std::move(action); }
  std::int64_t selectedTag() const { return selectedTag_; }
  const QString& selectedString() const { return selectedString_; }
  // Where the last choice was clicked, in the list's bottom-up coordinates.
  const std::optional<corv::ui::Point>& lastChoicePoint() const { return lastChoicePoint_; }

  void matrixAction(MyButtonCell* cell);
  void sendAction();
  void dismissPopupView() override;

  const std::vector<MyButtonCell*>& cells() const { return cells_; }
  QScrollArea* scrollView() const { return scrollView_; }
  const corv::ui::PopupListLayout& layout() const { return layout_; }

 private:
  QPointer<QObject> target_;
  std::function<void(CorvanePopupView*)> action_;
  std::int64_t selectedTag_ = -1;
  QString selectedString_;
  QString currentTitle_;
  double elementEdgeToTextMargin_ = 0;
  std::optional<QColor> selectedItemColor_;
  std::optional<QColor> itemColor_;
  std::optional<QColor> highlightedItemBackgroundColor_;
  std::optional<QColor> defaultItemBackgroundColor_;
  std::vector<MyButtonCell*> cells_;
  QScrollArea* scrollView_ = nullptr;
  corv::ui::PopupListLayout layout_;
  std::optional<corv::ui::Point> lastChoicePoint_;
};
