#pragma once
// The settings window's resources: the folder the host hands the pane (the package ships
// it as /usr/share/corvane/CorvBrivel), read through the common bundle additions with the
// resource key. A picture N comes from its enciphered twins "XX_N.gnpx" and, for 2x,
// "XX_N@2x.gnpx"; texts from the strings table of the user's language ("ja.lproj"), else
// the English one. Without a key nothing can be deciphered: every picture is missing and
// every text is its key. The brand's web domains in its texts are the ones it is made with
// (the window's general settings').
//
// May call: the common bundle additions (Mac/Common/Resources, Mac/Common/Gui). Main
// thread.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "Mac/Common/FoundationAdditions/Bytes.h"
#include "Mac/Common/FoundationAdditions/Locale.h"
#include "Mac/Common/FoundationAdditions/NSString+Branded.h"
#include "Mac/Common/Gui/Image.h"
#include "Mac/Common/Resources/Bundle.h"
#include "Mac/Common/Resources/NSBundle+CorvaneAdditions.h"

namespace prefpane {

class PaneResources {
 public:
  static constexpr const char* kBundleIdentifier = "com.corvane.Corv-Brivel";

  PaneResources(std::filesystem::path folder, std::optional<corv::Bytes> key, corv::BrandDomains domains,
                corv::Locale locale = corv::Locale::current());
  ~PaneResources();

  // The picture of that name; with retina its 2x twin is tried first (covering half its
  // pixel size). nullopt when it is missing or cannot be deciphered.
  std::optional<corv::Image> XimageNamedRetina(const std::string& name, bool retina) const;
  std::optional<corv::Image> XimageNamed(const std::string& name) const { return XimageNamedRetina(name, false); }

  // The text for the key, its brand tokens replaced; the key itself (brand tokens
  // replaced) when the table has no such text or cannot be read.
  std::string XlocalizedStringForKey(const std::string& key) const;
  // The table's text for the key, its brand tokens replaced; nullopt when the table has none
  // or cannot be read.
  std::optional<std::string> tableStringForKey(const std::string& key) const;

  const corv::Bundle& bundle() const { return bundle_; }
  // The domains its texts name; the window's other branded texts name the same.
  const corv::BrandDomains& brandDomains() const { return domains_; }
  bool hasKey() const { return key_.has_value(); }
  // The resource key it deciphers with (none: no key was configured) and the locale its
  // texts are chosen for; what else the window deciphers and localises uses the same.
  const std::optional<corv::Bytes>& key() const { return key_; }
  const corv::Locale& locale() const { return locale_; }

 private:
  corv::Bundle bundle_;
  std::optional<corv::Bytes> key_;
  corv::BrandDomains domains_;
  corv::Locale locale_;
  std::unique_ptr<corv::LocalizedStrings> strings_;  // null without a key
};

}  // namespace prefpane
