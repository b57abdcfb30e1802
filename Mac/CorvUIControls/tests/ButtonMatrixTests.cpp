// The button matrix: one lit row, row images in a shared box, and the action after the click.

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QTest>

#include "PointerEvents.h"

#include "Mac/CorvUIControls/CorvaneButtonMatrixView.h"

namespace {


// Counts rather than finds the lit row, so a test also catches two rows lit at once or none.
int litRows(const CorvaneButtonMatrixView& matrix) {
  int lit = 0;
  for (const auto* cell : matrix.cells()) lit += cell->on() ? 1 : 0;
  return lit;
}

// Moves the highlight by pointer, then by code, and checks after both that a single row is lit.
TEST(ButtonMatrix, OneLitRow) {
  CorvaneButtonMatrixView matrix;
  matrix.resize(200, 100);
  matrix.highlightOnHover = true;
  matrix.addButtonWithStringWithTag("Copy", 1);
  matrix.addButtonWithStringWithTag("Paste", 2);
  matrix.addButtonWithStringWithTag("Undo", 3);
  auto cells = matrix.cells();
  // The first row is entered and left before the second is entered, so a highlight that stayed
  // behind would make the count 2.
  sendEnter(cells[0]);
  sendLeave(cells[0]);
  sendEnter(cells[1]);
  EXPECT_EQ(litRows(matrix), 1);
  EXPECT_TRUE(cells[1]->on());
  EXPECT_TRUE(cells[1]->chevronShown());
  EXPECT_EQ(cells[1]->attributedTitle().attributesAt(0).foregroundColor, QColor(0, 234, 208));
  EXPECT_EQ(cells[0]->attributedTitle().attributesAt(0).foregroundColor, QColor(255, 255, 255));
  // Selecting another row by code turns the hovered one off.
  matrix.selectItemAtRowAtColumnSelected(2, 0, true);
  EXPECT_EQ(litRows(matrix), 1);
  EXPECT_TRUE(cells[2]->on());
  // Retitling the lit row must keep its lit colour; a title rebuilt with the default colour would
  // come out white here.
  matrix.setTitleAtRowAtColumn("Redo", 2, 0);
  EXPECT_EQ(cells[2]->attributedTitle().string(), "Redo");
  EXPECT_EQ(cells[2]->attributedTitle().attributesAt(0).foregroundColor, QColor(0, 234, 208));
}

TEST(ButtonMatrix, ImagesShareOneBoxAndNeedAType) {
  CorvaneButtonMatrixView matrix;
  // An image name with an empty type loads no image.
  matrix.addButtonWithStringWithTag("No type", 1, "check-box", "");
  EXPECT_FALSE(matrix.cells()[0]->image);
  matrix.addButtonWithStringWithTag("Narrow", 2, "right_Chevron", "png");
  EXPECT_EQ(matrix.cells()[0]->largest, (corv::ui::Size{8, 12}));
  matrix.addButtonWithStringWithTag("Wide", 3, "check-box", "png");
  // The wider image enlarges the box of all rows, including those added before it: 8 by 12 becomes
  // 16 by 16.
  for (const auto* cell : matrix.cells()) EXPECT_EQ(cell->largest, (corv::ui::Size{16, 16}));
  // The narrow image is centred in the box and its title moves to line up.
  const auto layout =
      corv::ui::matrixCellLayout({0, 0, 8, 20}, {8, 0, 100, 20}, corv::ui::Size{8, 12}, corv::ui::Size{16, 16});
  // Expected x is (16 - 8) / 2 = 4 and y is (16 - 12) / 2 = 2; the title moves right from 8 to 16.
  EXPECT_EQ(layout.image, (corv::ui::Rect{4, 2, 8, 12}));
  EXPECT_EQ(layout.title.x, 16);
  EXPECT_EQ(corv::ui::matrixChevronOrigin({16, 0, 100, 20}, 40, {8, 12}, 6, 2.0, false, 200),
            (corv::ui::Point{62.5, 5.5}));
  // Here x is counted back from the right end: 16 + 200, less half a point, the chevron's 8 and
  // the 6, makes 201.5.
  EXPECT_EQ(corv::ui::matrixChevronOrigin({16, 0, 100, 20}, 40, {8, 12}, 6, std::nullopt, true, 200).x,
            16 + 200 - 0.5 - 8 - 6);
}

// Passing true to the constructor gives kerning 0.0, while the matrix built without arguments at
// the end gets -0.1.
TEST(ButtonMatrix, ActionAfterTheClickAndInterfaceFileKerning) {
  QWidget window;
  auto* matrix = new CorvaneButtonMatrixView(&window, true);
  matrix->resize(200, 60);
  matrix->addButtonWithStringWithTag("Copy", 1);
  EXPECT_EQ(matrix->buttonMatrixTextKerning, 0.0);
  EXPECT_EQ(matrix->cells()[0]->attributedTitle().attributesAt(0).kerning, 0.0);
  window.show();
  QTest::mouseClick(matrix->cells()[0], Qt::LeftButton, {}, QPoint(5, 5));
  QApplication::processEvents();  // no target: nothing to send
  QObject target;
  int actions = 0;
  matrix->setTarget(&target);
  matrix->setAction([&](CorvaneButtonMatrixView*) { ++actions; });
  QTest::mouseClick(matrix->cells()[0], Qt::LeftButton, {}, QPoint(5, 5));
  // Still 0 straight after the click: the action waits for the event loop, so it runs once events
  // are processed.
  EXPECT_EQ(actions, 0);
  QApplication::processEvents();
  EXPECT_EQ(actions, 1);
  CorvaneButtonMatrixView inCode;
  inCode.addButtonWithStringWithTag("Copy", 1);
  EXPECT_EQ(inCode.buttonMatrixTextKerning, -0.1);
}

}  // namespace
