#include "Mac/PreferencePane/MousePages/MousePageClass.h"

#include "Mac/PreferencePane/MousePages/AppButtonMousePage.h"
#include "Mac/PreferencePane/MousePages/BasicMousePage.h"
#include "Mac/PreferencePane/MousePages/ButtonActionMousePage.h"
#include "Mac/PreferencePane/MousePages/DpiSwitchMousePage.h"
#include "Mac/PreferencePane/MousePages/FlagshipMousePage.h"
#include "Mac/PreferencePane/MousePages/LinkedPairMousePage.h"
#include "Mac/PreferencePane/MousePages/NewestMousePage.h"
#include "Mac/PreferencePane/Pages/ControllerClassesFactory.h"

namespace prefpane::mousepages {

std::unique_ptr<DeviceViewController> MousePageClass::initWithNibNameModelIdModel(
    const std::string& nib, std::uint32_t modelId, std::shared_ptr<PrefDeviceModel> model,
    QBUIDaemonInterface& link) const {
  switch (page_.behaviour) {
    case Behaviour::Basic: return std::make_unique<BasicMousePage>(nib, modelId, std::move(model), *this, link);
    case Behaviour::AppButton: return std::make_unique<AppButtonMousePage>(nib, modelId, std::move(model), *this, link);
    case Behaviour::ButtonAction: return std::make_unique<ButtonActionMousePage>(nib, modelId, std::move(model), *this, link);
    case Behaviour::DpiSwitch:
      if (page_.base == PageBase::PMouseShared)
        return std::make_unique<DpiSwitchMousePage<PMouseSharedBaseController>>(nib, modelId, std::move(model), *this, link);
      return std::make_unique<DpiSwitchMousePage<MouseWithHotspotsBaseController>>(nib, modelId, std::move(model), *this, link);
    case Behaviour::LinkedPair:
      if (page_.base == PageBase::PMouseShared)
        return std::make_unique<LinkedPairMousePage<PMouseSharedBaseController>>(nib, modelId, std::move(model), *this, link);
      return std::make_unique<LinkedPairMousePage<PMouseSharedBaseControllerWithColvet>>(nib, modelId, std::move(model),
                                                                                         *this, link);
    case Behaviour::Flagship: return std::make_unique<FlagshipMousePage>(nib, modelId, std::move(model), *this, link);
    case Behaviour::Newest:
      // The family's two newest members build on the flagship page.
      if (page_.isKindOf("XX_6B012Controller"))
        return std::make_unique<FlagshipMousePage>(nib, modelId, std::move(model), *this, link);
      if (page_.base == PageBase::PMouseShared)
        return std::make_unique<NewestMousePage<PMouseSharedBaseController>>(nib, modelId, std::move(model), *this, link);
      return std::make_unique<NewestMousePage<PMouseSharedBaseControllerWithColvet>>(nib, modelId, std::move(model),
                                                                                     *this, link);
  }
  return nullptr;
}

const std::vector<std::unique_ptr<MousePageClass>>& MousePageClass::all() {
  static const std::vector<std::unique_ptr<MousePageClass>> classes = [] {
    std::vector<std::unique_ptr<MousePageClass>> made;
    for (const ResolvedMousePage& page : MousePageCatalogue::shared().pages())
      made.push_back(std::make_unique<MousePageClass>(page));
    return made;
  }();
  return classes;
}

const MousePageClass* MousePageClass::named(const std::string& name) {
  for (const auto& pageClass : all())
    if (pageClass->page().name == name) return pageClass.get();
  return nullptr;
}

void registerMousePageControllers(ControllerClassesFactory& registry) {
  for (const auto& pageClass : MousePageClass::all())
    for (std::uint32_t pid : pageClass->page().registered) registry.registerViewControllerForPid(*pageClass, pid);
}

}  // namespace prefpane::mousepages
