#include "Mac/Daemon/features/QB40A2FeatureImplementation.h"

namespace {
constexpr const char* kTag = QB40A2FeatureImplementation::kClassName;
}  // namespace

void QB40A2FeatureImplementation::onConnected(bool settingsRetained) {
  clearCacheUnlessSettingsRetained(settingsRetained);
  if (feature()) return;  // connected before: the state was read then
  if (!lookUpFeature()) return;
  bool inverted = false, byDefault = false;
  if (feature()->GetGlobalFnInversion(inverted, byDefault))
    corv::trace(kTag, 3, "QB40A2FeatureImplementation: model Id = 0x%08x, inversion state = %d, default state = %d",
                featureDevice().modelId(), inverted ? 1 : 0, byDefault ? 1 : 0);
  else
    corv::trace(kTag, 0, "QB40A2FeatureImplementation: model Id = 0x%08x, error getting fn inversion state from device!",
                featureDevice().modelId());
}
