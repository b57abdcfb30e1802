#pragma once
// The feature implementation classes of the buttons, by feature id: the special keys
// (0x1B04), made only with the maker the composition hands the device objects.

#include <vector>

#include "Mac/Daemon/features/QBFeatureImplementationFactory.h"

const std::vector<QBFeatureImplementationClass>& buttonFeatureClasses();
