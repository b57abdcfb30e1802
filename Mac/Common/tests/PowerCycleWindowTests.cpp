#include <gtest/gtest.h>

#include <vector>

#include "Mac/Common/Gui/QBDevicePowerCycleRequiredWindowController.h"

namespace corv {
namespace {

TEST(PowerCycleWindow, SecondRequestGetsTwoAndOkAnswersTheFirstWithZero) {
  auto controller = QBDevicePowerCycleRequiredWindowController::devicePowerCycleRequiredWindowController();
  std::vector<int> first, second;
  controller->showDevicePowerCycleRequiredNotificationOnDone([&](int code) { first.push_back(code); });
  EXPECT_TRUE(controller->window()->isVisible());
  EXPECT_TRUE(controller->showingWindow());
  EXPECT_TRUE(controller->window()->windowFlags() & Qt::WindowStaysOnTopHint);
  controller->showDevicePowerCycleRequiredNotificationOnDone([&](int code) { second.push_back(code); });
  EXPECT_EQ(second, std::vector<int>{2});
  EXPECT_TRUE(first.empty());
  controller->okButton()->click();
  EXPECT_EQ(first, std::vector<int>{0});
  EXPECT_FALSE(controller->window()->isVisible());
  EXPECT_FALSE(controller->showingWindow());
  // OK without a pending request only closes the window.
  controller->showWindow();
  controller->okButton()->click();
  EXPECT_EQ(first, std::vector<int>{0});
  EXPECT_FALSE(controller->window()->isVisible());
}

TEST(PowerCycleWindow, UninstallModePreparesTheWindowWithoutShowingIt) {
  auto controller = QBDevicePowerCycleRequiredWindowController::initForUninstall();
  EXPECT_TRUE(controller->uninstall());
  controller->showDevicePowerCycleRequiredNotification();
  EXPECT_FALSE(controller->window()->isVisible());
  std::vector<int> done;
  controller->showDevicePowerCycleRequiredNotificationOnDone([&](int code) { done.push_back(code); });
  EXPECT_TRUE(controller->window()->isVisible());
  controller->okButton()->click();
  EXPECT_EQ(done, std::vector<int>{0});
}

TEST(PowerCycleWindow, TextsComeFromTheStringsWithTheSuitesOwnWhereNoneIs) {
  auto controller = QBDevicePowerCycleRequiredWindowController::devicePowerCycleRequiredWindowController(
      [](const std::string& key) { return key == "TitleText" ? std::string("Made-up heading") : std::string(); });
  EXPECT_EQ(controller->titleTextLabel()->text().toStdString(), "Made-up heading");
  EXPECT_EQ(controller->titleTextLabel()->palette().color(QPalette::WindowText), QColor(1, 234, 209));
  EXPECT_EQ(controller->okButton()->text().toStdString(),
            QBDevicePowerCycleRequiredWindowController::defaultText("DevicePowerCycleRequiredButtonTitle"));
}

}  // namespace
}  // namespace corv
