#pragma once
// The feature implementation classes of the cross-computer room, by feature id: the
// mice that take part in it (0x6537), made only with the maker the composition hands the
// device objects.

#include <vector>

#include "Mac/Daemon/features/QBFeatureImplementationFactory.h"

const std::vector<QBFeatureImplementationClass>& travexFeatureClasses();
