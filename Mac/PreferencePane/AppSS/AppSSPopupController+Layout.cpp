// AppSSPopupController: the popup's views, its place over the window and the switch between
// its panels, which grows the popup before and shrinks it after the panels resize.

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QTimer>

#include "Mac/CorvUIControls/ButtonRowView.h"
#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"
#include "Mac/CorvUIControls/QBStyleSheet.h"
#include "Mac/PreferencePane/AppSS/AppSSPopupController.h"
#include "Mac/PreferencePane/Assignment/AssignmentPictures.h"
#include "Mac/PreferencePane/Controls/QBUIThumbSwitch.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"

namespace prefpane {

namespace {

// The nib's layout: three panels of 300 x 260 side by side. The lists start at the panels'
// top: their first row is the spacer that keeps them off the popup's edge.
constexpr int kPanelWidth = 300;
constexpr int kContentHeight = 260;
constexpr int kProfileTableTop = 0;
// The starting heights count beyond the first display: loadNibIfNecessary() subtracts them from
// the popup's height to learn what each panel needs beside its list, so a change here also changes
// every later height computed for panels 1 and 2.
constexpr int kProfileTableHeight = 170;
constexpr int kApplicationTableTop = 0;
constexpr int kApplicationTableHeight = 190;
constexpr int kSwitchWidth = 42;
constexpr int kSwitchHeight = 21;
constexpr int kSwitchLeading = 20;
// Below the page's height, room the popup leaves free.
constexpr double kHostingViewMargin = 129;
// Between the page's tab row and the highest the popup reaches.
constexpr double kPopupTopMargin = 12;
// The popup's frame line, inside its edge.
constexpr int kBorder = 1;

// Builds one word-wrapped text at a fixed place. The parent owns it, so the bare pointer the
// callers keep is good for as long as that parent lives.
QLabel* label(QWidget* parent, const QString& text, const QRect& frame) {
  auto* field = new QLabel(text, parent);
  field->setGeometry(frame);
  field->setWordWrap(true);
  return field;
}

}  // namespace

// An animator given in the context wins. Otherwise one function-local QtAppSSAnimator, built at
// its first use, serves all controllers that brought none.
AppSSAnimator& AppSSPopupController::animator() const {
  static QtAppSSAnimator qt;
  return context_.animator ? *context_.animator : qt;
}

// Creates the widgets with no parent for the root; loadNibIfNecessary() puts nibContentView_ into
// the clip view afterwards. The three panels lie in slidingContainerView_, so moving that one
// widget changes the panel in sight. The switch and its label are children of nibContentView_
// instead: they are created after the container, lie above it and do not slide along by
// themselves.
void AppSSPopupController::buildNib() {
  nibContentView_ = new QWidget();
  nibContentView_->resize(3 * kPanelWidth, kContentHeight);
  slidingContainerView_ = new QWidget(nibContentView_);
  slidingContainerView_->setGeometry(0, 0, 3 * kPanelWidth, kContentHeight);
  for (int i = 0; i < 3; ++i) {
    panels_[i] = new QWidget(slidingContainerView_);
    panels_[i]->setGeometry(i * kPanelWidth, 0, kPanelWidth, kContentHeight);
  }
  const auto sheet = QBStyleSheet::styleSheetForKey("defaultStyleSheet");
  const QColor background = sheet && sheet->backgroundColorAlternate() ? *sheet->backgroundColorAlternate()
                                                                      : CorvaneAdditions::ostrelBlack();

  // Panel 0: the instructions.
  auto* instructions = new QWidget(panels_[0]);
  // Leaves the lowest 50 pixels to the switch, which starts at 260 - 20 - 21 = 219, below the 210
  // where the instructions end.
  instructions->setGeometry(0, 0, kPanelWidth, kContentHeight - 50);
  customSettingsTitleText_ =
      label(instructions, paneLocalizedString(resources_, "CustomSettingsTitle"), {20, 20, 260, 24});
  customSettingsDescriptionText_ =
      label(instructions, paneLocalizedString(resources_, "CustomSettingsDescription"), {20, 50, 260, 90});
  QFont light("Helvetica Neue Light");
  light.setPixelSize(13);
  customSettingsDescriptionText_->setFont(light);
  QPalette grey = customSettingsDescriptionText_->palette();
  grey.setColor(QPalette::WindowText, CorvaneAdditions::corvaneUIGrayTextColor());
  customSettingsDescriptionText_->setPalette(grey);
  allApplicationsDisabledImage_ = new QLabel(instructions);
  allApplicationsDisabledImage_->setGeometry(20, 150, 32, 32);
  // The picture is optional. Without it the label stays empty but keeps its place, so the text
  // beside it does not move.
  if (auto image =
          controlPicture(resources_, ControlPicture::AllApplicationsOff, instructions->devicePixelRatioF() > 1.0))
    allApplicationsDisabledImage_->setPixmap(*image);
  allApplicationsDisabledText_ =
      label(instructions, paneLocalizedString(resources_, "AllApplications"), {62, 155, 200, 22});
  if (sheet && sheet->buttonDefaultTextColor()) {
    QPalette text = allApplicationsDisabledText_->palette();
    text.setColor(QPalette::WindowText, *sheet->buttonDefaultTextColor());
    allApplicationsDisabledText_->setPalette(text);
  }

  // Panel 1: the profiles. Panel 2: the applications.
  appListTableView_ = new AppSSTableView(panels_[1]);
  appListTableView_->setGeometry(0, kProfileTableTop, kPanelWidth, kProfileTableHeight);
  panel2ContainerView_ = new QWidget(panels_[2]);
  panel2ContainerView_->setGeometry(0, 0, kPanelWidth, kContentHeight);
  runningAppListTableView_ = new AppSSTableView(panel2ContainerView_);
  runningAppListTableView_->setGeometry(0, kApplicationTableTop, kPanelWidth, kApplicationTableHeight);
  // Both tables share the same handlers, which tell them apart by the pointer captured here. The
  // handlers hold the bare controller; that works because the tables lie inside the popup, and the
  // controller's destructor deletes the popup.
  for (AppSSTableView* table : {appListTableView_, runningAppListTableView_}) {
    QPalette palette = table->palette();
    palette.setColor(QPalette::Base, background);
    palette.setColor(QPalette::Window, background);
    table->setPalette(palette);
    table->shouldSelectRow = [this, table](int row) { return shouldSelectRow(table, row); };
    table->selectionShouldChange = [this, table] { selectionShouldChange(table); };
    table->selectionDidChange = [this, table] { selectionDidChange(table); };
  }

  // The switch and its label, over the panels.
  enableAppSpecificSettingsThumbSwitch_ = new QBUIThumbSwitch(nibContentView_);
  enableAppSpecificSettingsThumbSwitch_->resize(kSwitchWidth, kSwitchHeight);
  enableAppSpecificSettingsThumbSwitch_->setAction([this](QBUIThumbSwitch*) { enableAppSpecificSettingsSwitchWasChanged(); });
  enableAppSpecificSettingsText_ =
      label(nibContentView_, paneLocalizedString(resources_, "EnableAppSpecificSettings"), {0, 0, 220, kSwitchHeight});

  // Has no parent yet. viewForRow() puts it into the row that shows it, reloadTable() takes it out
  // before that row goes, and the destructor deletes it if it is outside the popup at the end.
  installMirelleProfilesButton_ = new AppSSInstallMirelleProfilesButton();
  installMirelleProfilesButton_->setTitle(paneLocalizedString(resources_, "InstallProfilesButton"));
  installMirelleProfilesButton_->setGeometry(20, 4, kPanelWidth - 40, 40);
  QObject::connect(installMirelleProfilesButton_, &QAbstractButton::clicked, this, [this] { installMirelleProfiles(); });
}

// Works in two steps that happen once each, building the widgets and wrapping them in the popup
// view, and then places the popup afresh at each call, because the page's button or the window may
// have changed since. False means there is no content to show; callers must then leave the popup's
// members alone.
bool AppSSPopupController::loadNibIfNecessary() {
  if (!popupNibWasLoaded_) {
    buildNib();
    popupNibWasLoaded_ = true;
  }
  if (!nibContentView_) return false;
  const double nw = nibContentView_->width(), nh = nibContentView_->height();
  if (!popupView_) {
    // One panel's width inside the frame line.
    frame_ = {0, 0, nw / 3 + 2 * kBorder, nh};
    popupView_ = new CorvaneRectangularPopupView();
    popupView_->setRoundedPopupViewAllowDismissing(1);
    popupView_->setDelegate(this);
    clipView_ = new QWidget(popupView_);
    nibContentView_->setParent(clipView_);
    // What each panel needs beside its list: 260 for the instructions, 260 - 170 = 90 for the
    // profiles and 260 - 190 = 70 for the applications. This has to be read before applyLayout()
    // runs, since that resizes both tables.
    heights_.original[0] = frame_.height;
    heights_.original[1] = frame_.height - appListTableView_->height();
    heights_.original[2] = frame_.height - runningAppListTableView_->height();
    heights_.maximum = (hostingView_ ? hostingView_->height() : 0) - kHostingViewMargin;
    panelHeight_ = {frame_.height, frame_.height, frame_.height};
    fitSwitchToPanelHeight(frame_.height);
    // Starts invisible, which also makes switchToPanelAtIndex() set its first panel at once
    // instead of sliding to it.
    setAlpha(0);
  }
  // Placing comes before the layout: applyLayout() only carries out the frame_ that is chosen
  // here.
  placeAtButton();
  applyLayout();
  popupView_->setupMonitors();
  return true;
}

// Chooses frame_, the direction of growth and the room the popup may fill. frame_ counts y upward
// from the bottom edge of the frontmost view, while Qt's widget positions count downward from the
// top; applyLayout() converts between the two.
void AppSSPopupController::placeAtButton() {
  // Drawn in the window's colours, framed: the popup lies over the page's own black.
  const QPalette palette = frontmostView_ ? frontmostView_->palette() : popupView_->palette();
  popupView_->setRoundedPopupViewBackgroundColor(palette.color(QPalette::Window));
  popupView_->setRoundedPopupViewLineColor(palette.color(QPalette::Mid));
  const double fw = frontmostView_ ? frontmostView_->width() : 0, fh = frontmostView_ ? frontmostView_->height() : 0;
  const QWidget* button = pageButton();
  // mapTo() below requires the frontmost view to be an ancestor of the button, so a button in
  // another window or outside that view takes the corner placement too.
  if (!frontmostView_ || !button || !button->isVisibleTo(frontmostView_) || !frontmostView_->isAncestorOf(button)) {
    // No button in sight: the view's top right corner, below the page's tab row.
    const AppSSFrame corner = popupFrameInFrontmostView(3 * frame_.width, frame_.height, fw, fh);
    // With y counted upward, subtracting the height of the tab row moves the popup down the
    // screen, clear of the tabs.
    frame_ = {corner.x, corner.y - tabRowBottom(), frame_.width, frame_.height};
    growsUpward_ = false;
    placementRoom_ = fh;
    return;
  }
  const QPoint at = button->mapTo(frontmostView_, QPoint(0, 0));
  const AppSSPlacement placement =
      popupPlacementAtButton(frame_.width, frame_.height, {double(at.x()), double(at.y()), double(button->width()),
                                                           double(button->height())},
                             fw, fh, tabRowBottom() + kPopupTopMargin);
  frame_ = placement.frame;
  growsUpward_ = placement.growsUpward;
  // switchToPanelAtIndex() caps the popup's height with this, so it must be set again whenever the
  // place changes.
  placementRoom_ = placement.room;
}

// Records the opacity even before a popup exists, as switchToPanelAtIndex() reads alpha_ to decide
// between an immediate change and an animated one. Below 1 the popup is drawn through an opacity
// effect that is created once and then reused by each step of a fade.
void AppSSPopupController::setAlpha(double alpha) {
  alpha_ = alpha;
  if (!popupView_) return;
  auto* effect = qobject_cast<QGraphicsOpacityEffect*>(popupView_->graphicsEffect());
  if (alpha < 1) {
    if (!effect) {
      effect = new QGraphicsOpacityEffect(popupView_);
      popupView_->setGraphicsEffect(effect);
    }
    opacity_ = effect;
    effect->setOpacity(alpha);
    return;
  }
  // Opaque, the popup draws itself, without the effect: through it, the lists stayed on the
  // screen as a frame early in the fade drew them (faint), their later frames never reaching
  // it, and the effect's going repainted none of them. Everything in the popup is drawn afresh.
  if (effect) popupView_->setGraphicsEffect(nullptr);
  // Removing the effect from the widget deletes it, so the pointer kept to it has to go as well.
  opacity_ = nullptr;
  popupView_->update();
  // findChildren() searches the whole tree by default, so the cells inside the tables are
  // repainted along with the outer views.
  for (QWidget* part : popupView_->findChildren<QWidget*>()) part->update();
}

// Keeps the switch 20 pixels above the panel's lower edge: a height of 260 gives 260 - 20 - 21 =
// 219.
void AppSSPopupController::fitSwitchToPanelHeight(double height) {
  switchTop_ = height - 20 - kSwitchHeight;
}

// Finds the panel whose resting place equals the container's offset: 0, -300 or -600 for a width
// of 900. The comparison is exact, so an offset between two resting places, as during a slide,
// gives 3, meaning no panel.
unsigned AppSSPopupController::shownPanel() const {
  const double width = slidingContainerView_ ? slidingContainerView_->width() : 3 * kPanelWidth;
  for (unsigned i = 0; i < 3; ++i)
    if (slidingLeading_ == width / -3 * i) return i;
  return 3;
}

// Gives the lower edge of the tab row, counted from the top of the frontmost view. It is 0 when
// there is no visible row there, and also when the row lies wholly above the view's top, so
// callers can add or subtract it without a test.
int AppSSPopupController::tabRowBottom() const {
  if (!frontmostView_ || !hostingView_ || !frontmostView_->isAncestorOf(hostingView_)) return 0;
  const ButtonRowView* tabs = hostingView_->findChild<ButtonRowView*>();
  if (!tabs || !tabs->isVisibleTo(frontmostView_)) return 0;
  return std::max(0, tabs->mapTo(frontmostView_, QPoint(0, tabs->height())).y());
}

// Carries the controller's numbers (frame_, slidingLeading_, panelHeight_, switchTop_) over to the
// widgets. The animations change one of these numbers and call this again, so a position set
// directly on a widget would be lost at the next step.
void AppSSPopupController::applyLayout() {
  if (!popupView_) return;
  const double fh = frontmostView_ ? frontmostView_->height() : frame_.y + frame_.height;
  // Turns the upward y into Qt's top: in a view 700 high, a popup with y 100 and height 260 gets
  // 700 - 360 = 340. With no frontmost view the sum cancels out and the top is 0.
  const int top = static_cast<int>(fh - (frame_.y + frame_.height));
  popupView_->setGeometry(static_cast<int>(frame_.x), top,
                          static_cast<int>(frame_.width), static_cast<int>(frame_.height));
  // Inside the popup's border.
  clipView_->setGeometry(kBorder, kBorder, static_cast<int>(frame_.width) - 2 * kBorder,
                         static_cast<int>(frame_.height) - 2 * kBorder);
  // The content keeps the full 900 pixels of all three panels. The clip view, 302 - 2 = 300 wide,
  // cuts out the one in sight.
  nibContentView_->setGeometry(0, 0, 3 * kPanelWidth, static_cast<int>(frame_.height));
  slidingContainerView_->setGeometry(static_cast<int>(slidingLeading_), 0, 3 * kPanelWidth,
                                     static_cast<int>(frame_.height));
  for (int i = 0; i < 3; ++i) panels_[i]->resize(kPanelWidth, static_cast<int>(panelHeight_[i]));
  // Each list ends at a row's edge, also in a panel that another panel's list made taller
  // (the applications' panel keeps the height the profiles' had).
  const auto listHeight = [this](const std::optional<AppSSList>& list, unsigned panel) {
    // Panel 1 at a height of 400 leaves its list 400 - 90 = 310. A panel lower than its fixed part
    // leaves 0, not a negative height.
    const double room = std::max(0.0, panelHeight_[panel] - heights_.original[panel]);
    return static_cast<int>(heightOfListViewWithin(list.value_or(AppSSList{}), room));
  };
  appListTableView_->resize(kPanelWidth, listHeight(deviceProfilesList_, 1));
  panel2ContainerView_->resize(kPanelWidth, static_cast<int>(panelHeight_[2]));
  runningAppListTableView_->resize(kPanelWidth, listHeight(finalListOfApplications_, 2));
  // On the way to the applications the switch travels with panel 1: its x is 20 while the offset
  // is -300 and -280 once it is -600. Its label then ends at -280 + 52 + 220 = -8, so both are out
  // of sight. For the other panels the switch stays at 20.
  const int switchX = switchAnchoredToPanel2_ ? static_cast<int>(slidingLeading_) + kPanelWidth + kSwitchLeading
                                              : kSwitchLeading;
  enableAppSpecificSettingsThumbSwitch_->move(switchX, static_cast<int>(switchTop_));
  enableAppSpecificSettingsText_->move(switchX + kSwitchWidth + 10, static_cast<int>(switchTop_));
}

// Works out the change with switchToPanel(), then applies it at once to an invisible popup or in
// two animated stages to a visible one: first the slide, then the change of height. The list of
// the panel must be in place before the call, since its rows decide the height.
void AppSSPopupController::switchToPanelAtIndex(unsigned index) {
  if (!popupView_) return;
  const double containerWidth = slidingContainerView_->width();
  // No higher than the room at its button.
  AppSSPanelHeights heights = heights_;
  // Works on a copy, so the limit for the present place does not stay in heights_ when the popup
  // is placed elsewhere.
  heights.maximum = std::min(heights.maximum, placementRoom_);
  // A list longer than the room is cut at a row's edge: its view shows whole rows.
  double tableHeight = 0;
  if (index == 1 || index == 2) {
    const AppSSList rows = (index == 1 ? deviceProfilesList_ : finalListOfApplications_).value_or(AppSSList{});
    tableHeight = heightOfWholeRowsWithin(rows, heights.maximum - heights.original[index]);
  }
  const AppSSPanelSwitch step = switchToPanel(index, frame_, heights, tableHeight, containerWidth, growsUpward_);
  switchAnchoredToPanel2_ = index == 2;
  const double h = frame_.height;
  // A visible popup that already rests at this panel is left as it is, without an animation.
  if (alpha_ > 0 && slidingLeading_ == step.target) return;
  if (alpha_ <= 0) {
    frame_ = step.frame;
    // All three panels take the new height together, so none is left with the height of the panel
    // shown before.
    panelHeight_ = {h + step.delta, h + step.delta, h + step.delta};
    slidingLeading_ = step.target;
    fitSwitchToPanelHeight(h + step.delta);
    applyLayout();
    return;
  }
  panelHeight_ = {h, h, h};
  // Stays disabled through both stages; the end of the second one enables it again. A click in
  // between would start another panel change on top of this one.
  enableAppSpecificSettingsThumbSwitch_->setEnabled(false);
  applyLayout();
  auto relayout = [this](double) { applyLayout(); };
  animator().runGroup(
      this, 0.5, true,
      {{slidingLeading_, step.target,
        [this, relayout](double v) {
          slidingLeading_ = v;
          relayout(v);
        }}},
      [this, step, index, h, alive = std::weak_ptr<bool>(alive_)] {
        // The animation can end after the controller is gone. The lock fails once alive_ no longer
        // exists, and no member may be touched before this test.
        if (!alive.lock()) return;
        // Sets the exact resting place, which shownPanel() and the early return above compare with
        // equality.
        slidingLeading_ = step.target;
        // A growing popup gets its new frame before the panel grows, otherwise the clip view would
        // cut off the growing part. A shrinking one keeps the old frame until the panel is done.
        if (step.delta > 0) {
          frame_ = step.frame;
          applyLayout();
        }
        std::vector<AppSSAnimatedValue> values;
        const double to = h + step.delta;
        values.push_back({panelHeight_[index], to, [this, index](double v) {
                            panelHeight_[index] = v;
                            applyLayout();
                          }});
        // The switch follows the lower edge for panels 0 and 1. With a height going from 260 to
        // 400 its top goes from 219 to 359. For panel 2 it has slid out of sight and keeps its
        // height.
        if (index < 2)
          values.push_back({switchTop_, to - 20 - kSwitchHeight, [this](double v) {
                              switchTop_ = v;
                              applyLayout();
                            }});
        animator().runGroup(this, 0.5 * step.speed, true, std::move(values),
                            [this, step, alive = std::weak_ptr<bool>(alive_)] {
                              if (!alive.lock()) return;
                              if (step.delta < 0) frame_ = step.frame;
                              applyLayout();
                              enableAppSpecificSettingsThumbSwitch_->setEnabled(true);
                              // The new height can make the list's scroll bar come or go, so the
                              // column is fitted once more.
                              updateViewGeometryToAccountForScrollBarsInTableView(appListTableView_);
                            });
      });
}

void AppSSPopupController::updateViewGeometryToAccountForScrollBarsInTableView(AppSSTableView* table) {
  if (!table) return;
  // Waits for the next turn of the event loop, so the scroll bar's visibility is read after the
  // caller's changes to the table. The table is the timer's context object: if it is deleted
  // first, the call is dropped.
  QTimer::singleShot(0, table, [table] {
    int width = table->width();
    if (QScrollBar* scroller = table->verticalScrollBar(); scroller && scroller->isVisible()) width -= scroller->width();
    if (width <= 0 || table->columnCount() == 0) return;
    table->setColumnWidth(0, width);
  });
}

}  // namespace prefpane
