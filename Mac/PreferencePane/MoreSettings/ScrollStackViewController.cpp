/*
 * Joins several pages into one scrolling column and counts their load reports against the
 * delegates they accepted. Children are added first; the first call of view() then builds the
 * scroll area and spinner, makes the child views and places them in the order they were added.
 * State data and deInit are passed on to the children.
 */
#include "Mac/PreferencePane/MoreSettings/ScrollStackViewController.h"

#include <QScrollBar>
#include <QStackedLayout>

#include "Mac/PaneLog/PaneLog.h"

namespace prefpane {

namespace {
constexpr const char* kTag = "Untagged";
// Enters only the logged overall height, not the layout.
constexpr double kStackMargin = 20.0;
}  // namespace

ScrollStackViewController::ScrollStackViewController(std::string settingsItemName)
    : settingsItemName_(std::move(settingsItemName)) {}

ScrollStackViewController::~ScrollStackViewController() {
  // The children own their views: take them out before the stack's view goes.
  if (stackLayout_)
    for (auto& child : viewControllerArray_)
      if (QWidget* childView = child->view()) childView->setParent(nullptr);
  // Null if no view was made or a parent already deleted it; deleting null does nothing.
  delete view_.data();
}

// Add children before the first view() call, because only loadView and viewDidLoad make and place
// their views. A child that declines the delegate is still stacked but not counted.
void ScrollStackViewController::addViewController(std::shared_ptr<MoreSettingsControllerProtocol> controller) {
  if (!controller) return;
  paneLog(kTag, 3, "ScrollStackView added view controller %s", controller->settingsItemName().c_str());
  if (controller->setDelegate(this)) ++numberOfViewControllerDelegates_;
  viewControllerArray_.push_back(std::move(controller));
}

QWidget* ScrollStackViewController::view() {
  if (!view_) {
    loadView();
    viewDidLoad();
  }
  return view_;
}

void ScrollStackViewController::loadView() {
  view_ = new QWidget;
  view_->setObjectName("ScrollStackView");
  auto* layers = new QStackedLayout(view_);
  // StackAll keeps both layers showing, so setHidden decides which one is seen, not the current
  // index.
  layers->setStackingMode(QStackedLayout::StackAll);
  scrollView_ = new QScrollArea(view_);
  scrollView_->setWidgetResizable(true);
  scrollView_->setFrameShape(QFrame::NoFrame);
  stackView_ = new QWidget;
  stackLayout_ = new QVBoxLayout(stackView_);
  stackLayout_->setAlignment(Qt::AlignTop);
  scrollView_->setWidget(stackView_);
  auto* spinnerHolder = new QWidget(view_);
  auto* spinnerLayout = new QVBoxLayout(spinnerHolder);
  spinner_ = new CorvaneProgressIndicator(spinnerHolder);
  spinnerLayout->addWidget(spinner_, 0, Qt::AlignCenter);
  layers->addWidget(scrollView_);
  layers->addWidget(spinnerHolder);
  // Every child's view is made with the stack's own.
  for (auto& child : viewControllerArray_) child->view();
  if (numberOfViewControllerDelegates_ > 0) spinner_->startAnimating();
}

void ScrollStackViewController::viewDidLoad() {
  paneLog(kTag, 3, "ScrollStackView loaded");
  // The sum is only logged: children 158 and 300 high give 20 + 158 + 300 = 478.
  double height = kStackMargin;
  for (auto& child : viewControllerArray_) {
    QWidget* childView = child->view();
    if (!childView) continue;
    stackLayout_->addWidget(childView);
    paneLog(kTag, 3, "ScrollStackViewController added view to StackView");
    paneLog(kTag, 3, "View width: %f", double(childView->width()));
    height += childView->height();
  }
  paneLog(kTag, 3, "overall height: %f", height);
  // With no child that loads asynchronously no report would ever come: shown at once.
  scrollView_->setHidden(numberOfViewControllerDelegates_ > 0);
  spinner_->setHidden(numberOfViewControllerDelegates_ == 0);
}

void ScrollStackViewController::viewDidFinishLoading() {
  ++numberOfViewLoadedEventsReceived_;
  // Equality lets one report through: with two delegates the second passes, while a first or third
  // returns here.
  if (numberOfViewLoadedEventsReceived_ != numberOfViewControllerDelegates_) return;
  paneLog(kTag, 3, "===> all views loaded.");
  if (!view_) return;
  scrollView_->setHidden(false);
  spinner_->stopAnimating();
  spinner_->setHidden(true);
}

void ScrollStackViewController::viewWillAppear() {
  if (scrollView_) scrollView_->verticalScrollBar()->setValue(0);
}

void ScrollStackViewController::setStateData(const plist::Value& stateData) {
  // Skipping itself keeps a stack that was added to its own list from recursing without end.
  for (auto& child : viewControllerArray_)
    if (child.get() != this) child->setStateData(stateData);
}

void ScrollStackViewController::deInit() {
  for (auto& child : viewControllerArray_) child->deInit();
}

}  // namespace prefpane
