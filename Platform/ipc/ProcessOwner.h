#pragma once
// The user a process runs as: the effective uid the kernel's process table gives for it
// ("Uid:" of /proc/<pid>/status); nullopt when there is no such process or it cannot be
// read.

#include <sys/types.h>

#include <optional>
#include <string>

namespace ipc {

std::optional<uid_t> EffectiveUidOfProcess(pid_t process, const std::string& procFolder = "/proc");

}  // namespace ipc
