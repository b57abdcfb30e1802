// Pictures of the assignment editor for a person to look at, in the build's
// screenshots/25 folder: the popup collapsed, the popup expanded with the keystroke
// editor, and the gesture button editor with the custom gesture panel slid in.

#include <gtest/gtest.h>

#include "Mac/PreferencePane/Assignment/Gestures/AssignmentOptionsGestureEnableController.h"
#include "Mac/PreferencePane/Assignment/tests/EditorHost.h"
#include "Mac/PreferencePane/Assignment/tests/PopupRig.h"
#include "Mac/PreferencePane/tests/PageGrabs.h"
#include "Mac/PreferencePane/tests/NoAgentLink.h"

namespace prefpane::testing {
namespace {

// Puts a popup and a gesture editor into chosen states from settings written here, and saves a
// picture of each state. The settings are in place before anything is populated, and each step
// that moves something is settled before the grab, so a picture shows the end of a move. The first
// test takes both pictures of one popup, so the second picture builds on the state the first left.
// The second test uses the gesture editor without a popup, with a host as the delegate that holds
// its settings.
plist::Value offered(bool isDefault, std::int64_t priority) {
  return plist::Value::dict({{"default", isDefault}, {"recommendedPriority", priority}});
}

TEST(AssignmentGrabs, ThePopupCollapsedAndExpandedWithTheKeystrokeEditor) {
  PopupRig rig;
  // The current task is a number, while the offers are keyed by the same ids in hexadecimal: 61 is
  // "0x3d" and 73 is "0x49".
  rig.control() = plist::Dictionary{
      {"currentAssignment", 61},
      {"assignments", plist::Dictionary{{"0x3d", offered(true, 0)}, {"0x49", offered(false, 1)},
                                        {"0x99", offered(false, 2)}, {"0x321", offered(false, 0)},
                                        {"0x322", offered(false, 0)}, {"0x3a", offered(false, 0)}}}};
  rig.page.show();
  auto& popup = rig.open();
  popup.populateAssignmentWithPosition({40, 40});
  rig.settle();
  EXPECT_GT(savePageGrab(&rig.page, "popup-collapsed"), 1u);
  popup.moreOrLessButtonWasPressed();
  rig.settle();
  // The selection is set by hand, so radioAction() has to follow to make the popup act on it and
  // open the editor.
  popup.assignmentTable()->setSelectedTag(73);
  popup.radioAction();
  rig.settle();
  ASSERT_NE(popup.currentOptionsController(), nullptr);
  EXPECT_GT(savePageGrab(&rig.page, "popup-expanded-keystroke-editor"), 1u);
}

TEST(AssignmentGrabs, TheGestureEditorWithTheCustomPanel) {
  // Locals are destroyed in reverse order, so the driver, declared first, outlives the host and
  // the editor.
  SteppedAnimationDriver driver;
  EditorHost host;
  // The first map sends control 0xC3 to the settings of 0xC4. Their current task 500 is the entry
  // "0x1f4", which holds the tasks of the directions: 61 for up and 153 for down.
  host.settings = plist::Dictionary{
      {"ControlIDToGestureSettingsControlID", plist::Dictionary{{"0xc3", 0xC4}}},
      {"controlIDPreferences",
       plist::Dictionary{
           {"0xc4",
            plist::Dictionary{
                {"currentAssignment", 500},
                {"assignments",
                 plist::Dictionary{
                     {"0x190", plist::Value::dict({{"order", 1}})},
                     {"0x1f4",
                      plist::Dictionary{{"order", 2},
                                        {"currentAssignments",
                                         plist::Dictionary{{"up", plist::Value::dict({{"currentAssignment", 61}})},
                                                           {"down", plist::Value::dict({{"currentAssignment", 153}})}}},
                                        {"assignments", plist::Dictionary{{"0x3d", plist::Value::dict({})},
                                                                          {"0x99", plist::Value::dict({})}}}}}}}}}}}};
  NoAgentLink noAgent;
  AssignmentOptionsGestureEnableController editor(std::make_shared<PrefDeviceModel>(), 0xC3, noAgent.services);
  editor.setDelegate(&host);
  editor.view()->show();
  editor.populateContents();
  editor.customizeButtonClicked();
  driver.settle();
  ASSERT_NE(editor.customGestureViewController(), nullptr);
  EXPECT_EQ(editor.customGestureViewController()->view()->pos(), QPoint(0, 0)) << "slid in";
  EXPECT_GT(savePageGrab(editor.view(), "gesture-editor-custom-panel"), 1u);
  editor.deInit();
}

}  // namespace
}  // namespace prefpane::testing
