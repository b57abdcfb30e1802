/*
 * Looks up a page's stored web address in the host's defaults and gathers, from a catalogue, the
 * nib names of its packed pages; neither lookup keeps state between calls.
 */
#include "Mac/PreferencePane/MousePages/MousePageAddresses.h"

#include "Mac/PreferencePane/MousePages/MousePageCatalogue.h"
#include "Mac/PreferencePane/Pages/PageShell.h"
#include "Platform/defaults/UserDefaults.h"

namespace prefpane::mousepages {

std::optional<std::string> MousePageAddresses::address(const PageShell* pane, const std::string& setting) {
  defaults::UserDefaults* hostDefaults = pane ? pane->hostDefaults() : nullptr;
  if (!hostDefaults) return std::nullopt;
  auto value = hostDefaults->stringForKey(setting);
  if (!value || value->empty()) return std::nullopt;
  return value;
}

std::set<std::string> MousePageAddresses::packedLayoutsOf(const MousePageCatalogue& catalogue) {
  // A set, so two packed pages that name the same nib give one entry.
  std::set<std::string> carried;
  for (const ResolvedMousePage& page : catalogue.pages())
    if (page.packedNib) carried.insert(page.creation.nib);
  return carried;
}

}  // namespace prefpane::mousepages
