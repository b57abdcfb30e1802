// The Fn-and-gesture hotspots of the mouse pages over the fake agent: from a page's Fn
// limit on a hotspot opens the Fn-gesture popup 11 points from the left and names the
// gesture in its label (the emoji mouse only changes the popup); below the limit the
// assignment popup at the label. On the pages with gesture arrows, pointing at one lights
// all four, and a click opens the window's Fn-gesture popup for the virtual gesture button.

#include "Mac/CorvUIControls/CorvaneImageHotspotView.h"
#include "Mac/CorvUIControls/CorvaneRoundHotspotView.h"
#include "Mac/CorvUIControls/tests/PointerEvents.h"
#include "Mac/PreferencePane/MousePages/FnGesturePopupAdapter.h"
#include "Mac/PreferencePane/MousePages/tests/MousePageOnFakeAgent.h"
#include "Mac/PreferencePane/Pages/PMouseSharedBaseControllerWithColvet.h"

namespace prefpane::mousepages::testing {
namespace {

struct FnPage {
  std::uint32_t pid;
  std::int32_t type;
  std::int64_t limit;
  bool labelAndPlace;  // the label names the gesture and the popup stands 11 points in
};

std::ostream& operator<<(std::ostream& out, const FnPage& p) { return out << "0x" << std::hex << p.pid; }

const FnPage kFnPages[] = {
    {0x6B025, 3, 5, true}, {0x2B02D, 3, 5, true}, {0x2B030, 3, 7, false}, {0x6B01D, 5, 7, true},
    {0x6B023, 3, 7, true}, {0x2B028, 3, 7, true}, {0x6B01A, 3, 7, true},  {0xEB020, 3, 7, true},
    {0x6B012, 3, 7, true},
};

class FnLimitOfEveryPage : public MousePageOnFakeAgent, public ::testing::WithParamInterface<FnPage> {
 protected:
  // What the page's popup class for `tag` makes.
  std::unique_ptr<AssignmentPopupViewControllerProtocol> popupMadeFor(std::int64_t tag) {
    const AssignmentPopupViewControllerClass popupClass = mousePage()->AssignmentPopupViewControllerClassForHotspotTag(tag);
    if (!popupClass) return nullptr;
    return popupClass("AssignmentPopupView", nullptr, 0x52, false, {});
  }
};

TEST_P(FnLimitOfEveryPage, FromItsLimitOnTheFnGesturePopupAndBelowTheAssignmentPopup) {
  const FnPage& p = GetParam();
  ASSERT_TRUE(open(p.pid, p.type, {{"trackingSpeed", 20}}));
  ASSERT_EQ(row().fnLimit, std::optional<std::int64_t>(p.limit));

  const auto atLimit = popupMadeFor(p.limit);
  EXPECT_NE(dynamic_cast<FnGesturePopupAdapter*>(atLimit.get()), nullptr) << "at the limit";
  const std::size_t before = opened.size();
  const auto below = popupMadeFor(p.limit - 1);
  EXPECT_EQ(dynamic_cast<FnGesturePopupAdapter*>(below.get()), nullptr);
  EXPECT_EQ(opened.size(), before + 1) << "below it the page's assignment popup class";

  // A hotspot of the layout with a tag at the limit, beside the top label.
  QLabel* top = mousePage()->labelTextFieldForHotspotTag(static_cast<std::int32_t>(p.limit));
  ASSERT_NE(top, nullptr);
  auto* spot = new CorvaneRoundHotspotView(mousePage()->firstTabView());
  spot->HotspotTag = p.limit;
  EXPECT_EQ(mousePage()->assignmentPopupXOriginForHotspot(spot), p.labelAndPlace ? 11.0 : top->x());
  mousePage()->showLabelTextFieldForHotspotTagShow(p.limit, true);
  if (p.labelAndPlace)
    EXPECT_EQ(top->text().toStdString(), page->editorServices().resources.XlocalizedStringForKey("FN + Gesture"));
  else
    EXPECT_NE(top->text().toStdString(), page->editorServices().resources.XlocalizedStringForKey("FN + Gesture"));
  EXPECT_TRUE(top->isVisibleTo(top->parentWidget()));
  mousePage()->showLabelTextFieldForHotspotTagShow(p.limit, false);
  EXPECT_FALSE(top->isVisibleTo(top->parentWidget()));
  delete spot;
}

INSTANTIATE_TEST_SUITE_P(MousePages, FnLimitOfEveryPage, ::testing::ValuesIn(kFnPages));

TEST_F(MousePageOnFakeAgent, TheGestureArrowsLightTogetherAndOpenTheFnGesturePopup) {
  for (std::uint32_t pid : {0xEB020u, 0x6B023u}) {
    SCOPED_TRACE(pid);
    TearDown();
    SetUp();
    ASSERT_TRUE(open(pid, 3, {{"trackingSpeed", 20}}));
    auto* linked = dynamic_cast<PMouseSharedBaseControllerWithColvet*>(page);
    ASSERT_NE(linked, nullptr);
    std::vector<CorvaneImageHotspotView*> arrows = {linked->upArrowButtonOutlet, linked->downArrowButtonOutlet,
                                                    linked->leftArrowButtonOutlet, linked->rightArrowButtonOutlet};
    for (CorvaneImageHotspotView* arrow : arrows) {
      ASSERT_NE(arrow, nullptr);
      arrow->setHidden(false);  // as with the Fn group on
      arrow->setHoverable(true);
    }
    CorvaneImageHotspotView* up = arrows.front();
    ASSERT_GE(up->HotspotTag.value_or(0), 7);

    ::sendEnter(up, {4, 4});
    driver.advanceBy(0);
    for (CorvaneImageHotspotView* arrow : arrows) EXPECT_TRUE(arrow->selected()) << arrow->objectName().toStdString();
    QLabel* top = mousePage()->labelTextFieldForHotspotTag(static_cast<std::int32_t>(*up->HotspotTag));
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->text().toStdString(), page->editorServices().resources.XlocalizedStringForKey("FN + Gesture"));
    ::sendLeave(up);
    driver.advanceBy(0);
    for (CorvaneImageHotspotView* arrow : arrows) EXPECT_FALSE(arrow->selected());
    EXPECT_FALSE(top->isVisibleTo(top->parentWidget()));

    const std::size_t before = opened.size();
    click(up);
    EXPECT_EQ(opened.size(), before) << "not the assignment popup";
    auto* fn = dynamic_cast<FnGesturePopupAdapter*>(mousePage()->assignmentPopupViewController());
    ASSERT_NE(fn, nullptr) << "the Fn-gesture popup";
    EXPECT_EQ(fn->view()->parentWidget(), mousePage()->firstTabView());
    EXPECT_EQ(fn->popup().currentPopupSettings().getDict("controlIDPreferences")->keys(),
              std::vector<std::string>{"0xd7"})
        << "the virtual gesture button";
    QTest::keyClick(fn->view(), Qt::Key_Escape);
    driver.settle();
    EXPECT_EQ(mousePage()->assignmentPopupViewController(), nullptr);
  }
  EXPECT_TRUE(writes().empty()) << "pointing and clicking write nothing";
}

}  // namespace
}  // namespace prefpane::mousepages::testing
