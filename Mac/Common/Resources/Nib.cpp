#include "Mac/Common/Resources/Nib.h"

#include "Mac/Common/Resources/NSBundle+CorvaneAdditions.h"

namespace CorvaneAdditions2 {

std::optional<corv::Nib> XnibNamed(const corv::Bundle& bundle, const std::string& name, const corv::Bytes& key,
                                   std::uint32_t runningVersion) {
  auto data = CorvaneAdditions::basicDataForLocalizedResourceWithNameExtension(bundle, name, "binx", key, runningVersion);
  if (!data) return std::nullopt;
  return corv::Nib{name, bundle.identifier, std::move(*data)};
}

}  // namespace CorvaneAdditions2
