#include "Mac/Daemon/actions/DeviceActionClasses.h"

const ActionClassRows& deviceActionClasses() {
  static const ActionClassRows rows = joinedRows({
      &horizontalScrollingActionClasses(),
      &inputMuteActionClasses(),
      &launchBrivelActionClasses(),
      &lockScreenActionClasses(),
      &scrollWheelZoomActionClasses(),
      &screenCaptureActionClasses(),
  });
  return rows;
}
