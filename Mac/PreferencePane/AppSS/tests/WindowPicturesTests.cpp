// The pictures the window's controls ask for by name, read through the window's lookup from
// the resources this build made: every name resolves, in its colour and at both scales, and
// the application-specific settings button, its list and the assignment popup's More/Less
// button show them; the host rows' capsule draws the icon of the resources it is made with.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPushButton>

#include <set>
#include <string>
#include <vector>

#include "Mac/PreferencePane/AppSS/AppCellPalette.h"
#include "Mac/PreferencePane/AppSS/AppSSPopupController.h"
#include "Mac/PreferencePane/AppSS/QBUIAppSSTableCellView.h"
#include "Mac/PreferencePane/AppSS/tests/FixtureDesktop.h"
#include "Mac/PreferencePane/AppSS/tests/PopupTestPage.h"
#include "Mac/PreferencePane/Assignment/AssignmentPictures.h"
#include "Mac/PreferencePane/Assignment/Popup/AssignmentPopupViewController.h"
#include "Mac/PreferencePane/Controls/QBUIThumbSwitch.h"
#include "Mac/PreferencePane/Helpers/TaskIdMappings.h"
#include "Mac/PreferencePane/Pages/Hopline/HoprLabelView.h"
#include "Mac/PreferencePane/tests/BuildWindowTexts.h"
#include "Mac/PreferencePane/tests/KeylessResources.h"
#include "Mac/PreferencePane/tests/NoAgentLink.h"

namespace prefpane::testing {
namespace {

using namespace appcells;

// The colours of the fully opaque pixels (the blended edges left out); none without a picture.
std::set<QRgb> opaqueColours(const std::optional<QPixmap>& picture) {
  std::set<QRgb> colours;
  if (!picture) return colours;
  const QImage image = picture->toImage().convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) == 255) colours.insert(image.pixel(x, y));
  return colours;
}

std::set<QRgb> only(const QColor& colour) { return {colour.rgb()}; }

// The names the rest of the window asks for by name: the tours' stand-in icon, outcome marks
// and play button, the device-change button's chevrons, the receivers' logos, the gesture
// editors' directions and the host rows' Bluetooth logo.
const char* const kOtherWindowPictures[] = {
    "questionMark", "GreenCheckMark", "RedCross", "play-white", "play-ciano", "chevron_left_white", "chevron_left_black",
    "chevron_left_ciano", "tavrin_icon", "corv_kestrin_icon", "UpArrow", "UpArrow_Selected", "DownArrow",
    "DownArrow_Selected", "LeftArrow", "LeftArrow_Selected", "RightArrow", "RightArrow_Selected",
    "ButtonCircle", "ButtonCircle_Selected", "bluetooth_logo",
};

TEST(WindowPictures, EveryNameTheWindowAsksForResolvesAtBothScales) {
  const BuildWindowTexts resources;
  std::vector<std::string> names(kControlPictureNames.begin(), kControlPictureNames.end());
  names.insert(names.end(), std::begin(kOtherWindowPictures), std::end(kOtherWindowPictures));
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const auto plain = windowPictureNamed(resources.resources(), name, false);
    const auto dense = windowPictureNamed(resources.resources(), name, true);
    ASSERT_TRUE(plain);
    ASSERT_TRUE(dense);
    EXPECT_FALSE(opaqueColours(plain).empty()) << "draws something";
    EXPECT_EQ(plain->devicePixelRatio(), 1.0);
    EXPECT_EQ(dense->devicePixelRatio(), 2.0);
    EXPECT_EQ(dense->size(), plain->size() * 2);
  }
}

TEST(WindowPictures, EachControlPictureInItsColour) {
  const BuildWindowTexts resources;
  const struct {
    ControlPicture picture;
    QColor colour;
    QSize size;
  } rows[] = {
      {ControlPicture::AllApplicationsOn, white(), {32, 32}},
      {ControlPicture::AllApplicationsOff, grey(), {32, 32}},
      {ControlPicture::AllApplicationsHovered, cyan(), {32, 32}},
      {ControlPicture::AddApplication, white(), {32, 32}},
      {ControlPicture::DownChevron, white(), {14, 8}},
      {ControlPicture::DownChevronDisabled, grey(), {14, 8}},
      {ControlPicture::DownChevronHovered, cyan(), {14, 8}},
      {ControlPicture::UpChevron, white(), {14, 8}},
      {ControlPicture::UpChevronDisabled, grey(), {14, 8}},
      {ControlPicture::UpChevronHovered, cyan(), {14, 8}},
  };
  static_assert(std::size(rows) == kControlPictureNames.size());
  for (const auto& row : rows) {
    SCOPED_TRACE(controlPictureName(row.picture));
    const auto picture = controlPicture(resources.resources(), row.picture, false);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size(), row.size);
    EXPECT_EQ(opaqueColours(picture), only(row.colour));
  }
}

// Whether a chevron points down: the middle column, where its arms meet, is lit only in its
// lower half (pointing up, only in its upper half).
bool pointsDown(const std::optional<QPixmap>& chevron) {
  const QImage image = chevron->toImage().convertToFormat(QImage::Format_ARGB32);
  int top = -1;
  for (int y = 0; y < image.height() && top < 0; ++y)
    if (qAlpha(image.pixel(image.width() / 2, y)) > 128) top = y;
  return top >= image.height() / 2;
}

TEST(WindowPictures, DownChevronsPointDownAndUpChevronsUp) {
  const BuildWindowTexts resources;
  for (ControlPicture down :
       {ControlPicture::DownChevron, ControlPicture::DownChevronDisabled, ControlPicture::DownChevronHovered})
    EXPECT_TRUE(pointsDown(controlPicture(resources.resources(), down, true))) << controlPictureName(down);
  for (ControlPicture up :
       {ControlPicture::UpChevron, ControlPicture::UpChevronDisabled, ControlPicture::UpChevronHovered})
    EXPECT_FALSE(pointsDown(controlPicture(resources.resources(), up, true))) << controlPictureName(up);
}

// A host capsule made with the build's resources draws its connection icon; made with the
// keyless ones, it shows none.
TEST(WindowPictures, TheHostCapsuleDrawsTheIconOfTheResourcesItIsHanded) {
  const BuildWindowTexts built;
  const auto capsuleDrawnWith = [](const PaneResources& resources) {
    HoprLabelView capsule(resources);
    capsule.resize(66, 36);
    capsule.setBusType(1);
    capsule.setLabel("1");
    EXPECT_EQ(capsule.iconName(), "bluetooth_connected_black");
    return capsule.grab().toImage();
  };
  ASSERT_TRUE(windowPictureNamed(built.resources(), "bluetooth_connected_black", false));
  EXPECT_NE(capsuleDrawnWith(built.resources()), capsuleDrawnWith(keylessResources()));
}

constexpr std::uint32_t kPluginModel = 0x2B030;

// The popup over a page whose model has plug-in profiles, the agent in process.
class PopupPictures : public ::testing::Test {
 protected:
  NoAgentLink noAgent;  // the page's; the popup has an agent of its own
  PopupPictures() {
    editor = desktop.program("editor");
    desktop.entry(desktop.systemApplications(), "org.example.Editor", "Editor", "editor");
    window.resize(800, 600);
  }
  ~PopupPictures() override {
    popup.reset();
    page.reset();
  }
  void open(bool switchedOn) {
    agent->settings.set(kDaemonKeyProfilesEnabled, switchedOn);
    AppSSPopupController::Context c;
    c.agent = [shared = agent]() -> AppSSAgentRef { return shared; };
    c.workerAgent = c.agent;
    c.discovery = [environment = desktop.environment()] { return environment; };
    c.animator = &animator;
    c.analytics = &analytics;
    c.settingsChanged = [] {};
    c.showBackgroundShade = [](bool) {};
    page = std::make_unique<PopupTestPage>("PopupTestPage", kPluginModel, popupTestDevice(kPluginModel), pageClass, noAgent.services);
    page->view()->resize(800, 600);
    popup = std::make_unique<AppSSPopupController>(&window, resources.resources(), c);
    popup->setAssociatedDeviceVC(page.get());
  }
  // The list's cell of that identifier, null when none.
  QBUIAppSSTableCellView* listCell(const QString& identifier) {
    AppSSTableView* table = popup->appListTableView();
    for (int row = 0; table && row < table->rowCount(); ++row)
      if (auto* cell = dynamic_cast<QBUIAppSSTableCellView*>(table->cellWidget(row, 0));
          cell && cell->identifier() == identifier)
        return cell;
    return nullptr;
  }
  std::set<QRgb> shownChevron() const { return opaqueColours(page->button()->mainButtonFacade().otherImage); }
  std::set<QRgb> shownHoveredChevron() const {
    return opaqueColours(page->button()->mainButtonFacade().otherHoveredImage);
  }

  const BuildWindowTexts resources;
  FixtureDesktop desktop;
  std::string editor;
  std::shared_ptr<FakeAppSSAgent> agent = std::make_shared<FakeAppSSAgent>();
  InstantAppSSAnimator animator;
  WindowAppSSAnalytics analytics{nullptr};  // recorded nowhere
  QWidget window;
  FixedPageClass pageClass{{"PopupTestPage", {kPluginModel}, {}, 1, {}, {}}};
  std::unique_ptr<PopupTestPage> page;
  std::unique_ptr<AppSSPopupController> popup;
};

TEST_F(PopupPictures, AllApplicationsButtonShowsTheGlyphOnWithTheWhiteChevron) {
  open(true);
  EXPECT_EQ(opaqueColours(page->button()->image()), only(white()));
  EXPECT_EQ(opaqueColours(page->button()->hoveredImage()), only(cyan()));
  EXPECT_TRUE(page->button()->showOtherImage());
  EXPECT_EQ(shownChevron(), only(white()));
  EXPECT_EQ(shownHoveredChevron(), only(cyan()));

  // A disabled button shows the glyph off.
  popup->setEnabled(false);
  EXPECT_EQ(opaqueColours(page->button()->image()), only(grey()));
  popup->setEnabled(true);
  EXPECT_EQ(opaqueColours(page->button()->image()), only(white()));
}

TEST_F(PopupPictures, SwitchedOffTheButtonShowsTheGlyphOffWithTheDisabledChevron) {
  open(false);
  EXPECT_EQ(opaqueColours(page->button()->image()), only(grey()));
  EXPECT_EQ(opaqueColours(page->button()->hoveredImage()), only(cyan()));
  EXPECT_TRUE(page->button()->showOtherImage());
  EXPECT_EQ(shownChevron(), only(grey()));
  // The instructions panel shows the glyph off beside "All applications".
  popup->showAppSSPopup();
  ASSERT_TRUE(settleListComputations(*popup));
  ASSERT_NE(popup->allApplicationsDisabledImage(), nullptr);
  EXPECT_EQ(opaqueColours(popup->allApplicationsDisabledImage()->pixmap()), only(grey()));
}

TEST_F(PopupPictures, TheListsAllApplicationsAndAddRowsShowTheirGlyphs) {
  agent->addProfileFor("Editor", editor);
  open(true);
  popup->showAppSSPopup();
  ASSERT_TRUE(settleListComputations(*popup));
  const QBUIAppSSTableCellView* all = listCell("all-apps-button");
  const QBUIAppSSTableCellView* add = listCell("add-app-button");
  ASSERT_NE(all, nullptr);
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(opaqueColours(all->imageView()->pixmap()), only(white()));
  EXPECT_EQ(opaqueColours(add->imageView()->pixmap()), only(white()));
  EXPECT_NE(all->imageView()->pixmap().toImage(), add->imageView()->pixmap().toImage());
}

TEST(MoreLessPictures, TheAssignmentPopupsButtonShowsMoreAtOnceAndTheWhiteUpChevronOnceOpened) {
  const BuildWindowTexts resources;
  auto device = std::make_shared<PrefDeviceModel>();
  device->modelId = kPluginModel;
  NoAgentLink noAgent;
  assignment::AssignmentPopupViewController controller("AssignmentPopup", device,
                                                       assignment::AssignmentPopupViewController::ControlId(0x51),
                                                       false, TaskIdMappings::defaultsForDeviceType(0),
                                                       EditorServices{noAgent.link, noAgent.keyboardGrabs,
                                                                      noAgent.pluginTexts, resources.resources(),
                                                                      nullptr, noAgent.optionEditors,
                                                                      noAgent.recorded.links, noAgent.packedLayouts,
                                                                      noAgent.loop});
  controller.view();
  QPushButton* button = controller.moreLessButton();
  ASSERT_NE(button, nullptr);
  auto shown = [button] { return std::optional<QPixmap>(button->icon().pixmap(button->iconSize())); };
  // Titled from the start, collapsed: a popup that opens collapsed (the dial's) is never
  // filled otherwise, and its button would show blank.
  EXPECT_EQ(button->text(), "More");
  EXPECT_EQ(button->property("imageName").toString(), "down-chevron-white");
  // Opened, it shows the white chevron pointing up.
  controller.moreOrLessButtonWasPressed();
  ASSERT_TRUE(controller.viewExpanded());
  EXPECT_EQ(button->property("imageName").toString(), "up-chevron-white");
  EXPECT_EQ(button->iconSize(), QSize(14, 8));
  EXPECT_EQ(opaqueColours(shown()), only(white()));
  EXPECT_FALSE(pointsDown(shown()));
}

}  // namespace
}  // namespace prefpane::testing
