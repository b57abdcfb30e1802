#pragma once
// The feature implementation classes of the gestures, by feature id: the gesture button
// (0x6501). The thumbwheel's and the dial's are in ThumbwheelFeatureClasses.h.

#include <vector>

#include "Mac/Daemon/features/QBFeatureImplementationFactory.h"

const std::vector<QBFeatureImplementationClass>& gestureFeatureClasses();
