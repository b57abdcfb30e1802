#pragma once
// Images from the bundle's enciphered "gnpx" resources.

#include <cstdint>
#include <optional>
#include <string>

#include "Mac/Common/FoundationAdditions/Bytes.h"
#include "Mac/Common/Gui/Image.h"
#include "Mac/Common/Resources/Bundle.h"

namespace CorvaneAdditions2 {

// With retina, name + "@2x" is tried first (its representation covering half its pixel
// size), then name; without, only name. A name that itself holds "@2x" and gives one
// representation gets a second one covering half its pixel size. nullopt when no image
// could be made.
std::optional<corv::Image> XimageNamedRetina(const corv::Bundle& bundle, const std::string& name, bool retina,
                                             const corv::Bytes& key, std::uint32_t runningVersion);
std::optional<corv::Image> XimageNamed(const corv::Bundle& bundle, const std::string& name, const corv::Bytes& key,
                                       std::uint32_t runningVersion);

}  // namespace CorvaneAdditions2
