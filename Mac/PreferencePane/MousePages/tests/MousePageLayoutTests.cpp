// The mouse pages' layouts and pictures: the layout table per class (every mapped control
// has a button on its class's shape, hotspots inside the picture and apart, classes that
// share a layout share its shape, the one-hotspot pages' buttons under their constrained
// hotspots); the pictures, records and diagrams the build drew, read back through the
// window's resources with the build's key (every named picture of every variant, a
// diagram control under each indicator); and pages on the fake agent that lay their
// hotspots and labels out from their records over a picture whose button lies under each
// hotspot.

#include "Mac/PreferencePane/Assignment/AssignmentPictures.h"
#include "Mac/PreferencePane/MousePages/pictures/MousePageLayouts.h"
#include "Mac/PreferencePane/MousePages/tests/MousePageOnFakeAgent.h"
#include "Mac/PreferencePane/Pages/Travex/PViewController.h"
#include "Mac/PreferencePane/Selector/DeviceSelectorItemView.h"
#include "Mac/PreferencePane/tests/BuildWindowTexts.h"

namespace prefpane::mousepages::testing {
namespace {

using namespace prefpane::mousepages::pictures;

const QRect kWholePicture(0, 0, kPictureWidth, kPictureHeight);

TEST(MousePageLayouts, EveryClassHasALayoutWithAButtonUnderEachHotspot) {
  for (const ResolvedMousePage& page : MousePageCatalogue::shared().pages()) {
    SCOPED_TRACE(page.name);
    const MousePageLayout* layout = layoutFor(page);
    ASSERT_NE(layout, nullptr);
    std::string error;
    const auto record = layoutRecord(page, &error);
    ASSERT_TRUE(record) << error;
    EXPECT_EQ(record->size, QSize(kPictureWidth, kPictureHeight));
    ASSERT_EQ(record->hotspots.size(), page.hotspotMap.size());
    for (const auto& [tag, control] : page.hotspotMap) {
      SCOPED_TRACE(tag);
      ASSERT_TRUE(record->hotspots.count(tag));
      const QRect spot = record->hotspots.at(tag);
      EXPECT_TRUE(kWholePicture.contains(spot));
      EXPECT_EQ(spot.size(), QSize(kHotspotSide, kHotspotSide));
      EXPECT_EQ(QRectF(spot).center(), *buttonCentre(*layout, control));
      for (const auto& [other, otherSpot] : record->hotspots) {
        if (other != tag) {
          EXPECT_FALSE(spot.intersects(otherSpot)) << "overlaps tag " << other;
        }
      }
    }
    // The labels and controls beside the picture, within the buttons tab; the page's
    // picture where its side picture is for tab 0.
    const QRect picture = MousePageView::pictureFrame(page);
    EXPECT_EQ(picture, pictureFrame(page));
    EXPECT_TRUE(QRect(0, 0, MousePageView::kWidth, MousePageView::kHeight - 40).contains(picture));
    for (const char* name : {kTopLabelFrame, kSideLabelFrame, kSwapButtonsFrame, kAppSpecificSettingsFrame}) {
      SCOPED_TRACE(name);
      ASSERT_TRUE(record->frames.count(name));
      const QRect frame = record->frames.at(name).translated(picture.topLeft());
      EXPECT_TRUE(QRect(0, 0, MousePageView::kWidth, MousePageView::kHeight - 40).contains(frame))
          << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
      EXPECT_FALSE(frame.intersects(picture));
      EXPECT_GE(frame.width(), 90);
    }
    // As the build writes it and the page reads it.
    const auto read = DevicePictureGeometry::fromJson(record->json(), &error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(read->hotspots, record->hotspots);
    EXPECT_EQ(read->frames, record->frames);
    // The top label level with the highest hotspot it names.
    std::optional<int> highest;
    for (const auto& [tag, rect] : record->hotspots)
      if (!page.labels.isSide(tag)) highest = std::min(highest.value_or(rect.top()), rect.top());
    if (highest) {
      EXPECT_EQ(record->frames.at(kTopLabelFrame).top(), *highest);
    }
  }
}

TEST(MousePageLayouts, RecordsWithFramesItRefuses) {
  const char* records[] = {
      R"({"width": 10, "height": 10, "hotspots": [], "frames": []})",
      R"({"width": 10, "height": 10, "hotspots": [], "frames": {"": {"x": 0, "y": 0, "width": 2, "height": 2}}})",
      R"({"width": 10, "height": 10, "hotspots": [], "frames": {"a": {"x": 0, "y": 0, "width": 0, "height": 2}}})",
      R"({"width": 10, "height": 10, "hotspots": [], "frames": {"a": {"x": 0.5, "y": 0, "width": 2, "height": 2}}})",
      R"({"width": 10, "height": 10, "hotspots": [], "frames": {"a": 3}})"};
  for (const char* record : records) EXPECT_FALSE(DevicePictureGeometry::fromJson(record)) << record;
  const auto negative = DevicePictureGeometry::fromJson(
      R"({"width": 10, "height": 10, "hotspots": [], "frames": {"a": {"x": -300, "y": 4, "width": 2, "height": 2}}})");
  ASSERT_TRUE(negative) << "a frame beside the picture";
  EXPECT_EQ(negative->frames.at("a"), QRect(-300, 4, 2, 2));
}

TEST(MousePageLayouts, ClassesSharingALayoutShareItsShape) {
  std::map<std::string, MouseShape> shapeOfNib;
  for (const ResolvedMousePage& page : MousePageCatalogue::shared().pages()) {
    const MousePageLayout* layout = layoutFor(page);
    ASSERT_NE(layout, nullptr) << page.name;
    const auto [it, first] = shapeOfNib.emplace(page.creation.nib, layout->shape);
    if (!first) {
      EXPECT_EQ(it->second, layout->shape) << page.name << " in " << page.creation.nib;
    }
  }
  // Subclasses without a row of their own take their parent's.
  EXPECT_EQ(layoutFor(*MousePageCatalogue::shared().page("XX_6B028Controller")),
            layoutFor(*MousePageCatalogue::shared().page("XX_6B012Controller")));
  EXPECT_EQ(layoutFor(*MousePageCatalogue::shared().page("XX_1B016Controller"))->shape, MouseShape::Classic);
}

// Their pages move the one hotspot to the constraints' place: the picture has its button
// there.
TEST(MousePageLayouts, TheOneHotspotPagesPicturesHaveTheirButtonWhereTheConstraintsPutTheHotspot) {
  struct Case {
    const char* page;
    QPoint hotspot;
  } const cases[] = {{"XX_4054Controller", {324, 211}}, {"XX_44057Controller", {366, 160}}};
  for (const Case& c : cases) {
    const auto record = layoutRecord(*MousePageCatalogue::shared().page(c.page));
    ASSERT_TRUE(record) << c.page;
    const ResolvedMousePage& page = *MousePageCatalogue::shared().page(c.page);
    EXPECT_EQ(record->hotspots.at(2).translated(MousePageView::pictureFrame(page).topLeft()).topLeft(), c.hotspot)
        << c.page;
  }
}

TEST(MousePageLayouts, TheBuildDrewEveryNamedPictureOfEveryVariant) {
  prefpane::testing::BuildWindowTexts resources;
  const PaneResources& pane = resources.resources();
  for (const ResolvedMousePage& page : MousePageCatalogue::shared().pages()) {
    SCOPED_TRACE(page.name);
    for (const auto* names : {&page.creation.main, &page.creation.secondary, &page.creation.selector})
      for (const std::string& name : *names) {
        const auto image = pane.XimageNamed(name);
        ASSERT_TRUE(image) << name;
        EXPECT_FALSE(image->representations.empty()) << name;
      }
    EXPECT_TRUE(MousePageLayoutRecord::forNib(pane, page.creation.nib)) << page.creation.nib;
  }
  // Variants are recoloured: the body of 0x6B025's variant 2 is not that of variant 0.
  const QImage first = assignmentPicture(pane, "XX_device_0x0006b025_top_0x0000", false).toImage();
  const QImage third = assignmentPicture(pane, "XX_device_0x0006b025_top_0x0002", false).toImage();
  ASSERT_FALSE(first.isNull());
  ASSERT_FALSE(third.isNull());
  EXPECT_EQ(first.pixelColor(150, 300).name(), QColor(kBodyColour).name());
  EXPECT_NE(third.pixelColor(150, 300).name(), QColor(kBodyColour).name());
  // 0x2B030's variant 7 shows picture 1.
  const ResolvedMousePage& cycled = *MousePageCatalogue::shared().page("XX_2B030Controller");
  EXPECT_EQ(assignmentPicture(pane, cycled.creation.main.at(7), false).toImage(),
            assignmentPicture(pane, "XX_device_2B030_top_0x0001", false).toImage());
}

TEST(MousePageLayouts, EachIndicatorOfTheGestureEditorLandsOnAControlOfItsDiagram) {
  prefpane::testing::BuildWindowTexts resources;
  std::size_t probed = 0;
  for (const ResolvedMousePage& page : MousePageCatalogue::shared().pages()) {
    if (page.ui.kind != PageUIProperties::Filled) continue;
    SCOPED_TRACE(page.name);
    const QImage diagram = assignmentPicture(resources.resources(), page.ui.mouseDiagramImageName, false).toImage();
    ASSERT_FALSE(diagram.isNull()) << page.ui.mouseDiagramImageName;
    for (const ButtonIndicator& indicator : page.ui.mouseButtonIndicators) {
      const QPoint centre(static_cast<int>(indicator.dx) + kIndicatorSide / 2,
                          static_cast<int>(indicator.dy) + kIndicatorSide / 2);
      EXPECT_EQ(diagram.pixelColor(centre).name(), QColor(kAccentColour).name())
          << indicator.gestureSettingsControlId << " at " << centre.x() << "," << centre.y();
      ++probed;
    }
    // Off the controls the diagram is the body.
    EXPECT_NE(diagram.pixelColor(diagram.width() - 12, diagram.height() / 2).name(), QColor(kAccentColour).name());
  }
  EXPECT_GT(probed, 60u);
}

// The device selector's tile shows the selector picture the build drew for the model.
TEST(MousePageLayouts, TheSelectorTileShowsTheModelsPicture) {
  auto bodyPoints = [](const PaneResources& resources, const std::string& name) {
    auto device = std::make_shared<PrefDeviceModel>();
    device->selectorImageName = name;
    DeviceSelectorItemView tile(resources);
    tile.resize(220, 260);
    tile.setDevice(device);
    const QImage drawn = tile.grab().toImage();
    std::size_t body = 0;
    for (int y = 0; y < drawn.height(); ++y)
      for (int x = 0; x < drawn.width(); ++x) body += drawn.pixelColor(x, y).name() == QColor(kBodyColour).name();
    return body;
  };
  EXPECT_EQ(bodyPoints(prefpane::testing::keylessResources(), "XX_device_6B013_top"), 0u) << "no key, no picture";
  prefpane::testing::BuildWindowTexts resources;
  EXPECT_GT(bodyPoints(resources.resources(), "XX_device_6B013_top"), 1000u);
  EXPECT_EQ(bodyPoints(resources.resources(), "XX_device_no_such_model"), 0u);
}

class MousePageLayoutOnFakeAgent : public MousePageOnFakeAgent {
 protected:
  MousePageLayoutOnFakeAgent() { windowResources = &resources.resources(); }
  prefpane::testing::BuildWindowTexts resources;
};

// One page per shape, with its variant-0 picture shown and its hotspots and labels where
// the record puts them, over the picture's buttons.
TEST_F(MousePageLayoutOnFakeAgent, PagesLayTheirHotspotsOutFromTheirRecordOverTheButtonsOfTheirPicture) {
  for (std::uint32_t pid : {0x8C069u, 0x8C062u, 0x6B025u, 0x6B012u, 0x41028u, 0x6B01Du, 0xB011u, 0x44050u}) {
    SCOPED_TRACE(::testing::Message() << std::hex << pid);
    TearDown();
    SetUp();
    ASSERT_TRUE(open(pid, pid == 0x41028 || pid == 0x6B01D ? 5 : 3));
    const DevicePictureGeometry* record = MousePageLayoutRecord::forNib(resources.resources(), row().creation.nib);
    ASSERT_NE(record, nullptr);
    auto* picture = qobject_cast<QLabel*>(mousePage()->deviceImage.data());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->property("imageName").toString().toStdString(), row().creation.main.front());
    const QImage shown = picture->pixmap().toImage();
    ASSERT_FALSE(shown.isNull()) << "the picture is shown";
    const double scale = static_cast<double>(shown.width()) / kPictureWidth;
    for (const auto& [tag, control] : row().hotspotMap) {
      SCOPED_TRACE(tag);
      CorvaneHotspotProtocol* spot = hotspot(tag);
      ASSERT_NE(spot, nullptr);
      EXPECT_EQ(spot->geometry(), record->hotspots.at(tag).translated(picture->pos()));
      const QPoint centre = spot->geometry().center() - picture->pos();
      EXPECT_EQ(shown.pixelColor(QPoint(static_cast<int>(centre.x() * scale), static_cast<int>(centre.y() * scale))).name(),
                QColor(kButtonColour).name())
          << "a button under the hotspot of control " << control;
    }
    EXPECT_EQ(page->view()->findChild<QLabel*>("labelAssignmentTop")->geometry(),
              record->frames.at(kTopLabelFrame).translated(picture->pos()));
    EXPECT_EQ(mousePage()->swapButtonsOutlet->geometry(), record->frames.at(kSwapButtonsFrame).translated(picture->pos()));
  }
}

// The cross-computer tab of a mouse page: every part of its normal view and of its landing
// page lies inside its parent and inside the tab, and none meets the page's button row
// (RESTORE DEFAULTS, MORE, LEARN MORE).
TEST_F(MousePageLayoutOnFakeAgent, TheCrossComputerTabsContentLiesInsideTheTabAboveThePagesButtons) {
  ASSERT_TRUE(open(0x2B030, 3));
  QWidget* view = page->view();
  auto* tabs = view->findChild<QStackedWidget*>("tabView");
  ASSERT_NE(tabs, nullptr);
  QWidget* tab = tabs->widget(2);
  ASSERT_NE(tab, nullptr);
  auto* placeholder = tab->findChild<PView*>("PView");
  ASSERT_NE(placeholder, nullptr);
  ASSERT_NE(placeholder->myViewController(), nullptr);
  auto* content = placeholder->findChild<QStackedWidget*>("travexTabs");
  ASSERT_NE(content, nullptr);
  std::vector<QRect> pageButtons;
  for (const char* name : {"restoreDefaults", "moreSettings", "learnMore"})
    if (const QWidget* button = view->findChild<QWidget*>(name))
      pageButtons.emplace_back(button->mapTo(view, QPoint(0, 0)), button->size());
  ASSERT_EQ(pageButtons.size(), 3u);
  tabs->setCurrentIndex(2);
  const QRect inTab(tab->mapTo(view, QPoint(0, 0)), tab->size());
  for (const char* name : {"travexNormalView", "travexLandingPage"}) {
    SCOPED_TRACE(name);
    QWidget* shown = content->findChild<QWidget*>(name);
    ASSERT_NE(shown, nullptr);
    content->setCurrentWidget(shown);
    QCoreApplication::processEvents();
    std::vector<QWidget*> parts{placeholder, content, shown};
    for (QWidget* part : shown->findChildren<QWidget*>()) parts.push_back(part);
    ASSERT_GT(parts.size(), 8u);
    for (QWidget* part : parts) {
      const QRect frame(part->mapTo(view, QPoint(0, 0)), part->size());
      const std::string what = part->metaObject()->className() + std::string(":") + part->objectName().toStdString();
      EXPECT_TRUE(QRect(QPoint(0, 0), part->parentWidget()->size()).contains(part->geometry()))
          << what << " is cut by its parent";
      EXPECT_TRUE(inTab.contains(frame)) << what << " lies outside the tab";
      for (const QRect& button : pageButtons) EXPECT_FALSE(button.intersects(frame)) << what << " meets the page's buttons";
    }
  }
}

}  // namespace
}  // namespace prefpane::mousepages::testing
