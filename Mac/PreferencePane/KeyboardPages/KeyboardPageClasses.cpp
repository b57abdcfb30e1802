/*
 * Builds one page class for each catalogue row and gives them to the registry or finds one by
 * name. The row's behaviour selects the page type through a maker. The list is made on first use
 * and then shared, so registration and lookup hand out the same objects.
 */
#include "Mac/PreferencePane/KeyboardPages/KeyboardPageClasses.h"

#include <memory>
#include <vector>

#include "Mac/PreferencePane/KeyboardPages/DialKeyboardPage.h"
#include "Mac/PreferencePane/KeyboardPages/HotspotKeyboardPage.h"
#include "Mac/PreferencePane/KeyboardPages/KeyboardTouchpadPage.h"
#include "Mac/PreferencePane/KeyboardPages/LegacyKeyboardPage.h"
#include "Mac/PreferencePane/KeyboardPages/PluginProfileKeyboardPage.h"
#include "Mac/PreferencePane/KeyboardPages/TouchVideoPage.h"
#include "Mac/PreferencePane/Pages/ControllerClassesFactory.h"

namespace prefpane::keyboardpages {

namespace {

// The maker of a page class: the page of one behaviour.
template <class Page>
KeyboardPageMaker maker() {
  return makerOfPage<Page, KeyboardPageClass>();
}

KeyboardPageMaker makerFor(PageBehaviour behaviour) {
  // The switch has no default, so a compiler that warns of unhandled enumerators points at a
  // behaviour added without a page. A value outside the enumeration falls through to a null maker.
  switch (behaviour) {
    case PageBehaviour::Hotspots: return maker<HotspotKeyboardPage>();
    case PageBehaviour::Legacy: return maker<LegacyKeyboardPage>();
    case PageBehaviour::Dial: return maker<DialKeyboardPage>();
    case PageBehaviour::PluginProfiles: return maker<PluginProfileKeyboardPage>();
    case PageBehaviour::KeyboardTouchpad: return maker<KeyboardTouchpadPage>();
    case PageBehaviour::Touchpad:
    case PageBehaviour::TouchMouse: return maker<TouchVideoPage>();
  }
  return nullptr;
}

const std::vector<std::unique_ptr<KeyboardPageClass>>& pageClasses() {
  // The language runs this initialiser once, even if two threads arrive together. The unique_ptr
  // elements keep each class at a fixed address while the vector grows, so the raw pointers given
  // out by keyboardPageClassNamed do not depend on the vector's storage.
  static const std::vector<std::unique_ptr<KeyboardPageClass>> classes = [] {
    std::vector<std::unique_ptr<KeyboardPageClass>> made;
    for (const PageIdentity& row : keyboardPageCatalogue())
      made.push_back(std::make_unique<KeyboardPageClass>(row, makerFor(row.behaviour)));
    return made;
  }();
  return classes;
}

}  // namespace

void registerKeyboardPages(ControllerClassesFactory& registry) {
  for (const auto& pageClass : pageClasses())
    registry.registerViewControllerForPid(*pageClass, pageClass->identity().registeredPid);
}

const KeyboardPageClass* keyboardPageClassNamed(std::string_view className) {
  // The search is linear and compares whole names; if two rows had the same name, the earlier one
  // would be returned.
  for (const auto& pageClass : pageClasses())
    if (className == pageClass->name()) return pageClass.get();
  return nullptr;
}

}  // namespace prefpane::keyboardpages
