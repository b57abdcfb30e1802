#pragma once
// Where the onboarding packages lie in the settings window's bundle: per device (model id
// and variant), per plug-in (its identifier) and per feature. No existence check is made.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "Mac/Common/Resources/Bundle.h"

namespace PackageResources {

// resources/Onboarding/0x%08X, followed by _0x%04X when the variant is not 0.
std::filesystem::path getOnboardingPackagePathForDeviceIdForExtendedModelId(const corv::Bundle& bundle,
                                                                            std::uint32_t modelId,
                                                                            std::uint32_t extendedModelId);
// resources/Onboarding/Plugins/<identifier>. A plug-in's identifier comes from outside (the
// plug-in's manifest, the agent): it becomes a path only when it is a UUID in lower case,
// so that it names one folder below Plugins; anything else gives nullopt.
std::optional<std::filesystem::path> getOnboardingPackagePathWithUniqueIdentifier(const corv::Bundle& bundle,
                                                                                  const std::string& identifier);
// resources/Onboarding/<feature folder>; nullopt for 0 and numbers above 4.
std::optional<std::filesystem::path> getOnboardingPackagePathForFeature(const corv::Bundle& bundle,
                                                                        std::uint32_t feature);

}  // namespace PackageResources
