// The agent's table of action classes as its composition makes its registry: exactly the
// task ids and classes the agent has always run, each id once, nothing more.

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "Mac/Daemon/actions/BuiltInActionClasses.h"
#include "Mac/Daemon/actions/DeviceActionClasses.h"
#include "Mac/Daemon/app/AgentActionClasses.h"
#include "Mac/Daemon/gestures/GestureActionClasses.h"

namespace {

struct ActionRow {
  std::int32_t taskId;
  const char* className;
};

// Every task id the agent runs through an action class, with the class, by task id.
const ActionRow kActionClasses[] = {
    {-100, "QBDashboardAction"},
    {1, "QBVolumeControlUpAction"},
    {2, "QBVolumeControlDownAction"},
    {3, "QBMuteAction"},
    {4, "QBPlayPauseAction"},
    {5, "QBPreviousNextControlUpAction"},
    {6, "QBPreviousNextControlDownAction"},
    {10, "QBOpenCalculatorAction"},
    {45, "QBSpotlightSearchWindowAction"},
    {50, "QBScrollWheelZoomAction"},
    {58, "QBActionMiddleClick"},
    {59, "QBBrowserBackAction"},
    {61, "QBBrowserForwardAction"},
    {63, "QBLeftHorizontalScrollingAction"},
    {64, "QBRightHorizontalScrollingAction"},
    {67, "QBShowDesktopAction"},
    {68, "QBLockScreenAction"},
    {69, "QBOpenFileAction"},
    {70, "QBOpenFolderAction"},
    {71, "QBOpenWebpageAction"},
    {73, "QBKeystrokeAction"},
    {110, "QBLaunchPadAction"},
    {111, "QBBrightnessControlDownAction"},
    {112, "QBBrightnessControlUpAction"},
    {129, "QBFnKeyAction"},
    {150, "QBMissionControlAction"},
    {151, "QBLaunchPadAction"},
    {152, "QBActionRightClick"},
    {153, "QBBrowserBackAction"},
    {154, "QBInputSourceCycleAction"},
    {155, "QBScreenCaptureAction"},
    {156, "QBGestureButtonAction"},
    {157, "QBPivexModeAction"},
    {158, "QBAppExposeAction"},
    {159, "QBSmartZoomAction"},
    {160, "QBLookupAction"},
    {177, "QBSpotlightSearchWindowAction"},
    {178, "QBMissionControlAction"},
    {179, "QBLaunchPadAction"},
    {186, "QBInputSourceCycleAction"},
    {192, "QBDashboardAction"},
    {196, "QBPrecisionModeAction"},
    {216, "QBDictationAction"},
    {217, "QBEmojiDaemonAction"},
    {218, "QBEmojiDaemonAction"},
    {219, "QBEmojiDaemonAction"},
    {220, "QBEmojiDaemonAction"},
    {221, "QBEmojiAction"},
    {223, "QBPrintScreen2Action"},
    {236, "QBDeleteAction"},
    {237, "QBHomeAction"},
    {238, "QBEndAction"},
    {239, "QBPageUpAction"},
    {240, "QBPageDownAction"},
    {241, "QBInputMuteAction"},
    {242, "QBDoNotDisturbAction"},
    {407, "QBPhotoshopPanHoldMoveAction"},
    {601, "QBMouseSensitivityAction"},
    {602, "QBPreviousDesktopAction"},
    {603, "QBNextDesktopAction"},
    {604, "QBModifiersAction"},
    {605, "QBClickAction"},
    {606, "QBAdvancedClickAction"},
    {607, "QBOpenApplicationAction"},
    {611, "QBMinimizeAction"},
    {612, "QBFullScreenAction"},
    {613, "QBNotificationCenterToggleAction"},
    {614, "QBActionMiddleClick"},
    {617, "QBZoomInAtCursorAction"},
    {618, "QBZoomOutAtCursorAction"},
    {619, "QBPhotoshopUndoAction"},
    {620, "QBPhotoshopRedoAction"},
    {621, "QBZoomInAction"},
    {622, "QBZoomOutAction"},
    {623, "QBPanHandlerAction"},
    {625, "QBMaximizeAction"},
    {626, "QBLaunchBrivelAction"},
    {627, "QBEmojiDaemonAction"},
    {628, "QBWeChatEmojiDaemonAction"},
    {629, "QBWeChatEmojiDaemonAction"},
    {630, "QBWeChatEmojiDaemonAction"},
    {631, "QBWeChatEmojiDaemonAction"},
    {632, "QBWeChatEmojiDaemonAction"},
    {701, "QBTiltSwitchBetweenPagesAction"},
    {702, "QBTiltSwitchBetweenDesktopsAction"},
    {801, "QBActionCopy"},
    {802, "QBActionCut"},
    {803, "QBActionPaste"},
    {804, "QBActionUndo"},
    {805, "QBActionRedo"},
    {806, "QBActionPageDown"},
    {807, "QBActionPageUp"},
    {809, "QBActionMicrosoftRedo"},
    {810, "QBActionUndo"},
    {900, "QBActionSave"},
    {901, "QBMacExcelNextSheet"},
    {902, "QBMacExcelPreviousSheet"},
    {903, "QBMacExcelGoToTopOfDataRegion"},
    {904, "QBMacExcelGoToBottomOfDataRegion"},
    {905, "QBMacExcelInsertRowAbove"},
    {906, "QBMacExcelInsertColumnLeft"},
    {907, "QBMacExcelInsert"},
    {908, "QBMacExcelPasteSpecial"},
    {910, "QBActionPrint"},
    {911, "QBActionCloseTab"},
    {912, "QBActionNewTab"},
    {913, "QBActionNew"},
    {914, "QBNextTab"},
    {915, "QBPreviousTab"},
    {920, "QBReload"},
    {950, "QBMacWordFind"},
    {951, "QBMacWordPasteMatchFormatting"},
    {953, "QBMacWordTextSizeDown"},
    {954, "QBMacWordTextSizeUp"},
    {1001, "QBMacPowerPointActionDuplicateSlide"},
    {1002, "QBMacPowerPointActionNewSlide"},
    {1003, "QBMacPowerPointActionPlayFromCurrentSlide"},
    {1004, "QBMacPowerPointActionSlideNavigationNext"},
    {1005, "QBMacPowerPointActionSlideNavigationPrevious"},
    {1006, "QBMacPowerPointTextSizeDown"},
    {1007, "QBMacPowerPointTextSizeUp"},
    {1100, "QBReopenClosedTab"},
    {1101, "QBCommandLeftClick"},
    {1200, "QBPremiereProAddMarker"},
    {1201, "QBPremiereProDeleteMarker"},
    {1202, "QBPremiereProDeleteSelection"},
    {1203, "QBPremiereProEditPointNavigationNext"},
    {1204, "QBPremiereProEditPointNavigationPrev"},
    {1205, "QBPremiereProMarkerNavigationNext"},
    {1206, "QBPremiereProMarkerNavigationPrev"},
    {1207, "QBPremiereProRazorTool"},
    {1208, "QBPremiereProRenderEffects"},
    {1209, "QBPremiereProSelectionTool"},
    {1210, "QBPremiereProStartPausePlayback"},
    {1300, "QBFinalCutProAddMarker"},
    {1301, "QBFinalCutProDeleteMarker"},
    {1302, "QBFinalCutProDeleteSelection"},
    {1303, "QBFinalCutProEditPointNavigationNext"},
    {1304, "QBFinalCutProEditPointNavigationPrev"},
    {1305, "QBFinalCutProMarkerNavigationNext"},
    {1306, "QBFinalCutProMarkerNavigationPrev"},
    {1307, "QBFinalCutProBladeTool"},
    {1308, "QBFinalCutProCutClip"},
    {1309, "QBFinalCutProSelectTool"},
    {1310, "QBFinalCutProStartPausePlayback"},
    {1314, "QBFinalCutProZoomIn"},
    {1315, "QBFinalCutProZoomOut"},
    {1316, "QBFinalCutProZoomTool"},
    {1317, "QBFinalCutProZoomToFit"},
    {1319, "QBFinalCutProTimeLineNavigationLeft"},
    {1320, "QBFinalCutProTimeLineNavigationRight"},
    {2001, "QBFinderSearchWindowAction"},
};

TEST(AgentActionClasses, TheRegistryHoldsEachTaskWithItsClass) {
  const QBActionRegistry registry = agent::agentActionRegistry();
  std::vector<std::int32_t> expectedTasks;
  for (const auto& row : kActionClasses) {
    expectedTasks.push_back(row.taskId);
    const QBActionClass* actionClass = registry.actionClassForTask(row.taskId);
    ASSERT_NE(actionClass, nullptr) << "task " << row.taskId;
    EXPECT_EQ(std::string(actionClass->name()), row.className) << "task " << row.taskId;
  }
  EXPECT_EQ(registry.registeredTasks(), expectedTasks);
}

// Each task is in one library's table once: no row hides another, whatever the order the
// tables are joined in.
TEST(AgentActionClasses, NoRowOfTheLibrariesTablesTakesAnotherRowsTask) {
  const ActionClassRows rows = joinedRows({&builtInActionClasses(), &deviceActionClasses(), &gestureActionClasses()});
  std::set<std::int32_t> tasks;
  for (const auto& row : rows) EXPECT_TRUE(tasks.insert(row.taskId).second) << "task " << row.taskId;
  EXPECT_EQ(rows.size(), std::size(kActionClasses));
}

}  // namespace
