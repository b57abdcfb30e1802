#pragma once
// When a process started, from the kernel's process table: the start field of
// /proc/<pid>/stat (clock ticks since boot) added to the boot time ("btime" of /proc/stat).

#include <chrono>
#include <filesystem>
#include <optional>
#include <string_view>
#include <sys/types.h>

namespace desktop {

using WallClock = std::chrono::system_clock::time_point;

// The start of `pid`; none when the process is gone or its entry cannot be read. The
// process table's root is a parameter for tests.
std::optional<WallClock> processStartTime(pid_t pid, const std::filesystem::path& procRoot = "/proc");

// The parts, for tests: ticks since boot from a stat line (the command name may hold
// spaces and parentheses), the boot time in seconds since 1970 from /proc/stat's text.
std::optional<unsigned long long> startTicksFromStatLine(std::string_view statLine);
std::optional<long long> bootTimeFromStatText(std::string_view statText);

}  // namespace desktop
