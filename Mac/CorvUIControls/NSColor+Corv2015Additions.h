#pragma once
// Eight colour families in nine levels: 5 is the family's base colour, 1-4 lighter and
// 6-9 darker steps. Any other level gives no colour.

#include <QColor>
#include <cstdint>
#include <optional>

namespace Corv2015Additions {

std::optional<QColor> azzuroWithLevel(std::int32_t level);
std::optional<QColor> neoWithLevel(std::int32_t level);
std::optional<QColor> electriccoWithLevel(std::int32_t level);
std::optional<QColor> cianoWithLevel(std::int32_t level);
std::optional<QColor> lilaWithLevel(std::int32_t level);
std::optional<QColor> kirscheWithLevel(std::int32_t level);
std::optional<QColor> kholeWithLevel(std::int32_t level);
std::optional<QColor> acierWithLevel(std::int32_t level);

}  // namespace Corv2015Additions
