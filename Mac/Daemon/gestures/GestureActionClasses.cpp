/*
 * Joins the rows of the four action files into one table, on the first call, and returns that same
 * table afterwards.
 */
#include "Mac/Daemon/gestures/GestureActionClasses.h"

const ActionClassRows& gestureActionClasses() {
  static const ActionClassRows rows = joinedRows({
      &fnKeyActionClasses(),
      &gestureButtonActionClasses(),
      &pointerSpeedActionClasses(),
      &zoomInOutActionClasses(),
  });
  return rows;
}
