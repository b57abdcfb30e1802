/*
 * Hands the 2111 interface and its implementation to the feature registration macro.
 */
#include "CrossPlatform/vurov/Source/Feature2111PivexWithTunableTorque.h"

namespace vurov {

VUROV_FEATURE_REGISTRATION(2111, IFeature2111PivexWithTunableTorque, Feature2111PivexWithTunableTorque)

}  // namespace vurov
