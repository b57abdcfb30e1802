#pragma once
// The texts a test hands the windows and widgets it makes: the controls' string tables where
// the package installs them, naming no web domains. Made afresh for each caller.

#include <QString>
#include <memory>

#include "Mac/CorvUIControls/InstalledResources.h"
#include "Mac/CorvUIControls/UIStrings.h"

namespace prefpane::testing {

inline std::shared_ptr<const corv::ui::UIStrings> installedControlTexts() {
  return std::make_shared<const corv::ui::PlistStringTables>(QString::fromUtf8(corv::ui::kInstalledResourcesFolder),
                                                             corv::BrandDomains{});
}

}  // namespace prefpane::testing
