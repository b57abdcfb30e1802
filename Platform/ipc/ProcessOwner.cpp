/*
 * Reads a process's status file line by line up to "Uid:" and returns the second number there, so
 * "Uid: 1000 0 0 0" gives 0; a file that does not open yields no lines and so nullopt.
 */
#include "Platform/ipc/ProcessOwner.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace ipc {

std::optional<uid_t> EffectiveUidOfProcess(pid_t process, const std::string& procFolder) {
  if (process <= 0) return std::nullopt;
  std::ifstream status(procFolder + "/" + std::to_string(process) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Uid:", 0) != 0) continue;
    // Real, effective, saved and file-system uid.
    std::istringstream values(line.substr(4));
    unsigned long real = 0, effective = 0;
    if (!(values >> real >> effective)) return std::nullopt;
    return static_cast<uid_t>(effective);
  }
  return std::nullopt;
}

}  // namespace ipc
