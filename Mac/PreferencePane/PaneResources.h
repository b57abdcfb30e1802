#pragma once
// The settings window's resources: the folder the host hands the pane (the package ships
// it as /usr/share/corvane/CorvBrivel), read through the common bundle additions with the
// resource key. A picture N comes from its enciphered twins "XX_N.gnpx" and, for 2x,
// "XX_N@2x.gnpx". Without a key nothing can be deciphered: every picture is missing.
//
// May call: the common bundle additions (Mac/Common/Resources, Mac/Common/Gui). Main
// thread.

#include <filesystem>
#include <optional>
#include <string>

#include "Mac/Common/FoundationAdditions/Bytes.h"
#include "Mac/Common/FoundationAdditions/Locale.h"
#include "Mac/Common/Gui/Image.h"
#include "Mac/Common/Resources/Bundle.h"

namespace prefpane {

class PaneResources {
 public:
  static constexpr const char* kBundleIdentifier = "com.corvane.Corv-Brivel";

  PaneResources(std::filesystem::path folder, std::optional<corv::Bytes> key,
                corv::Locale locale = corv::Locale::current());

  // The pane's resources while it runs (set by the pane's entry), else null.
  static const PaneResources* sharedInstance();
  static void setSharedInstance(const PaneResources* resources);

  // The picture of that name; with retina its 2x twin is tried first (covering half its
  // pixel size). nullopt when it is missing or cannot be deciphered.
  std::optional<corv::Image> XimageNamedRetina(const std::string& name, bool retina) const;
  std::optional<corv::Image> XimageNamed(const std::string& name) const { return XimageNamedRetina(name, false); }

  const corv::Bundle& bundle() const { return bundle_; }
  bool hasKey() const { return key_.has_value(); }

 private:
  corv::Bundle bundle_;
  std::optional<corv::Bytes> key_;
  corv::Locale locale_;
};

}  // namespace prefpane
