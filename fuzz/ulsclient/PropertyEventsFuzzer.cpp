// Value-change events of the firmware properties feature: any payload, over a property
// list of int32, float, other-typed and odd-sized properties.

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "ulsclient/features/Feature1F1FFirmwareProperties.h"

namespace {

class FuzzedProperties : public vurov::Feature1F1FFirmwareProperties {
 public:
  FuzzedProperties() : Feature1F1FFirmwareProperties(0x1F1F, 3, {}, vurov::FeatureProtocol::Vxr20) {
    // Descriptors: int32, float, neither type, a one-byte and a fifteen-byte value.
    const vurov::Byte descriptors[] = {0x04, 0x94, 0x24, 0x01, 0x0F};
    std::lock_guard lock(mutex_);
    for (unsigned i = 0; i < std::size(descriptors); ++i) {
      auto property = std::make_shared<vurov::Feature1F1FFirmwareProperty>(this, i);
      property->setInfo(false, false, false, descriptors[i]);
      properties_.push_back(property);
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static auto feature = std::make_shared<FuzzedProperties>();
  if (size == 0) return 0;
  feature->onFeatureReport(data[0] & 0x0F, std::vector<vurov::Byte>(data + 1, data + size));
  if (feature->GetPropertyCount() != 5) std::abort();
  return 0;
}
