#pragma once
// Tasks that are one keyboard shortcut: edit and document commands, tabs, page and
// navigation keys, the search window. All stateless: a press posts the shortcut once
// (the page keys also repeat while held); a release does nothing. The shortcut of each
// class is the chord table's entry for its task (Ctrl+C for copy, and so on).

#include <cstdint>
#include <string_view>

#include "Mac/Daemon/actions/ChordPosting.h"
#include "Mac/Daemon/actions/QBActionBase.h"

// A class whose shortcut is the chord of task `ChordId`.
template <std::int32_t ChordId>
class QBShortcutAction : public QBActionBase {
 public:
  static bool isStateLess() { return true; }
  static bool canAutoRepeat() { return false; }
  static void executeActionWithData(const ActionContext& context, const AssignmentData&, QBDravikDevice*, std::int32_t) {
    postChordForId(context.injector, context.chords, ChordId);
  }
};

class QBActionCut : public QBShortcutAction<802> { public: static std::string_view className() { return "QBActionCut"; } };
class QBActionCopy : public QBShortcutAction<801> { public: static std::string_view className() { return "QBActionCopy"; } };
class QBActionPaste : public QBShortcutAction<803> { public: static std::string_view className() { return "QBActionPaste"; } };
class QBActionUndo : public QBShortcutAction<804> { public: static std::string_view className() { return "QBActionUndo"; } };
class QBActionRedo : public QBShortcutAction<805> { public: static std::string_view className() { return "QBActionRedo"; } };
class QBActionMicrosoftRedo : public QBShortcutAction<809> { public: static std::string_view className() { return "QBActionMicrosoftRedo"; } };
class QBActionSave : public QBShortcutAction<900> { public: static std::string_view className() { return "QBActionSave"; } };
class QBActionPrint : public QBShortcutAction<910> { public: static std::string_view className() { return "QBActionPrint"; } };
class QBActionCloseTab : public QBShortcutAction<911> { public: static std::string_view className() { return "QBActionCloseTab"; } };
class QBActionNewTab : public QBShortcutAction<912> { public: static std::string_view className() { return "QBActionNewTab"; } };
class QBActionNew : public QBShortcutAction<913> { public: static std::string_view className() { return "QBActionNew"; } };
class QBNextTab : public QBShortcutAction<914> { public: static std::string_view className() { return "QBNextTab"; } };
class QBPreviousTab : public QBShortcutAction<915> { public: static std::string_view className() { return "QBPreviousTab"; } };
class QBReload : public QBShortcutAction<920> { public: static std::string_view className() { return "QBReload"; } };
class QBReopenClosedTab : public QBShortcutAction<1100> { public: static std::string_view className() { return "QBReopenClosedTab"; } };
class QBSpotlightSearchWindowAction : public QBShortcutAction<45> {
 public:
  static std::string_view className() { return "QBSpotlightSearchWindowAction"; }
};

// Page Up and Page Down; they repeat while held.
class QBActionPageUpDownBase : public QBActionBase {
 public:
  static bool isStateLess() { return true; }
  static bool canAutoRepeat() { return true; }
  static void executeActionWithDataPageUp(const ActionContext& context, const AssignmentData& data,
                                          QBDravikDevice* device, std::int32_t controlId, bool pageUp);
};
class QBActionPageUp : public QBActionPageUpDownBase {
 public:
  static std::string_view className() { return "QBActionPageUp"; }
  static void executeActionWithData(const ActionContext& context, const AssignmentData& data, QBDravikDevice* device,
                                    std::int32_t controlId) {
    executeActionWithDataPageUp(context, data, device, controlId, true);
  }
};
class QBActionPageDown : public QBActionPageUpDownBase {
 public:
  static std::string_view className() { return "QBActionPageDown"; }
  static void executeActionWithData(const ActionContext& context, const AssignmentData& data, QBDravikDevice* device,
                                    std::int32_t controlId) {
    executeActionWithDataPageUp(context, data, device, controlId, false);
  }
};

// The standard navigation keys, with default assignment data naming them.
template <std::int32_t ChordId>
class QBStandardKeyAction : public QBShortcutAction<ChordId> {
 public:
  static AssignmentData defaultAssignmentDataForTask(std::int32_t taskId);
};
class QBDeleteAction : public QBStandardKeyAction<236> { public: static std::string_view className() { return "QBDeleteAction"; } };
class QBHomeAction : public QBStandardKeyAction<237> { public: static std::string_view className() { return "QBHomeAction"; } };
class QBEndAction : public QBStandardKeyAction<238> { public: static std::string_view className() { return "QBEndAction"; } };
class QBPageUpAction : public QBStandardKeyAction<239> { public: static std::string_view className() { return "QBPageUpAction"; } };
class QBPageDownAction : public QBStandardKeyAction<240> { public: static std::string_view className() { return "QBPageDownAction"; } };
