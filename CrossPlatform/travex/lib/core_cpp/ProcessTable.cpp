/*
 * Reads process ids, executables and command names from the folders under root_, afresh at each
 * call. Failures to read become an empty or shorter list, or nullopt.
 */
#include "CrossPlatform/travex/lib/core_cpp/ProcessTable.h"

#include <algorithm>
#include <charconv>
#include <fstream>

namespace corvane {
namespace fs = std::filesystem;

ProcessTable::ProcessTable(fs::path root) : root_(std::move(root)) {}

std::vector<pid_t> ProcessTable::RunningProcesses() const {
  std::vector<pid_t> pids;
  std::error_code error;
  // The error_code forms do not throw on a failed listing; the loop ends and the ids found so far
  // are returned.
  for (auto it = fs::directory_iterator(root_, error); !error && it != fs::directory_iterator(); it.increment(error)) {
    const std::string name = it->path().filename().string();
    pid_t pid = 0;
    const auto [end, failure] = std::from_chars(name.data(), name.data() + name.size(), pid);
    // The whole name must be a positive number in range: "123" counts, "12a" and "self" do not.
    if (failure == std::errc() && end == name.data() + name.size() && pid > 0) pids.push_back(pid);
  }
  // Directory iteration has no specified order.
  std::sort(pids.begin(), pids.end());
  return pids;
}

std::optional<fs::path> ProcessTable::Executable(pid_t pid) const {
  std::error_code error;
  auto target = fs::read_symlink(root_ / std::to_string(pid) / "exe", error);
  if (error || target.empty()) return std::nullopt;
  // A program replaced on disk while it runs (an upgrade) is still that program.
  static const std::string kDeleted = " (deleted)";
  std::string text = target.string();
  // "/usr/bin/foo (deleted)" is cut from 22 to 12 characters; a target that is nothing but the
  // suffix stays whole.
  if (text.size() > kDeleted.size() && text.compare(text.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0)
    text.resize(text.size() - kDeleted.size());
  return fs::path(text);
}

std::optional<std::string> ProcessTable::CommandName(pid_t pid) const {
  std::ifstream file(root_ / std::to_string(pid) / "comm");
  std::string name;
  // An empty file gives nullopt too, as getline then reads nothing.
  if (!file || !std::getline(file, name)) return std::nullopt;
  return name.substr(0, 15);
}

}  // namespace corvane
