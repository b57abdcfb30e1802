#pragma once
// An interface archive read from the bundle's enciphered "binx" resources. It holds the
// deciphered archive; the window code instantiates it with an owner.

#include <cstdint>
#include <optional>
#include <string>

#include "Mac/Common/FoundationAdditions/Bytes.h"
#include "Mac/Common/Resources/Bundle.h"

namespace corv {

struct Nib {
  std::string name;
  std::string bundleIdentifier;  // the bundle that owns it
  Bytes data;                    // the plain archive
};

}  // namespace corv

namespace CorvaneAdditions2 {

// The archive of that name in the first preferred localization, else "Base", else
// unlocalized; nullopt when none is found or it cannot be deciphered.
std::optional<corv::Nib> XnibNamed(const corv::Bundle& bundle, const std::string& name, const corv::Bytes& key,
                                   std::uint32_t runningVersion);

}  // namespace CorvaneAdditions2
