#include "CrossPlatform/vurov/Source/TypedFeatureLookup.h"

#include "CrossPlatform/vurov/Source/RuntimeLog.h"

namespace vurov {

void log_idevice_feature_cast_failure(std::shared_ptr<IFeature> feature, const char* type_name) {
  if (!feature) {
    VUROV_TRACE("Device", 2, "cannot cast null feature to %s", type_name);
    return;
  }
  const IFeature& object = *feature;
  VUROV_TRACE("Device", 2, "cannot cast feature type %s to %s", typeid(object).name(), type_name);
}

}  // namespace vurov
