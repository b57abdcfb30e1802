#include "CorvBrivelDriver/usb/EmulatedFeatures.h"

#include "CorvBrivelDriver/usb/CorvFeatureFactory.h"
#include "CorvBrivelDriver/usb/CorvFeatureList.h"

namespace corvdrv {

EmulatedFeatures EmulatedFeatures::build(const std::vector<uint16_t>& featureIds, CorvVextorInterface* interface) {
  EmulatedFeatures out;
  for (size_t index = 0; index < featureIds.size(); ++index) {
    std::shared_ptr<CorvFeature> feature = createCorvFeature(featureIds[index]);
    out.all.push_back(feature);
    if (!feature) continue;
    if (auto list = std::dynamic_pointer_cast<CorvFeatureListHolder>(feature)) list->setFeatures(featureIds);
    if (auto f = std::dynamic_pointer_cast<CorvFeature0003>(feature)) out.firmware = f;
    if (auto f = std::dynamic_pointer_cast<CorvFeature0005>(feature)) out.nameAndType = f;
    if (auto f = std::dynamic_pointer_cast<CorvFeature0020>(feature)) out.configuration = f;
    if (auto f = std::dynamic_pointer_cast<CorvFeature1000>(feature)) out.battery = f;
    if (auto f = std::dynamic_pointer_cast<CorvFeature1B04>(feature)) out.controls = f;
    if (auto f = std::dynamic_pointer_cast<CorvFeature2121>(feature)) out.hiResWheel = f;
    if (auto f = std::dynamic_pointer_cast<CorvFeature2130>(feature)) out.wheelDiversion = f;
    if (auto f = std::dynamic_pointer_cast<CorvFeature2205>(feature)) out.pointerScaling = f;
    const bool tracked = feature == out.controls || feature == out.hiResWheel || feature == out.wheelDiversion ||
                         feature == out.pointerScaling;
    if (tracked && out.configuration) out.configuration->trackFeature(feature);
    if (interface) interface->addFeatureAtIndex(feature, static_cast<uint8_t>(index));
  }
  return out;
}

void EmulatedFeatures::process_vxr10_response(std::span<const uint8_t> message) const {
  for (CorvFeature* f : std::initializer_list<CorvFeature*>{firmware.get(), battery.get(), controls.get(),
                                                            hiResWheel.get(), pointerScaling.get()})
    if (f) f->process_vxr10_response(message);
}

}  // namespace corvdrv
