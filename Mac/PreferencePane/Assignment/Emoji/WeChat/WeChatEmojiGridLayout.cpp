/*
 * Flows items into rows in two passes with the same wrap test: the first counts rows to fix the
 * height, the second places the frames, so the two tests must stay alike.
 */
#include "Mac/PreferencePane/Assignment/Emoji/WeChat/WeChatEmojiGridLayout.h"

namespace prefpane {

WeChatEmojiGridLayout WeChatEmojiGridLayout::forWidths(const std::vector<double>& widths) {
  WeChatEmojiGridLayout layout;
  double x = kMargin;
  for (double width : widths) {
    if (x + width + kMargin < kRowLimit) {
      x += width + kMargin;
    } else {
      ++layout.rows;
      x = width + 2 * kMargin;
    }
  }
  layout.documentHeight = layout.rows * kRowPitch + kMargin;
  // With two rows the height is 80, so y goes from 45 to 10.
  double y = layout.documentHeight - kRowPitch;
  x = kMargin;
  for (double width : widths) {
    if (x + width + kMargin < kRowLimit) {
      layout.frames.push_back({x, y, width, kItemHeight});
      x += width + kMargin;
    } else {
      y -= kItemHeight + kMargin;
      layout.frames.push_back({kMargin, y, width, kItemHeight});
      x = width + 2 * kMargin;
    }
  }
  return layout;
}

}  // namespace prefpane
