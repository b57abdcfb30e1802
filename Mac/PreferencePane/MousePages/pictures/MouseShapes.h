#pragma once
// The shapes the mouse pages' pictures are drawn from: a few device outlines, each as SVG
// elements in the template colours (body, buttons, accent) on a 300 x 400 point picture,
// with the centre of every control's button on it by the agent's control id, and a side
// view. The pictures of a model are one shape, moved and recoloured.

#include <QPointF>
#include <QString>

#include <cstdint>
#include <map>

namespace prefpane::mousepages::pictures {

enum class MouseShape { Classic, Compact, Sculpted, Flagship, ThumbTrackball, FingerTrackball, Presenter, Generic };

// The template colours a variant replaces: the body's, the buttons' and the accent's.
inline constexpr const char* kBodyColour = "#3C3F41";
inline constexpr const char* kButtonColour = "#6E7376";
inline constexpr const char* kAccentColour = "#01EAD1";

inline constexpr int kPictureWidth = 300;
inline constexpr int kPictureHeight = 400;
// The picture's top on the buttons tab, and the page's width.
inline constexpr int kPictureTop = 20;
inline constexpr int kPageWidth = 900;
// A hotspot is a square of this side centred on its control's button.
inline constexpr int kHotspotSide = 36;

struct MouseShapeDrawing {
  const char* name;
  // The body and its fixed parts (a ball, a wheel), drawn under the buttons.
  QString body;
  // Centre of each control's button, by control id.
  std::map<std::int64_t, QPointF> buttons;
  // The device seen from its left side.
  QString side;
};

const MouseShapeDrawing& mouseShape(MouseShape shape);
const char* shapeName(MouseShape shape);

}  // namespace prefpane::mousepages::pictures
