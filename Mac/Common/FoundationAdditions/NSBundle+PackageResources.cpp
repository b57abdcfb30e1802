/*
 * Builds paths below the bundle's Onboarding folder from a device's numbers, a plug-in identifier
 * or a feature number. The device form always yields a path, while the other two check their input
 * first and may yield none.
 */
#include "Mac/Common/FoundationAdditions/NSBundle+PackageResources.h"

#include <QString>
#include <QUuid>

#include <cstdio>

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
  // Model 0xB023 gives 0x0000B023, and with variant 2 gives 0x0000B023_0x0002. The longest name
  // has 21 characters, so it fits the buffer.
  if (extendedModelId != 0)
    std::snprintf(name, sizeof name, "0x%08X_0x%04X", modelId, extendedModelId);
  else
    std::snprintf(name, sizeof name, "0x%08X", modelId);
  return onboardingFolder(bundle) / name;
}

std::optional<std::filesystem::path> getOnboardingPackagePathWithUniqueIdentifier(const corv::Bundle& bundle,
                                                                                  const std::string& identifier) {
  // A UUID in its lower-case text form, and nothing else.
  const QString text = QString::fromStdString(identifier);
  const QUuid uuid = QUuid::fromString(text);
  // QUuid also parses other spellings, such as braces or upper case, so the identifier must equal
  // the text written back from it. This keeps separators and ".." out of the path.
  if (uuid.toString(QUuid::WithoutBraces) != text) return std::nullopt;
  return onboardingFolder(bundle) / "Plugins" / identifier;
}

std::optional<std::filesystem::path> getOnboardingPackagePathForFeature(const corv::Bundle& bundle,
                                                                        std::uint32_t feature) {
  // Feature 0 is within the table but its entry is null, which must not be appended to a path.
  if (feature >= std::size(kFeatureFolders) || !kFeatureFolders[feature]) return std::nullopt;
  return onboardingFolder(bundle) / kFeatureFolders[feature];
}

}  // namespace PackageResources
