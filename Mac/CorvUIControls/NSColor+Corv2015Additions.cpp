/*
 * Looks up fixed colours by family and level. Each public function passes its own table to the
 * shared helper level(), which checks the range and builds the QColor, so a wrong level gives an
 * empty result and never reads outside a table.
 */
#include "Mac/CorvUIControls/NSColor+Corv2015Additions.h"

#include <array>

namespace Corv2015Additions {

namespace {

// Plain integers from 0 to 255, which let the tables be constexpr; a QColor is made only on
// lookup.
struct Rgb {
  int red, green, blue;
};
using Family = std::array<Rgb, 9>;

// Levels 1 to 9 of each family.
constexpr Family kAzzuro = {{{117, 220, 255}, {87, 213, 255}, {58, 206, 255}, {29, 198, 255}, {0, 191, 255},
                             {0, 166, 221}, {0, 140, 187}, {0, 115, 153}, {0, 89, 119}}};
// Levels 6 to 9 are about 87, 73, 60 and 47 percent of level 5 in each channel: here 255 goes to
// 221, 187, 153 and 119.
constexpr Family kNeo = {{{255, 173, 169}, {255, 156, 151}, {255, 139, 133}, {255, 121, 115}, {255, 104, 97},
                          {221, 90, 84}, {187, 76, 71}, {153, 62, 58}, {119, 49, 45}}};
constexpr Family kElettrico = {{{240, 254, 146}, {232, 254, 87}, {228, 253, 58}, {224, 253, 29}, {220, 253, 0},
                                {191, 219, 0}, {161, 186, 0}, {132, 152, 0}, {103, 118, 0}}};
constexpr Family kCiano = {{{117, 244, 229}, {87, 241, 224}, {58, 239, 219}, {29, 236, 213}, {0, 234, 208},
                            {0, 203, 180}, {0, 172, 153}, {0, 140, 125}, {0, 109, 97}}};
constexpr Family kLila = {{{187, 159, 252}, {172, 139, 252}, {158, 118, 251}, {143, 98, 251}, {129, 78, 250},
                           {112, 68, 217}, {95, 57, 183}, {77, 47, 150}, {60, 36, 117}}};
constexpr Family kKirsche = {{{255, 139, 155}, {255, 114, 134}, {255, 90, 113}, {255, 65, 92}, {255, 41, 71},
                              {221, 36, 62}, {187, 30, 52}, {153, 25, 43}, {119, 19, 33}}};
constexpr Family kKhole = {{{142, 143, 144}, {118, 120, 120}, {95, 96, 97}, {71, 73, 73}, {47, 49, 50},
                            {41, 42, 43}, {34, 36, 37}, {28, 29, 30}, {22, 23, 23}}};
constexpr Family kAcier = {{{222, 224, 225}, {216, 217, 219}, {209, 210, 213}, {202, 204, 206}, {195, 197, 200},
                            {169, 171, 173}, {143, 144, 147}, {117, 118, 120}, {91, 92, 93}}};

std::optional<QColor> level(const Family& family, std::int32_t level) {
  // Must come before the cast, which would turn a negative index into a huge one. The 9 has to
  // match the size of Family.
  if (level < 1 || level > 9) return std::nullopt;
  // Levels count from 1, the array from 0: level 5 of kCiano reads index 4, which is (0, 234,
  // 208).
  const Rgb& rgb = family[static_cast<std::size_t>(level - 1)];
  return QColor(rgb.red, rgb.green, rgb.blue);
}

}  // namespace

// The parameter is called l because one named level would hide the helper called here.
std::optional<QColor> azzuroWithLevel(std::int32_t l) { return level(kAzzuro, l); }
std::optional<QColor> neoWithLevel(std::int32_t l) { return level(kNeo, l); }
std::optional<QColor> electriccoWithLevel(std::int32_t l) { return level(kElettrico, l); }
std::optional<QColor> cianoWithLevel(std::int32_t l) { return level(kCiano, l); }
std::optional<QColor> lilaWithLevel(std::int32_t l) { return level(kLila, l); }
std::optional<QColor> kirscheWithLevel(std::int32_t l) { return level(kKirsche, l); }
std::optional<QColor> kholeWithLevel(std::int32_t l) { return level(kKhole, l); }
std::optional<QColor> acierWithLevel(std::int32_t l) { return level(kAcier, l); }

}  // namespace Corv2015Additions
