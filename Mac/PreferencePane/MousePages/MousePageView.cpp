/*
 * Builds a mouse page's widget tree in code from its catalogue row: a tab row, a stacked view with
 * two or three tabs, and the controls on them. build() hands the widgets out through fields of the
 * page, the MousePageOutlets and, on shared pages, the shared controller. Places over the device
 * picture come from the layout record where it has them, else from built-in rectangles. The
 * point-and-scroll rows instead follow a running top that each control present moves on, so the
 * order of those blocks in the code is their order on screen.
 */
#include "Mac/PreferencePane/MousePages/MousePageView.h"

#include <QSlider>
#include <QStackedWidget>

#include <algorithm>

#include "Mac/CorvUIControls/ButtonRowView.h"
#include "Mac/CorvUIControls/CorvaneCheckboxView.h"
#include "Mac/CorvUIControls/CorvaneLineViews.h"
#include "Mac/CorvUIControls/CorvaneImageHotspotView.h"
#include "Mac/CorvUIControls/CorvaneRoundHotspotView.h"
#include "Mac/CorvUIControls/RMSkinnedView.h"
#include "Mac/PreferencePane/MousePages/MousePageLayoutRecord.h"
#include "Mac/PreferencePane/Pages/PMouseSharedBaseControllerWithColvet.h"
#include "Mac/PreferencePane/Helpers/PaneResources.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"

namespace prefpane::mousepages {

namespace {

QString text(const PaneResources& resources, const char* key) { return paneLocalizedString(resources, key); }

QLabel* label(QWidget* parent, const char* name, QRect frame) {
  auto* field = new QLabel(parent);
  field->setObjectName(name);
  field->setGeometry(frame);
  return field;
}

// A hotspot's hover label: it grows below its frame to the lines of a long assignment.
QLabel* hoverLabel(QWidget* parent, const char* name, QRect frame) {
  QLabel* field = label(parent, name, frame);
  field->setWordWrap(true);
  field->setMinimumHeight(frame.height());
  return field;
}

CorvaneRoundedButtonView* button(const PaneResources& resources, QWidget* parent, const char* name, const char* title,
                                 QRect frame) {
  auto* b = new CorvaneRoundedButtonView("secondaryButtonStyleSheet", parent);
  b->setObjectName(name);
  b->setTitle(text(resources, title));
  b->setGeometry(frame);
  return b;
}

QSlider* slider(QWidget* parent, const char* name, int y, int width) {
  auto* s = new QSlider(Qt::Horizontal, parent);
  s->setObjectName(name);
  s->setRange(0, 100);
  s->setGeometry(MousePageView::kControlLeft, y, width, MousePageView::kRowHeight);
  return s;
}

// The argument order fixes the item indexes, and callers differ: index 0 is "Off" for Pivex but
// "On" for virtual horizontal scrolling. Swapping two titles changes what a stored index means.
CorvanePopupButtonView* popup(const PaneResources& resources, QWidget* parent, const char* name, int y, int width,
                              const char* first, const char* second) {
  auto* p = new CorvanePopupButtonView(parent);
  p->setObjectName(name);
  p->addItemWithTitle(text(resources, first));
  p->addItemWithTitle(text(resources, second));
  p->setGeometry(MousePageView::kControlLeft, y, width, MousePageView::kRowHeight);
  return p;
}

// The group buttons (default and Fn) in their cluster, the information button and the
// four arrows of the Fn gestures around the picture.
void addLinkedPairControls(PMouseSharedBaseControllerWithColvet& page, QWidget* buttons,
                           const DevicePictureGeometry* record, QRect picture) {
  const PaneResources& resources = page.resources();
  auto* cluster = new RMSkinnedView(buttons);
  cluster->setObjectName("defaultFnButtons");
  cluster->setGeometry(20, 20, 260, 40);
  // Two outlets share this one widget, so hiding or moving it through either affects both.
  page.defaultFnButtons = cluster;
  page.colvetButtonCluster = cluster;
  // Frames inside the cluster count from its own corner: 125 + 10 + 125 fills its width of 260.
  page.defaultGroupButtonOutlet = button(resources, cluster, "defaultGroupButton", "DEFAULT", QRect(0, 5, 125, 30));
  page.fnGroupButtonOutlet = button(resources, cluster, "fnGroupButton", "FN", QRect(135, 5, 125, 30));
  page.infoButtonOutlet = button(resources, buttons, "colvetInfoButton", "?", QRect(240, 70, 30, 30));
  // The pointer to member lets a single loop fill four different outlets of the page.
  struct Arrow {
    QPointer<CorvaneImageHotspotView> PMouseSharedBaseControllerWithColvet::*outlet;
    const char* name;
    QRect builtIn;  // over the picture
  } const arrows[] = {
      {&PMouseSharedBaseControllerWithColvet::upArrowButtonOutlet, kUpArrowFrame, QRect(132, 4, 36, 24)},
      {&PMouseSharedBaseControllerWithColvet::downArrowButtonOutlet, kDownArrowFrame, QRect(132, 372, 36, 24)},
      {&PMouseSharedBaseControllerWithColvet::leftArrowButtonOutlet, kLeftArrowFrame, QRect(0, 182, 24, 36)},
      {&PMouseSharedBaseControllerWithColvet::rightArrowButtonOutlet, kRightArrowFrame, QRect(276, 182, 24, 36)},
  };
  // The array's order decides the tags: up 7, down 8, left 9, right 10. Reordering the rows above
  // would renumber them.
  std::int64_t tag = MousePageView::kFirstArrowTag;
  for (const Arrow& a : arrows) {
    auto* arrow = new CorvaneImageHotspotView(std::nullopt, buttons);
    arrow->setObjectName(a.name);
    arrow->HotspotTag = tag++;
    // The built-in place is moved here because frameFromRecord moves only what it finds in the
    // record. With the picture at y 20, the up arrow's built-in y of 4 becomes 24.
    arrow->setGeometry(MousePageView::frameFromRecord(record, picture, a.name, a.builtIn.translated(picture.topLeft())));
    arrow->awakeFromNib();  // its tracking area, over its frame
    page.*a.outlet = arrow;
  }
}

}  // namespace

QRect MousePageView::pictureFrame(const ResolvedMousePage& row) {
  // In the coordinates of the tab, not of the whole view; a fractional place is cut to whole
  // pixels.
  return QRect(QPoint(static_cast<int>(row.sideImage.forTab(0)), kPictureTop), kPictureSize);
}

// A grid of five columns: index 7 gives column 2 and row 1, so x is 20 + 104 = 124 and y is 40 +
// 70 = 110. The fifth column ends at 264, inside the picture's width of 300, and the fifth row
// ends at 356 of its 400, so 25 hotspots fit.
QRect MousePageView::hotspotRect(std::size_t index) {
  const int column = static_cast<int>(index % 5);
  const int row = static_cast<int>(index / 5);
  return QRect(20 + 52 * column, 40 + 70 * row, kHotspotSize, kHotspotSize);
}

// `builtIn` comes back unmoved, so callers pass it in tab coordinates already; a record's frame
// counts from the picture's corner and is moved here.
QRect MousePageView::frameFromRecord(const DevicePictureGeometry* record, QRect picture, const char* name,
                                     QRect builtIn) {
  if (!record) return builtIn;
  const auto it = record->frames.find(name);
  return it == record->frames.end() ? builtIn : it->second.translated(picture.topLeft());
}

QRect MousePageView::hotspotFromRecord(const DevicePictureGeometry* record, QRect picture, std::int64_t tag) {
  if (record)
    if (const auto it = record->hotspots.find(tag); it != record->hotspots.end())
      return it->second.translated(picture.topLeft());
  // Tags count from 1 and the grid from 0, so tag 8 takes index 7; a tag below 1 must not get this
  // far. The fallback works tag by tag, so a partial record mixes drawn and built-in places.
  return hotspotRect(static_cast<std::size_t>(tag - 1)).translated(picture.topLeft());
}

// The returned widget has no parent, so the caller must take ownership of it. An outlet whose
// control is left out is not cleared but keeps the value it came in with.
QWidget* MousePageView::build(MouseWithHotspotsBaseController& page, PMouseSharedBaseController* shared,
                              const ResolvedMousePage& row, const PointScrollControls& controls,
                              MousePageOutlets& outlets) {
  const PaneResources& resources = page.resources();
  // The layout the build drew with the page's pictures, else the built-in places.
  const DevicePictureGeometry* record = MousePageLayoutRecord::forNib(resources, row.creation.nib);
  // The third tab exists only with `shared`; the code below reaches for widget(2) under the same
  // condition, and the two must stay in step.
  const int tabs = shared ? 3 : 2;
  auto* view = new QWidget;
  view->setObjectName(QString::fromStdString(row.creation.nib));
  view->resize(kWidth, kHeight);
  auto* tabRow = new ButtonRowView(view);
  tabRow->setObjectName("buttonRow");
  tabRow->setGeometry(300, 0, 600, 40);
  const char* titles[] = {"BUTTONS", "POINT & SCROLL", "FLOW"};
  for (int i = 0; i < tabs; ++i) {
    auto* tab = new CorvaneHighlightedButton(tabRow);
    tab->setObjectName(QString("tab%1").arg(i));
    tab->setGeometry(i * 150, 0, 150, 40);
    tab->setAttributedTitle(corv::ui::AttributedString(text(resources, titles[i])));
  }
  // Called by hand, since no nib is loaded here, and only after the loop, so that the row already
  // holds its tabs.
  tabRow->awakeFromNib();
  auto* tabView = new QStackedWidget(view);
  tabView->setObjectName("tabView");
  // The tabs begin 40 below the view's top, so y 20 on a tab is y 60 in the view.
  tabView->setGeometry(0, 40, kWidth, kHeight - 40);
  for (int i = 0; i < tabs; ++i) {
    // Made without a parent because addWidget takes ownership.
    auto* item = new QWidget;
    item->setObjectName(QString("tabItem%1").arg(i));
    tabView->addWidget(item);
  }
  page.buttonRowViewOutlet = tabRow;
  page.tabViewOutlet = tabView;
  const QRect picture = pictureFrame(row);
  // Under the tabs: the buttons tab's picture covers it there.
  // The side picture lies whole in the page at each of its places: at a place so near the
  // page's right edge that it would reach past it, it is drawn smaller, in its proportions.
  const int farthest = static_cast<int>(std::max(row.sideImage.named, row.sideImage.other));
  // The farther of the two places decides, so one size serves both. At 750 the width is 900 - 750
  // = 150 and the height 300 * 150 / 225 = 200; up to 675 the full 225 by 300 fits. The lower
  // bound of 1 keeps the size positive for a place at or past the right edge.
  const int sideWidth = std::clamp(kWidth - farthest, 1, kSidePictureSize.width());
  const QSize sideSize(sideWidth, kSidePictureSize.height() * sideWidth / kSidePictureSize.width());
  // This label is a child of the view rather than of a tab, so the tab view's offset is added to
  // bring it to the device picture's corner.
  auto* side = label(view, "sideDeviceImage", QRect(picture.topLeft() + tabView->pos(), sideSize));
  side->setScaledContents(true);
  // Qt stacks later siblings on top, so without this call the side picture would cover the tab
  // view made before it.
  side->lower();
  page.sideDeviceImage = side;

  QWidget* buttons = tabView->widget(0);
  page.deviceImage = label(buttons, "deviceImage", picture);
  // Opaque, so the side picture under it does not show through around the device.
  page.deviceImage->setAutoFillBackground(true);
  // Made after the device picture and before the hotspots, so it is stacked over the first and
  // under the second.
  auto* swapped = label(buttons, "buttonSwappedImage", picture);
  page.buttonSwappedImage = swapped;
  for (std::size_t i = 0; i < row.hotspotOrder.size(); ++i) {
    const std::int64_t tag = row.hotspotOrder[i];
    auto* spot = new CorvaneRoundHotspotView(buttons);
    spot->setObjectName(QString("hotspot%1").arg(tag));
    spot->HotspotTag = tag;
    spot->clickable = true;
    // By tag, so a page's hotspot keeps its place whatever its fade order.
    spot->setGeometry(hotspotFromRecord(record, picture, tag));
  }
  outlets.labelAssignmentTopViewOutlet = hoverLabel(
      buttons, "labelAssignmentTop", frameFromRecord(record, picture, kTopLabelFrame, QRect(20, 40, 240, 20)));
  // With neither a sideFrom nor any sideTags the row has no use for a side label, and users of the
  // outlet must expect null.
  if (row.labels.sideFrom || !row.labels.sideTags.empty())
    outlets.labelAssignmentSideViewOutlet = hoverLabel(
        buttons, "labelAssignmentSide", frameFromRecord(record, picture, kSideLabelFrame, QRect(20, 340, 240, 20)));
  auto* swap = new CorvaneCheckboxView(buttons);
  swap->setObjectName("swapButtons");
  swap->setTitle(text(resources, "Swap left and right buttons"));
  swap->setGeometry(frameFromRecord(record, picture, kSwapButtonsFrame, QRect(20, 430, 260, 24)));
  page.swapButtonsOutlet = swap;
  // Only a Basic row without packedNib goes without this button.
  if (row.behaviour != Behaviour::Basic || row.packedNib)
    outlets.appSpecificSettingsButtonOutlet =
        button(resources, buttons, "appSpecificSettingsButton", "Application-specific settings",
               frameFromRecord(record, picture, kAppSpecificSettingsFrame, QRect(20, 380, 240, 30)));

  QWidget* pointer = tabView->widget(1);
  // The switch ends at y 29, above the first row at 40, so the rows lie the same with or without
  // it.
  if (row.hasPointAndScrollLock()) {
    auto* lockSwitch = new QBUIThumbSwitch(pointer);
    lockSwitch->setObjectName("enableAppSpecificPointScrollSettingsButton");
    lockSwitch->setGeometry(40, 8, 48, 21);
    outlets.enableAppSpecificPointScrollSettingsButton = lockSwitch;
    outlets.enableAppSpecificPointScrollSettingsLabel =
        label(pointer, "enableAppSpecificPointScrollSettingsLabel", QRect(100, 8, 380, 21));
    outlets.enableAppSpecificPointScrollSettingsLabel->setText(
        text(resources, "Use application-specific point & scroll settings"));
  }
  // One row per control, its caption first, all left of the side picture's place on this tab.
  const int right = std::min(kWidth, static_cast<int>(row.sideImage.forTab(1))) - kCaptionLeft / 2;
  // With the side picture at 500 on this tab, `right` is 490: the slider shrinks from 300 to 270
  // while the popup keeps its 240.
  const int sliderWidth = std::min(kSliderWidth, right - kControlLeft);
  const int popupWidth = std::min(kPopupWidth, right - kControlLeft);
  // The top of the next free row. The lambdas below share it by reference, and a control that is
  // left out leaves no gap.
  int rowTop = kFirstRowTop;
  const auto caption = [&](const char* name, const char* title) {
    QLabel* field = label(pointer, name, QRect(kCaptionLeft, rowTop, kCaptionWidth, kRowHeight));
    field->setText(text(resources, title));
    return field;
  };
  const auto sliderRow = [&](const char* name, const char* captionName, const char* title, QPointer<QLabel>& captionOutlet) {
    // Caption and control both read rowTop, so it may move on only after the two are placed.
    captionOutlet = caption(captionName, title);
    QSlider* s = slider(pointer, name, rowTop, sliderWidth);
    rowTop += kRowPitch;
    return s;
  };
  const auto popupRow = [&](const char* name, const char* first, const char* second, const char* captionName,
                            const char* title, QPointer<QLabel>& captionOutlet) {
    captionOutlet = caption(captionName, title);
    CorvanePopupButtonView* p = popup(resources, pointer, name, rowTop, popupWidth, first, second);
    rowTop += kRowPitch;
    return p;
  };
  // Pointer speed has no flag in PointScrollControls: it is the first row on every page, at y 40.
  page.trackingSpeedOutlet = sliderRow("trackingSpeed", "pointerSpeedLabel", "Pointer speed", outlets.pointerSpeedLabel);
  if (controls.scrollingSpeed)
    page.scrollingSpeedOutlet = sliderRow("scrollingSpeed", "scrollingSpeedLabel", "Scrolling speed", outlets.scrollingSpeedLabel);
  if (controls.scrollDirection)
    page.scrollDirectionIndexOutlet = popupRow("scrollDirection", "Standard", "Natural", "scrollDirectionLabel",
                                               "Scroll direction", outlets.scrollDirectionLabel);
  if (controls.smoothScrolling)
    page.smoothScrollingPopupOutlet = popupRow("smoothScrolling", "Smooth", "Standard", "smoothScrollingLabel",
                                               "Smooth scrolling", outlets.smoothScrollingLabel);
  if (controls.pivex) {
    // popupRow moves rowTop on, so the top is kept beforehand for the link beside the popup, which
    // starts at x 470 when the popup has its full width.
    const int pivexRow = rowTop;
    outlets.pivexIndexOutlet = popupRow("pivex", "Off", "On", "pivexLabel", "Pivex", outlets.pivexLabel);
    if (row.fnLimit == std::int64_t{5} || row.isKindOf("XX_6B012Controller"))
      outlets.learnMoreAboutPivexButton = button(resources, pointer, "learnMoreAboutPivex", "LEARN MORE",
                                                 QRect(kControlLeft + popupWidth + 10, pivexRow, kLinkWidth, kRowHeight));
  }
  if (controls.pivexThreshold)
    outlets.pivexThresholdOutlet =
        sliderRow("pivexThreshold", "pivexSensitivityLabel", "Pivex sensitivity", outlets.pivexSensitivityLabel);
  if (controls.pivexWheelMode) {
    outlets.defaultWheelModeOutlet = popupRow("defaultWheelMode", "Ratchet", "Free spin", "fixedScrollWheelModeLabel",
                                              "Fixed wheel mode", outlets.fixedScrollWheelModeLabel);
    // Whether the fixed mode is in effect, on the row under its popup.
    outlets.defaultWheelModeExplanation = label(pointer, "defaultWheelModeExplanation",
                                                QRect(kControlLeft, rowTop, right - kControlLeft, kRowHeight + 8));
    outlets.defaultWheelModeExplanation->setWordWrap(true);
    // The explanation is 8 taller than a normal row to give wrapped text room, so the next row
    // starts 40 further down instead of 32.
    rowTop += kRowPitch + 8;
  }
  // With just the default controls before it, this row lands at y 136, after pointer speed at 40,
  // scrolling speed at 72 and scroll direction at 104.
  if (controls.thumbWheelDirection)
    outlets.thumbWheelDirectionIndexOutlet = popupRow("thumbWheelDirection", "Natural", "Inverted", "thumbwheelDirectionLabel",
                                                      "Thumb wheel direction", outlets.thumbwheelDirectionLabel);
  if (controls.thumbwheelSensitivity)
    outlets.thumbwheelSensitivityOutlet =
        sliderRow("thumbwheelSensitivity", "thumbwheelSpeedLabel", "Thumb wheel speed", outlets.thumbwheelSpeedLabel);
  if (controls.virtualHorizontalScroll)
    outlets.virtualHorizontalScrollPopupButtonOutlet = popupRow("virtualHorizontalScroll", "On", "Off", "horizontalScrollLabel",
                                                                "Virtual horizontal scrolling", outlets.horizontalScrollLabel);
  if (controls.scrollForce)
    outlets.scrollForceSliderOutlet = sliderRow("scrollForce", "scrollForceLabel", "Scroll force", outlets.scrollForceLabel);
  if (shared) {
    auto* divider = new CorvaneVerticalLineView(tabRow);
    divider->setObjectName("dividerBeforeTravexButton");
    // Tabs are 150 wide, so x 299 is the last pixel before the third one, which begins at 300.
    divider->setGeometry(299, 8, 1, 24);
    shared->dividerBeforeTravexButton = divider;
    shared->PViewOutlet = new PView(shared->agentLink(), resources, tabView->widget(2));
    // At the right edge, over the place of the picture (it makes way on this tab), above the
    // page's button row.
    shared->PViewOutlet->setGeometry(kWidth - PView::kContentWidth, 0, PView::kContentWidth, PView::kContentHeight);
    // These three are children of the view, not of a tab, so switching tabs does not hide them.
    // They step by 170, which leaves gaps of 10, and end at y 514 of 520.
    shared->restoreDefaultsButtonOutlet = button(resources, view, "restoreDefaults", "RESTORE DEFAULTS", QRect(300, 484, 160, 30));
    shared->moreSettingsButtonOutlet = button(resources, view, "moreSettings", "MORE", QRect(470, 484, 160, 30));
    shared->learnMoreButton = button(resources, view, "learnMore", "LEARN MORE", QRect(640, 484, 160, 30));
  }
  // The cast gives null both for a null `shared` and for a shared page of another class, so one
  // test covers the two. Running last, it stacks the arrows over the pictures and hotspots of the
  // buttons tab.
  if (auto* linked = dynamic_cast<PMouseSharedBaseControllerWithColvet*>(shared)) addLinkedPairControls(*linked, buttons, record, picture);
  return view;
}

}  // namespace prefpane::mousepages
