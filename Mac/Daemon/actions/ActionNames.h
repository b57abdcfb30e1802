#pragma once
// Names of task ids and control ids, for log lines only: no decision depends on them.

#include <cstdint>
#include <string>

// The control's name; "CidUnknown" for an id without one.
std::string getctrlidname(std::uint32_t controlId);
// The task's name; "TaskUnknown" for an id without one.
std::string gettaskidname(std::uint32_t taskId);
