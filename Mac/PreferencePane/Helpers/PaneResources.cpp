/*
 * Serves the window's pictures and texts from one resource folder. The constructor fixes the
 * localization and, when there is a key, builds the strings table reader; later lookups all go
 * through that bundle and key. Text lookup has two layers: the table first, then the key itself
 * with its brand tokens replaced.
 */
#include "Mac/PreferencePane/Helpers/PaneResources.h"

#include <system_error>

#include "Mac/Common/FoundationAdditions/NSLocale+CorvaneAdditions.h"
#include "Mac/Common/FoundationAdditions/NSString+Branded.h"
#include "Mac/Common/Gui/NSBundle+Images.h"
#include "Mac/Common/Resources/EncipheredTwin.h"

namespace prefpane {

namespace {

constexpr const char* kDevelopmentLocalization = "en";

// The localization of the user's language when the folder has one, else English.
std::string localizationFor(const std::filesystem::path& folder, const corv::Locale& locale) {
  const std::string language = CorvaneAdditions::language(locale);
  std::error_code ec;
  // A language containing "/" is refused because it would become part of the path. The error_code
  // overload makes a failed folder check count as absent instead of throwing.
  if (!language.empty() && language.find('/') == std::string::npos &&
      std::filesystem::is_directory(folder / (language + ".lproj"), ec))
    return language;
  return kDevelopmentLocalization;
}

}  // namespace

PaneResources::PaneResources(std::filesystem::path folder, std::optional<corv::Bytes> key, corv::BrandDomains domains,
                             corv::Locale locale)
    : key_(std::move(key)), domains_(std::move(domains)), locale_(std::move(locale)) {
  bundle_.identifier = kBundleIdentifier;
  bundle_.resourcesPath = std::move(folder);
  // Set after resourcesPath, which the lookup searches. It reads the members because the `folder`
  // and `locale` parameters have already been moved from.
  bundle_.preferredLocalizations = {localizationFor(bundle_.resourcesPath, locale_)};
  // Without a key strings_ stays null, which tableStringForKey checks before using it.
  if (key_) strings_ = std::make_unique<corv::LocalizedStrings>(*key_, 0, domains_);
}

PaneResources::~PaneResources() = default;

std::optional<corv::Image> PaneResources::XimageNamedRetina(const std::string& name, bool retina) const {
  if (!key_ || name.empty()) return std::nullopt;
  // Callers pass the plain picture name; the twin's prefix is added here.
  return CorvaneAdditions2::XimageNamedRetina(bundle_, std::string(corv::kEncipheredTwinPrefix) + name, retina, *key_,
                                              0);
}

}  // namespace prefpane

namespace prefpane {

std::string PaneResources::XlocalizedStringForKey(const std::string& key) const {
  // The fallback uses the same locale and domains as the table, so brand names agree in both
  // cases.
  if (auto text = tableStringForKey(key)) return *text;
  return Branded::brandedString(key, locale_, domains_);
}

std::optional<std::string> PaneResources::tableStringForKey(const std::string& key) const {
  if (!strings_) return std::nullopt;
  return strings_->XlocalizedStringForKey(bundle_, key, locale_);
}

}  // namespace prefpane
