// The device selector: the grid's tiles for one to seven devices in its clip view, layouts
// kept while the number of devices stays, dimmed tiles for devices that are gone, hover
// and click on a tile's picture, the tiles' pictures from the resources the grid is made
// with, the selector page over the fake agent's devices, and every keyboard's picture in
// its tile as the build drew it.

#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <cstdio>

#include "Mac/CorvUIControls/tests/ManualAnimationDriver.h"
#include "Mac/PreferencePane/Assignment/AssignmentPictures.h"
#include "Mac/PreferencePane/KeyboardPages/KeyboardPageCatalogue.h"
#include "Mac/PreferencePane/Selector/DeviceSelectorCollectionView.h"
#include "Mac/PreferencePane/Selector/DeviceSelectorController.h"
#include "Mac/PreferencePane/tests/BuildWindowTexts.h"
#include "Mac/PreferencePane/tests/DrawnBounds.h"
#include "Mac/PreferencePane/tests/PaneOnFakeAgent.h"
#include "Mac/PreferencePane/tests/SteppedAnimationDriver.h"

namespace prefpane::testing {
namespace {

class RecordingSelectorDelegate final : public DeviceSelectorDelegate {
 public:
  void showDeviceStatus(const std::shared_ptr<PrefDeviceModel>& d) override { told.push_back("status " + d->name); }
  void configureDevice(const std::shared_ptr<PrefDeviceModel>& d) override { told.push_back("configure " + d->name); }
  std::vector<std::string> told;
};

DeviceSelectorCollectionView::Devices models(size_t n) {
  DeviceSelectorCollectionView::Devices devices;
  for (size_t i = 0; i < n; ++i) {
    auto d = std::make_shared<PrefDeviceModel>();
    d->modelId = 0x4082 + std::uint32_t(i);
    d->name = "Mouse " + std::to_string(i);
    devices.push_back(d);
  }
  return devices;
}

// The grid in a clip view of 900 x 600, as the selector page holds it, with animations on
// a clock the test moves.
template <class Driver>
class SelectorGridOn : public ::testing::Test {
 protected:
  SelectorGridOn() {
    area.setFrameShape(QFrame::NoFrame);
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.setWidget(grid);
    area.resize(900, 600);
    area.show();
    grid->setDelegate(&delegate);
  }
  QScrollArea area;
  DeviceSelectorCollectionView* grid = new DeviceSelectorCollectionView(keylessResources());
  RecordingSelectorDelegate delegate;
  Driver driver;
};
using SelectorGrid = SelectorGridOn<ManualAnimationDriver>;
// Its clock starts again with each animation after a pause: for steps within an animation.
using SelectorGridSteps = SelectorGridOn<SteppedAnimationDriver>;

TEST_F(SelectorGrid, TilesFollowTheNumberOfDevices) {
  struct Case {
    size_t n;
    QSize tile;
    std::vector<QPoint> origins;
    double ratio;
    int gridHeight;
    bool scrolls;
  };
  const Case cases[] = {
      {1, {900, 600}, {{0, 0}}, 0.85, 600, false},
      {2, {449, 600}, {{0, 0}, {449, 0}}, 0.85, 600, false},
      {3, {298, 600}, {{0, 0}, {298, 0}, {596, 0}}, 0.75, 600, false},
      {4, {298, 300}, {{0, 0}, {298, 0}, {596, 0}, {0, 300}}, 0.47, 599, false},
      {7, {298, 256}, {{0, 0}, {298, 0}, {596, 0}, {0, 256}, {298, 256}, {596, 256}, {0, 511}}, 0.47, 766, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    const auto devices = models(c.n);
    grid->updateLayoutForceViewOffsetX(devices, false, 0);
    ASSERT_EQ(grid->tiles().size(), c.n);
    for (size_t i = 0; i < c.n; ++i) {
      EXPECT_EQ(grid->tiles()[i]->geometry(), QRect(c.origins[i], c.tile)) << "tile " << i;
      EXPECT_EQ(grid->tiles()[i]->device(), devices[i]);
      EXPECT_DOUBLE_EQ(devices[i]->imageScalingFactor, c.ratio);
    }
    EXPECT_DOUBLE_EQ(grid->hoverImageRatio(), c.ratio + 0.07);
    EXPECT_EQ(grid->height(), std::max(583, c.gridHeight));
    EXPECT_EQ(grid->width(), 900) << "the grid fills its clip view";
    EXPECT_EQ(grid->needsVerticalScrolling(), c.scrolls);
  }
  grid->updateLayoutForceViewOffsetX({}, false, 0);
  EXPECT_EQ(grid->tiles().size(), 7u) << "no devices: the old tiles stay";
}

TEST_F(SelectorGrid, TheSameNumberOfDevicesKeepsTheLayoutUnlessForced) {
  grid->updateLayoutForceViewOffsetX(models(2), false, 0);
  const QRect before = grid->tiles()[0]->geometry();
  area.resize(600, 600);
  const auto others = models(2);
  grid->updateLayoutForceViewOffsetX(others, false, 0);
  EXPECT_EQ(grid->tiles()[0]->geometry(), before);
  EXPECT_NE(grid->tiles()[0]->device(), others[0]);
  grid->updateLayoutForceViewOffsetX(others, true, 0);
  EXPECT_EQ(grid->tiles()[0]->geometry(), QRect(0, 0, 299, 600));
  EXPECT_EQ(grid->width(), 600) << "the grid follows its clip view";
  grid->updateLayoutForceViewOffsetX(others, true, 30);
  EXPECT_EQ(grid->tiles()[1]->geometry(), QRect(314, 0, 314, 600)) << "the offset widens the room";
}

TEST_F(SelectorGrid, AGoneDeviceDimsToHalfAndTakesNoHoverOrClick) {
  const auto devices = models(2);
  grid->updateLayoutForceViewOffsetX(devices, false, 0);
  DeviceSelectorItemView* gone = grid->tiles()[0];
  DeviceSelectorItemView* here = grid->tiles()[1];
  EXPECT_DOUBLE_EQ(gone->alphaValue(), 1.0);

  devices[0]->delayedRemovalRequired = true;
  grid->devicesChanged();
  driver.advanceBy(DeviceSelectorItemView::kAlphaFadeMilliseconds);
  EXPECT_DOUBLE_EQ(gone->alphaValue(), DeviceSelectorItemView::kDimmedAlpha);
  EXPECT_DOUBLE_EQ(here->alphaValue(), 1.0);
  const QPoint centre = gone->rect().center();
  QTest::mouseMove(gone, centre);
  QTest::mouseClick(gone, Qt::LeftButton, {}, centre);
  EXPECT_TRUE(delegate.told.empty());
  EXPECT_DOUBLE_EQ(gone->animationFactor(), 1.0);

  QTest::mouseMove(here, here->rect().center());
  EXPECT_TRUE(here->hover());
  EXPECT_DOUBLE_EQ(here->animationFactor(), (0.85 + 0.07) / 0.85);
  QTest::mouseClick(here, Qt::LeftButton, {}, here->rect().center());
  QTest::mouseClick(here, Qt::LeftButton, {}, QPoint(2, 2));  // beside the picture
  EXPECT_EQ(delegate.told, (std::vector<std::string>{"status Mouse 1", "configure Mouse 1"}));

  devices[0]->delayedRemovalRequired = false;  // it came back
  grid->devicesChanged();
  driver.advanceBy(DeviceSelectorItemView::kAlphaFadeMilliseconds);
  EXPECT_DOUBLE_EQ(gone->alphaValue(), 1.0);
  devices[1]->velmoraSupport = true;
  grid->updateLayoutForceViewOffsetX(devices, true, 0);
  EXPECT_DOUBLE_EQ(here->alphaValue(), DeviceSelectorItemView::kDimmedAlpha) << "set at once by a layout";
}

TEST_F(SelectorGridSteps, AHoveredPictureZoomsAboutItsCentreIn0_2SecondsAndBackOnLeaving) {
  const auto devices = models(1);
  grid->updateLayoutForceViewOffsetX(devices, false, 0);
  DeviceSelectorItemView* tile = grid->tiles()[0];
  const double factor = grid->hoverImageRatio() / grid->imageRatio();
  QTest::mouseMove(tile, tile->rect().center());
  ASSERT_TRUE(tile->hover());
  EXPECT_DOUBLE_EQ(tile->animationFactor(), factor) << "the zoomed rectangle answers the pointer at once";
  EXPECT_DOUBLE_EQ(tile->shownScale(), 1.0);
  driver.advanceBy(DeviceSelectorItemView::kZoomMilliseconds / 2);
  EXPECT_GT(tile->shownScale(), 1.0);
  EXPECT_LT(tile->shownScale(), factor);
  driver.advanceBy(DeviceSelectorItemView::kZoomMilliseconds);
  EXPECT_DOUBLE_EQ(tile->shownScale(), factor);

  QTest::mouseMove(tile, QPoint(1, 1));  // off the picture
  EXPECT_FALSE(tile->hover());
  EXPECT_DOUBLE_EQ(tile->animationFactor(), 1.0);
  driver.advanceBy(DeviceSelectorItemView::kZoomMilliseconds / 2);
  EXPECT_GT(tile->shownScale(), 1.0);
  EXPECT_LT(tile->shownScale(), factor);
  driver.advanceBy(DeviceSelectorItemView::kZoomMilliseconds);
  EXPECT_DOUBLE_EQ(tile->shownScale(), 1.0);
}

// A tile shows its device's selector picture from the resources its grid was made with, at
// the grid's ratio; with the keyless ones it draws the plate of a missing picture.
TEST(SelectorTiles, ShowTheSelectorPictureOfTheResourcesTheirGridIsHandedAtTheGridsRatio) {
  const BuildWindowTexts built;
  auto device = std::make_shared<PrefDeviceModel>();
  device->name = "Test Mouse";
  device->selectorImageName = "tavrin_icon";
  const auto picture = windowPictureNamed(built.resources(), device->selectorImageName, false);
  ASSERT_TRUE(picture);
  const auto shownSize = [&](const PaneResources& resources) {
    DeviceSelectorCollectionView grid(resources);
    grid.resize(900, 600);
    grid.updateLayoutForceViewOffsetX({device}, true, 0);
    EXPECT_EQ(grid.tiles().size(), 1u);
    return grid.tiles().empty() ? QSizeF() : grid.tiles().front()->actualAnimatedImageRect().size() / grid.imageRatio();
  };
  EXPECT_EQ(shownSize(built.resources()), QSizeF(picture->deviceIndependentSize()));
  EXPECT_EQ(shownSize(keylessResources()), QSizeF(320, 240));
}

// The selector page over the fake agent with seven mice: the page the window chooses, a
// scrolling grid, and a click that opens a device's page.
class SelectorPage : public PaneOnFakeAgent {
 protected:
  SelectorPage() { pages.registerViewControllerForPid(sevenMice, 0x4084); }
  FixedPageClass sevenMice{{"TestMousePages", {0x4084, 0x4085, 0x4086, 0x4087, 0x4088}, {3}, 1, {}, {}}};
};

TEST_F(SelectorPage, SevenDevicesScrollAHoverActivatesAndAClickOpensThePage) {
  startAgent();
  std::vector<agent::testing::FakeDeviceObject> mice;
  for (std::uint32_t pid = 0x4082; pid <= 0x4088; ++pid) mice.push_back(fakeMouse(pid, "Mouse " + std::to_string(pid)));
  for (auto& mouse : mice) addDevice(mouse);
  openWindow();
  pane->mainView()->resize(900, 700);
  pane->mainView()->show();
  loop.advance(PrefsPane::kFirstAgentCallDelay);
  ASSERT_TRUE(turnUntil([&] { return pane->hasCurrentPage(); }));
  ASSERT_EQ(pane->currentPageId(), kDeviceSelectorViewPid);
  auto* selector = dynamic_cast<DeviceSelectorController*>(pane->currentViewController());
  ASSERT_NE(selector, nullptr);
  QCoreApplication::processEvents();
  ASSERT_EQ(selector->deviceCollectionView()->tiles().size(), 7u);
  EXPECT_EQ(selector->deviceCollectionScrollView()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  const double clipHeight = selector->deviceCollectionScrollView()->viewport()->height();
  EXPECT_EQ(selector->deviceCollectionView()->tiles()[0]->height(), qRound((clipHeight - 89) * 0.5));

  // Hovering one tile and another within 0.25 s makes only the second active.
  const auto& tiles = selector->deviceCollectionView()->tiles();
  selector->showDeviceStatus(tiles[0]->device());
  loop.advance(DeviceSelectorController::kShowActiveDeviceDelay / 2);
  selector->showDeviceStatus(tiles[1]->device());
  loop.advance(DeviceSelectorController::kShowActiveDeviceDelay / 2);
  EXPECT_EQ(pane->activeDevice(), nullptr);
  loop.advance(DeviceSelectorController::kShowActiveDeviceDelay);
  ASSERT_NE(pane->activeDevice(), nullptr);
  EXPECT_EQ(pane->activeDevice(), tiles[1]->device());

  DeviceSelectorItemView* third = selector->deviceCollectionView()->tiles()[2];
  selector->showDeviceStatus(third->device());  // as a hover does: 0.25 s until it is active
  QTest::mouseClick(third, Qt::LeftButton, {}, third->rect().center());
  EXPECT_EQ(pane->currentPageId(), 0x4084u);
  ASSERT_NE(pane->activeDevice(), nullptr);
  EXPECT_EQ(pane->activeDevice()->modelId, 0x4084u) << "the click made the device active before its page opened";
}

// Every keyboard of the page catalogue in the selector at once, with the pictures the build
// drew: each tile's picture, as the grid draws it, lies inside its tile, at about the width
// of the other keyboards' pictures, whether the tile shows a selector picture of the
// keyboard's own or its main picture scaled down.
class SelectorKeyboards : public PaneOnFakeAgent {
 protected:
  SelectorKeyboards() { windowResources = &built.resources(); }
  BuildWindowTexts built;
};

TEST_F(SelectorKeyboards, EachTilesPictureLiesInsideItsTileAtTheOtherKeyboardsSize) {
  startAgent();
  std::vector<agent::testing::FakeDeviceObject> keyboards;
  for (const keyboardpages::PageIdentity& row : keyboardpages::keyboardPageCatalogue()) {
    if (row.behaviour == keyboardpages::PageBehaviour::Touchpad ||
        row.behaviour == keyboardpages::PageBehaviour::TouchMouse)
      continue;
    char name[32];
    std::snprintf(name, sizeof name, "Keyboard 0x%X", row.registeredPid);
    keyboards.push_back(fakeMouse(row.registeredPid, name));
    keyboards.back().identity = agent::testing::FakeDeviceObject::TypeAndName{0, name};
    keyboards.back().extended = row.pictures.front().variant;  // a variant the row draws
  }
  for (auto& keyboard : keyboards) addDevice(keyboard);
  openWindow();
  pane->mainView()->resize(900, 700);
  pane->mainView()->show();
  loop.advance(PrefsPane::kFirstAgentCallDelay);
  ASSERT_TRUE(turnUntil([&] { return pane->hasCurrentPage(); }));
  auto* selector = dynamic_cast<DeviceSelectorController*>(pane->currentViewController());
  ASSERT_NE(selector, nullptr);
  ASSERT_TRUE(turnUntil([&] { return selector->deviceCollectionView()->tiles().size() == keyboards.size(); }));
  QCoreApplication::processEvents();

  DeviceSelectorCollectionView* grid = selector->deviceCollectionView();
  const QImage shot = grid->grab().toImage();
  std::vector<std::pair<std::string, QRect>> pictures;  // by device, in the grid
  for (DeviceSelectorItemView* tile : grid->tiles()) {
    const QRect drawn = drawnBounds(shot, tile->geometry());
    EXPECT_FALSE(drawn.isEmpty()) << tile->device()->name << " shows no picture";
    // Cut by its tile, a picture reaches the tile's edges.
    EXPECT_TRUE(tile->geometry().adjusted(1, 1, -1, -1).contains(drawn))
        << tile->device()->name << ": the picture drawn over " << drawn.x() << "," << drawn.y() << " " << drawn.width()
        << "x" << drawn.height() << " in the tile " << tile->geometry().x() << "," << tile->geometry().y() << " "
        << tile->geometry().width() << "x" << tile->geometry().height();
    pictures.emplace_back(tile->device()->name, drawn);
  }
  std::vector<int> widths;
  for (const auto& [name, drawn] : pictures) widths.push_back(drawn.width());
  std::nth_element(widths.begin(), widths.begin() + widths.size() / 2, widths.end());
  const double median = widths[widths.size() / 2];
  for (const auto& [name, drawn] : pictures) {
    EXPECT_GE(drawn.width(), 0.7 * median) << name << ": " << drawn.width() << " px wide, the keyboards' " << median;
    EXPECT_LE(drawn.width(), 1.3 * median) << name << ": " << drawn.width() << " px wide, the keyboards' " << median;
  }
}

}  // namespace
}  // namespace prefpane::testing
