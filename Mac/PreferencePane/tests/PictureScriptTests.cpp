// The picture script: the test pages' pictures drawn at build time from their templates at
// 1x and 2x, recoloured for a variant, labelled, with enciphered twins that read back with
// the build's key, and geometry records whose rectangles are those of the templates'
// hotspots and of the hotspots the test pages lay out; templates, records and options the
// script refuses.

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>

#include <set>

#include "Mac/Common/Resources/ResourceKey.h"
#include "Mac/PreferencePane/Helpers/PaneResources.h"
#include "Mac/PreferencePane/Resources/PictureScript/DevicePictureGeometry.h"
#include "Mac/PreferencePane/Resources/PictureScript/DevicePictureTemplate.h"
#include "Mac/PreferencePane/tests/TestKeyboardPage.h"
#include "Mac/PreferencePane/tests/TestMousePage.h"
#include "Mac/PreferencePane/tests/NoAgentLink.h"
#include "testing/Patience.h"
#include "testing/TiedQProcess.h"

namespace prefpane::testing {
namespace {

using brivel::pictures::DevicePictureTemplate;
namespace fs = std::filesystem;

// Tests in this file read from both directories and write to neither; the one run of the script
// that produces output goes to a "refused" directory beside them.
const fs::path kPlain = fs::path(CORV_TEST_PICTURES_DIR) / "plain";
const fs::path kResources = fs::path(CORV_TEST_PICTURES_DIR) / "resources";

// A missing or unreadable file gives a null image, not a failure, so a caller has to check
// isNull() before it trusts the pixels.
QImage picture(const std::string& file) { return QImage(QString::fromStdString((kPlain / file).string())); }

// Counts the distinct colours among every third pixel of every third row, so the result is a lower
// bound: a 300 by 400 picture gives 100 by 134 samples, and a detail thinner than three pixels can
// be missed.
std::size_t colours(const QImage& image) {
  std::set<QRgb> seen;
  for (int y = 0; y < image.height(); y += 3)
    for (int x = 0; x < image.width(); x += 3) seen.insert(image.pixel(x, y));
  return seen.size();
}

// A file that does not open is recorded as a failure, yet the function still returns, with empty
// bytes.
QByteArray templateText(const char* name) {
  QFile in(QString(CORV_TEST_PICTURE_TEMPLATES) + "/" + name);
  EXPECT_TRUE(in.open(QIODevice::ReadOnly)) << name;
  return in.readAll();
}

struct Picture {
  const char* name;
  // The size in points, which is also the pixel size of the 1x file.
  QSize points;
};
constexpr Picture kPictures[] = {{"test-mouse", {300, 400}}, {"test-keyboard", {900, 300}}};

TEST(PictureScript, EachTemplateIsDrawnAt1xAnd2xWithItsVariant) {
  for (const Picture& p : kPictures) {
    SCOPED_TRACE(p.name);
    for (const std::string& name : {std::string(p.name), std::string(p.name) + "-white"}) {
      // Two pictures with two names at two scales make eight files in all.
      const QImage one = picture(name + ".png"), two = picture(name + "@2x.png");
      ASSERT_FALSE(one.isNull()) << name;
      ASSERT_FALSE(two.isNull()) << name;
      EXPECT_EQ(one.size(), p.points);
      // size() counts pixels, so the mouse's 2x file must be 600 by 800 and the keyboard's 1800 by
      // 600.
      EXPECT_EQ(two.size(), p.points * 2);
      EXPECT_GT(colours(one), 2u) << "drawn, not one colour";
    }
  }
}

TEST(PictureScript, TheVariantRecoloursTheTemplatesColourAndKeepsTheOthers) {
  const QImage base = picture("test-mouse.png"), white = picture("test-mouse-white.png");
  // Both points are in 1x pixels: the first lies on the colour the variant replaces, the second on
  // one it must leave alone.
  const QPoint body(100, 250), accent(150, 100);
  EXPECT_EQ(base.pixelColor(body).name(), "#3c3f41");
  EXPECT_EQ(white.pixelColor(body).name(), "#f4f4f4");
  EXPECT_EQ(base.pixelColor(accent).name(), "#01ead1");
  EXPECT_EQ(white.pixelColor(accent).name(), "#01ead1");
  const QImage base2x = picture("test-mouse@2x.png");
  // The same spot at twice the scale, pixel (200, 500), shows that the 2x file is the same drawing
  // enlarged.
  EXPECT_EQ(base2x.pixelColor(body * 2).name(), "#3c3f41");
}

TEST(PictureScript, TheLabelIsDrawnAndEscaped) {
  auto mouse = DevicePictureTemplate::fromSvg(templateText("test-mouse.svg"));
  ASSERT_TRUE(mouse);
  // The label's place, drawn on a background as the script draws (transparent) or on white.
  auto draw = [](const DevicePictureTemplate& t, QColor background) {
    const auto image = t.image("label");
    // The canvas has the format that the built picture is converted to below, so that the two can
    // be compared.
    QImage canvas(image.pointSize, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(background);
    QPainter painter(&canvas);
    image.paint(painter);
    painter.end();
    // Keeps the bottom 50 rows of the 400, the strip where the label stands, so that a difference
    // elsewhere cannot decide the comparisons.
    return canvas.copy(0, 350, 300, 50);
  };
  const QImage none = draw(mouse->labelled(""), Qt::white), named = draw(mouse->labelled("Test Mouse"), Qt::white);
  EXPECT_NE(none, named);
  // An empty label leaves the strip in the background colour alone, which also shows that nothing
  // else of the drawing reaches into it.
  EXPECT_EQ(colours(none), 1u) << "no label, no text";
  const auto escaped = mouse->labelled("<Mouse & \"Co\">");
  // An unescaped "<Mouse" would open an element and a bare "&" an entity, and the result would no
  // longer parse as XML; the next check parses it again.
  EXPECT_TRUE(escaped.svg().contains("&lt;Mouse &amp;"));
  EXPECT_TRUE(DevicePictureTemplate::fromSvg(escaped.svg())) << "still an SVG picture";
  // The build's picture carries its name as label.
  const QImage built = picture("test-mouse.png").convertToFormat(QImage::Format_ARGB32_Premultiplied).copy(0, 350, 300, 50);
  EXPECT_EQ(built, draw(mouse->labelled("test-mouse"), Qt::transparent));
  // The counter-check: without it the equality above would also hold if neither strip had any
  // text.
  EXPECT_NE(built, draw(mouse->labelled(""), Qt::transparent));
}

TEST(PictureScript, TheEncipheredTwinsReadBackWithTheBuildsKeyOnly) {
  const auto key = corv::readResourceKeyFile(CORV_RESOURCE_KEY_FILE);
  ASSERT_TRUE(key);
  for (const Picture& p : kPictures) {
    SCOPED_TRACE(p.name);
    EXPECT_TRUE(fs::exists(kResources / (std::string("XX_") + p.name + ".gnpx")));
    EXPECT_TRUE(fs::exists(kResources / (std::string("XX_") + p.name + "@2x.gnpx")));
    EXPECT_TRUE(fs::exists(kResources / (std::string("XX_") + p.name + "-white.gnpx")));
    // The look-up takes the bare name; the "XX_" prefix, the scale suffix and the extension belong
    // to the file names.
    const auto image = PaneResources(kResources, key, corv::BrandDomains{}).XimageNamed(p.name);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), p.points);
    // With another key of sixteen bytes the same files must give no picture at all, rather than a
    // garbled one.
    EXPECT_FALSE(PaneResources(kResources, corv::Bytes(16, 0x5A), corv::BrandDomains{}).XimageNamed(p.name));
  }
}

// The templates' hotspots, measured by hand: moved by a group, a circle, scaled, and a view
// box of half the picture's size.
TEST(PictureScript, TheGeometryRecordsHoldTheTemplatesHotspots) {
  const auto mouse = DevicePictureGeometry::read(kPlain / "test-mouse.geometry.json");
  ASSERT_TRUE(mouse);
  EXPECT_EQ(mouse->size, QSize(300, 400));
  // The rectangles are in the picture's points with the template's transforms already applied: tag
  // 3 starts at 182 and is 36 wide, so its centre is at 200. The whole map is compared, so a
  // surplus hotspot fails as well.
  EXPECT_EQ(mouse->hotspots, (std::map<std::int64_t, QRect>{{1, QRect(20, 20, 36, 36)},
                                                            {2, QRect(120, 20, 36, 36)},
                                                            {3, QRect(182, 182, 36, 36)},
                                                            {4, QRect(20, 300, 36, 36)}}));
  const auto keyboard = DevicePictureGeometry::read(kPlain / "test-keyboard.geometry.json");
  ASSERT_TRUE(keyboard);
  EXPECT_EQ(keyboard->size, QSize(900, 300));
  // Stops here on a wrong count, because at() below throws for a tag that is absent.
  ASSERT_EQ(keyboard->hotspots.size(), 6u);
  // Tags count from 1 and i from 0. The keys stand 170 apart, so the sixth starts at 10 + 170 * 5
  // = 860 and ends at 900, the picture's right edge.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(keyboard->hotspots.at(i + 1), QRect(10 + 170 * i, 20, 40, 30)) << i;
}

// Has no page maker, since the test constructs its pages itself; at file scope it outlives them.
FixedPageClass picturePages{{"PicturePages", {0x4082}, {}, 1, {}, {}}};

TEST(PictureScript, TheTestPagesLayTheirHotspotsOutWhereTheRecordsSay) {
  NoAgentLink noAgent;
  const auto mouseRecord = DevicePictureGeometry::read(kPlain / "test-mouse.geometry.json");
  ASSERT_TRUE(mouseRecord);
  TestMousePage mouse("TestMousePage", 0x4082, std::make_shared<PrefDeviceModel>(), picturePages, noAgent.services);
  // Called for its effect, before the hotspots and the device picture are used.
  mouse.view();
  std::vector<CorvaneHotspotProtocol*> spots;
  for (std::int64_t tag : mouse.hotspotTags()) spots.push_back(mouse.hotspot(tag));
  // The returned list holds the tags that found no rectangle in the record, so empty means that
  // all were placed.
  EXPECT_TRUE(mouseRecord->layOutHotspots(*mouse.deviceImage, spots).empty());
  // The record counts from the picture's corner and a widget's geometry from its parent's, so the
  // picture's position is added.
  for (std::int64_t tag : mouse.hotspotTags())
    EXPECT_EQ(mouse.hotspot(tag)->geometry(), mouseRecord->hotspots.at(tag).translated(mouse.deviceImage->pos())) << tag;

  // The keyboard page lays its F keys out by its own rule: the record agrees with it for the
  // picture placed across the page above the keys.
  const auto keyboardRecord = DevicePictureGeometry::read(kPlain / "test-keyboard.geometry.json");
  ASSERT_TRUE(keyboardRecord);
  TestKeyboardHotspotPage keyboard("TestKeyboardHotspotPage", 0x4082, std::make_shared<PrefDeviceModel>(), picturePages,
                                   noAgent.services);
  keyboard.view();
  // Declared after the page, so it is destroyed first and leaves its parent's list of children; in
  // the other order the parent would delete an object on the stack.
  QLabel keyboardPicture(keyboard.view());
  // The label has the record's own size, so the rectangles need moving but no scaling: the first
  // key, at (10, 20) in the record, is expected at (10, 380).
  keyboardPicture.setGeometry(0, 360, 900, 300);
  for (size_t i = 0; i < keyboard.keys.size(); ++i)
    EXPECT_EQ(keyboardRecord->hotspots.at(static_cast<std::int64_t>(i + 1)).translated(keyboardPicture.pos()),
              keyboard.keys[i]->geometry())
        << i;
  // A tag the record does not hold is told and left where it was.
  auto* extra = new CorvaneRoundHotspotView(mouse.deviceImage->parentWidget());
  extra->HotspotTag = 99;
  // A rectangle unlike those in the record, so that an unwanted move would show.
  extra->setGeometry(1, 2, 3, 4);
  EXPECT_EQ(mouseRecord->layOutHotspots(*mouse.deviceImage, {extra}), std::vector<std::int64_t>{99});
  EXPECT_EQ(extra->geometry(), QRect(1, 2, 3, 4));
}

TEST(PictureScript, TemplatesRecordsAndRecolouringsItRefuses) {
  std::string error;
  EXPECT_FALSE(DevicePictureTemplate::fromSvg("no picture", &error));
  EXPECT_FALSE(error.empty());
  // One template has a hotspot id without a number, the other two ids that both read as tag 1.
  // Both are good SVG and load; the refusal comes when the geometry is asked for.
  const char* untagged = R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect id="hotspot-x" width="2" height="2"/></svg>)";
  const char* twice = R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect id="hotspot-1" width="2" height="2"/><rect id="hotspot-01" width="2" height="2"/></svg>)";
  for (const char* svg : {untagged, twice}) {
    const auto t = DevicePictureTemplate::fromSvg(svg);
    ASSERT_TRUE(t) << svg;
    EXPECT_FALSE(t->geometry()) << svg;
  }
  // In order: no text, an array for an object, a zero width, no hotspot list, an empty hotspot, a
  // fractional tag, a coordinate given as text, a width beyond the range of int, and a repeated
  // tag.
  const char* records[] = {
      "", "[]", R"({"width": 0, "height": 10, "hotspots": []})", R"({"width": 10, "height": 10})",
      R"({"width": 10, "height": 10, "hotspots": [{"tag": 1, "x": 0, "y": 0, "width": 0, "height": 2}]})",
      R"({"width": 10, "height": 10, "hotspots": [{"tag": 1.5, "x": 0, "y": 0, "width": 2, "height": 2}]})",
      R"({"width": 10, "height": 10, "hotspots": [{"tag": 1, "x": "0", "y": 0, "width": 2, "height": 2}]})",
      R"({"width": 1e30, "height": 10, "hotspots": []})",
      R"({"width": 10, "height": 10, "hotspots": [{"tag": 1, "x": 0, "y": 0, "width": 2, "height": 2},
                                                   {"tag": 1, "x": 4, "y": 0, "width": 2, "height": 2}]})"};
  for (const char* record : records) EXPECT_FALSE(DevicePictureGeometry::fromJson(record)) << record;
  EXPECT_FALSE(DevicePictureGeometry::read(kPlain / "no-such.geometry.json"));

  // Pairs are six-digit colours in either case, joined by commas; a missing second colour, five
  // digits, a trailing comma and colour names are refused.
  struct Row {
    const char* text;
    bool valid;
  } rows[] = {{"#3C3F41:#F4F4F4", true}, {"#3c3f41:#f4f4f4,#01EAD1:#000000", true}, {"", false},
              {"#3C3F41", false},        {"#3C3F4:#F4F4F4", false},            {"#3C3F41:#F4F4F4,", false},
              {"red:blue", false}};
  for (const Row& row : rows) EXPECT_EQ(brivel::pictures::parseRecolouring(row.text).has_value(), row.valid) << row.text;
}

TEST(PictureScript, TheScriptRefusesOptionsItCannotServe) {
  const QString program = CORV_DEVICE_PICTURES_BINARY;
  const QString svg = QString(CORV_TEST_PICTURE_TEMPLATES) + "/test-mouse.svg";
  const QString out = QString(CORV_TEST_PICTURES_DIR) + "/refused";
  // Status 2 answers options that do not fit together or a name with a path in it, status 1 a
  // template that is not there. The last row has the options the refused ones build on and
  // succeeds, so it is their additions or omissions that are refused.
  struct Row {
    QStringList arguments;
    int status;
  } rows[] = {
      {{"--template", svg, "--name", "m"}, 2},
      {{"--template", svg, "--name", "../m", "--plain", out}, 2},
      {{"--template", svg, "--name", "m", "--plain", out, "--variant", "white"}, 2},
      {{"--template", svg, "--name", "m", "--plain", out, "--key-file", CORV_RESOURCE_KEY_FILE}, 2},
      {{"--template", out + "/missing.svg", "--name", "m", "--plain", out}, 1},
      {{"--template", svg, "--name", "m", "--plain", out}, 0},
  };
  for (const Row& row : rows) {
    QProcess script;
    corv::testing::tieToStarter(script);
    script.start(program, row.arguments);
    // Also false when the program could not be started; the exit code below means something only
    // after a finished run.
    ASSERT_TRUE(script.waitForFinished(static_cast<int>(corv::testing::patience().count()))) << row.arguments.join(' ').toStdString();
    EXPECT_EQ(script.exitCode(), row.status) << row.arguments.join(' ').toStdString();
  }
  EXPECT_TRUE(fs::exists(fs::path(out.toStdString()) / "m.geometry.json"));
}

}  // namespace
}  // namespace prefpane::testing
