/*
 * Builds the widgets inside a tile, fills them from the tile's host record and turns button clicks
 * into changes of that record. Data flows one way: the tile calls modelChanged() or
 * updateMenuHighlightColor(), and these read the tile's state back through travexHostView_. Until
 * setTravexHostView() has supplied a tile, they and the click handlers do nothing. The widgets
 * belong to the Qt parent tree and are held as QPointer, and layoutBridges() places them by hand.
 * The exclude and remove commands go on to the editor, which may end this tile's life, so the
 * order of their last steps matters.
 */
#include "Mac/PreferencePane/Pages/Travex/PHostViewController.h"

#include "Mac/Common/Analytics/QBAnalytics.h"
#include "Mac/CorvUIControls/ColorUtils.h"
#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"
#include "Mac/PreferencePane/AgentLink/QBUIDaemonInterface.h"
#include "Mac/PreferencePane/Pages/DeviceViewController.h"
#include "Mac/PreferencePane/Pages/Travex/PHostView.h"
#include "Mac/PreferencePane/Pages/Travex/QBUIMonitorConfigurationView.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"

namespace prefpane {

namespace {

constexpr const char* kTag = "QBUIMonitorConfiguration";
constexpr const char* kShowHostDebugging = "showHostDebugging";
constexpr int kBridgeThickness = 4;

// Text that may come from another computer: never read as markup.
QLabel* plainLabel(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignCenter);
  return label;
}

// Changes one role of a copied palette, so the label's other colours stay as they were. A null
// label is ignored.
void colourLabel(QLabel* label, const QColor& colour) {
  if (!label) return;
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
}

RMSkinnedView* page(QStackedWidget* tabs, const char* name) {
  auto* view = new RMSkinnedView;
  view->setObjectName(name);
  // The stack numbers its pages in the order of these calls and takes ownership of the view.
  tabs->addWidget(view);
  return view;
}

QWidget* bar(QWidget* parent, const char* name) {
  auto* bridge = new QWidget(parent);
  bridge->setObjectName(name);
  // Without this a plain child QWidget does not paint its Window colour and the bar would be
  // invisible.
  bridge->setAutoFillBackground(true);
  QPalette palette = bridge->palette();
  palette.setColor(QPalette::Window, CorvaneAdditions::ostrelCiano());
  bridge->setPalette(palette);
  // Bars start hidden; PHostView::showBridge() shows them one side at a time.
  bridge->hide();
  return bridge;
}

}  // namespace

PHostViewController::PHostViewController(QWidget* parentView, const QBUIDaemonInterface& link,
                                         const PaneResources& resources)
    : resources_(resources) {
  view_ = new QWidget(parentView);
  view_->setObjectName("XX_PHostView");
  tabView = new QStackedWidget(view_);
  tabView->setObjectName("tabView");
  // The order must match kDefaultPage, kMenuPage and kDebuggingPage (0, 1 and 2), because pages
  // are chosen by index.
  tab1View = page(tabView, "tab1View");
  tab2View = page(tabView, "tab2View");
  tab3View = page(tabView, "tab3View");
  QuestionMarkInDefaultViewOutlet = plainLabel(tab1View, "QuestionMarkInDefaultViewOutlet");
  QuestionMarkInDefaultViewOutlet->setText("?");
  menuButtonOutlet = new CorvaneURLButtonView(view_);
  menuButtonOutlet->setObjectName("menuButtonOutlet");
  menuButtonOutlet->setTitle(QStringLiteral("\u2026"));
  // A child of view_ and not of a page, so the name stays visible when the page changes.
  HostNameInMenuViewOutlet = plainLabel(view_, "HostNameInMenuViewOutlet");
  DisableEnableButtonOutlet = new CorvaneRoundedButtonView("secondaryButtonStyleSheet", tab2View);
  DisableEnableButtonOutlet->setObjectName("DisableEnableButtonOutlet");
  RemoveButtonOutlet = new CorvaneRoundedButtonView("secondaryButtonStyleSheet", tab2View);
  RemoveButtonOutlet->setObjectName("RemoveButtonOutlet");
  RemoveButtonOutlet->setTitle(paneLocalizedString(resources_, "HostRemove"));
  closeButtonOutlet = new CorvaneURLButtonView(tab2View);
  closeButtonOutlet->setObjectName("closeButtonOutlet");
  closeButtonOutlet->setTitle(QStringLiteral("\u00d7"));
  HostNameInDebuggingViewOutlet = plainLabel(tab3View, "HostNameInDebuggingViewOutlet");
  HostIndexInDebuggingViewOutlet = plainLabel(tab3View, "HostIndexInDebuggingViewOutlet");
  RevisionNumerInDebuggingViewOutlet = plainLabel(tab3View, "RevisionNumerInDebuggingViewOutlet");
  leftBridge = bar(view_, "leftBridge");
  rightBridge = bar(view_, "rightBridge");
  topBridge = bar(view_, "topBridge");
  bottomBridge = bar(view_, "bottomBridge");
  // The controller is no QObject, so view_ is the context that ends these connections.
  QObject::connect(menuButtonOutlet, &QAbstractButton::clicked, view_, [this] { showMenuClicked(); });
  QObject::connect(closeButtonOutlet, &QAbstractButton::clicked, view_, [this] { hideMenuClicked(); });
  QObject::connect(DisableEnableButtonOutlet, &QAbstractButton::clicked, view_, [this] { disableClicked(); });
  QObject::connect(RemoveButtonOutlet, &QAbstractButton::clicked, view_, [this] { removeClicked(); });
  awakeFromNib(link);
}

void PHostViewController::awakeFromNib(const QBUIDaemonInterface& link) {
  const std::optional<plist::Value> debugging = link.daemonPrefForKey(kShowHostDebugging);
  // A missing preference, or one that does not read as a boolean, means the default page. It is
  // read once, during construction, so a later change has no effect on this tile.
  showHostDebugging_ = debugging && debugging->readBool().value_or(false);
  showDefaultPage();
  colourLabel(QuestionMarkInDefaultViewOutlet, Qt::black);
}

void PHostViewController::showDefaultPage() { tabView->setCurrentIndex(showHostDebugging_ ? kDebuggingPage : kDefaultPage); }

PHostView* PHostViewController::travexHostView() const { return travexHostView_; }

void PHostViewController::setTravexHostView(PHostView* tile) {
  travexHostView_ = tile;
  // Dragging is on from the start; showMenuClicked() and hideMenuClicked() switch it from then on.
  if (tile) tile->setDraggable(true);
  modelChanged();
}

void PHostViewController::modelChanged() {
  PHostView* tile = travexHostView_;
  if (!tile) return;
  const QBTravexHost* host = tile->hostModel().get();
  // Shown counting from 1, with 0 for no host: hostIndex 0 gives "1" when connected and "1 (?)"
  // when not.
  const int index = host ? static_cast<int>(host->hostIndex()) + 1 : 0;
  HostIndexInDebuggingViewOutlet->setText(tile->connected() ? QString::asprintf("%d", index)
                                                            : QString::asprintf("%d (?)", index));
  const QString name = host ? QString::fromStdString(host->hostName()) : QString();
  HostNameInMenuViewOutlet->setText(name);
  HostNameInDebuggingViewOutlet->setText(name);
  RevisionNumerInDebuggingViewOutlet->setText(
      QString::asprintf("Revision: %d", host ? static_cast<int>(host->revision()) : 0));
  DisableEnableButtonOutlet->setTitle(
      paneLocalizedString(resources_, host && host->disableTravexMultipleMonitor() ? "HostEnable" : "HostDisable"));
  QuestionMarkInDefaultViewOutlet->setVisible(!tile->connected());
}

void PHostViewController::updateMenuHighlightColor() {
  PHostView* tile = travexHostView_;
  if (!tile) return;
  const bool excluded = tile->hostModel() && tile->hostModel()->disableTravexMultipleMonitor();
  // Same precedence as in PHostView::setIsCurrentHost(): an excluded host is not highlighted as
  // current.
  const bool current = tile->isCurrentHost() && !excluded;
  menuButtonOutlet->URLButtonTextColorHighlight = current ? QColor(Qt::white) : CorvaneAdditions::ostrelCiano();
  closeButtonOutlet->URLButtonTextColorHighlight = current ? QColor(Qt::black) : CorvaneAdditions::ostrelCiano();
  // The highlight colours above are only stored; these calls hand each button its normal text
  // colour.
  ColorUtils::setButtonColorForButton(menuButtonOutlet->URLButtonTextColor, menuButtonOutlet.data());
  ColorUtils::setButtonColorForButton(closeButtonOutlet->URLButtonTextColor, closeButtonOutlet.data());
  colourLabel(QuestionMarkInDefaultViewOutlet, Qt::black);
}

void PHostViewController::enableRemove(bool enable) { RemoveButtonOutlet->setEnabled(enable); }

void PHostViewController::setBridgeInset(int inset) {
  bridgeInset_ = inset;
  layoutBridges();
}

// Fills the view with the pages, the menu button at the top right, the name under it and
// the bars along the sides at the inset from the corners.
void PHostViewController::layoutBridges() {
  const QRect r = view_->rect();
  tabView->setGeometry(r);
  menuButtonOutlet->setGeometry(r.width() - 28, 4, 24, 18);
  HostNameInMenuViewOutlet->setGeometry(4, 24, std::max(0, r.width() - 8), 20);
  QuestionMarkInDefaultViewOutlet->setGeometry(0, r.height() / 2 - 12, r.width(), 24);
  // The page contents use view_ coordinates because the stack fills view_ from (0, 0). With a
  // height of 245 the middle is 122, so this button spans 94 to 118 and the remove button starts
  // at 126.
  DisableEnableButtonOutlet->setGeometry(8, r.height() / 2 - 28, std::max(0, r.width() - 16), 24);
  RemoveButtonOutlet->setGeometry(8, r.height() / 2 + 4, std::max(0, r.width() - 16), 24);
  closeButtonOutlet->setGeometry(r.width() - 28, 4, 24, 18);
  HostNameInDebuggingViewOutlet->setGeometry(4, 24, std::max(0, r.width() - 8), 20);
  HostIndexInDebuggingViewOutlet->setGeometry(4, r.height() / 2 - 10, std::max(0, r.width() - 8), 20);
  RevisionNumerInDebuggingViewOutlet->setGeometry(4, r.height() / 2 + 12, std::max(0, r.width() - 8), 20);
  const int i = bridgeInset_, t = kBridgeThickness;
  // In a view 420 by 245 with inset 10 this bar starts at y 10 and is 225 high, and the right bar
  // starts at x 416. The lower bound of 0 avoids a negative length when the view is shorter than
  // both insets.
  leftBridge->setGeometry(0, i, t, std::max(0, r.height() - 2 * i));
  rightBridge->setGeometry(r.width() - t, i, t, std::max(0, r.height() - 2 * i));
  topBridge->setGeometry(i, 0, std::max(0, r.width() - 2 * i), t);
  bottomBridge->setGeometry(i, r.height() - t, std::max(0, r.width() - 2 * i), t);
  // Raised last so that pages, labels and buttons do not cover the bars.
  for (QWidget* w : {leftBridge.data(), rightBridge.data(), topBridge.data(), bottomBridge.data()}) w->raise();
}

void PHostViewController::showMenuClicked() {
  PHostView* tile = travexHostView_;
  if (!tile || !tile->enabled()) return;
  // While the menu is open, pointer moves over the tile must not drag it.
  tile->setDraggable(false);
  tabView->setCurrentIndex(kMenuPage);
}

void PHostViewController::hideMenuClicked() {
  PHostView* tile = travexHostView_;
  if (!tile || !tile->enabled()) return;
  tile->setDraggable(true);
  showDefaultPage();
}

// Flips the host's exclusion. Nothing changes unless the editor, its delegate and a shown page can
// all be reached, since the analytics call needs the page's model ids.
void PHostViewController::disableClicked() {
  PHostView* tile = travexHostView_;
  if (!tile || !tile->enabled() || !tile->hostModel()) return;
  QBTravexHost& host = *tile->hostModel();
  paneLog(kTag, 3, "[TravexHowViewController] clicked 'Disable' on host: %s", host.hostName().c_str());
  const QBUIMonitorConfigurationView* editor = tile->configurationView();
  const QBUIMonitorConfigurationViewDelegate* owner = editor ? editor->delegate() : nullptr;
  const DeviceViewController* page = owner ? owner->pageShownByWindow() : nullptr;
  if (!page) return;
  const bool wasExcluded = host.disableTravexMultipleMonitor();
  host.setDisableTravexMultipleMonitor(!wasExcluded);
  // The old exclusion equals the new enabled state: a host that was excluded is now enabled, so
  // true is passed.
  if (corv::QBAnalytics* analytics = owner->analytics())
    analytics->travexHostEnabledForProductExtended(wasExcluded, page->modelId(), page->extendedModelId());
  hideMenuClicked();
  // Comes last: the tile is not touched once the editor has been told. This method does not
  // refresh the title or colours itself.
  if (QBUIMonitorConfigurationView* editor = tile->configurationView()) editor->modelChanged(tile->hostModel());
}

void PHostViewController::removeClicked() {
  PHostView* tile = travexHostView_;
  if (!tile || !tile->enabled() || !tile->hostModel()) return;
  paneLog(kTag, 3, "[TravexHowViewController] clicked 'Remove' on host: %s", tile->hostModel()->hostName().c_str());
  QBUIMonitorConfigurationView* editor = tile->configurationView();
  const QBUIMonitorConfigurationViewDelegate* owner = editor ? editor->delegate() : nullptr;
  if (corv::QBAnalytics* analytics = owner ? owner->analytics() : nullptr) analytics->removeTravexHostButtonClicked();
  // This copy keeps the record alive even if the editor drops the tile and its own reference
  // during the call.
  const std::shared_ptr<QBTravexHost> host = tile->hostModel();
  QPointer<PHostView> guard(tile);
  if (editor) editor->onDeleteHostClicked(host);
  // The tile owns this controller, so if the tile went away, calling a member here would use freed
  // memory.
  if (guard) hideMenuClicked();
}

}  // namespace prefpane
