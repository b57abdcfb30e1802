// Every control in its states, drawn offscreen and kept as PNGs in the build tree
// (uicontrols-gallery/), with colour probes where the look is fixed by the sheets.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <functional>

#include "Mac/CorvUIControls/ButtonRowView.h"
#include "Mac/CorvUIControls/CorvaneButtonMatrixView.h"
#include "Mac/CorvUIControls/CorvaneRoundedDualImageButtonView.h"
#include "Mac/CorvUIControls/CorvaneBezierPathHotspotView.h"
#include "Mac/CorvUIControls/CorvaneCheckboxView.h"
#include "Mac/CorvUIControls/CorvaneLineViews.h"
#include "Mac/CorvUIControls/CorvanePopupButtonView.h"
#include "Mac/CorvUIControls/CorvanePopupView.h"
#include "Mac/CorvUIControls/CorvaneProgressIndicator.h"
#include "Mac/CorvUIControls/CorvaneRadioBoxCell.h"
#include "Mac/CorvUIControls/CorvaneRoundHotspotView.h"
#include "Mac/CorvUIControls/CorvaneRoundedButtonView.h"
#include "Mac/CorvUIControls/CorvaneScroller.h"
#include "Mac/CorvUIControls/CorvaneSliderCell.h"
#include "Mac/CorvUIControls/CorvaneTextFieldView.h"
#include "Mac/CorvUIControls/CorvaneURLButtonView.h"
#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"
#include "Mac/CorvUIControls/QBPopover.h"
#include "Mac/CorvUIControls/SystemLinks.h"
#include "Platform/desktop/Launcher.h"
#include "Mac/CorvUIControls/RMSkinnedView.h"
#include "Mac/CorvUIControls/NamedImages.h"
#include "TableUIStrings.h"
#include "generated/CorvTreePaths.h"

namespace {

using namespace CorvaneAdditions;

// Puts controls into one state after another and saves a picture of each, comparing single pixels
// where a colour is fixed. Nearly all the controls are children of one fixture page, which gets
// its strings and style sheet before each test. The path from control to file is keep(): it lets
// pending events run, grabs the picture, checks that it exists and was written, and returns it for
// pixel probes. A state change therefore has to come before the keep() call that should show it,
// and the picture's name must be unique or it overwrites an earlier one.
class Gallery : public testing::Test {
 protected:
  // Google Test builds a new fixture for each test, so each one starts with a page that has no
  // controls on it. mkpath() also succeeds when the folder exists, so a second run writes over the
  // pictures of the first.
  void SetUp() override {
    folder = QStringLiteral(CORV_BINARY_DIR "/uicontrols-gallery");
    QDir().mkpath(folder);
    strings.handTo(page);
    page.resize(400, 300);
    page.setStyleSheetKey("defaultStyleSheet");
    page.awakeFromNib();
  }
  // Draws the widget on the dark page, saves it and returns the picture.
  QImage keep(QWidget* widget, const QString& name) {
    // Work that a control has posted to the event loop, such as a layout or a queued update, runs
    // here. Without it the picture could still show the state before the last change.
    QApplication::processEvents();
    // Controls on the page are drawn with the page behind them.
    const QImage image =
        (widget->parentWidget() == &page ? page.grab(widget->geometry()) : widget->grab()).toImage();
    // EXPECT instead of ASSERT lets the remaining states be drawn after a failure. A null image
    // also fails the save below, so one bad grab is reported twice under the same name.
    EXPECT_FALSE(image.isNull()) << name.toStdString();
    EXPECT_TRUE(image.save(folder + "/" + name + ".png")) << name.toStdString();
    return image;
  }
  // sendEvent() delivers at once, so the control has handled the entry when this returns, and the
  // real cursor stays where it is. The default point lies 3 points inside the top-left corner.
  static void enter(QWidget* w, QPointF at = {3, 3}) {
    QEnterEvent event(at, at, w->mapToGlobal(at));
    QApplication::sendEvent(w, &event);
  }
  QString folder;
  // Declared before the page because members are destroyed in reverse order: the page and the
  // controls on it go first, while the strings they were handed still exist.
  TestUIStrings strings;
  RMSkinnedView page;
};

TEST_F(Gallery, Buttons) {
  for (const char* sheet : {"mainButtonStyleSheet", "secondaryButtonStyleSheet", "clearBackgroundButtonStyleSheet"}) {
    auto* button = new CorvaneRoundedButtonView(sheet, &page);
    button->setGeometry(10, 10, 140, 32);
    button->setTitle("Continue");
    const QString name = QString("rounded-") + sheet;
    const QImage rest = keep(button, name + "-rest");
    enter(button);
    keep(button, name + "-hover");
    // The pointer has to leave first, or the busy and disabled pictures would be drawn in the
    // hover state set above.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button, &leave);
    button->startSpinning();
    keep(button, name + "-busy");
    button->stopSpinning();
    button->setEnabled(false);
    keep(button, name + "-disabled");
    // The probe uses the picture taken at rest, before hover, and only this sheet's fill is
    // checked. Pixel (2, 2) lies just inside the top-left corner; image pixels match widget points
    // only at a device pixel ratio of 1.
    if (QString(sheet) == "mainButtonStyleSheet") {
      EXPECT_EQ(rest.pixelColor(2, 2).rgb(), qRgb(1, 234, 209));
    }
    // The next sheet's button takes the same rectangle. If this one stayed on the page, it would
    // be grabbed along with its successor and could show through wherever that one draws no
    // background.
    delete button;
  }
  auto* dual = new CorvaneRoundedDualImageButtonView(&page);
  dual->setGeometry(10, 100, 200, 32);
  dual->setStyleSheetKey("secondaryButtonStyleSheet");
  dual->loadPropertiesFromStyleSheet();
  // The image position is assigned as a member, not through a setter, and updateLayers() follows
  // once all the settings are in place.
  dual->imagePosition = corv::ui::kImageLeft;
  dual->setImage(corv::ui::imageNamed("check-box"));
  dual->setTitle("Devices");
  dual->setOtherImage(corv::ui::imageNamed("rightWhite-chevron"));
  dual->setShowOtherImage(true);
  dual->updateLayers();
  keep(dual, "rounded-dual-image");

  auto* link = new CorvaneURLButtonView(&page);
  link->setGeometry(10, 60, 160, 20);
  link->setTitle("Learn more");
  link->awakeFromNib();
  link->setEnabled(true);
  keep(link, "url-rest");
  link->setEnabled(false);
  keep(link, "url-disabled");
}

TEST_F(Gallery, ChoicesAndLists) {
  auto* box = new CorvaneCheckboxView(&page);
  box->setGeometry(10, 10, 200, 20);
  box->setTitleHonoringStyleSettings("Smooth scrolling");
  keep(box, "checkbox-off");
  box->setState(CorvaneCheckboxView::On);
  keep(box, "checkbox-on");
  box->setEnabled(false);
  keep(box, "checkbox-disabled");

  auto* radios = new CorvaneRadioMatrixView(&page);
  radios->setGeometry(10, 40, 200, 80);
  radios->addRadioButtonWithStringWithTag("Natural", 1);
  radios->addRadioButtonWithStringWithTag("Standard", 2);
  radios->selectRadioWithTag(2);
  // This index is a position counted from 0, while the calls above use the tags given on adding,
  // so 1 here and tag 2 above are different kinds of number.
  radios->cells()[1]->setImageNamed("RadioButton-Checked");
  keep(radios, "radio-matrix");

  auto* popup = new CorvanePopupButtonView(&page);
  popup->setItemsList(QString("Low,Medium,High"));
  popup->setGeometry(10, 130, 150, 30);
  popup->awakeFromNib();
  keep(popup, "popup-button");
  // The list is not given the page as its parent, so keep() grabs it on its own. Pixel (1, 1)
  // below is therefore a point of the list and not of the page behind it.
  CorvanePopupView list(corv::ui::Rect{0, 0, 150, 30}, {"Low", "Medium", "High"}, std::nullopt, std::nullopt,
                        "CorvText-Regular", 15, 6, 550, {}, {}, ostrelBlack(), "Medium");
  list.setHighlightedItemBackgroundColor(ostrelDarkGray());
  list.setDefaultItemBackgroundColor(ostrelBlack());
  list.setItemColor(ostrelWhite());
  list.setSelectedItemColor(ostrelCiano());
  list.setSelectedItemString("Medium");
  const QImage image = keep(&list, "popup-list");
  EXPECT_EQ(image.pixelColor(1, 1).rgb(), qRgb(0, 0, 0));

  auto* matrix = new CorvaneButtonMatrixView(&page);
  matrix->setGeometry(220, 10, 170, 80);
  matrix->addButtonWithStringWithTag("Copy", 1);
  matrix->addButtonWithStringWithTag("Paste", 2);
  matrix->selectItemAtRowAtColumnSelected(1, 0, true);
  keep(matrix, "button-matrix");

  auto* row = new ButtonRowView(&page);
  row->setGeometry(10, 170, 300, 30);
  // Three tabs of 100 points, at x 0, 100 and 200, fill the 300-point row exactly. They are in
  // place before the row's awakeFromNib() runs.
  for (int i = 0; i < 3; ++i) {
    auto* tab = new CorvaneHighlightedButton(row);
    tab->setGeometry(i * 100, 0, 100, 30);
    tab->setAttributedTitle(corv::ui::AttributedString(QString("Tab %1").arg(i + 1)));
  }
  row->awakeFromNib();
  const QImage tabs = keep(row, "tab-row");
  // x 50 is the middle of the first tab and x 150 the middle of the second, both one pixel below
  // the top. No tab is selected by the test, so the row has to highlight the first one by itself.
  EXPECT_EQ(tabs.pixelColor(50, 1).rgb(), ostrelCiano().rgb());
  EXPECT_EQ(tabs.pixelColor(150, 1).rgb(), ostrelDarkGray().rgb());
}

TEST_F(Gallery, HotspotsProgressAndLines) {
  auto* outline = new CorvaneBezierPathHotspotView(&page);
  outline->setGeometry(10, 10, 60, 30);
  outline->setShape(QString("8px"));
  outline->awakeFromNib();
  keep(outline, "hotspot-outline-rest");
  outline->setSelected(true);
  keep(outline, "hotspot-outline-selected");

  auto* round = new CorvaneRoundHotspotView(&page);
  round->setGeometry(100, 10, 36, 36);
  keep(round, "hotspot-round-rest");
  round->setSelected(true);
  // The fill eases in; the finished look is drawn once the easing has run.
  for (int i = 0; i < 3; ++i) QApplication::processEvents();

  auto* bar = new CVUIProgressIndicator(&page);
  bar->setGeometry(10, 60, 200, 20);
  bar->setMargin(10);
  bar->awakeFromNib();
  bar->setValue(0.5);
  bar->setActive(true);
  const QImage barImage = keep(bar, "progress-bar");
  // Half of a 200-point bar ends near x 100 whether or not the margin of 10 is taken off, so x 50
  // is well within the filled part. y 10 is half the bar's height of 20.
  EXPECT_EQ(barImage.pixelColor(50, 10).rgb(), ostrelCiano().rgb());
  auto* ring = new CorvaneProgressIndicator(QRect(220, 60, 40, 40), 4, false, &page);
  keep(ring, "progress-ring");
  auto* spinner = new QBSpinner(QRect(270, 60, 24, 24), 3, &page);
  spinner->start();
  keep(spinner, "spinner");
  // Stopped once its picture is taken, because the later keep() calls run the event loop again and
  // would keep a running spinner busy.
  spinner->stop();

  auto* line = new CorvaneHorizontalLineView(&page);
  line->setGeometry(10, 110, 300, 2);
  line->awakeFromNib();
  const QImage lines = keep(line, "line-horizontal");
  // The line view is only 2 points high, so y 0 probes the upper of its two rows.
  EXPECT_EQ(lines.pixelColor(10, 0).rgb(), ostrelGray().rgb());
  auto* scroller = new CorvaneScroller(Qt::Vertical, &page);
  scroller->setGeometry(320, 10, 8, 200);
  scroller->setRange(0, 100);
  scroller->setPageStep(20);
  scroller->awakeFromNib();
  keep(scroller, "scroller");
  auto* slider = new CorvaneSliderCell(Qt::Horizontal, &page);
  slider->setGeometry(10, 130, 200, 20);
  slider->awakeFromNib();
  keep(slider, "slider");
  slider->setEnabled(false);
  keep(slider, "slider-disabled");
}

TEST_F(Gallery, TextsAndBubble) {
  auto* field = new CorvaneTextFieldView(&page, true);
  field->setGeometry(10, 10, 300, 24);
  // The text carries both a colour tag and a placeholder between percent signs, so the picture
  // shows what the field makes of each. Nothing here checks the result in code.
  field->setAttributedStringValue(corv::ui::AttributedString("Press <teal>Save</teal> to keep %CorvBrand% settings"));
  field->awakeFromNib();
  keep(field, "text-field");
  // A plain widget without a look of its own; it only gives the bubble something to stand beside.
  auto* target = new QWidget(&page);
  target->setGeometry(10, 60, 100, 30);
  // This launcher records what it is asked to start, so no program would open even if a link in
  // the bubble were followed.
  desktop::RecordingLauncher launcher;
  const corv::ui::SystemLinks links(launcher);
  auto* bubble = new QBPopover(links, &page);
  bubble->displayMessage("Check the <b>address</b>", target);
  const QImage image = keep(bubble, "popover");
  // The probe is 3 pixels in from the top-right corner. The bubble stands to the right of its
  // target, so its pointed side is on the left and this corner belongs to the plain body.
  EXPECT_EQ(image.pixelColor(image.width() - 3, 3).rgb(), qRgb(0, 0, 0));
  // The page has no parent, so keep() takes the other branch and grabs all of it, with the
  // controls this test has added.
  keep(&page, "page");
}

}  // namespace
