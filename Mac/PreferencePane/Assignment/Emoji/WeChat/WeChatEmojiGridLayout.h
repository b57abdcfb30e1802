#pragma once
// Where the WeChat grid puts its codes: rows 35 points apart in a document 357 wide, a
// code going to the next row unless its right edge plus 10 stays below 347; the document
// is rows × 35 + 10 high. Frames are counted from the document's bottom-left corner, the
// first row at the top.

#include <vector>

namespace prefpane {

struct WeChatEmojiGridLayout {
  static constexpr double kDocumentWidth = 357;
  static constexpr double kRowLimit = 347;
  static constexpr double kItemHeight = 25;
  static constexpr double kRowPitch = 35;
  static constexpr double kMargin = 10;

  struct Frame {
    double x, y, width, height;
    bool operator==(const Frame&) const = default;
  };

  static WeChatEmojiGridLayout forWidths(const std::vector<double>& widths);

  int rows = 1;
  double documentHeight = kRowPitch + kMargin;
  std::vector<Frame> frames;
};

}  // namespace prefpane
