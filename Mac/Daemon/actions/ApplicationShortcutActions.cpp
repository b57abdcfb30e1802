/*
 * Carries out application-specific shortcuts by posting keys and buttons, and lists action classes
 * with their ids. The Excel inserts replay short key sequences through QBKeystrokeAction,
 * Photoshop undo and redo post a chord looked up by id, and the pan action holds Space and the
 * left button from press to release. The text size adjustments post nothing and record a no-op;
 * predefinedFontSize only computes the next size.
 */
#include "Mac/Daemon/actions/ApplicationShortcutActions.h"

#include <chrono>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/actions/ActionClassOf.h"
#include "Mac/Daemon/actions/ActionInjector.h"
#include "Mac/Daemon/actions/ActionPlatform.h"
#include "Mac/Daemon/actions/BuiltInActionClasses.h"
#include "Mac/Daemon/actions/ChordPosting.h"
#include "Mac/Daemon/actions/KeystrokeActions.h"
#include "Mac/Daemon/actions/QBActionRegistry.h"

namespace {

constexpr std::uint8_t kUsageBackspace = 42, kUsageSpace = 44, kUsageKeypadPlus = 87;
// HID usages, unlike the flag masks in ActionInjector, where kControl is 0x40000; the two can't be
// swapped.
constexpr std::uint8_t kControl = 224, kShift = 225;
// Sizes closer than this to a list entry count as that entry: 20.05 is treated as 20 if 20 is
// listed.
constexpr double kTolerance = 0.1;

}  // namespace

template <std::size_t N>
void QBMacExcelInsertSequenceBase::typeSteps(const ActionContext& context, const std::array<Step, N>& steps) {
  // Each step is pressed and released before the next begins, because the order carries the
  // meaning: a step acts on the selection left by the one before. Both calls get the same data, so
  // the release names the same keys as the press.
  for (const Step& step : steps) {
    const AssignmentData data =
        plist::Value::dict({{"modifiers", plist::Value::array({static_cast<int>(step.modifier)})},
                            {"keystroke", static_cast<int>(step.usage)}});
    QBKeystrokeAction keystroke(context);
    keystroke.executeActionKeyPressWithData(data, nullptr, true, 0);
    keystroke.executeActionKeyPressWithData(data, nullptr, false, 0);
  }
}

void QBMacExcelInsertRowAbove::executeActionWithData(const ActionContext& context, const AssignmentData&, QBDravikDevice*,
                                  std::int32_t) {
  // In Excel, Shift+Backspace reduces the selection to the active cell, Shift+Space widens it to
  // the row and Control with plus inserts. Without the first step, a selection spanning several
  // rows would insert several.
  typeSteps(context, std::array<Step, 3>{{{kUsageBackspace, kShift}, {kUsageSpace, kShift}, {kUsageKeypadPlus, kControl}}});
}

void QBMacExcelInsertColumnLeft::executeActionWithData(const ActionContext& context, const AssignmentData&, QBDravikDevice*,
                                  std::int32_t) {
  // Differs from the row sequence only in the second step, where Control+Space selects the column.
  typeSteps(context, std::array<Step, 3>{{{kUsageBackspace, kShift}, {kUsageSpace, kControl}, {kUsageKeypadPlus, kControl}}});
}

void QBMacExcelInsert::executeActionWithData(const ActionContext& context, const AssignmentData&, QBDravikDevice*,
                                  std::int32_t) {
  typeSteps(context, std::array<Step, 1>{{{kUsageKeypadPlus, kControl}}});
}

double QBMacPowerPointTextSizeBase::predefinedFontSize(double size, bool shrink) {
  corv::trace("Untagged", 3, "Trying to snap to predefined font size. Starting from font size: %f, and %s", size,
              shrink ? "shrinking" : "growing");
  double result = size;
  if (size <= kFontSizes.front() + kTolerance) {
    corv::trace("Untagged", 3, "-- font size is equal to or lower than smallest predefined value.");
    // Small sizes move by one point and never end below 1: a size of 1.5 that falls here shrinks
    // to 1, not 0.5. Growing adds 1 rather than jumping to the first entry.
    result = std::max(1.0, shrink ? size - 1 : size + 1);
  } else if (size >= kFontSizes.back() - kTolerance) {
    corv::trace("Untagged", 3, "-- font size is equal or higher than highest predefined value.");
    corv::trace("Untagged", 3, "-- applying geometric progression with 1.2 factor");
    // With no larger entry to step to, 120 would grow to 144 or shrink to 100; the result need not
    // be a list entry.
    result = shrink ? size / 1.2 : size * 1.2;
  } else {
    corv::trace("Untagged", 3, "-- font size is somewhere within the range of predefined values.");
    // From the first entry, so that a size between the first two steps to a neighbour.
    for (std::size_t i = 0; i + 1 < kFontSizes.size(); ++i) {
      // The i > 0 test keeps kFontSizes[i - 1] in range, as the loop's bound does for i + 1.
      if (i > 0 && std::abs(size - kFontSizes[i]) < kTolerance) {
        result = shrink ? kFontSizes[i - 1] : kFontSizes[i + 1];
        break;
      }
      // Between two entries the size goes to one of them: if 20 and 24 were neighbours, 22 would
      // shrink to 20 and grow to 24.
      if (kFontSizes[i] + kTolerance < size && size < kFontSizes[i + 1] - kTolerance) {
        result = shrink ? kFontSizes[i] : kFontSizes[i + 1];
        break;
      }
    }
  }
  corv::trace("Untagged", 3, "-- new font size: %f", result);
  return result;
}

void QBMacPowerPointTextSizeBase::adjustTextSize(bool shrink) {
  recordNoOp("Untagged", shrink ? "PowerPointTextSizeDown" : "PowerPointTextSizeUp");
}

void QBMacWordTextSizeBase::adjustTextSize(bool shrink) {
  recordNoOp("QBMacWordActions", shrink ? "WordTextSizeDown" : "WordTextSizeUp");
}

void QBPhotoshopUndoRedoAction::pressUndoOrRedo(bool pressed, std::int32_t controlId, bool undo) {
  // The release posts nothing and leaves ctrlID_ as the press set it.
  if (!pressed) return;
  ctrlID_ = controlId;
  // These chord ids equal the ids of the undo and redo classes in the rows below.
  postChordForId(injector(), context_.chords, undo ? 619 : 620);
}

void QBPhotoshopPanHoldMoveAction::executeActionKeyPressWithData(const AssignmentData&, QBDravikDevice*, bool pressed,
                                                                 std::int32_t controlId) {
  if (pressed) {
    ctrlID_ = controlId;
    // Space has to go down before the button, or the drag would start as a plain one. The wait is
    // queued between them, so the button follows 100 ms later without blocking the caller.
    injector().postHidKey(kUsageSpace, {}, false);
    injector().wait(std::chrono::milliseconds(100));
    injector().postMouseButton(ActionInjector::MouseButton::Left, true);
    return;
  }
  // The mirror order: the button goes up while Space is still held, so the drag ends before the
  // key does. Both stay held until this release arrives.
  injector().postMouseButton(ActionInjector::MouseButton::Left, false);
  injector().wait(std::chrono::milliseconds(100));
  injector().postHidKey(kUsageSpace, {}, true);
}

const ActionClassRows& applicationShortcutActionClasses() {
  // Built on the first call; the returned reference stays valid until the program exits. The ids
  // are grouped by application, not sorted.
  static const ActionClassRows rows = {
      {actionClass<QBMacPowerPointActionDuplicateSlide>(), 1001},
      {actionClass<QBMacPowerPointActionNewSlide>(), 1002},
      {actionClass<QBMacPowerPointActionPlayFromCurrentSlide>(), 1003},
      {actionClass<QBMacPowerPointActionSlideNavigationNext>(), 1004},
      {actionClass<QBMacPowerPointActionSlideNavigationPrevious>(), 1005},
      {actionClass<QBMacPowerPointTextSizeDown>(), 1006},
      {actionClass<QBMacPowerPointTextSizeUp>(), 1007},
      {actionClass<QBMacExcelNextSheet>(), 901},
      {actionClass<QBMacExcelPreviousSheet>(), 902},
      {actionClass<QBMacExcelGoToTopOfDataRegion>(), 903},
      {actionClass<QBMacExcelGoToBottomOfDataRegion>(), 904},
      {actionClass<QBMacExcelInsertRowAbove>(), 905},
      {actionClass<QBMacExcelInsertColumnLeft>(), 906},
      {actionClass<QBMacExcelInsert>(), 907},
      {actionClass<QBMacExcelPasteSpecial>(), 908},
      {actionClass<QBMacWordFind>(), 950},
      {actionClass<QBMacWordPasteMatchFormatting>(), 951},
      {actionClass<QBMacWordTextSizeDown>(), 953},
      {actionClass<QBMacWordTextSizeUp>(), 954},
      {actionClass<QBPremiereProAddMarker>(), 1200},
      {actionClass<QBPremiereProDeleteMarker>(), 1201},
      {actionClass<QBPremiereProDeleteSelection>(), 1202},
      {actionClass<QBPremiereProEditPointNavigationNext>(), 1203},
      {actionClass<QBPremiereProEditPointNavigationPrev>(), 1204},
      {actionClass<QBPremiereProMarkerNavigationNext>(), 1205},
      {actionClass<QBPremiereProMarkerNavigationPrev>(), 1206},
      {actionClass<QBPremiereProRazorTool>(), 1207},
      {actionClass<QBPremiereProRenderEffects>(), 1208},
      {actionClass<QBPremiereProSelectionTool>(), 1209},
      {actionClass<QBPremiereProStartPausePlayback>(), 1210},
      {actionClass<QBFinalCutProAddMarker>(), 1300},
      {actionClass<QBFinalCutProDeleteMarker>(), 1301},
      {actionClass<QBFinalCutProDeleteSelection>(), 1302},
      {actionClass<QBFinalCutProEditPointNavigationNext>(), 1303},
      {actionClass<QBFinalCutProEditPointNavigationPrev>(), 1304},
      {actionClass<QBFinalCutProMarkerNavigationNext>(), 1305},
      {actionClass<QBFinalCutProMarkerNavigationPrev>(), 1306},
      {actionClass<QBFinalCutProBladeTool>(), 1307},
      {actionClass<QBFinalCutProCutClip>(), 1308},
      {actionClass<QBFinalCutProSelectTool>(), 1309},
      {actionClass<QBFinalCutProStartPausePlayback>(), 1310},
      {actionClass<QBFinalCutProZoomIn>(), 1314},
      {actionClass<QBFinalCutProZoomOut>(), 1315},
      {actionClass<QBFinalCutProZoomTool>(), 1316},
      {actionClass<QBFinalCutProZoomToFit>(), 1317},
      {actionClass<QBFinalCutProTimeLineNavigationLeft>(), 1319},
      {actionClass<QBFinalCutProTimeLineNavigationRight>(), 1320},
      {actionClass<QBPhotoshopUndoAction>(), 619},
      {actionClass<QBPhotoshopRedoAction>(), 620},
      {actionClass<QBPhotoshopPanHoldMoveAction>(), 407},
  };
  return rows;
}
