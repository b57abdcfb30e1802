/*
 * Builds the device drawings as SVG text and hands them out by enum value. Small helpers put the
 * template colours into the elements and assemble the body and side strings, from which shapes()
 * fills one table on its first call. mouseShape() returns a reference into that table, which stays
 * unchanged for the rest of the run, so callers may keep it. Button centres use the same unshifted
 * coordinates as the bodies; moving both is left to the page layouts.
 */
#include "Mac/PreferencePane/MousePages/pictures/MouseShapes.h"

#include <array>

namespace prefpane::mousepages::pictures {

namespace {

// The template colours in place of "{body}", "{button}" and "{accent}".
QString fill(const char* element) {
  QString text = QString::fromUtf8(element);
  // The exact constants matter: variantColours() names kBodyColour as the colour to replace, so a
  // body written in another shade would not follow the variants.
  text.replace("{body}", kBodyColour).replace("{button}", kButtonColour).replace("{accent}", kAccentColour);
  return text;
}

// A body outline as one path in the body colour, with a rim in the button colour.
QString path(const char* d) {
  // The outline itself does not pass through fill(), so a placeholder inside d would stay in the
  // SVG as text.
  return fill("<path d=\"") + d + fill("\" fill=\"{body}\" stroke=\"{button}\" stroke-width=\"3\"/>");
}

// A side view: a dome on its base, the front to the left.
QString dome(const char* d) {
  // The outlines stand on y 240, the middle of this bar, which runs from 236 to 244. The bar comes
  // later in the SVG and so covers their lower edge.
  return path(d) + fill("<rect x=\"20\" y=\"236\" width=\"200\" height=\"8\" rx=\"4\" fill=\"{button}\"/>");
}

// The entries must keep the order of MouseShape, because mouseShape() uses the enum value as the
// index. A new shape needs its entry at the matching position and a larger array size.
const std::array<MouseShapeDrawing, 8>& shapes() {
  // Different ids may share a centre, as 0xCC and 0xD0 do at 80,300 on the classic shape; a page
  // mapping both gets hotspots on top of each other. Centres that differ within a shape are more
  // than 36 points apart in x or y, the side of a hotspot, so their hotspots do not overlap. Keep
  // that distance when adding a button.
  static const std::array<MouseShapeDrawing, 8> all = {{
      {"classic",
       path("M 150 30 C 215 30 238 80 238 150 L 238 290 C 238 345 200 370 150 370 C 100 370 62 345 62 290 "
            "L 62 150 C 62 80 85 30 150 30 Z") +
           fill("<line x1=\"150\" y1=\"32\" x2=\"150\" y2=\"84\" stroke=\"{button}\" stroke-width=\"2\"/>"),
       {{0x52, {150, 100}}, {0x5B, {106, 100}}, {0x5D, {194, 100}}, {0x59, {150, 160}}, {0x56, {80, 200}},
        {0x53, {80, 250}}, {0x5E, {220, 200}}, {0xCC, {80, 300}}, {0xD0, {80, 300}}, {0xCF, {80, 200}},
        {0xCE, {80, 250}}},
       dome("M 20 240 C 30 120 170 110 220 200 L 220 240 Z")},
      {"compact",
       path("M 150 60 C 200 60 215 100 215 160 L 215 290 C 215 330 190 350 150 350 C 110 350 85 330 85 290 "
            "L 85 160 C 85 100 100 60 150 60 Z") +
           fill("<line x1=\"150\" y1=\"62\" x2=\"150\" y2=\"102\" stroke=\"{button}\" stroke-width=\"2\"/>"),
       {{0x52, {150, 120}}, {0x5B, {106, 120}}, {0x5D, {194, 120}}, {0x98, {150, 190}}, {0x108, {150, 190}}},
       dome("M 40 240 C 50 150 160 140 200 210 L 200 240 Z")},
      {"sculpted",
       path("M 120 30 C 200 20 250 60 250 160 L 250 300 C 250 360 200 380 150 380 C 90 380 50 350 50 300 "
            "L 50 200 C 50 170 60 150 80 140 C 90 80 100 35 120 30 Z"),
       {{0x52, {160, 100}}, {0xC4, {160, 160}}, {0xFD, {160, 160}}, {0x56, {74, 215}}, {0x53, {74, 265}}},
       dome("M 20 240 C 20 110 180 100 220 190 L 220 240 Z")},
      {"flagship",
       path("M 125 25 C 215 15 265 60 265 165 L 265 300 C 265 365 215 385 160 385 C 100 385 70 370 40 330 "
            "L 30 300 C 30 280 45 270 55 265 L 55 170 C 55 100 80 35 125 25 Z") +
           fill("<rect x=\"30\" y=\"318\" width=\"70\" height=\"12\" rx=\"6\" fill=\"{accent}\"/>"),
       {{0x52, {165, 95}}, {0xC4, {165, 155}}, {0xC3, {62, 305}}, {0xFF01, {78, 200}}, {0x56, {78, 245}},
        {0x53, {116, 262}}},
       dome("M 15 240 C 15 100 190 90 225 200 L 225 240 Z")},
      {"thumb-trackball",
       path("M 150 30 C 230 30 260 90 260 180 L 260 290 C 260 350 220 375 160 375 C 90 375 45 340 45 270 "
            "L 45 160 C 45 80 90 30 150 30 Z") +
           fill("<circle cx=\"95\" cy=\"240\" r=\"42\" fill=\"{accent}\"/>"),
       {{0x52, {190, 110}}, {0x56, {140, 95}}, {0x53, {140, 145}}},
       dome("M 20 240 C 40 130 180 120 220 210 L 220 240 Z")},
      {"finger-trackball",
       path("M 100 40 L 200 40 C 235 40 260 65 260 100 L 260 310 C 260 345 235 370 200 370 L 100 370 "
            "C 65 370 40 345 40 310 L 40 100 C 40 65 65 40 100 40 Z") +
           fill("<circle cx=\"150\" cy=\"190\" r=\"60\" fill=\"{accent}\"/>"),
       {{0x5B, {80, 90}}, {0x5D, {220, 90}}, {0x52, {150, 305}}, {0x56, {80, 255}}, {0x53, {80, 305}},
        {0xED, {220, 280}}},
       dome("M 20 240 C 20 160 220 160 220 240 Z")},
      {"presenter",
       path("M 150 30 C 175 30 190 45 190 70 L 190 330 C 190 355 175 370 150 370 C 125 370 110 355 110 330 "
            "L 110 70 C 110 45 125 30 150 30 Z"),
       {{0x01, {150, 120}}, {0x02, {150, 200}}, {0x03, {150, 280}}},
       dome("M 20 240 L 30 215 L 210 215 L 220 240 Z")},
      {"generic",
       fill("<ellipse cx=\"100\" cy=\"200\" rx=\"40\" ry=\"95\" fill=\"{body}\" stroke=\"{button}\" stroke-width=\"3\"/>"),
       {{0x52, {100, 150}}},
       dome("M 60 240 C 70 170 170 170 180 240 Z")},
  }};
  return all;
}

}  // namespace

// The index is not checked, so the value must be one of the declared enumerators.
const MouseShapeDrawing& mouseShape(MouseShape shape) { return shapes()[static_cast<std::size_t>(shape)]; }

const char* shapeName(MouseShape shape) { return mouseShape(shape).name; }

}  // namespace prefpane::mousepages::pictures
