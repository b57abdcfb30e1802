#pragma once
// The feature implementation classes that drive the thumbwheel's and the dial's gesture
// handlers, by feature id: the thumbwheel (0x2150) and the keyboard dial (0x4600).

#include <vector>

#include "Mac/Daemon/features/QBFeatureImplementationFactory.h"

const std::vector<QBFeatureImplementationClass>& thumbwheelFeatureClasses();
