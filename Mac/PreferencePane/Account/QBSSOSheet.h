#pragma once
// The account sheet's window: one content view at a time, in a content area; a new view
// replaces the one shown (with a cross-fade of 0.5 s when asked to). The views belong to
// their view controllers: they are taken out again before the sheet window goes.

#include <QPointer>
#include <QWidget>

namespace prefpane {

class QBSSOSheet : public QWidget {
 public:
  static constexpr int kCrossFadeMilliseconds = 500;
  static constexpr int kWidth = 460;
  // An onboarding presentation's room: its page lays itself out in that much.
  static constexpr int kPresentationHeight = 340;

  explicit QBSSOSheet(QWidget* parent = nullptr);
  ~QBSSOSheet() override;

  QWidget* contentView() const { return content_; }
  QWidget* currentView() const { return current_; }
  // Shows `view` in place of the current one.
  void switchTo(QWidget* view, bool animate);
  // Takes the height the current view needs at the sheet's width (its wrapped texts whole),
  // after the view showed or hid a part.
  void fitContent();
  // Lays the sheet over `window` as its child, centred near its top, with the room of a
  // presentation (the onboarding's way in; the presentation then takes the sheet's bounds).
  void showPresentationOver(QWidget* window);
  // Hands the current view back to its owner (unparented, hidden).
  void releaseContent();

 private:
  QPointer<QWidget> content_;
  QPointer<QWidget> current_;
};

}  // namespace prefpane
