// The Fn gesture popup on a test page: the gesture button editor in its Fn form for the
// virtual gesture button 215 whatever the page passes, its frame, and the settings that
// "apply to all" copies.

#include <gtest/gtest.h>

#include "Mac/PreferencePane/Assignment/Gestures/AssignmentOptionsGestureEnableController.h"
#include "Mac/PreferencePane/Assignment/Gestures/FnGesturePopupViewController.h"
#include "Mac/PreferencePane/Assignment/tests/PopupRig.h"

namespace prefpane::testing {
namespace {

// None of the cases passes control 215, yet each must end up on its settings, so the popup may not
// rely on the control it is given.
TEST(FnGesturePopup, EditsTheVirtualGestureButtonInItsFnForm) {
  struct Case {
    const char* name;
    std::int32_t passedControl;
    bool forceListOpen;
    QPoint requested;
    int expectedX;
  };
  const Case cases[] = {
      {"a hotspot of control 7", 7, false, {20, 30}, 20},
      {"the page's own flag and mappings", 0x53, true, {20, 30}, 20},
      {"too far right", 7, false, {400, 30}, 1100 - 11 - 978},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PopupRig rig;
    // The popup's x is limited by the page's width, so the page gets its size before the popup is
    // placed.
    rig.page.resize(1100, 700);
    // Control 215 is 0xd7, and its map entry 20303 is 0x4f4f, the key that holds the gesture sets
    // 0x190 (400) and 0x196 (406). Set 406 is current there, while 0xd7 keeps its own assignment,
    // 156.
    rig.delegate.settings = plist::Dictionary{
        {"ControlIDToGestureSettingsControlID", plist::Dictionary{{"0xd7", 20303}}},
        {"controlIDPreferences",
         plist::Dictionary{{"0x4f4f", plist::Dictionary{{"currentAssignment", 406},
                                                       {"assignments", plist::Dictionary{
                                                                           {"0x190", plist::Value::dict({{"order", 1}})},
                                                                           {"0x196", plist::Value::dict({{"order", 7}})}}}}},
                           {"0xd7", plist::Dictionary{{"currentAssignment", 156}}}}}};
    FnGesturePopupViewController popup("AnyName", std::make_shared<PrefDeviceModel>(), c.passedControl, c.forceListOpen,
                                       TaskIdMappings::defaultsForDeviceType(c.forceListOpen ? 5 : 3), rig.noAgent.services);
    popup.setDelegate(&rig.delegate);
    // The view needs its parent before it is positioned, as the frame is worked out within the
    // page. The popup is declared after the rig and so is destroyed before that page.
    popup.view()->setParent(&rig.page);
    popup.populateAssignmentWithPosition(c.requested);
    auto* editor = dynamic_cast<AssignmentOptionsGestureEnableController*>(popup.currentOptionsController());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->settingsControlid(), 20303) << "through control 215's map entry";
    EXPECT_EQ(editor->selectedSet(), 406);
    EXPECT_TRUE(editor->gestureButtonControlsOutlet()->isHidden());
    EXPECT_FALSE(editor->fnGestureControlsOutlet()->isHidden());
    EXPECT_EQ(popup.view()->geometry(), QRect(c.expectedX, c.requested.y(), 978, 455));
    EXPECT_EQ(popup.preferredViewSize(), QSize(978, 455));
    // Placing the popup again must not shift it, even where the first placement had already moved
    // it left.
    popup.repositionFrame();
    EXPECT_EQ(popup.view()->geometry(), QRect(c.expectedX, c.requested.y(), 978, 455)) << "unchanged";
    // The result joins two entries: the button's own under 0xd7 and the editor's selection under
    // 0x4f4f.
    const plist::Dictionary settings = popup.currentPopupSettings();
    const plist::Value* entry = settings.getDict("controlIDPreferences")->get("0xd7");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->get("currentAssignment")->integerOr(0), 156);
    EXPECT_EQ(entry->get("assignmentData"), nullptr) << "no stored data of the gesture button";
    EXPECT_EQ(settings.getDict("controlIDPreferences")->getDict("0x4f4f")->getInteger("currentAssignment"), 406)
        << "the editor's selection merged in";
  }
}

}  // namespace
}  // namespace prefpane::testing
