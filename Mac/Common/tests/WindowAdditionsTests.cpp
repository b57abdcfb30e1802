// The settings window's additions: onboarding package paths (plug-in identifiers only as
// lower-case UUIDs), URL encoding and rewriting, proportional scaling, upright drawing,
// tinting, the brand fonts with their substitutes, scalable pictures and hover zones.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <cmath>
#include <fstream>

#include "Mac/Common/AppKitAdditions/ImageViewHover.h"
#include "Mac/Common/AppKitAdditions/NSBezierPath+CorvaneAdditions.h"
#include "Mac/Common/AppKitAdditions/NSFont+CorvaneAdditions.h"
#include "Mac/Common/AppKitAdditions/NSImage+CorvaneAdditions.h"
#include "Mac/Common/AppKitAdditions/NSImage+FlippedDrawing.h"
#include "Mac/Common/AppKitAdditions/NSImage+ProportionalScaling.h"
#include "Mac/CorvUIControls/NSView+FitToSubviews.h"
#include "Mac/Common/AppKitAdditions/ScalableImageView.h"
#include "Mac/CorvUIControls/NSView+ConstraintsAdditions.h"
#include "Mac/Common/FoundationAdditions/NSBundle+FolderMerging.h"
#include "Mac/Common/FoundationAdditions/NSBundle+PackageResources.h"
#include "Mac/Common/FoundationAdditions/NSNumber+String.h"
#include "Mac/Common/FoundationAdditions/NSString+URLEncoding.h"
#include "Mac/Common/FoundationAdditions/NSURL+FilenameAdjustment.h"
#include "Mac/Common/tests/TempDir.h"

namespace {

std::string text(const std::optional<QUrl>& url) {
  return url ? url->toString(QUrl::FullyEncoded).toStdString() : "(none)";
}

corv::Bundle windowBundle() { return corv::Bundle{"com.corvane.brivel", "/opt/test/Resources", {}, {}}; }

TEST(OnboardingPaths, DevicesFeaturesAndPluginsHaveTheirFolders) {
  using namespace PackageResources;
  const auto bundle = windowBundle();
  EXPECT_EQ(getOnboardingPackagePathForDeviceIdForExtendedModelId(bundle, 0x4082, 0),
            "/opt/test/Resources/Onboarding/0x00004082");
  EXPECT_EQ(getOnboardingPackagePathForDeviceIdForExtendedModelId(bundle, 0x4082, 0x12),
            "/opt/test/Resources/Onboarding/0x00004082_0x0012");
  EXPECT_EQ(getOnboardingPackagePathForDeviceIdForExtendedModelId(bundle, 0xb023, 0x1abcd),
            "/opt/test/Resources/Onboarding/0x0000B023_0x1ABCD");
  const std::pair<std::uint32_t, const char*> features[] = {
      {0, nullptr}, {1, "Travex"}, {2, "Colvet"}, {3, "TravexDisabled"}, {4, "SSO"}, {5, nullptr}, {0xFFFFFFFF, nullptr}};
  for (const auto& [number, folder] : features) {
    SCOPED_TRACE(number);
    const auto path = getOnboardingPackagePathForFeature(bundle, number);
    if (!folder) EXPECT_EQ(path, std::nullopt);
    else EXPECT_EQ(path, std::filesystem::path("/opt/test/Resources/Onboarding") / folder);
  }
}

TEST(OnboardingPaths, APluginIdentifierBecomesAPathOnlyAsALowerCaseUuid) {
  using namespace PackageResources;
  const auto bundle = windowBundle();
  EXPECT_EQ(getOnboardingPackagePathWithUniqueIdentifier(bundle, "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0"),
            "/opt/test/Resources/Onboarding/Plugins/0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");
  for (const char* refused : {"", "..", "../../etc", "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0",
                              "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0/../x", "/abs", "plugin-one",
                              "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f"}) {
    SCOPED_TRACE(refused);
    EXPECT_EQ(getOnboardingPackagePathWithUniqueIdentifier(bundle, refused), std::nullopt);
  }
}

TEST(UrlHelpers, EncodingRewritingAndEquality) {
  EXPECT_EQ(URLEncoding::URLEncoded("a b/c"), "a%20b%2Fc");
  EXPECT_EQ(URLEncoding::URLEncoded("\xC3\xBC"), "%C3%BC");
  EXPECT_EQ(URLEncoding::URLEncoded("!*'();:@&=+$,/?%#[]\" \n\r\t-_.~"),
            "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D%22%20%0A%0D%09-_.~");
  EXPECT_EQ(URLEncoding::URLEncoded("\xFF"), std::nullopt);

  const QUrl picture("https://example.invalid/img/pic%201.png?v=2#top");
  EXPECT_EQ(text(FilenameAdjustment::URLWithFilenamePrefix(picture, "hd_")),
            "https://example.invalid/img/hd_pic%201.png?v=2");
  EXPECT_EQ(FilenameAdjustment::URLWithFilenamePrefix(picture, std::nullopt), picture);
  EXPECT_EQ(text(ExtensionReplacement::URLWithReplacedExtension(QUrl("https://example.invalid/a/b.svg?x=1"), "png")),
            "https://example.invalid/a/b.png?x=1");
  EXPECT_EQ(text(ExtensionReplacement::URLWithReplacedExtension(QUrl("file:///a/b.svg"), "png")),
            "file:///a/b.png");

  using EffectiveEquality::isEffectivelyEqualTo;
  EXPECT_TRUE(isEffectivelyEqualTo(QUrl("file:///opt/apps/Editor/"), QUrl("file:///opt/apps/Editor")));
  EXPECT_FALSE(isEffectivelyEqualTo(QUrl("file:///opt/apps/Editor"), QUrl("file:///opt/apps/editor")));
  EXPECT_TRUE(isEffectivelyEqualTo(QUrl("file:///opt/apps/./Editor"), QUrl("file:///opt/apps/Editor")));
  EXPECT_FALSE(isEffectivelyEqualTo(QUrl("file:///opt/apps/Editor"), std::nullopt));
  EXPECT_FALSE(isEffectivelyEqualTo(QUrl(), QUrl()));
}

TEST(NumbersFromText, TheLocalesDecimalFormIsRead) {
  using NumberString::numberWithString;
  EXPECT_EQ(numberWithString("1.5", QLocale(QLocale::English)), 1.5);
  EXPECT_EQ(numberWithString("1,5", QLocale(QLocale::German)), 1.5);
  EXPECT_EQ(numberWithString("1,234.5", QLocale(QLocale::English)), 1234.5);
  EXPECT_EQ(numberWithString("abc", QLocale(QLocale::English)), std::nullopt);
  EXPECT_EQ(numberWithString(std::nullopt), std::nullopt);
}

TEST(FolderMerging, AResourceFolderIsMergedIntoTheDestination) {
  corv::testing::TempDir folder;
  std::filesystem::create_directories(folder / "Resources/Tour.pkg/pages");
  std::ofstream(folder / "Resources/Tour.pkg/pages/index.html") << "<p>tour</p>";
  const corv::Bundle bundle{"com.corvane.brivel", folder / "Resources", {}, {}};
  using FolderMerging::mergeResourceDirectoryIntoDestinationDirectory;
  EXPECT_TRUE(mergeResourceDirectoryIntoDestinationDirectory(bundle, "Tour.pkg", folder / "out"));
  EXPECT_TRUE(std::filesystem::exists(folder / "out/pages/index.html"));
  EXPECT_FALSE(mergeResourceDirectoryIntoDestinationDirectory(bundle, "Missing.pkg", folder / "out"));
  EXPECT_FALSE(mergeResourceDirectoryIntoDestinationDirectory(bundle, std::nullopt, folder / "out"));
  EXPECT_FALSE(mergeResourceDirectoryIntoDestinationDirectory(bundle, "Tour.pkg", std::nullopt));
}

TEST(ImageAdditions, ScalingKeepsProportionsAndCentresOnTheAxisWithRoom) {
  EXPECT_EQ(ProportionalScaling::proportionalRect({100, 50}, {40, 40}), QRectF(0, 10, 40, 20));
  EXPECT_EQ(ProportionalScaling::proportionalRect({50, 100}, {40, 40}), QRectF(10, 0, 20, 40));
  EXPECT_EQ(ProportionalScaling::proportionalRect({40, 40}, {40, 40}), QRectF(0, 0, 40, 40));
  QImage red(100, 50, QImage::Format_ARGB32_Premultiplied);
  red.fill(Qt::red);
  const auto scaled = ProportionalScaling::imageByScalingProportionallyToSize(red, {40, 40});
  ASSERT_TRUE(scaled);
  EXPECT_EQ(scaled->size(), QSize(40, 40));
  EXPECT_EQ(scaled->pixelColor(20, 5).alpha(), 0);
  EXPECT_EQ(scaled->pixelColor(20, 20), QColor(Qt::red));
  EXPECT_EQ(ProportionalScaling::imageByScalingProportionallyToSize(QImage(), {40, 40}), std::nullopt);
  EXPECT_EQ(CorvaneImageAdditions::imageResize(QImage(), {4, 4}), std::nullopt);
}

TEST(ImageAdditions, TintingReplacesOnlyOpaquePixels) {
  QImage half(2, 1, QImage::Format_ARGB32_Premultiplied);
  half.setPixelColor(0, 0, Qt::black);
  half.setPixelColor(1, 0, Qt::transparent);
  const auto tinted = CorvaneImageAdditions::tintedWithColor(half, Qt::cyan);
  ASSERT_TRUE(tinted);
  EXPECT_EQ(tinted->pixelColor(0, 0), QColor(Qt::cyan));
  EXPECT_EQ(tinted->pixelColor(1, 0).alpha(), 0);
}

// An image whose top row is red and bottom row blue, drawn into a painter whose y axis
// points up: the red row must still end on top.
TEST(ImageAdditions, DrawingInAPainterWithUpwardYStaysUpright) {
  QImage source(1, 2, QImage::Format_ARGB32_Premultiplied);
  source.setPixelColor(0, 0, Qt::red);
  source.setPixelColor(0, 1, Qt::blue);
  QImage canvas(1, 2, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(Qt::transparent);
  {
    QPainter painter(&canvas);
    painter.translate(0, 2);
    painter.scale(1, -1);
    FlippedDrawing::drawAdjustedAtPointFromRectOperationFraction(painter, source, {0, 0}, QRectF(0, 0, 1, 2),
                                                                 QPainter::CompositionMode_SourceOver, 1.0);
  }
  EXPECT_EQ(canvas.pixelColor(0, 0), QColor(Qt::red));
  EXPECT_EQ(canvas.pixelColor(0, 1), QColor(Qt::blue));
}

TEST(BrandFonts, MissingFontsAreLoggedAndSubstituted) {
  corv::testing::TempDir empty;
  EXPECT_EQ(CorvaneFonts::registerBrandFonts(empty.path()), 0);
  EXPECT_EQ(CorvaneFonts::installedFont("CorvText-Bold", 14), std::nullopt);
  const QFont bold = CorvaneFonts::brownProBold(14);
  EXPECT_TRUE(bold.bold());
  EXPECT_EQ(bold.pixelSize(), 14);
  EXPECT_FALSE(CorvaneFonts::brownProRegular(12).bold());
  EXPECT_EQ(CorvaneFonts::brownProRegular(12).pixelSize(), 12);
}

TEST(ScalableImageView, TheLayerIsScaledAroundTheViewsCentre) {
  corv::ScalableImageView view;
  view.resize(200, 100);
  QImage picture(40, 20, QImage::Format_ARGB32_Premultiplied);
  view.setImage(picture);
  EXPECT_EQ(view.layerBounds(), QRectF(0, 0, 40, 20));
  EXPECT_EQ(view.layerPosition(), QPointF(80, 40));
  view.setScalableImageViewFactor(1.5);
  EXPECT_EQ(view.layerBounds(), QRectF(0, 0, 60, 30));
  // (200 - 40 * 2.25) / 2 = 55, (100 - 20 * 2.25) / 2 = 27.5, halves away from zero.
  EXPECT_EQ(view.layerPosition(), QPointF(55, 28));
  EXPECT_EQ(view.contentsScale(), 1.0);
}

class RecordingHoverDelegate final : public corv::ImageViewHoverDelegate {
 public:
  void imageViewWasHoveredForTag(int tag) override { events.push_back("hover " + std::to_string(tag)); }
  void imageViewWasLeftForTag(int tag) override { events.push_back("left " + std::to_string(tag)); }
  void imageViewHoverClicked(corv::ImageViewHover* view) override {
    events.push_back("click " + std::to_string(view->tag()));
  }
  std::vector<std::string> events;
};

class HoverZones : public ::testing::Test {
 protected:
  HoverZones() {
    for (auto [zone, tag] : {std::pair{&a, 1}, std::pair{&b, 2}}) {
      zone->setTag(tag);
      zone->setDelegate(&delegate);
      zone->awakeFromNib();
    }
    window.show();
  }
  QWidget window;
  corv::ImageViewHover a{&window}, b{&window};
  RecordingHoverDelegate delegate;
};

TEST_F(HoverZones, OnlyTheZoneActivatedLastIsActive) {
  EXPECT_FALSE(a.isActive());
  a.setActive(true);
  b.setActive(true);
  EXPECT_FALSE(a.isActive());
  EXPECT_TRUE(b.isActive());
  EXPECT_EQ(corv::ImageViewHover::currentZone(), &b);
  a.setActive(false);
  EXPECT_EQ(corv::ImageViewHover::currentZone(), &b);
  EXPECT_TRUE(b.isActive());
}

TEST_F(HoverZones, LeavingKeepsTheZoneActiveUnlessAskedToDeactivate) {
  a.mouseEntered({10, 10});
  a.mouseExited();
  EXPECT_TRUE(a.isActive());
  b.deactivateOnExit(true);
  b.mouseEntered({30, 30});
  b.mouseExited();
  EXPECT_FALSE(b.isActive());
  EXPECT_EQ(delegate.events,
            (std::vector<std::string>{"hover 1", "left 1", "hover 2", "hover -1", "left 2"}));
}

TEST_F(HoverZones, AZoneDeactivatedByAnotherHoversAgainOnlyTenPointsFromItsEntry) {
  a.mouseEntered({10, 10});
  b.setActive(true);
  delegate.events.clear();
  a.mouseMoved({18, 16});  // 8, 6 away: exactly 10
  EXPECT_TRUE(delegate.events.empty());
  a.mouseMoved({18, 17});
  a.mouseMoved({19, 17});
  EXPECT_EQ(delegate.events, (std::vector<std::string>{"hover 1", "hover 1"}));
  a.mouseDown();
  EXPECT_TRUE(a.isActive());
  EXPECT_EQ(delegate.events.back(), "click 1");
}

TEST_F(HoverZones, ADisabledZoneIgnoresThePointerAndAFreedZoneLeavesNoRecord) {
  a.setEnabled(false);
  a.mouseEntered({1, 1});
  a.mouseDown();
  EXPECT_TRUE(delegate.events.empty());
  EXPECT_FALSE(a.isActive());
  {
    corv::ImageViewHover passing(&window);
    passing.setActive(true);
    EXPECT_EQ(corv::ImageViewHover::currentZone(), &passing);
  }
  EXPECT_EQ(corv::ImageViewHover::currentZone(), nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

namespace {

// A column of fixed-height subviews in a view of 300 x 500, with the rules a test names.
struct Column {
  Column() {
    view.resize(300, 500);
    for (int h : {30, 40, 25}) {
      auto* subview = new QWidget(&view);
      subview->resize(300, h);
      subviews.push_back(subview);
    }
  }
  void rule(QWidget* first, QWidget* second, ConstraintsAdditions::Attribute attribute, double constant) {
    new ConstraintsAdditions::Constraint(&view, first, second, attribute, constant);
  }
  QWidget view;
  std::vector<QWidget*> subviews;
};

}  // namespace

TEST(FitToSubviews, TheColumnsHeightFromItsRulesAndSubviews) {
  using A = ConstraintsAdditions::Attribute;
  {
    Column c;  // A above B: top 20, A.bottom to B 8, B bottom 12
    c.rule(&c.view, c.subviews[0], A::Top, 20);
    c.rule(c.subviews[0], c.subviews[1], A::Bottom, -8);
    c.rule(c.subviews[1], &c.view, A::Bottom, 12);
    EXPECT_EQ(FitToSubviews::fittingSizeOfSubviews(&c.view), QSize(300, 110));
  }
  {
    Column c;  // no top rule: the view's own size
    c.rule(c.subviews[0], c.subviews[1], A::Bottom, 8);
    c.rule(c.subviews[1], &c.view, A::Bottom, 12);
    EXPECT_EQ(FitToSubviews::fittingSizeOfSubviews(&c.view), QSize(300, 500));
  }
  {
    Column c;  // no bottom rule to the view: its own size
    c.rule(&c.view, c.subviews[0], A::Top, 20);
    EXPECT_EQ(FitToSubviews::fittingSizeOfSubviews(&c.view), QSize(300, 500));
  }
  {
    Column c;  // the chain comes back to A: it stops at B, whose rule to the view ends it
    c.rule(&c.view, c.subviews[0], A::Top, 10);
    c.rule(c.subviews[0], c.subviews[1], A::Bottom, 5);
    c.rule(c.subviews[1], c.subviews[0], A::Bottom, 5);
    c.rule(c.subviews[1], &c.view, A::Bottom, 10);
    EXPECT_EQ(FitToSubviews::fittingSizeOfSubviews(&c.view), QSize(300, 10 + 30 + 5 + 40 + 10));
  }
  {
    Column c;  // a subview that wants more than its frame counts with what it wants
    auto* label = new QLabel("one\ntwo\nthree\nfour\nfive", &c.view);
    label->resize(300, 2);
    c.rule(&c.view, label, A::Top, 0);
    c.rule(label, &c.view, A::Bottom, 0);
    EXPECT_EQ(FitToSubviews::fittingSizeOfSubviews(&c.view).height(), label->sizeHint().height());
  }
}

namespace {

// A path of `lines` + 1 elements: a move to (0, 0), then lines one point to the right each.
corv::BezierPath lineOfElements(int lines) {
  corv::BezierPath path;
  path.moveToPoint({0, 0});
  for (int i = 1; i <= lines; ++i) path.lineToPoint({double(i), 0});
  return path;
}

size_t repeatsAt(const corv::BezierPath& path, QPointF point, bool atStart) {
  const auto& e = path.elements();
  size_t n = 0;
  if (atStart) {
    for (size_t i = 1; i < e.size() && e[i].points[0] == point && e[i].kind == corv::BezierElement::Kind::LineTo; ++i) ++n;
  } else {
    for (size_t i = e.size() - 1; i > 0 && e[i].points[0] == point && e[i - 1].points[0] == point; --i) ++n;
  }
  return n;
}

}  // namespace

TEST(PathAdditions, RepeatedPointsStandAtTheEnds) {
  using namespace CorvaneAdditions;
  const corv::BezierPath ten = lineOfElements(9);  // 10 elements, from (0, 0) to (9, 0)
  ASSERT_EQ(ten.elementCount(), 10);
  EXPECT_EQ(firstPoint(ten), QPointF(0, 0));
  EXPECT_EQ(firstPoint(corv::BezierPath{}), QPointF(0, 0));

  const corv::BezierPath closing = bezierPathByAppendingRepeatedClosingPoints(ten, 3);
  EXPECT_EQ(closing.elementCount(), 13);
  EXPECT_EQ(repeatsAt(closing, {9, 0}, false), 3u);
  const corv::BezierPath opening = bezierPathByPrependingRepeatedOpeningPoints(ten, 3);
  EXPECT_EQ(opening.elementCount(), 1 + 3 + 10);
  EXPECT_EQ(repeatsAt(opening, {0, 0}, true), 3u);
  EXPECT_EQ(opening.elements()[4], ten.elements()[0]) << "then the path itself";

  // Counts from fractions are cut to whole numbers: 2.5 points at each end give 2.
  const corv::BezierPath bookended = bezierPathByBookendingRepeatedOpeningAndClosingPointsAsPercentageOfWhole(ten, 0.5);
  EXPECT_EQ(bookended.elementCount(), 1 + 2 + 10 + 2);
  EXPECT_EQ(repeatsAt(bookended, {0, 0}, true), 2u);
  EXPECT_EQ(repeatsAt(bookended, {9, 0}, false), 2u);
  EXPECT_EQ(bezierPathByAppendingRepeatedClosingPointsAsPercentageOfWhole(ten, 0.35).elementCount(), 13);
  EXPECT_EQ(bezierPathByPrependingRepeatedOpeningPointsAsPercentageOfWhole(ten, 0.35).elementCount(), 14);

  // Nothing to repeat: copies.
  EXPECT_EQ(bezierPathByAppendingRepeatedClosingPoints(ten, 0), ten);
  EXPECT_EQ(bezierPathByPrependingRepeatedOpeningPoints(ten, 0), ten);
  EXPECT_TRUE(bezierPathByAppendingRepeatedClosingPoints(corv::BezierPath{}, 4).isEmpty());
  EXPECT_TRUE(bezierPathByPrependingRepeatedOpeningPoints(corv::BezierPath{}, 4).isEmpty());

  // The painter path has the same shape.
  const QPainterPath painted = quartzPath(ten);
  EXPECT_EQ(painted.elementCount(), 10);
  EXPECT_EQ(painted.currentPosition(), QPointF(9, 0));
}

TEST(PathAdditions, AnArcRoundsTheCornerBetweenTwoLines) {
  corv::BezierPath path;
  path.moveToPoint({0, 0});
  path.appendBezierPathWithArcFromPointToPointRadius({10, 0}, {10, 10}, 4);
  // A line to where the arc starts, then a quarter circle around (6, 4) to (10, 4).
  ASSERT_GE(path.elementCount(), 3);
  EXPECT_EQ(path.elements()[1].kind, corv::BezierElement::Kind::LineTo);
  EXPECT_NEAR(path.elements()[1].points[0].x(), 6, 1e-9);
  EXPECT_NEAR(path.elements()[1].points[0].y(), 0, 1e-9);
  EXPECT_EQ(path.elements().back().kind, corv::BezierElement::Kind::CurveTo);
  EXPECT_NEAR(path.currentPoint().x(), 10, 1e-9);
  EXPECT_NEAR(path.currentPoint().y(), 4, 1e-9);
  const QPointF middle = path.painterPath().pointAtPercent(0.8);
  EXPECT_NEAR(std::hypot(middle.x() - 6, middle.y() - 4), 4, 0.05) << "on the circle";

  // Points on one line, or no radius: a line to the corner point.
  for (double radius : {0.0, 3.0}) {
    corv::BezierPath straight;
    straight.moveToPoint({0, 0});
    straight.appendBezierPathWithArcFromPointToPointRadius({5, 0}, {radius == 0 ? 5.0 : 9.0, radius == 0 ? 5.0 : 0.0},
                                                           radius);
    ASSERT_EQ(straight.elementCount(), 2) << radius;
    EXPECT_EQ(straight.currentPoint(), QPointF(5, 0));
  }
  // From the current point itself the first line has no direction: a line to where it is.
  corv::BezierPath here;
  here.moveToPoint({3, 3});
  CorvaneAdditions::arcToPointRadius(here, {8, 8}, 2);
  ASSERT_EQ(here.elementCount(), 2);
  EXPECT_EQ(here.elements()[1], (corv::BezierElement{corv::BezierElement::Kind::LineTo, {QPointF(3, 3), {}, {}}}));
}
