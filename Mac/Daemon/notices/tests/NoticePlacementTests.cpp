/*
 * Checks the arithmetic that places notice windows, without opening one: plain rectangles and
 * options go into notice_placement and the exact result is compared. Rectangles are bottom-up, y
 * growing from the bottom of the screen, until flipped() turns them top-down. A NoticeScreen lists
 * the whole frame first and then the usable part, and the two differ on some of the screens here,
 * so a rule that reads the wrong one gives other numbers.
 */
#include <gtest/gtest.h>

#include "Mac/Daemon/notices/NoticePlacement.h"

namespace agent {
namespace {

using notice_placement::frameFor;

// Two screens side by side; the first has a 28-point menu bar at its top.
const NoticeScreen kFirst{{0, 0, 1920, 1080}, {0, 0, 1920, 1052}};
const NoticeScreen kSecond{{1920, 0, 1280, 1024}, {1920, 0, 1280, 1024}};
// The usable part runs from 40 to 40 + 2120 = 2160, so here the reserved strip is at the bottom,
// not the top.
const NoticeScreen kTall{{0, 0, 1200, 2160}, {0, 40, 1200, 2120}};

TEST(NoticePlacement, ByStyleAndKind) {
  struct Row {
    const char* style;
    const char* kind;
    // A reference is enough even for the NoticeScreen{} row: brace initialisation of an aggregate
    // keeps that temporary alive as long as rows.
    const NoticeScreen& screen;
    NoticeRect expected;
  } rows[] = {
      {"Square", "Square", kFirst, {860, 140, 200, 200}},
      {"Light Square", "Square", kSecond, {2460, 140, 200, 200}},
      {"Picture Square", "Square", kTall, {500, 280, 200, 200}},
      {"Quenby Square", "Square", kFirst, {860, 160, 200, 200}},
      {"Wide", "Square", kFirst, {1700, 832, 200, 200}},
      {"Wide", "Square", kTall, {980, 1940, 200, 200}},
      {"Picture", "Square", kSecond, {2460, 412, 200, 200}},
      {"Spotlight", "Square", kSecond, {0, 0, 1920, 1080}},  // the main screen's whole frame
      {"NSDebug", "Square", kTall, {980, 60, 200, 200}},
      {"", "mute", kFirst, {1920, 1080, 200, 200}},
      {"made-up style", "mute", kSecond, {1280, 1024, 200, 200}},
      {"", "made-up kind", kFirst, {860, 440, 200, 200}},
      {"Square", "Square", NoticeScreen{}, {-100, 140, 200, 200}},  // on no screen
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.style) + " / " + row.kind);
    // Wide on kFirst keeps 20 points from the usable part's right and top: 1920 - 200 - 20 = 1700
    // and 1052 - 200 - 20 = 832. NSDebug on kTall sits 20 above the reserved strip: 40 + 20 = 60.
    EXPECT_EQ(frameFor(row.style, row.kind, 200, 200, row.screen, kFirst, std::nullopt), row.expected);
  }
}

TEST(NoticePlacement, PositionOptionTakesFractionsOfTheFreeRoom) {
  // 0.5 x (1920 - 200) = 860; a vertical fraction of 0 gives 140, not 0.
  EXPECT_EQ(frameFor("Square", "Square", 200, 200, kFirst, kFirst, std::pair(0.5, 0.0)),
            (NoticeRect{860, 140, 200, 200}));
  // The window's size comes off first, so 1.0 still ends inside the screen: 1920 + (1280 - 200) =
  // 3000 and 1024 - 200 = 824.
  EXPECT_EQ(frameFor("Wide", "Square", 200, 200, kSecond, kFirst, std::pair(1.0, 1.0)),
            (NoticeRect{3000, 824, 200, 200}));
}

TEST(NoticePlacement, PositionOptionIsAPointOfTwoNumbers) {
  using Point = std::optional<std::pair<double, double>>;
  const struct Row {
    const char* what;
    std::optional<plist::Value> position;
    Point expected;
  } rows[] = {
      {"reals", plist::Value(plist::Array{0.5, 0.0}), std::pair(0.5, 0.0)},
      {"integers", plist::Value(plist::Array{std::int64_t(1), std::int64_t(0)}), std::pair(1.0, 0.0)},
      {"text", plist::Value(std::string("{0.25, 0.75}")), std::pair(0.25, 0.75)},
      {"text with spaces", plist::Value(std::string(" { 1 ,0 } ")), std::pair(1.0, 0.0)},
      {"absent", std::nullopt, std::nullopt},
      {"one number", plist::Value(plist::Array{0.5}), std::nullopt},
      {"three numbers", plist::Value(plist::Array{0.5, 0.5, 0.5}), std::nullopt},
      {"not numbers", plist::Value(plist::Array{std::string("a"), std::string("b")}), std::nullopt},
      {"unclosed text", plist::Value(std::string("{0.5, 0.5")), std::nullopt},
      {"not a number", plist::Value(std::string("{nan, 0}")), std::nullopt},
      {"a number alone", plist::Value(0.5), std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::optional<plist::Dictionary> options = plist::Dictionary{};
    if (row.position) options->set("Position", *row.position);
    EXPECT_EQ(notice_placement::positionOption(options), row.expected);
  }
  EXPECT_EQ(notice_placement::positionOption(std::nullopt), std::nullopt);
}

TEST(NoticePlacement, RestingSquareIsUnderTheMenuBarOfTheFirstScreen) {
  // The usable part's top right corner less the square: 1920 - 48 = 1872 and 1052 - 48 = 1004. The
  // hidden frame has no width and lies on the right edge.
  EXPECT_EQ(notice_placement::restingFrame(kFirst), (NoticeRect{1872, 1004, 48, 48}));
  EXPECT_EQ(notice_placement::hiddenFrame(kFirst), (NoticeRect{1920, 1004, 0, 48}));
  // Top-down: 28 points from the top, the menu bar's height.
  EXPECT_EQ(notice_placement::flipped(notice_placement::restingFrame(kFirst), 1080), (NoticeRect{1872, 28, 48, 48}));
}

}  // namespace
}  // namespace agent
