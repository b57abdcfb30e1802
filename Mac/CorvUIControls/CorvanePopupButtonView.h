#pragma once
// The styled pop-up button: shows the selected item's title followed by an arrow image
// and, when clicked, opens the item list in a borderless window below (or above) it; a
// click on it while the list is open closes the list. Choices reach the target on the next
// turn of the event loop.

#include <QAbstractButton>
#include <QFont>
#include <QPixmap>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Mac/CorvUIControls/AttributedString.h"
#include "Mac/CorvUIControls/CorvanePopupView.h"
#include "Mac/CorvUIControls/NSBorderlessTransparentWindow.h"
#include "Mac/CorvUIControls/PopupItemsList.h"
#include "Mac/CorvUIControls/QBStyleSheet.h"
#include "Mac/CorvUIControls/UIGeometry.h"

class CorvanePopupButtonView;

class CorvanePopupButtonViewDelegate {
 public:
  virtual ~CorvanePopupButtonViewDelegate() = default;
  virtual void pullDownDidOpen(CorvanePopupButtonView* button) = 0;
};

class CorvanePopupButtonView : public QAbstractButton {
  Q_OBJECT
 public:
  using Images = std::vector<std::optional<QPixmap>>;
  using Action = std::function<void(CorvanePopupButtonView* sender)>;

  // A button made in code sets itself up each time it is placed in a parent; one made
  // from an interface file waits for awakeFromNib.
  explicit CorvanePopupButtonView(QWidget* parent = nullptr, bool fromInterfaceFile = false);
  ~CorvanePopupButtonView() override;

  void awakeFromNib();

  // Items.
  const std::optional<QString>& itemsList() const { return items_.itemsList(); }
  void setItemsList(std::optional<QString> items) { items_.setItemsList(std::move(items)); }
  QString itemSeparator() const { return items_.separator(); }
  void setItemSeparator(const QString& separator) { items_.setSeparator(separator); }
  int numberOfItems() const { return items_.numberOfItems(); }
  void addItemWithTitle(const QString& title) { items_.addItemWithTitle(title); }
  void replaceItemAtIndex(int index, const QString& title) { items_.replaceItemAtIndex(index, title); }
  void removeAllItems() { items_.removeAllItems(); }
  int indexOfItemWithTitle(const QString& title) const { return items_.indexOfItemWithTitle(title); }

  // Selection.
  std::int64_t selectedIndex() const { return selectedIndex_; }
  const std::optional<QString>& titleOfSelectedItem() const { return selectedTitle_; }
  // An index outside the items changes nothing.
  void selectItemAtIndex(std::int64_t index);
  void selectItemWithTitle(const std::optional<QString>& title);

  // Title (always shown with one space appended) and state.
  void setTitle(const QString& title);
  QString title() const { return attributedTitle_.string(); }
  const corv::ui::AttributedString& attributedTitle() const { return attributedTitle_; }
  void setAttributedTitle(const corv::ui::AttributedString& title);
  int state() const { return state_; }
  void setState(int state) { state_ = state; update(); }
  Qt::Alignment alignment() const { return alignment_; }
  void setAlignment(Qt::Alignment alignment) { alignment_ = alignment; update(); }
  const std::optional<QPixmap>& image() const { return image_; }
  void setImage(std::optional<QPixmap> image) { image_ = std::move(image); updateGeometry(); }
  void setAlternateImage(std::optional<QPixmap> image) { alternateImage_ = std::move(image); }
  void setDisabledImage(std::optional<QPixmap> image) { disabledImage_ = std::move(image); }

  // Target and actions: sent while the target lives.
  void setTarget(QObject* target) { popupTarget_ = target; }
  void setAction(Action action) { popupAction_ = std::move(action); }
  void setAlternateAction(Action action) { popupAlternateAction_ = std::move(action); }
  void setDelegate(QObject* delegate) { delegate_ = delegate; }

  // Opening and closing.
  void buttonAction();
  void popupViewAction(CorvanePopupView* list);
  void dismissPopupWindow();
  CorvanePopupView* popupView() const { return popupView_; }
  NSBorderlessTransparentWindow* borderlessTransparentWindow() const { return window_; }

  QSize sizeHint() const override;
  double intrinsicWidth() const;

  const std::shared_ptr<QBStyleSheet>& styleSheet() const { return styleSheet_; }
  void setStyleSheet(std::shared_ptr<QBStyleSheet> sheet) { styleSheet_ = std::move(sheet); }
  const std::optional<QFont>& fontButton() const { return fontButton_; }

  Images richCellLHSImages;
  Images richCellRHSImages;
  std::optional<double> popupWidth;
  std::optional<double> popupMaxWidth;
  std::optional<double> maxWidth;
  bool popupOpensUpwards = false;
  bool popupShouldAlignRightEdge = false;
  bool popupShouldHideImage = false;
  // Resource name of the image shown instead of the arrow while disabled.
  QString popupDisabledImage;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void commonSetup();
  bool hasLeftImage() const;
  const std::optional<QPixmap>& arrowImage() const;
  corv::ui::Size measuredTitle() const;

  corv::ui::PopupItemsList items_;
  QPointer<QObject> popupTarget_;
  Action popupAction_;
  Action popupAlternateAction_;
  std::int64_t selectedIndex_ = -1;
  std::optional<QString> selectedTitle_;
  bool shouldDoCommonSetupInAwakeFromNib_ = false;
  // The press of the click under way came while the list was open: the click closes it,
  // even where the list's own dismissal of that press has run before the release arrives.
  bool pressedWhileOpen_ = false;
  QPointer<NSBorderlessTransparentWindow> window_;
  QPointer<CorvanePopupView> popupView_;
  QPointer<QObject> delegate_;
  std::shared_ptr<QBStyleSheet> styleSheet_;
  std::optional<QFont> fontButton_;
  corv::ui::AttributedString attributedTitle_;
  std::optional<QPixmap> image_;
  std::optional<QPixmap> alternateImage_;
  std::optional<QPixmap> disabledImage_;
  int state_ = 0;
  Qt::Alignment alignment_ = Qt::AlignLeft;
};
