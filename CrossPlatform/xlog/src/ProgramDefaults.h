#pragma once
// Which user defaults file holds the program's log keys ("com.corvane.<module>.logging",
// ...), read by every module's build of the log library before the shared settings file.
// The program names its own defaults at its start (the agent those of its domain); a
// program that names none has those of its own name's domain in the default folder. Only
// the file's path is kept: the log reads the file afresh each time it reads its settings,
// as it reads the shared settings file.

#include <filesystem>

namespace defaults {
class UserDefaults;
}  // namespace defaults

namespace xlog_program {

// The log keys are read from the file of `userDefaults` from now on. Call it before the
// program's first log line: a build that has read its settings already keeps them until
// it reads them again (after EnableLogging).
void readLogKeysFrom(const defaults::UserDefaults& userDefaults);

// The file the log keys are read from; empty where there is none (no HOME).
std::filesystem::path logKeysFile();

}  // namespace xlog_program
