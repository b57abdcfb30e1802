#pragma once
// How much a log line matters, most first: the platform layers' logs share these levels.

namespace platform_log {

enum class Level { Error = 0, Warning = 1, Info = 2, Debug = 3, Trace = 4 };

}  // namespace platform_log
