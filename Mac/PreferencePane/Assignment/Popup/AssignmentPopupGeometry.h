#pragma once
// The assignment popup's sizes and frames, in the controls' bottom-left coordinates of the
// page: the list area and whether it scrolls, the frame hanging below the requested point
// and kept 11 points off the page's right edge, and the union frame of an animated move
// with the contents margins that keep the contents over the old frame at its start.

#include "Mac/CorvUIControls/UIGeometry.h"

namespace prefpane::assignment {

struct AssignmentPopupGeometry {
  static constexpr double kMaximumListHeight = 330;
  static constexpr double kInitialWidth = 392;
  static constexpr double kListWidthBesideEditor = 203;
  static constexpr double kEditorLeft = 224;
  static constexpr double kScrollBarExtra = 16;
  static constexpr double kRightMargin = 11;
  static constexpr double kListWidthAlone = 1000;
  static constexpr double kApplyToAllTrailingBesideGestureEditor = 542;
  static constexpr double kApplyToAllTrailing = 8;

  static bool requiresScrolling(double tableHeight) { return tableHeight > kMaximumListHeight; }
  static double listAreaHeight(double tableHeight) {
    return tableHeight > kMaximumListHeight ? kMaximumListHeight : tableHeight;
  }

  // The popup's frame: its top-left corner at the requested point, moved left (never
  // right) so that it ends 11 points before the page's right edge.
  static corv::ui::Rect requiredFrame(corv::ui::Point requested, corv::ui::Size size, double superviewWidth);

  // Contents margins (left, bottom, right, top) of the contents view in its popup view.
  struct Margins {
    double left = 0, bottom = 0, right = 0, top = 0;
    bool operator==(const Margins&) const = default;
  };
  struct Move {
    corv::ui::Rect unionFrame;
    Margins start;   // the contents still cover the current frame
    Margins target;  // the contents cover the target frame
  };
  static Move moveFrom(const corv::ui::Rect& current, const corv::ui::Rect& target);
};

}  // namespace prefpane::assignment
