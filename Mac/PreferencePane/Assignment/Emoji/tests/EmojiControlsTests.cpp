// The emoji pickers' controls: the tab bar's segments and their pictures, the row's hover.

#include <gtest/gtest.h>

#include "Mac/PreferencePane/Assignment/Emoji/Controls/CorvaneEmojiItemBackgroundView.h"
#include "Mac/PreferencePane/Assignment/Emoji/Controls/CorvaneEmojiSegmentedControlView.h"
#include "Mac/PreferencePane/Assignment/Emoji/Controls/CorvaneEmojiStackView.h"
#include "Mac/PreferencePane/Assignment/Emoji/Controls/CorvaneEmojiTabBarButtonView.h"
#include "Mac/PreferencePane/Assignment/Emoji/tests/BuiltResources.h"
#include "Mac/PreferencePane/tests/KeylessResources.h"

namespace prefpane::testing {
namespace {

// These tests drive the tab bar, its buttons and the row that holds them by direct calls, with no
// editor around them. The control reports a changed selection to its delegate, and Clicks keeps
// the reported indexes in order. Hovering is passed from the row to the button under the pointer,
// and each button chooses its picture from its name and state. The pictures come from the
// resources handed in: BuiltResources where they must load, keylessResources where names and tags
// are enough.
class Clicks final : public CorvaneEmojiSegmentedControlViewDelegate {
 public:
  void didSegmentClickedIndex(CorvaneEmojiSegmentedControlView*, std::int64_t index) override { indexes.push_back(index); }
  std::vector<std::int64_t> indexes;
};

TEST(EmojiTabBar, SegmentsAreAppendedAndSelectedOnce) {
  CorvaneEmojiSegmentedControlView control;
  Clicks clicks;
  control.setDelegate(&clicks);
  control.setImageNameForSegment(keylessResources(), std::string("Food"), 0);
  control.setImageNameForSegment(keylessResources(), std::string("Travel"), 1);
  control.setImageNameForSegment(keylessResources(), std::string("Flags"), 5);
  ASSERT_EQ(control.buttonArray().size(), 3u) << "appended at the end whatever the index";
  // The tag follows the index that was passed, 5, although the button stands at position 2.
  EXPECT_EQ(CorvaneEmojiSegmentedControlView::tagOf(control.buttonArray()[2]), 305);
  // A missing name and a negative index add nothing. Index 1 already has a segment, so the third
  // call changes that segment's picture and the count stays at 3.
  control.setImageNameForSegment(keylessResources(), std::nullopt, 0);
  control.setImageNameForSegment(keylessResources(), std::string("x"), -1);
  control.setImageNameForSegment(keylessResources(), std::string("Objects"), 1);
  EXPECT_EQ(control.buttonArray().size(), 3u);
  EXPECT_EQ(control.buttonArray()[1]->imageName(), "Objects");

  EXPECT_EQ(control.selectedSegment(), -1);
  // Selecting 0 is reported; clicking the same button again is not. Index 3 is past the last of
  // three segments and is ignored. The click on the third button reports its position, 2, and not
  // the 5 it was added with, which gives {0, 2}.
  control.setSelectedSegment(0);
  control.buttonClicked(control.buttonArray()[0]);
  control.setSelectedSegment(3);
  control.buttonClicked(control.buttonArray()[2]);
  EXPECT_EQ(clicks.indexes, (std::vector<std::int64_t>{0, 2})) << "the selected segment again tells nothing";
  EXPECT_FALSE(control.buttonArray()[0]->isSelected());
  EXPECT_TRUE(control.buttonArray()[2]->isSelected());
  EXPECT_EQ(control.selectedSegment(), 2);
}

TEST(EmojiTabBar, PicturesOfTheButtonStates) {
  BuiltResources resources;
  CorvaneEmojiStackView row;
  auto* plain = new CorvaneEmojiTabBarButtonView(resources.resources(), &row);
  auto* selected = new CorvaneEmojiTabBarButtonView(resources.resources(), &row);
  auto* disabled = new CorvaneEmojiTabBarButtonView(resources.resources(), &row);
  for (auto* button : {plain, selected, disabled}) {
    button->setImageName("Food");
    row.addArrangedSubview(button);
  }
  // The row needs a size and must be shown before the pointer moves, because the positions used
  // below are the centres of the buttons as laid out.
  row.resize(300, 32);
  row.show();
  selected->setSelected(true);
  disabled->setEnabledState(false);
  EXPECT_FALSE(plain->icon().isNull()) << "the picture is there";

  row.mouseMovedTo(plain->geometry().center());
  EXPECT_EQ(plain->shownImageName(), "Food_Hover");
  // Moving onto another button must also end the hover of the one left behind, so both are checked
  // after a single move.
  row.mouseMovedTo(selected->geometry().center());
  EXPECT_EQ(plain->shownImageName(), "Food");
  EXPECT_EQ(selected->shownImageName(), "Food_Selected") << "a selected button keeps its picture";
  row.mouseMovedTo(disabled->geometry().center());
  EXPECT_EQ(disabled->shownImageName(), "Food") << "a disabled one ignores hovering";
  // Hovered again first, so that leaving the row has a hover to clear.
  row.mouseMovedTo(plain->geometry().center());
  row.mouseExited();
  EXPECT_EQ(plain->shownImageName(), "Food");

  // Disabling twice must not upset the state. A disabled button can still be selected, and the
  // selected picture shows once it is enabled again.
  disabled->setEnabledState(false);
  EXPECT_FALSE(disabled->isEnabled());
  disabled->setSelected(true);
  disabled->setEnabledState(true);
  EXPECT_TRUE(disabled->isEnabled());
  EXPECT_EQ(disabled->shownImageName(), "Food_Selected");

  CorvaneEmojiTabBarButtonView missing(resources.resources());
  missing.setImageName("No such group");
  missing.setHovered(true);
  EXPECT_EQ(missing.shownImageName(), "No such group") << "no hover picture: the plain one stays";

  CorvaneEmojiTabBarButtonView keyless(keylessResources());
  keyless.setImageName("Food");
  EXPECT_TRUE(keyless.icon().isNull()) << "the pictures of the resources it is handed, not the process's";
}

TEST(EmojiTabBar, TileBackgroundCorners) {
  CorvaneEmojiItemBackgroundView background;
  EXPECT_EQ(background.cornerRadius(), 4.0);
  background.setCornerRadius(6.0);
  EXPECT_EQ(background.cornerRadius(), 6.0);
}

}  // namespace
}  // namespace prefpane::testing
