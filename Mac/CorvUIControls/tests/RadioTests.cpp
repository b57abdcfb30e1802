// Radio choices: rows, selection colours, the action after the rows are updated, and
// one hovered cell per parent view across matrices.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "Mac/CorvUIControls/CorvaneRadioBoxCell.h"
#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"
#include "Mac/CorvUIControls/NamedImages.h"

namespace {

using namespace CorvaneAdditions;

// Exercises radio matrices through their cells: the title colour shows which row is selected, and
// the image name shows the mark or hover state. Selecting by tag or by click updates the rows
// first and sends the action on a later turn of the event loop. Hover is tracked per parent view
// and not per matrix, so cells that share a parent compete for it even across matrices. The file
// also checks the named images, and compares the kept image files with fresh output of their
// generator.
std::optional<QColor> colourOf(const CorvaneRadioBoxCell* cell) {
  // at() throws for a title without runs, so such a title fails the test instead of being read out
  // of bounds.
  return cell->attributedTitle().runs().at(0).attributes.foregroundColor;
}

TEST(NamedImages, RadioAndCheckboxMarksAreResources) {
  for (const char* name : {"RadioButton-Unchecked", "RadioButton-Checked", "RadioButtonHover", "empty-checkbox",
                           "empty-checkbox-hover", "check-box", "rightWhite-chevron", "right_Chevron",
                           "rightWhite-chevron-disabled"}) {
    const auto image = corv::ui::imageNamed(name);
    // An ASSERT, since the next check dereferences the image.
    ASSERT_TRUE(image) << name;
    EXPECT_FALSE(image->isNull()) << name;
  }
  EXPECT_FALSE(corv::ui::imageNamed("no-such-image"));
  // "check-box" itself is found above, so a name is looked up as a name and not followed as a
  // relative path.
  EXPECT_FALSE(corv::ui::imageNamed("../images/check-box"));
}

// The window comes before the matrix because the matrix is built with it as parent, and it also
// deletes the matrix. The tags 3 to 5 differ from the rows 0 to 2, so a mix-up of tag and row
// shows.
struct ThreeChoices {
  QWidget window;
  CorvaneRadioMatrixView* matrix = new CorvaneRadioMatrixView(&window);
  ThreeChoices() {
    matrix->resize(200, 100);
    matrix->addRadioButtonWithStringWithTag("Left", 3);
    matrix->addRadioButtonWithStringWithTag("Middle", 4);
    matrix->addRadioButtonWithStringWithTag("Right", 5);
  }
};

TEST(RadioMatrix, RowsAndSelection) {
  ThreeChoices choices;
  auto* matrix = choices.matrix;
  const auto& cells = matrix->cells();
  EXPECT_EQ(cells[0]->attributedTitle().string(), "Left ");
  EXPECT_EQ(cells[0]->tag, 3);
  EXPECT_EQ(colourOf(cells[0]), ostrelWhite());
  // Three rows of 24 with a gap of 4.
  EXPECT_EQ(matrix->intrinsicContentSize().height(), 80);
  CorvaneRadioMatrixView empty;
  // Without rows there is no gap to count either; the size is 0 and not a negative gap.
  EXPECT_EQ(empty.intrinsicContentSize(), QSizeF(0, 0));

  matrix->selectRadioWithTag(4);
  EXPECT_EQ(matrix->currentlySelectedRow(), 1);
  EXPECT_EQ(colourOf(cells[1]), ostrelCiano());
  EXPECT_EQ(colourOf(cells[0]), ostrelWhite());
  EXPECT_EQ(colourOf(cells[2]), ostrelWhite());
  // Set by hand, so that the reset to the unchecked mark is visible when the selection leaves this
  // row.
  cells[1]->setImageNamed("RadioButton-Checked");
  matrix->selectRadioWithTag(3);
  EXPECT_EQ(cells[1]->imageName(), "RadioButton-Unchecked");
  // After the call this holds the row just selected, 0, and not row 1, which was left.
  EXPECT_EQ(matrix->previouslySelectedRowIndex(), 0);
  // A tag no row carries changes no row and colours every title normally.
  matrix->selectRadioWithTag(99);
  EXPECT_EQ(matrix->currentlySelectedRow(), 0);
  for (const auto* cell : cells) EXPECT_EQ(colourOf(cell), ostrelWhite());
}

TEST(RadioMatrix, ClickSendsTheActionAfterUpdatingTheRows) {
  ThreeChoices choices;
  QObject target;
  int actions = 0;
  std::int64_t rowWhenTold = -1;
  choices.matrix->setTarget(&target);
  choices.matrix->setAction([&](CorvaneRadioMatrixView* sender) {
    ++actions;
    // Reads the row at the moment of the action, to prove that the sender was already up to date.
    rowWhenTold = sender->currentlySelectedRow();
  });
  choices.window.show();
  QTest::mouseClick(choices.matrix->cells()[2], Qt::LeftButton, {}, QPoint(5, 5));
  // The row has changed by the end of the click, but the action still waits for the event loop.
  EXPECT_EQ(actions, 0);
  EXPECT_EQ(choices.matrix->currentlySelectedRow(), 2);
  QApplication::processEvents();
  EXPECT_EQ(actions, 1);
  EXPECT_EQ(rowWhenTold, 2);
}

int hoveredCells(const std::vector<CorvaneRadioBoxCell*>& cells) {
  int count = 0;
  // Counts what the cells show instead of asking RadioBoxHover, so a highlight left behind on a
  // forgotten cell is found.
  for (const auto* cell : cells) count += cell->imageName() == "RadioButtonHover" ? 1 : 0;
  return count;
}

TEST(RadioHover, OneHoveredCellPerParentAcrossMatrices) {
  QWidget table;
  auto* first = new CorvaneRadioMatrixView(&table);
  auto* second = new CorvaneRadioMatrixView(&table);
  for (auto* m : {first, second}) {
    m->addRadioButtonWithStringWithTag("A", 1);
    m->addRadioButtonWithStringWithTag("B", 2);
    // This shared parent is what joins the two matrices into one hover group.
    for (auto* cell : m->cells()) cell->radioBoxViewParent = &table;
  }
  std::vector<CorvaneRadioBoxCell*> all = first->cells();
  all.insert(all.end(), second->cells().begin(), second->cells().end());

  first->cells()[0]->mouseEntered();
  EXPECT_EQ(hoveredCells(all), 1);
  // No exit is sent to the first cell; entering the second must clear it.
  first->cells()[1]->mouseEntered();
  EXPECT_EQ(hoveredCells(all), 1);
  EXPECT_EQ(first->cells()[1]->imageName(), "RadioButtonHover");
  // The hover moves to the other matrix and clears the cell in the first one.
  second->cells()[0]->mouseEntered();
  EXPECT_EQ(hoveredCells(all), 1);
  EXPECT_EQ(second->cells()[0]->imageName(), "RadioButtonHover");
  EXPECT_EQ(RadioBoxHover::hoveredIn(&table), second->cells()[0]);
  second->cells()[0]->mouseExited();
  EXPECT_EQ(hoveredCells(all), 0);
  EXPECT_EQ(RadioBoxHover::hoveredIn(&table), nullptr);
}

TEST(RadioHover, EachParentKeepsItsOwnHoverAndADestroyedCellReadsAsNone) {
  QWidget left;
  QWidget right;
  auto* leftMatrix = new CorvaneRadioMatrixView(&left);
  auto* rightMatrix = new CorvaneRadioMatrixView(&right);
  for (auto [matrix, parent] : {std::pair{leftMatrix, &left}, std::pair{rightMatrix, &right}}) {
    matrix->addRadioButtonWithStringWithTag("A", 1);
    matrix->addRadioButtonWithStringWithTag("B", 2);
    for (auto* cell : matrix->cells()) cell->radioBoxViewParent = parent;
  }
  leftMatrix->cells()[0]->mouseEntered();
  rightMatrix->cells()[1]->mouseEntered();
  // Hovering under one parent leaves the other's hovered cell as it is.
  EXPECT_EQ(RadioBoxHover::hoveredIn(&left), leftMatrix->cells()[0]);
  EXPECT_EQ(RadioBoxHover::hoveredIn(&right), rightMatrix->cells()[1]);
  EXPECT_EQ(leftMatrix->cells()[0]->imageName(), "RadioButtonHover");

  // Destroys the cells while one of them is still recorded as hovered. The record must then read
  // as none instead of returning a dangling pointer, and the other parent's record must stay.
  delete leftMatrix;
  EXPECT_EQ(RadioBoxHover::hoveredIn(&left), nullptr);
  EXPECT_EQ(RadioBoxHover::hoveredIn(&right), rightMatrix->cells()[1]);
  EXPECT_EQ(RadioBoxHover::hoveredIn(nullptr), nullptr);
}

TEST(RadioCell, TitleClipping) {
  CorvaneRadioBoxCell cell;
  cell.xClippingWidth = 100;
  cell.radioCellTextOffsetX = 4.0;
  cell.radioCellTextOffsetY = 2.0;
  // The offsets move the origin to 16 + 4 = 20 and 0 + 2 = 2. The clipping width is a right edge
  // at 100, so 80 points remain of the 300.
  const auto frame = cell.titleFrame({16, 0, 300, 24});
  EXPECT_EQ(frame.x, 20);
  EXPECT_EQ(frame.y, 2);
  EXPECT_EQ(frame.width, 100 - 16 - 4);
}

}  // namespace

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include "generated/CorvTreePaths.h"
#include "testing/Patience.h"
#include "testing/TiedQProcess.h"

namespace {

TEST(NamedImages, KeptImagesMatchTheirGenerator) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QProcess generator;
  corv::testing::tieToStarter(generator);
  generator.start(CORV_BINARY_DIR "/Mac/CorvUIControls/corv-uicontrols-images", {folder.path()});
  // False on a timeout and also when the program could not be started; the error text tells which.
  ASSERT_TRUE(generator.waitForFinished(static_cast<int>(corv::testing::patience().count()))) << generator.errorString().toStdString();
  // Checked before the exit code, which means nothing after a crash.
  ASSERT_EQ(generator.exitStatus(), QProcess::NormalExit);
  ASSERT_EQ(generator.exitCode(), 0);
  const QDir kept(CORV_SOURCE_DIR "/Mac/CorvUIControls/images");
  const QStringList made = QDir(folder.path()).entryList({"*.png"});
  // entryList sorts by name by default, so the lists compare directly, and a missing or surplus
  // image fails here.
  EXPECT_EQ(made, kept.entryList({"*.png"}));
  for (const QString& name : made) {
    const QImage fresh(folder.filePath(name)), stored(kept.filePath(name));
    // Pixels are compared in one common format, because files with equal pictures can differ in
    // their PNG encoding. A kept file that is missing loads as a null image and does not match.
    EXPECT_EQ(fresh.convertToFormat(QImage::Format_ARGB32), stored.convertToFormat(QImage::Format_ARGB32))
        << name.toStdString();
  }
}

}  // namespace
