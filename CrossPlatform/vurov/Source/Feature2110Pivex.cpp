#include "CrossPlatform/vurov/Source/Feature2110Pivex.h"

namespace vurov {

VUROV_FEATURE_REGISTRATION(2110, IFeature2110Pivex, Feature2110Pivex)

}  // namespace vurov
