// Host-channel rows: the shown name per platform and name, the current host's capsule and
// colours, a disabled row, the Bluetooth logo hidden once, and hover.

#include <gtest/gtest.h>

#include <QWidget>

#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"
#include "Mac/CorvUIControls/tests/PointerEvents.h"
#include "Mac/PreferencePane/Pages/Hopline/HoplineRow.h"
#include "Mac/PreferencePane/Helpers/PrefDeviceModel.h"
#include "Mac/PreferencePane/tests/KeylessResources.h"

namespace prefpane::testing {
namespace {

// Googletest builds a new fixture for each test, so a change that cannot be undone, such as the
// hidden logo, stays within one test. The size and the label "1" are set in the constructor
// because the tests compare text positions, which need a row that is already laid out.
class Row : public ::testing::Test {
 protected:
  Row() {
    row->resize(520, 44);
    row->setLabel("1");
  }
  std::unique_ptr<HoplineRow> row = std::make_unique<HoplineRow>(keylessResources());
};

TEST_F(Row, ShowsPlatformNameOrBoth) {
  struct Case {
    const char* platform;
    const char* name;
    const char* shown;
  } cases[] = {{"macOS", "", "macOS"},
               {"", "Studio", "Studio"},
               {"macOS", "Studio", "macOS  >  Studio"},
               {"", "", ""}};
  // One row goes through the cases in turn, so each case also shows that the text before it was
  // replaced. The last one, with both parts empty, must clear "macOS  >  Studio". The separator
  // appears only when both parts have text.
  for (const Case& c : cases) {
    row->setPlatform(c.platform);
    row->setName(c.name);
    EXPECT_EQ(row->shownNameField()->stringValue().toStdString(), c.shown) << c.platform << "/" << c.name;
    EXPECT_EQ(row->editingField()->stringValue().toStdString(), c.name) << "the editing field holds the name";
  }
}

TEST_F(Row, TheCurrentHostIsCyanWithAConnectedIcon) {
  // The icon depends on the bus and on the current-host state together: connectionStateImage is
  // asked with 1 for the current host and 2 for another one. Going back to false on the same row
  // shows that colours and icon are undone.
  for (std::int32_t bus : {1, 2, 3, 5}) {
    SCOPED_TRACE(bus);
    row->setBusType(bus);
    row->setIsCurrentHost(true);
    EXPECT_EQ(row->rowLabel()->fillColor(), QColor(1, 234, 209));
    EXPECT_EQ(row->rowLabel()->iconName(), PrefDeviceModel::connectionStateImage(1, bus, true));
    EXPECT_EQ(row->nameColor(), QColor(255, 255, 255));
    row->setIsCurrentHost(false);
    EXPECT_EQ(row->rowLabel()->fillColor(), QColor(130, 131, 132));
    EXPECT_EQ(row->rowLabel()->iconName(), PrefDeviceModel::connectionStateImage(2, bus, true));
    // Guards the check above it: if both states gave the same image name for a bus, the two
    // comparisons would pass whichever state the row had used.
    EXPECT_NE(row->rowLabel()->iconName(), PrefDeviceModel::connectionStateImage(1, bus, true));
    EXPECT_EQ(row->nameColor(), QColor(153, 153, 153));
  }
}

TEST_F(Row, ADisabledRowIsGreyWithItsButtonsDisabledAndLeavesEditing) {
  for (bool current : {true, false}) {
    SCOPED_TRACE(current);
    // The second pass gets the row that the first pass disabled. Without switching everything on
    // again, the checks for disabled buttons would pass even if setEnabled(false) did nothing to
    // them.
    row->setEnabled(true);
    row->setRenameEnabled(true);
    row->setUpArrowEnabled(true);
    row->setDownArrowEnabled(true);
    row->setDeleteEnabled(true);
    row->setIsCurrentHost(current);
    // Puts the row into an edit in progress. The text saved before editing exists only during an
    // edit, so its presence here and its absence after setEnabled(false) show that disabling ended
    // the edit.
    row->renameButtonWasPressed();
    EXPECT_TRUE(row->controlTextShouldBeginEditing());
    EXPECT_TRUE(row->stringValueBeforeEditing());
    row->setEnabled(false);
    EXPECT_EQ(row->nameColor(), CorvaneAdditions::disabledGray());
    EXPECT_FALSE(row->rowLabel()->isEnabled());
    EXPECT_FALSE(row->isRenameEnabled() || row->isUpArrowEnabled() || row->isDownArrowEnabled() ||
                 row->isDeleteEnabled());
    EXPECT_FALSE(row->stringValueBeforeEditing());
    EXPECT_TRUE(row->editingField()->isHidden());
    EXPECT_FALSE(row->shownNameField()->isHidden());
    // In an enabled row this call colours the name white or grey (153), so it is repeated after
    // disabling: the disabled grey must win over both.
    row->setIsCurrentHost(current);
    EXPECT_EQ(row->nameColor(), CorvaneAdditions::disabledGray()) << "whatever its current-host state";
  }
}

TEST_F(Row, TheBluetoothLogoHidesOnceAndALaterLabelCentresWithoutTheShift) {
  HoprLabelView* capsule = row->rowLabel();
  const QPoint shown = capsule->textPosition();
  row->hideBluetoothLogoInLabel();
  EXPECT_TRUE(capsule->bluetoothLogoIsHidden());
  EXPECT_TRUE(capsule->iconName().empty());
  EXPECT_EQ(capsule->textPosition(), shown - QPoint(10, 0));
  // If the shift were not tied to the first call, the text would now lie 20 left of where it began
  // instead of 10.
  row->hideBluetoothLogoInLabel();
  EXPECT_EQ(capsule->textPosition(), shown - QPoint(10, 0)) << "moved once";
  // Setting a label places the text anew. With the same "1" the result can be compared directly:
  // it must match the shifted place, neither going back by 10 nor moving another 10.
  row->setLabel("1");
  EXPECT_EQ(capsule->textPosition(), shown - QPoint(10, 0)) << "centred in the whole capsule";
  // Choosing a bus normally picks an icon, so this is the call that could bring the logo back.
  row->setBusType(3);
  EXPECT_TRUE(capsule->iconName().empty()) << "no icon comes back";
}

TEST_F(Row, HoverShowsTheFrameAndButtonsWhoseActionsChangeNothing) {
  row->setPlatform("macOS");
  row->setName("Studio");
  sendEnter(row.get());
  EXPECT_FALSE(row->highlightView()->isHidden());
  for (QWidget* b : {static_cast<QWidget*>(row->renameButton()), static_cast<QWidget*>(row->moveUpButton()),
                     static_cast<QWidget*>(row->moveDownButton()), static_cast<QWidget*>(row->deleteButton())})
    EXPECT_FALSE(b->isHidden());
  // The test connects nothing to the row, so the clicks reach only the row's own handling, which
  // must leave the text alone.
  row->moveUpButton()->click();
  row->moveDownButton()->click();
  row->deleteButton()->click();
  EXPECT_EQ(row->shownNameField()->stringValue().toStdString(), "macOS  >  Studio");
  sendLeave(row.get());
  EXPECT_TRUE(row->highlightView()->isHidden());
  EXPECT_TRUE(row->renameButton()->isHidden());
}

}  // namespace
}  // namespace prefpane::testing
