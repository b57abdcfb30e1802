#pragma once
// The kernel's process table as /proc shows it (or a folder laid out like it, in tests):
// the running process ids, each one's executable and command name.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

class ProcessTable {
 public:
  explicit ProcessTable(std::filesystem::path root = "/proc");

  // In the order of the table's folder listing, ascending.
  std::vector<pid_t> RunningProcesses() const;
  // The executable (the "exe" link); nullopt when it cannot be read (another user's
  // process, a kernel thread, a process gone).
  std::optional<std::filesystem::path> Executable(pid_t pid) const;
  // The command name ("comm", at most 15 characters); nullopt when it cannot be read.
  std::optional<std::string> CommandName(pid_t pid) const;

 private:
  std::filesystem::path root_;
};

}  // namespace corvane
