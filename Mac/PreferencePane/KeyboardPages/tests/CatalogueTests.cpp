// The catalogue as the registry serves it: which class each product id and device type
// gets, the pictures, scales and colours by variant with their fallbacks, the rows' own
// consistency (tags in order, one class per registered id), and the legacy time-out steps.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <map>

#include "Mac/PreferencePane/Assignment/AssignmentPictures.h"
#include "Mac/PreferencePane/KeyboardPages/KeyboardPageCatalogue.h"
#include "Mac/PreferencePane/tests/BuildWindowTexts.h"
#include "Mac/PreferencePane/KeyboardPages/KeyboardPageClasses.h"
#include "Mac/PreferencePane/Pages/ControllerClassesFactory.h"

namespace prefpane::keyboardpages {
namespace {

// Each test gets a registry of its own, filled with the whole catalogue.
class CatalogueRegistry : public ::testing::Test {
 protected:
  CatalogueRegistry() { registerKeyboardPages(registry); }
  std::string className(std::uint32_t pid, std::int32_t type) {
    const ControllerClass* c = registry.classForPidWithDeviceType(pid, type);
    return c ? c->name() : "";
  }
  // Asks for device type 0. An absent resource and one that is not a string both come back as "",
  // so an expected "" covers either.
  std::string picture(const char* key, std::uint32_t pid, std::uint32_t variant) {
    const auto v = registry.resourceWithKeyForPidForExtendedModelIdWithDeviceType(key, pid, variant, 0);
    return v && v->asString() ? *v->asString() : "";
  }
  ControllerClassesFactory registry;
};

TEST(KeyboardPageCatalogue, RowsAreWholeAndTheirHotspotsInTagOrder) {
  std::set<std::string> names;
  std::set<std::uint32_t> registered, accepted;
  for (const PageIdentity& row : keyboardPageCatalogue()) {
    SCOPED_TRACE(row.className);
    EXPECT_TRUE(names.insert(row.className).second);
    // A set's insert reports false in `second` for a value it already holds, so a repeated id
    // fails at the row that repeats it.
    EXPECT_TRUE(registered.insert(row.registeredPid).second);
    EXPECT_TRUE(row.pids.count(row.registeredPid));
    // The set spans the rows, so an id accepted by two classes fails here; otherwise the class it
    // got could depend on the order of lookup.
    for (std::uint32_t pid : row.pids) EXPECT_TRUE(accepted.insert(pid).second) << "no two classes compete";
    EXPECT_FALSE(row.pictures.empty());
    for (const auto* table : {&row.hotspots, &row.ownTable}) {
      // The count restarts for each table, so tags must be above zero and strictly rising: 1, 2, 4
      // passes, while 1, 2, 2 fails at the third key.
      std::int64_t last = 0;
      for (const HotspotRow& key : *table) {
        EXPECT_GT(key.tag, last) << key.outlet;
        last = key.tag;
      }
    }
    if (!row.ownTable.empty()) {
      ASSERT_NE(row.parentClass, nullptr);
      // Only the number of entries is compared: a row's own controls must be as many as the
      // hotspots.
      ASSERT_EQ(row.ownTable.size(), row.hotspots.size()) << "the parent's hotspots, its own controls";
    }
  }
  // The totals are fixed: a row or an accepted id added to the catalogue needs its count raised
  // here, and one lost by accident shows up.
  EXPECT_EQ(names.size(), 23u);
  EXPECT_EQ(accepted.size(), 26u);
}

// An id alone does not decide the class: 0x6B35B gets one for type 0 and none for type 3. Several
// ids can share a class, as 0xB33C and 0x1B33D do with 0xB330.
TEST_F(CatalogueRegistry, EachAcceptedIdGetsItsClassForItsDeviceTypes) {
  struct Case {
    std::uint32_t pid;
    std::int32_t type;
    const char* className;  // "" for none
  } cases[] = {
      {0x6B35B, 0, "XX_6b35bCTRL"},       {0x2B363, 0, "XX_2B363Controller"}, {0x6B35B, 3, ""},
      {0x2B364, 0, "XX_6b364CTRL"},       {0xB318, 0, "XX_B316Controller"},  {0xB318, 3, "XX_B316Controller"},
      {0xB317, 5, "XX_B317Controller"},   {0x400F, 3, "XX_400FController"},  {0xB330, 0, "XX_B330Controller"},
      {0xB330, 3, ""},                    {0xB33C, 0, "XX_B330Controller"},  {0x1B33D, 0, "XX_B330Controller"},
      {0x1B33D, 5, ""},                   {0x6B350, 0, "XX_6b350CTRL"},      {0x6B350, 3, "XX_6b350CTRL"},
      {0x6B350, 5, ""},                   {0xB00C, 5, "XX_B00CController"},  {0x6B353, 3, ""},
  };
  // The hex flag stays set on the stream, so the type is printed in hex too.
  for (const Case& c : cases) EXPECT_EQ(className(c.pid, c.type), c.className) << std::hex << c.pid << " type " << c.type;
}

// 0x6B35B has no picture of its own for variant 7 and gets that of variant 0. 0x6B361 finds one
// for variant 2 but nothing for variant 0, so there the answer is empty. 0x6B35A shows that the
// selector's name can differ from the main one.
TEST_F(CatalogueRegistry, PicturesFallBackToVariantZeroAndSelectorsTakeTheirOwnNames) {
  struct Case {
    std::uint32_t pid;
    std::uint32_t variant;
    const char* main;
    const char* selector;
  } cases[] = {
      {0x6B35B, 1, "XX_6b35b_0x0001", "XX_6b35b_0x0001"}, {0x6B35B, 7, "XX_6b35b_0x0000", "XX_6b35b_0x0000"},
      {0x6B361, 2, "XX_6b361_0x0002", "XX_6b361_0x0002"}, {0x6B361, 0, "", ""},
      {0x6B35A, 1, "XX_6b35a_0x0001", "XX_6b35a_0x0001_sel"}, {0x2B363, 128, "XX_6b363_0x0000", "XX_6b363_0x0000"},
      {0x2B369, 130, "XX_2b369_0x0002", "XX_2b369_0x0002"}, {0x2B36E, 130, "XX_2b369_0x0000", "XX_2b369_0x0000"},
      {0xB317, 0, "device_LegacyKeyboardB", "deviceSelector_LegacyKeyboardB"},
      {0xB318, 4, "device_LegacyKeyboardA", "deviceSelector_LegacyKeyboardA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.pid << " variant " << c.variant);
    EXPECT_EQ(picture(QBUIDeviceMainImageNameKey, c.pid, c.variant), c.main);
    EXPECT_EQ(picture(QBUIDeviceSelectorImageNameKey, c.pid, c.variant), c.selector);
  }
}

TEST_F(CatalogueRegistry, SelectorScalesAndSupportSuffixesAreTheRowsOwnOrAbsent) {
  // Looks up variant 0 and device type 0. No value means the row sets no scale, which must stay
  // distinct from any number a row could give.
  auto scale = [&](std::uint32_t pid) -> std::optional<double> {
    const auto v = registry.resourceWithKeyForPidForExtendedModelIdWithDeviceType(QBUIDeviceSelectorImageScalingKey,
                                                                                 pid, 0, 0);
    return v && v->asReal() ? v->asReal() : std::nullopt;
  };
  EXPECT_EQ(scale(0x6B35B), 0.46);
  EXPECT_EQ(scale(0x2B369), 0.38) << "as its sibling 0x2B36E";
  EXPECT_EQ(scale(0x2B36A), 0.42);
  EXPECT_EQ(scale(0x400F), 0.45);
  EXPECT_EQ(scale(0x6B34C), std::nullopt);
  EXPECT_EQ(scale(0xB317), std::nullopt);
  const ControllerClass* b317 = registry.classForPidWithDeviceType(0xB317, 0);
  ASSERT_NE(b317, nullptr);
  EXPECT_EQ(b317->deviceControllerCreationProperties().get(QBUISupportURLSuffix), nullptr);
  EXPECT_EQ(b317->moreSettingsNibName(), "MoreSettingsKeyboard");
  EXPECT_FALSE(registry.classForPidWithDeviceType(0x400F, 0)->isBluetoothSupported());
  EXPECT_TRUE(registry.classForPidWithDeviceType(0xB316, 0)->isBluetoothSupported());
}

// Relative luminance of an sRGB colour: each channel is made linear and then weighted. The weights
// add up to 1, so black gives 0 and white gives 1.
double luminanceOf(QRgb rgb) {
  const auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * linear(qRed(rgb) / 255.0) + 0.7152 * linear(qGreen(rgb) / 255.0) + 0.0722 * linear(qBlue(rgb) / 255.0);
}

// Each picture the pages show, as the build drew it: the model's label reads on the case of
// every finish (the most frequent colour of the label's line is the case, the colour that
// stands out most from it the label's).
TEST(KeyboardPageCatalogue, EachPicturesModelLabelReadsOnItsCase) {
  const prefpane::testing::BuildWindowTexts resources;
  std::set<std::string> read;
  for (const PageIdentity& row : keyboardPageCatalogue())
    for (const VariantPicture& picture : row.pictures) {
      // A picture that several rows share is measured once, at the baseline of the first row
      // naming it.
      if (!picture.main || !read.insert(picture.main).second) continue;
      SCOPED_TRACE(picture.main);
      const auto drawn = windowPictureNamed(resources.resources(), picture.main, false);
      ASSERT_TRUE(drawn) << "the build drew no such picture";
      const QImage image = drawn->toImage();
      // The label's line: centred, on its form's baseline (the templates are 300 high).
      const int baseline = row.behaviour == PageBehaviour::Touchpad     ? 278
                           : row.behaviour == PageBehaviour::TouchMouse ? 262
                                                                        : 288;
      const double scale = image.height() / 300.0;
      // The strip runs from 12 units above the baseline to 2 below and 40 to each side of the
      // middle, in template units. For an image 600 high the scale is 2, so baseline 288 gives a
      // strip starting at pixel row 552, 28 high and 160 wide.
      const QRect strip(static_cast<int>(image.width() / 2 - 40 * scale), static_cast<int>((baseline - 12) * scale),
                        static_cast<int>(80 * scale), static_cast<int>(14 * scale));
      std::map<QRgb, int> counts;
      // Alpha is forced to opaque so that pixels differing only in alpha count as one colour.
      // QRect's bottom and right are the last pixels inside, hence the inclusive bounds.
      for (int y = strip.top(); y <= strip.bottom(); ++y)
        for (int x = strip.left(); x <= strip.right(); ++x) ++counts[image.pixel(x, y) | 0xFF000000u];
      // On equal counts the first entry in the map's order wins, which is the lowest colour value.
      const QRgb ground = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                            return a.second < b.second;
                          })->first;
      // The contrast ratio puts the lighter colour on top, so it is never below 1, which is also
      // what the ground scores against itself. White on black gives 1.05 / 0.05 = 21.
      double best = 1;
      for (const auto& [colour, count] : counts) {
        const double a = luminanceOf(colour), b = luminanceOf(ground);
        best = std::max(best, (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05));
      }
      // 4.5 is the WCAG minimum contrast for normal text. A white label therefore needs a case of
      // luminance 0.183 or less, since 1.05 / 4.5 - 0.05 is about 0.183.
      EXPECT_GE(best, 4.5) << "the label reads at " << best << ":1 on the case";
    }
}

// For XX_6b35aCTRL variant 1 is white, while the unlisted variant 9 takes the black of variant 0.
// The colour is read straight from the row, without the registry.
TEST(KeyboardPageCatalogue, HotspotColoursFollowTheVariantThenVariantZeroThenWhite) {
  const QColor black(0, 0, 0), white(255, 255, 255);
  struct Case {
    const char* className;
    std::uint32_t variant;
    QColor colour;
  } cases[] = {{"XX_2b36aCTRL", 3, black}, {"XX_6b35aCTRL", 1, white}, {"XX_6b35aCTRL", 0, black},
               {"XX_6b35aCTRL", 9, black}, {"XX_2b369CTRL", 130, black}, {"XX_2b369CTRL", 3, white},
               {"XX_6b35bCTRL", 0, white}};
  for (const Case& c : cases) {
    const PageIdentity* row = identityNamed(c.className);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(KeyboardPageClass::hotspotColourForVariant(*row, c.variant), c.colour) << c.className << " " << c.variant;
  }
}

TEST(LegacyTimeout, StepsAndSecondsKeepTheirTablesAndFallbacks) {
  struct Case {
    int seconds, tick;
  } steps[] = {{5, 1}, {10, 2}, {20, 3}, {60, 4}, {180, 5}};
  for (const Case& c : steps) {
    EXPECT_EQ(secondsToTick(c.seconds), c.tick);
    EXPECT_EQ(tickToSeconds(c.tick), c.seconds);
  }
  // Seconds between two steps are not rounded to a neighbour: 15 lies between 10 and 20 and still
  // gives tick 0.
  for (int seconds : {0, 15, 2, 181, -5}) EXPECT_EQ(secondsToTick(seconds), 0) << seconds;
  // The fallback of 2 seconds is not a step itself, so an unknown tick does not survive a round
  // trip: 6 becomes 2 seconds, and 2 seconds becomes tick 0.
  for (int tick : {0, 6, -1}) EXPECT_EQ(tickToSeconds(tick), 2) << tick;
}

}  // namespace
}  // namespace prefpane::keyboardpages
