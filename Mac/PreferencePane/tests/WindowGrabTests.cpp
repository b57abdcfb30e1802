// Pictures of the window as a person sees it, offscreen, written into the build folder
// (grabs/): the start before the agent answers, the device selector with three mice, a
// notice over its shade, the add-device sheet and the More Settings sheet. Each picture is read back and checked
// for what it must show.

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>

#include "Mac/CorvUIControls/tests/ManualAnimationDriver.h"
#include "Mac/PreferencePane/AddDevice/AddDeviceViewController.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsDeviceViewController.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsViewController.h"
#include "Mac/PreferencePane/Selector/DeviceSelectorController.h"
#include "Mac/PreferencePane/Sheets/GenericModalNotificationWithTitleViewController.h"
#include "Mac/PreferencePane/tests/PaneOnFakeAgent.h"
#include "Platform/bluetooth/FakeGattCentral.h"

namespace prefpane::testing {
namespace {

class WindowGrabs : public PaneOnFakeAgent {
 protected:
  WindowGrabs() { pages.registerViewControllerForPid(third, 0x4084); }
  // Writes the window's picture and reads it back.
  QImage grab(const char* name) {
    QCoreApplication::processEvents();
    const std::filesystem::path folder = CORV_GRAB_DIR;
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / name;
    EXPECT_TRUE(pane->mainView()->grab().save(QString::fromStdString(file.string()), "PNG")) << file;
    return QImage(QString::fromStdString(file.string()));
  }
  void settle() {
    for (int i = 0; i < 4; ++i) {
      driver.advanceBy(300);
      while (loop.runOnce() > 0) {
      }
    }
  }
  FixedPageClass third{{"TestMousePage3", {0x4084}, {3}, 1, {}, {}}};
  ManualAnimationDriver driver;
};

TEST_F(WindowGrabs, StartSelectorAndSheets) {
  startAgent();
  std::vector<agent::testing::FakeDeviceObject> mice{fakeMouse(0x4082, "Vanto Mouse"), fakeMouse(0x4083, "Lumo Mouse"),
                                                     fakeMouse(0x4084, "Prall Mouse")};
  for (auto& mouse : mice) addDevice(mouse);
  openWindow();
  pane->mainView()->resize(900, 700);
  pane->mainView()->show();
  loop.runOnce();  // the spinner starts
  const QImage start = grab("window-start.png");
  EXPECT_EQ(start.size(), QSize(900, 700));

  loop.advance(PrefsPane::kFirstAgentCallDelay);
  ASSERT_TRUE(turnUntil([&] { return pane->hasCurrentPage(); }));
  settle();  // the window grows; the grid's fade ends
  const QImage selector = grab("window-selector.png");
  auto* page = dynamic_cast<DeviceSelectorController*>(pane->currentViewController());
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->deviceCollectionView()->tiles().size(), 3u);
  const QPoint firstTile =
      page->deviceCollectionView()->tiles()[0]->mapTo(pane->mainView(), page->deviceCollectionView()->tiles()[0]->rect().center());
  EXPECT_NE(selector.pixelColor(firstTile), start.pixelColor(firstTile)) << "a tile is drawn there";

  auto notice = std::make_shared<GenericModalNotificationWithTitleViewController>(keylessResources());
  notice->setTitleText("Restart needed");
  notice->setNotificationText("Restart your computer to finish setting up your mouse.");
  pane->modalQueue().scheduleModalNotificationWithViewControllerWithCompletionBlock(notice, {});
  settle();
  const QImage shaded = grab("window-notice.png");
  const QPoint corner(5, 690);  // under the shade, beside the sheet
  EXPECT_NE(shaded.pixelColor(corner), selector.pixelColor(corner)) << "the shade darkens the window";
  notice->closeSheet();
  settle();

  AddDeviceViewController::Context context;
  context.loop = &loop;
  context.central = std::make_shared<bluetooth::FakeGattCentral>();
  auto controller = std::make_shared<bluetooth::FakeHostController>();
  controller->answer.outcome = bluetooth::LocalVersionAnswer::Outcome::kAnswered;
  controller->answer.version.lmpVersion = 9;
  context.hostController = controller;
  context.launcher = std::make_shared<desktop::RecordingLauncher>();
  auto addDevice = std::make_shared<AddDeviceViewController>(keylessResources(), context);
  pane->modalQueue().scheduleModalNotificationWithViewControllerWithCompletionBlock(addDevice, {});
  settle();
  const QImage sheet = grab("window-add-device.png");
  ASSERT_TRUE(addDevice->isSheetBegun());
  const QPoint inSheet = addDevice->sheet()->geometry().center();
  EXPECT_NE(sheet.pixelColor(inSheet), shaded.pixelColor(5, 690)) << "the sheet lies over the shade";
  addDevice->closeSheet();
  settle();

  pane->showMoreSettingsWithAdditionalSettings(std::make_shared<MoreSettingsDeviceViewController>(third, MoreSettingsServices::ofPane(*pane)), {});
  settle();
  const QImage moreSettings = grab("window-more-settings.png");
  auto* more = dynamic_cast<MoreSettingsViewController*>(pane->modalQueue().arrayModalViewControllers().front().get());
  ASSERT_NE(more, nullptr);
  ASSERT_TRUE(more->isSheetBegun());
  const QRect list = more->buttonMatrixOutlet()->geometry().translated(more->sheet()->pos());
  EXPECT_NE(moreSettings.copy(list), sheet.copy(list)) << "the page list is drawn";
  more->closeSheet();
  settle();
}

}  // namespace
}  // namespace prefpane::testing
