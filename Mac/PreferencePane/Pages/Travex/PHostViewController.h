#pragma once
// The inside of one computer's tile in the arrangement editor: three pages (0 the default
// page with its question mark while the computer is not connected, 1 the menu with the
// exclude/include and remove commands, 2 the debugging page with index and revision, shown
// instead of page 0 when the agent's "showHostDebugging" preference is set) and a bar on
// each side that has a bridge. Names written by other computers are shown as plain text.

#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QWidget>

#include "Mac/CorvUIControls/CorvaneRoundedButtonView.h"
#include "Mac/CorvUIControls/CorvaneURLButtonView.h"
#include "Mac/CorvUIControls/RMSkinnedView.h"

namespace prefpane {

class PHostView;
class PaneResources;
class QBUIDaemonInterface;

class PHostViewController {
 public:
  static constexpr int kDefaultPage = 0;
  static constexpr int kMenuPage = 1;
  static constexpr int kDebuggingPage = 2;

  // Builds the controller's view as a child of the tile; whether it shows the debugging
  // page is read from the agent's preferences through `link`, its texts from `resources`.
  PHostViewController(QWidget* parentView, const QBUIDaemonInterface& link, const PaneResources& resources);

  QWidget* view() const { return view_; }
  void setTravexHostView(PHostView* tile);
  PHostView* travexHostView() const;
  // Refreshes names, index, revision, the exclude/include title and the question mark.
  void modelChanged();
  void updateMenuHighlightColor();
  void enableRemove(bool enable);
  bool showHostDebugging() const { return showHostDebugging_; }
  int currentPage() const { return tabView->currentIndex(); }
  // The bars' distance from the tile's corners.
  void setBridgeInset(int inset);
  int bridgeInset() const { return bridgeInset_; }
  void layoutBridges();

  // The nib's actions.
  void showMenuClicked();
  void hideMenuClicked();
  void disableClicked();
  void removeClicked();

  QPointer<QStackedWidget> tabView;
  QPointer<RMSkinnedView> tab1View, tab2View, tab3View;
  QPointer<QLabel> HostNameInMenuViewOutlet, HostNameInDebuggingViewOutlet, QuestionMarkInDefaultViewOutlet,
      HostIndexInDebuggingViewOutlet, RevisionNumerInDebuggingViewOutlet;
  QPointer<CorvaneRoundedButtonView> DisableEnableButtonOutlet, RemoveButtonOutlet;
  QPointer<CorvaneURLButtonView> menuButtonOutlet, closeButtonOutlet;
  QPointer<QWidget> leftBridge, rightBridge, topBridge, bottomBridge;

 private:
  void awakeFromNib(const QBUIDaemonInterface& link);
  void showDefaultPage();

  const PaneResources& resources_;
  QPointer<QWidget> view_;
  QPointer<PHostView> travexHostView_;
  bool showHostDebugging_ = false;
  int bridgeInset_ = 5;
};

}  // namespace prefpane
