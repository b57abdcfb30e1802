/*
 * Prints each item's line through "%s", so percent signs in it stay text.
 */
#include "CrossPlatform/travex/lib/core_cpp/StdOutLogger.h"

#include <cstdio>

#include "CrossPlatform/travex/lib/core_cpp/LogItem.h"

namespace corvane {

void StdOutLogger::Output(const LogItem& item) { std::printf("%s", item.line().c_str()); }

}  // namespace corvane
