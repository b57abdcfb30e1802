/*
 * Page making is delegated to the maker the class was given, which also receives the class itself;
 * without a maker the result is null.
 */
#include "Mac/PreferencePane/MousePages/MousePageClass.h"

#include "Mac/PreferencePane/Pages/DeviceViewController.h"

namespace prefpane::mousepages {

std::unique_ptr<DeviceViewController> MousePageClass::initWithNibNameModelIdModel(
    const std::string& nib, std::uint32_t modelId, std::shared_ptr<PrefDeviceModel> model,
    const EditorServices& services) const {
  return make_ ? make_(nib, modelId, std::move(model), *this, services) : nullptr;
}

}  // namespace prefpane::mousepages
