// Named colours and colour families.

#include <gtest/gtest.h>

#include "Mac/CorvUIControls/NSColor+Corv2015Additions.h"
#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"
#include "Mac/CorvUIControls/NSColor+EmojiPickerAdditions.h"

namespace {

using Family = std::optional<QColor> (*)(std::int32_t);

// Compares the colours of the palette classes with exact channel values. The families are called
// through function pointers with a level and return an optional colour, so one table can hold
// valid levels and rejected ones; the named colours come back as plain values. Both tests compare
// packed 8-bit channels, so alpha counts as well.
TEST(Palette, FamilyLevels) {
  struct Case {
    const char* name;
    Family family;
    std::int32_t level;
    // No value means that the level must be refused. The rows pin both ends of the range: 1 and 9
    // give a colour, 0 and 10 do not.
    std::optional<QRgb> expected;
  };
  const Case cases[] = {
      {"ciano 5 is not ostrelCiano", &Corv2015Additions::cianoWithLevel, 5, qRgb(0, 234, 208)},
      {"khole 7 matches ostrelDarkGray", &Corv2015Additions::kholeWithLevel, 7, qRgb(34, 36, 37)},
      {"khole 5", &Corv2015Additions::kholeWithLevel, 5, qRgb(47, 49, 50)},
      {"azzuro 1, lightest", &Corv2015Additions::azzuroWithLevel, 1, qRgb(117, 220, 255)},
      {"neo 9, darkest", &Corv2015Additions::neoWithLevel, 9, qRgb(119, 49, 45)},
      {"electricco 6", &Corv2015Additions::electriccoWithLevel, 6, qRgb(191, 219, 0)},
      {"lila 4", &Corv2015Additions::lilaWithLevel, 4, qRgb(143, 98, 251)},
      {"kirsche 8", &Corv2015Additions::kirscheWithLevel, 8, qRgb(153, 25, 43)},
      {"acier 3", &Corv2015Additions::acierWithLevel, 3, qRgb(209, 210, 213)},
      {"level 0", &Corv2015Additions::cianoWithLevel, 0, std::nullopt},
      {"level 10", &Corv2015Additions::acierWithLevel, 10, std::nullopt},
      {"negative level", &Corv2015Additions::lilaWithLevel, -5, std::nullopt},
      {"lowest int", &Corv2015Additions::kholeWithLevel, INT32_MIN, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto colour = c.family(c.level);
    // This has to be an ASSERT: the check below dereferences the expected value, which is only
    // valid once both sides are known to agree on having one.
    ASSERT_EQ(colour.has_value(), c.expected.has_value()) << c.name;
    if (colour) {
      EXPECT_EQ(colour->rgba(), *c.expected) << c.name;
    }
  }
  // The two differ by a single step in red and in blue, (0, 234, 208) against (1, 234, 209), so
  // neither can stand in for the other.
  EXPECT_NE(Corv2015Additions::cianoWithLevel(5)->rgba(), CorvaneAdditions::ostrelCiano().rgba());
}

TEST(Palette, NamedColours) {
  struct Case {
    const char* name;
    QColor colour;
    // qRgb packs an alpha of 255, so the rows written with it also demand full opacity; the qRgba
    // rows state their own alpha, such as 128.
    QRgb expected;
  };
  const Case cases[] = {
      {"teal", CorvaneAdditions::corvaneTealColor(), qRgb(26, 170, 165)},
      {"separator grey", CorvaneAdditions::separatorLineColor(), qRgb(235, 235, 235)},
      {"ostrelCiano", CorvaneAdditions::ostrelCiano(), qRgb(1, 234, 209)},
      {"ostrelCianoTransparent", CorvaneAdditions::ostrelCianoTransparent(), qRgba(2, 234, 209, 128)},
      {"ostrelRed", CorvaneAdditions::ostrelRed(), qRgb(234, 66, 77)},
      {"emoji tab bar", EmojiPickerAdditions::tabBarBackgroundColor(), qRgba(32, 32, 32, 235)},
      {"emoji hovering", EmojiPickerAdditions::unicodeEmojiItemHovering(), qRgba(0, 234, 234, 26)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.colour.rgba(), c.expected) << c.name;
}

}  // namespace
