#pragma once
// The dial tab's picture and its overlays, drawn from simple shapes: the dial seen from
// above (a knurled ring around a round cap) and, per action, the overlay shown over it
// while its zone is hovered, in the accent colour: turning, arrows along the ring; pressing,
// the cap lit with an arrow into it; pressing while turning, the cap's rim lit with the
// ring's arrows. Each overlay lights the point `markOf` names, which the plain dial leaves
// dark.

#include <QPixmap>
#include <QPoint>
#include <QSize>

namespace prefpane {

class DialPicture {
 public:
  static constexpr int kSide = 260;
  static constexpr int kRingRadius = 120;
  static constexpr int kCapRadius = 70;

  static QSize size() { return {kSide, kSide}; }
  static QPixmap dial();
  // The overlay of the action with that zone tag (1 turn, 2 press, 3 press and turn); an
  // empty picture for any other tag.
  static QPixmap overlay(int tag);
  // A point of the picture that the overlay of that tag draws in the accent colour.
  static QPoint markOf(int tag);
};

}  // namespace prefpane
