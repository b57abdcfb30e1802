#pragma once
// Tasks for office applications (presentations, spreadsheets, word processing) and for
// creative ones (image editing, video editing). Single shortcuts come from the chord
// table (LinuxChords: Ctrl where the Mac has Command). The spreadsheet insert tasks type
// their shortcuts one after the other, each finished before the next. Changing the font
// size through an application's scripting interface has no counterpart here: those tasks
// are recorded no-ops, and the snapping of a size to the presentation program's size
// table is kept for when one exists. The image editor's pan holds Space and the left
// button while the control is held.

#include <array>
#include <cstdint>
#include <string_view>

#include "Mac/Daemon/actions/FixedShortcutActions.h"
#include "Mac/Daemon/actions/QBActionBase.h"

#define CORV_SHORTCUT_CLASS(Name, ChordId)                            \
  class Name : public QBShortcutAction<ChordId> {                     \
   public:                                                            \
    static std::string_view className() { return #Name; }             \
  };

CORV_SHORTCUT_CLASS(QBMacPowerPointActionDuplicateSlide, 1001)
CORV_SHORTCUT_CLASS(QBMacPowerPointActionNewSlide, 1002)
CORV_SHORTCUT_CLASS(QBMacPowerPointActionPlayFromCurrentSlide, 1003)
CORV_SHORTCUT_CLASS(QBMacExcelNextSheet, 901)
CORV_SHORTCUT_CLASS(QBMacExcelPreviousSheet, 902)
CORV_SHORTCUT_CLASS(QBMacExcelGoToTopOfDataRegion, 903)
CORV_SHORTCUT_CLASS(QBMacExcelGoToBottomOfDataRegion, 904)
CORV_SHORTCUT_CLASS(QBMacExcelPasteSpecial, 908)
CORV_SHORTCUT_CLASS(QBMacWordFind, 950)
CORV_SHORTCUT_CLASS(QBMacWordPasteMatchFormatting, 951)
CORV_SHORTCUT_CLASS(QBPremiereProAddMarker, 1200)
CORV_SHORTCUT_CLASS(QBPremiereProDeleteMarker, 1201)
CORV_SHORTCUT_CLASS(QBPremiereProDeleteSelection, 1202)
CORV_SHORTCUT_CLASS(QBPremiereProEditPointNavigationNext, 1203)
CORV_SHORTCUT_CLASS(QBPremiereProEditPointNavigationPrev, 1204)
CORV_SHORTCUT_CLASS(QBPremiereProMarkerNavigationNext, 1205)
CORV_SHORTCUT_CLASS(QBPremiereProMarkerNavigationPrev, 1206)
CORV_SHORTCUT_CLASS(QBPremiereProRazorTool, 1207)
CORV_SHORTCUT_CLASS(QBPremiereProRenderEffects, 1208)
CORV_SHORTCUT_CLASS(QBPremiereProSelectionTool, 1209)
CORV_SHORTCUT_CLASS(QBPremiereProStartPausePlayback, 1210)
CORV_SHORTCUT_CLASS(QBFinalCutProAddMarker, 1300)
CORV_SHORTCUT_CLASS(QBFinalCutProDeleteMarker, 1301)
CORV_SHORTCUT_CLASS(QBFinalCutProDeleteSelection, 1302)
CORV_SHORTCUT_CLASS(QBFinalCutProEditPointNavigationNext, 1303)
CORV_SHORTCUT_CLASS(QBFinalCutProEditPointNavigationPrev, 1304)
CORV_SHORTCUT_CLASS(QBFinalCutProMarkerNavigationNext, 1305)
CORV_SHORTCUT_CLASS(QBFinalCutProMarkerNavigationPrev, 1306)
CORV_SHORTCUT_CLASS(QBFinalCutProBladeTool, 1307)
CORV_SHORTCUT_CLASS(QBFinalCutProCutClip, 1308)
CORV_SHORTCUT_CLASS(QBFinalCutProSelectTool, 1309)
CORV_SHORTCUT_CLASS(QBFinalCutProStartPausePlayback, 1310)
CORV_SHORTCUT_CLASS(QBFinalCutProZoomIn, 1314)
CORV_SHORTCUT_CLASS(QBFinalCutProZoomOut, 1315)
CORV_SHORTCUT_CLASS(QBFinalCutProZoomTool, 1316)
CORV_SHORTCUT_CLASS(QBFinalCutProZoomToFit, 1317)
CORV_SHORTCUT_CLASS(QBFinalCutProTimeLineNavigationLeft, 1319)
CORV_SHORTCUT_CLASS(QBFinalCutProTimeLineNavigationRight, 1320)

#undef CORV_SHORTCUT_CLASS

// Slide navigation: Page Down / Page Up once per press.
class QBMacPowerPointActionSlideNavigationNext : public QBActionPageDown {
 public:
  static std::string_view className() { return "QBMacPowerPointActionSlideNavigationNext"; }
  static bool canAutoRepeat() { return false; }
};
class QBMacPowerPointActionSlideNavigationPrevious : public QBActionPageUp {
 public:
  static std::string_view className() { return "QBMacPowerPointActionSlideNavigationPrevious"; }
  static bool canAutoRepeat() { return false; }
};

// The spreadsheet's insert tasks: their shortcuts typed in order as HID usages.
class QBMacExcelInsertSequenceBase : public QBStatelessActionBase {
 protected:
  struct Step {
    std::uint8_t usage;
    std::uint8_t modifier;
  };
  template <std::size_t N>
  static void typeSteps(const ActionContext& context, const std::array<Step, N>& steps);
};
class QBMacExcelInsertRowAbove : public QBMacExcelInsertSequenceBase {
 public:
  static std::string_view className() { return "QBMacExcelInsertRowAbove"; }
  static void executeActionWithData(const ActionContext& context, const AssignmentData&, QBDravikDevice*, std::int32_t);
};
class QBMacExcelInsertColumnLeft : public QBMacExcelInsertSequenceBase {
 public:
  static std::string_view className() { return "QBMacExcelInsertColumnLeft"; }
  static void executeActionWithData(const ActionContext& context, const AssignmentData&, QBDravikDevice*, std::int32_t);
};
class QBMacExcelInsert : public QBMacExcelInsertSequenceBase {
 public:
  static std::string_view className() { return "QBMacExcelInsert"; }
  static void executeActionWithData(const ActionContext& context, const AssignmentData&, QBDravikDevice*, std::int32_t);
};

// Font size of the selection in the presentation program and the word processor.
class QBMacPowerPointTextSizeBase : public QBStatelessActionBase {
 public:
  static constexpr std::array<double, 24> kFontSizes{8,  9,  10, 10.5, 11, 12, 14, 16, 18, 20, 24, 28,
                                                     32, 36, 40, 44,   48, 54, 60, 66, 72, 80, 88, 96};
  // The next size of the table from `size` (points), within 0.1 of an entry counting as
  // that entry; below the table one point at a time (not below 1), above it by a factor
  // of 1.2. A size between the first two entries steps to the neighbouring entry.
  static double predefinedFontSize(double size, bool shrink);
  static void adjustTextSize(bool shrink);
};
class QBMacPowerPointTextSizeDown : public QBMacPowerPointTextSizeBase {
 public:
  static std::string_view className() { return "QBMacPowerPointTextSizeDown"; }
  static void executeActionWithData(const AssignmentData&, QBDravikDevice*, std::int32_t) { adjustTextSize(true); }
};
class QBMacPowerPointTextSizeUp : public QBMacPowerPointTextSizeBase {
 public:
  static std::string_view className() { return "QBMacPowerPointTextSizeUp"; }
  static void executeActionWithData(const AssignmentData&, QBDravikDevice*, std::int32_t) { adjustTextSize(false); }
};
class QBMacWordTextSizeBase : public QBStatelessActionBase {
 public:
  static void adjustTextSize(bool shrink);
};
class QBMacWordTextSizeDown : public QBMacWordTextSizeBase {
 public:
  static std::string_view className() { return "QBMacWordTextSizeDown"; }
  static void executeActionWithData(const AssignmentData&, QBDravikDevice*, std::int32_t) { adjustTextSize(true); }
};
class QBMacWordTextSizeUp : public QBMacWordTextSizeBase {
 public:
  static std::string_view className() { return "QBMacWordTextSizeUp"; }
  static void executeActionWithData(const AssignmentData&, QBDravikDevice*, std::int32_t) { adjustTextSize(false); }
};

// Undo and redo in the image editor, once per press.
class QBPhotoshopUndoRedoAction : public QBPostingActionBase {
 public:
  using QBPostingActionBase::QBPostingActionBase;
  static bool isStateLess() { return false; }
  static bool canAutoRepeat() { return false; }
  static bool canAutoRepeatInCustomGesture() { return false; }
 protected:
  void pressUndoOrRedo(bool pressed, std::int32_t controlId, bool undo);
};
class QBPhotoshopUndoAction : public QBPhotoshopUndoRedoAction {
 public:
  using QBPhotoshopUndoRedoAction::QBPhotoshopUndoRedoAction;
  static std::string_view className() { return "QBPhotoshopUndoAction"; }
  void executeActionKeyPressWithData(const AssignmentData&, QBDravikDevice*, bool pressed,
                                     std::int32_t controlId) override {
    pressUndoOrRedo(pressed, controlId, true);
  }
};
class QBPhotoshopRedoAction : public QBPhotoshopUndoRedoAction {
 public:
  using QBPhotoshopUndoRedoAction::QBPhotoshopUndoRedoAction;
  static std::string_view className() { return "QBPhotoshopRedoAction"; }
  void executeActionKeyPressWithData(const AssignmentData&, QBDravikDevice*, bool pressed,
                                     std::int32_t controlId) override {
    pressUndoOrRedo(pressed, controlId, false);
  }
};

// The image editor's hand tool: Space, 100 ms, the left button held from press to
// release, let go in the opposite order.
class QBPhotoshopPanHoldMoveAction : public QBPostingActionBase {
 public:
  using QBPostingActionBase::QBPostingActionBase;
  static std::string_view className() { return "QBPhotoshopPanHoldMoveAction"; }
  static bool isStateLess() { return false; }
  static bool canAutoRepeat() { return false; }
  void executeActionKeyPressWithData(const AssignmentData&, QBDravikDevice*, bool pressed,
                                     std::int32_t controlId) override;
};
