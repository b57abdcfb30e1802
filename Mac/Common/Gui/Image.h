#pragma once
// An image with one or more representations of the same picture: each a bitmap and the
// size in points it stands for (a 2x bitmap covers half its pixel size).

#include <QImage>
#include <QSize>

#include <vector>

namespace corv {

struct ImageRepresentation {
  QImage bitmap;
  QSize pointSize;
};

struct Image {
  std::vector<ImageRepresentation> representations;

  // The size in points: the first representation's.
  QSize size() const { return representations.empty() ? QSize() : representations.front().pointSize; }
};

}  // namespace corv
