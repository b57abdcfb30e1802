#include <gtest/gtest.h>

#include "Mac/Daemon/gestures/tests/BuiltInHandlerTable.h"
#include "Mac/Daemon/gestures/QBGestureHandlerFactory.h"
#include "Mac/Daemon/gestures/tests/GestureTestRig.h"

namespace gesturetest {
namespace {

struct Row {
  std::int32_t id;
  const char* className;
};

const Row kTable[] = {
    {253, "QBGestureHandlerDPIAdjustment"},
    {301, "QBGestureHandlerSwipeBetweenSpaces"},
    {302, "QBGestureHandlerSwipeBetweenTabs"},
    {303, "QBGestureHandlerSwipeBetweenApps"},
    {304, "QBGestureHandlerZoom"},
    {305, "QBGestureHandlerVolumeControl"},
    {306, "QBGestureHandlerBrightnessControl"},
    {307, "QBGestureHandlerOpenCloseNotifications"},
    {308, "QBGestureHandlerSwipeBetweenPages"},
    {309, "QBGestureHandlerPhotoshopZoom"},
    {310, "QBGestureHandlerPhotoshopTextSize"},
    {311, "QBGestureHandlerPhotoshopUndoRedo"},
    {312, "QBGestureHandlerPhotoshopUndoRedo2"},
    {313, "QBGestureHandlerBackForward"},
    {314, "QBGestureHandlerPhotoshopZoomAtCursor"},
    {400, "QB650xGesture_WindowsNavigation"},
    {401, "QB650xGesture_MediaControl"},
    {402, "QB650xGesture_FreePan"},
    {403, "QB650xGesture_AppNavigation"},
    {404, "QB650xGesture_Document"},
    {405, "QBGestureHandlerHorizontalScrolling"},
    {500, "QB650xGesture_Custom"},
    {501, "QB650xGesture_Null"},
    {502, "QBGestureHandlerCustomKeyLeftRight"},
    {503, "QBGestureHandlerPreviousNextSong"},
    {504, "QBThumbwheelHandlerCustomKeyUpDown"},
    {505, "QBGestureHandlerUndoRedoLeftRight"},
    {506, "QBGestureHandlerUndoRedoLeftRight2"},
    {507, "QBGestureHandlerMicrosoftUndoRedo"},
    {808, "QBGestureHandlerPageUpDown"},
    {909, "QBThumbwheelHandlerExcelSheetNavigation"},
    {940, "QbGestureHandlerMicrosoftExcelColumnNavigation"},
    {952, "QBGestureHandlerWordTextSizeUpDown"},
    {1000, "QBGestureHandlerSlideNavigation"},
    {1008, "QBGestureHandlerPowerPointTextSizeUpDown"},
    {1211, "QBGestureHandlerPremiereProEditPointNavigationGesture"},
    {1212, "QBGestureHandlerPremiereProMarkerNavigationGesture"},
    {1213, "QBGestureHandlerPremiereProZoom2Gesture"},
    {1311, "QBGestureHandlerFinalCutProEditPointNavigationGesture"},
    {1312, "QBGestureHandlerFinalCutProMarkerNavigationGesture"},
    {1313, "QBGestureHandlerFinalCutProZoom2Gesture"},
    {1318, "QBGestureHandlerFinalCutProFrameNavigationGesture"},
    {1400, "QbGestureHandlerAdobeReaderPageNavigation"},
    {1500, "QbGestureHandlerPreviewRotate"},
    {1501, "QbGestureHandlerPreviewNavigation"},
    {1600, "QbGestureHandlerQuickSeekBackForward"},
    {1601, "QbGestureHandlerQuickTimeVolumeControl"},
    {1700, "QbGestureHandlerSpotifyNextPrevious"},
    {1701, "QbGestureHandlerSpotifySeekBackForward"},
};

using HandlerFactory = GestureRig;

TEST_F(HandlerFactory, EveryIdYieldsItsOwnClassAndNothingElseIsRegistered) {
  std::vector<std::int32_t> ids;
  for (const Row& row : kTable) {
    SCOPED_TRACE(row.id);
    ids.push_back(row.id);
    auto first = make(row.id);
    auto second = make(row.id);
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_STREQ(first->className(), row.className);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->dravikDevice(), row.id == 501 ? nullptr : &device);
  }
  EXPECT_EQ(ids.size(), 49u);
  EXPECT_EQ(agent_testing::builtInHandlerTable().registeredHandlers(), ids);
}

TEST_F(HandlerFactory, UnknownIdsGiveNoHandler) {
  for (std::int32_t id : {0, -1, 616, 624, 156}) {
    EXPECT_FALSE(make(id)) << id;
    EXPECT_EQ(agent_testing::builtInHandlerTable().gestureClassForTask(id), nullptr) << id;
  }
}

TEST_F(HandlerFactory, DefaultAssignmentData) {
  auto& factory = agent_testing::builtInHandlerTable();
  const QBGestureHandlerClass* keystroke = factory.gestureClassForTask(504);
  ASSERT_TRUE(keystroke && keystroke->respondsToDefaultAssignmentData());
  EXPECT_EQ(keystroke->name, "QBThumbwheelHandlerCustomKeyUpDown");
  const plist::Value data = keystroke->defaultAssignmentDataForTask(504);
  ASSERT_TRUE(data.isDict());
  EXPECT_EQ(data.asDict()->getString("name"), "keystrokeLeftRight");
  EXPECT_EQ(data.asDict()->getDict("left")->getInteger("keystroke", -1), 0);

  const QBGestureHandlerClass* song = factory.gestureClassForTask(503);
  ASSERT_TRUE(song && song->respondsToDefaultAssignmentData());
  EXPECT_TRUE(song->defaultAssignmentDataForTask(503).isNull());

  const QBGestureHandlerClass* zoom = factory.gestureClassForTask(304);
  EXPECT_EQ(zoom->defaultAssignmentDataForTask(304).asDict()->getReal("zoomMultiplicationFactor"), 1.0);
  for (std::int32_t id : {505, 506, 507, 313, 808, 1000, 952, 1008, 309, 314}) {
    const QBGestureHandlerClass* c = factory.gestureClassForTask(id);
    ASSERT_TRUE(c && c->respondsToDefaultAssignmentData()) << id;
    EXPECT_TRUE(c->defaultAssignmentDataForTask(id).isDict()) << id;
    EXPECT_TRUE(c->defaultAssignmentDataForTask(id).asDict()->empty()) << id;
  }
  EXPECT_FALSE(factory.gestureClassForTask(400)->respondsToDefaultAssignmentData());
}

TEST_F(HandlerFactory, NullHandlerIgnoresEverything) {
  use(501);
  press();
  move(200, 0);
  release();
  handler->stopPendingGesture();
  EXPECT_TRUE(output().empty());
  EXPECT_TRUE(handler->gestureProperties().isNull());
}

}  // namespace
}  // namespace gesturetest
