#include "Mac/Common/FoundationAdditions/NSBundle+PackageResources.h"

#include <cstdio>
#include <regex>

namespace PackageResources {

namespace {

// The onboarding features by number.
constexpr const char* kFeatureFolders[] = {nullptr, "Travex", "Colvet", "TravexDisabled", "SSO"};

std::filesystem::path onboardingFolder(const corv::Bundle& bundle) { return bundle.resourcesPath / "Onboarding"; }

}  // namespace

std::filesystem::path getOnboardingPackagePathForDeviceIdForExtendedModelId(const corv::Bundle& bundle,
                                                                            std::uint32_t modelId,
                                                                            std::uint32_t extendedModelId) {
  char name[32];
  if (extendedModelId != 0)
    std::snprintf(name, sizeof name, "0x%08X_0x%04X", modelId, extendedModelId);
  else
    std::snprintf(name, sizeof name, "0x%08X", modelId);
  return onboardingFolder(bundle) / name;
}

std::optional<std::filesystem::path> getOnboardingPackagePathWithUniqueIdentifier(const corv::Bundle& bundle,
                                                                                  const std::string& identifier) {
  static const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
  if (!std::regex_match(identifier, uuid)) return std::nullopt;
  return onboardingFolder(bundle) / "Plugins" / identifier;
}

std::optional<std::filesystem::path> getOnboardingPackagePathForFeature(const corv::Bundle& bundle,
                                                                        std::uint32_t feature) {
  if (feature >= std::size(kFeatureFolders) || !kFeatureFolders[feature]) return std::nullopt;
  return onboardingFolder(bundle) / kFeatureFolders[feature];
}

}  // namespace PackageResources
