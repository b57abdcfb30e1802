#pragma once
// What /proc tells of a running process: the context switches of all its threads so far
// (each a wake-up of a thread that slept or was put aside), its anonymous resident memory
// and its threads.

#include <dirent.h>
#include <sys/types.h>

#include <fstream>
#include <map>
#include <string>

namespace agent::testing {

// The number after "<field>:" in a status file; -1 when the file or the field is missing.
inline long statusNumber(const std::string& statusFile, const std::string& field) {
  std::ifstream status(statusFile);
  const std::string prefix = field + ":";
  for (std::string line; std::getline(status, line);)
    if (line.rfind(prefix, 0) == 0) return std::stol(line.substr(prefix.size()));
  return -1;
}

// Context switches, voluntary and not, of each thread of the process so far, by
// "name/tid".
inline std::map<std::string, long> contextSwitchesByThread(pid_t pid) {
  std::map<std::string, long> switches;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = opendir(tasks.c_str());
  if (!dir) return switches;
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    const std::string task = tasks + "/" + entry->d_name;
    std::ifstream comm(task + "/comm");
    std::string name;
    std::getline(comm, name);
    long total = 0;
    for (const char* field : {"voluntary_ctxt_switches", "nonvoluntary_ctxt_switches"}) {
      const long n = statusNumber(task + "/status", field);
      if (n > 0) total += n;
    }
    switches[name + "/" + entry->d_name] = total;
  }
  closedir(dir);
  return switches;
}

// Context switches, voluntary and not, of every thread of the process so far; -1 when
// the process is gone.
inline long contextSwitches(pid_t pid) {
  const auto switches = contextSwitchesByThread(pid);
  if (switches.empty()) return -1;
  long total = 0;
  for (const auto& [thread, n] : switches) total += n;
  return total;
}

// The threads that switched between two readings, with how often ("name/tid:n ...").
inline std::string threadsThatWoke(const std::map<std::string, long>& before, const std::map<std::string, long>& after) {
  std::string woke;
  for (const auto& [thread, n] : after) {
    const auto earlier = before.find(thread);
    const long delta = n - (earlier == before.end() ? 0 : earlier->second);
    if (delta > 0) woke += thread + ":" + std::to_string(delta) + " ";
  }
  return woke;
}

// Anonymous resident memory in kB (heap, stacks, anonymous mappings).
inline long anonymousKilobytes(pid_t pid) { return statusNumber("/proc/" + std::to_string(pid) + "/status", "RssAnon"); }

inline long threadCount(pid_t pid) { return statusNumber("/proc/" + std::to_string(pid) + "/status", "Threads"); }

// The names of the process's threads with how many have each ("name*n ...").
inline std::string threadNames(pid_t pid) {
  std::map<std::string, int> names;
  for (const auto& [thread, switches] : contextSwitchesByThread(pid)) ++names[thread.substr(0, thread.rfind('/'))];
  std::string text;
  for (const auto& [name, n] : names) text += name + "*" + std::to_string(n) + " ";
  return text;
}

}  // namespace agent::testing
