#include "Mac/Daemon/actions/ZoomAtCursorActions.h"

#include "Mac/Daemon/actions/BuiltInActionClasses.h"
#include "Mac/Daemon/actions/ActionClassOf.h"
#include "Mac/Daemon/actions/ActionInjector.h"
#include "Mac/Daemon/actions/AppleScriptRunner.h"
#include "Mac/Daemon/actions/QBActionRegistry.h"

namespace {
constexpr std::int64_t kControlUsage = 224;
constexpr std::int32_t kNotch = 120;  // hi-res wheel units of one notch
}  // namespace

void QBZoomInOutAtCursorAction::zoomKeyPress(bool pressed, std::int32_t controlId, bool zoomIn) {
  if (!pressed) return;
  ctrlID_ = controlId;
  AppleScriptRunner::PostModifiersPostUp(injector(), {kControlUsage}, false);
  injector().postWheel(zoomIn ? kNotch : -kNotch, 0);
  AppleScriptRunner::PostModifiersPostUp(injector(), {kControlUsage}, true);
}

const ActionClassRows& zoomAtCursorActionClasses() {
  static const ActionClassRows rows = {
      {actionClass<QBZoomInAtCursorAction>(), 617},
      {actionClass<QBZoomOutAtCursorAction>(), 618},
  };
  return rows;
}
