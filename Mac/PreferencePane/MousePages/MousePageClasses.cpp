/*
 * Turns the catalogue's resolved rows into page classes, pairing each row with a maker for the
 * page type its behaviour and, for some behaviours, its base select. The classes are built
 * together on first use and kept in one static table, which both the lookup by name and the
 * registration walk in catalogue order.
 */
#include "Mac/PreferencePane/MousePages/MousePageClasses.h"

#include "Mac/PreferencePane/MousePages/AppButtonMousePage.h"
#include "Mac/PreferencePane/MousePages/BasicMousePage.h"
#include "Mac/PreferencePane/MousePages/ButtonActionMousePage.h"
#include "Mac/PreferencePane/MousePages/DpiSwitchMousePage.h"
#include "Mac/PreferencePane/MousePages/FlagshipMousePage.h"
#include "Mac/PreferencePane/MousePages/LinkedPairMousePage.h"
#include "Mac/PreferencePane/MousePages/NewestMousePage.h"
#include "Mac/PreferencePane/Pages/ControllerClassesFactory.h"

namespace prefpane::mousepages {

namespace {

// The maker of a page class: the page of one behaviour, on one base.
template <class Page>
MousePageMaker maker() {
  return makerOfPage<Page, MousePageClass>();
}

// The maker of the page a row's behaviour names, on the base the row names.
MousePageMaker makerFor(const ResolvedMousePage& page) {
  // False stands for two bases: DpiSwitch then takes the hotspots base, LinkedPair and Newest the
  // Colvet one, so a row must name a base its behaviour offers.
  const bool sharedBase = page.base == PageBase::PMouseShared;
  switch (page.behaviour) {
    case Behaviour::Basic: return maker<BasicMousePage>();
    case Behaviour::AppButton: return maker<AppButtonMousePage>();
    case Behaviour::ButtonAction: return maker<ButtonActionMousePage>();
    case Behaviour::DpiSwitch:
      return sharedBase ? maker<DpiSwitchMousePage<PMouseSharedBaseController>>()
                        : maker<DpiSwitchMousePage<MouseWithHotspotsBaseController>>();
    case Behaviour::LinkedPair:
      return sharedBase ? maker<LinkedPairMousePage<PMouseSharedBaseController>>()
                        : maker<LinkedPairMousePage<PMouseSharedBaseControllerWithColvet>>();
    case Behaviour::Flagship: return maker<FlagshipMousePage>();
    // The class check comes before the base choice, so for a match the row's base has no effect.
    case Behaviour::Newest:
      // The family's two newest members build on the flagship page.
      if (page.isKindOf("XX_6B012Controller")) return maker<FlagshipMousePage>();
      return sharedBase ? maker<NewestMousePage<PMouseSharedBaseController>>()
                        : maker<NewestMousePage<PMouseSharedBaseControllerWithColvet>>();
  }
  // Each enumerator returns above; a class given this null maker would make no pages.
  return nullptr;
}

}  // namespace

const std::vector<std::unique_ptr<MousePageClass>>& mousePageClasses() {
  // Each class holds a reference to its resolved row, so the catalogue's rows must stay in place
  // as long as this table.
  static const std::vector<std::unique_ptr<MousePageClass>> classes = [] {
    std::vector<std::unique_ptr<MousePageClass>> made;
    for (const ResolvedMousePage& page : MousePageCatalogue::shared().pages())
      made.push_back(std::make_unique<MousePageClass>(page, makerFor(page)));
    return made;
  }();
  return classes;
}

const MousePageClass* mousePageClassNamed(const std::string& name) {
  for (const auto& pageClass : mousePageClasses())
    if (pageClass->page().name == name) return pageClass.get();
  return nullptr;
}

// Parents' ids are not inherited: a class with an empty list registers nothing, one listing two
// ids is registered twice.
void registerMousePageControllers(ControllerClassesFactory& registry) {
  for (const auto& pageClass : mousePageClasses())
    for (std::uint32_t pid : pageClass->page().registered) registry.registerViewControllerForPid(*pageClass, pid);
}

}  // namespace prefpane::mousepages
