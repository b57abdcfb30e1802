#pragma once
// The updater's results as the agent that started it takes them: a socket pair whose one
// end the agent hands its updater at start (as descriptor kResultDescriptor, named in the
// updater's environment by kResultDescriptorVariable), each result one packet holding its
// user info as a binary property list. Only the agent's own child holds that end, so a
// result read there is its updater's whether or not the updater is still on the bus when
// the agent reads it; no other process can write there. The updater posts each result on
// the bus as well, for the other listeners.

#include <cstddef>
#include <optional>
#include <string_view>

#include "Platform/plist/Value.h"

namespace purvek {

inline constexpr int kResultDescriptor = 3;
inline constexpr const char* kResultDescriptorVariable = "CORV_UPDATER_RESULT_FD";
// The largest result packet read; a longer one is dropped.
inline constexpr std::size_t kMaxResultPacket = 64 * 1024;

// The agent's end and the updater's, each close-on-exec; false (errno set) when the system
// gives none.
bool makeResultChannel(int (&ends)[2]);

// In the updater: the descriptor its agent handed it, taken once at start (close-on-exec
// from then on, so that the programs it runs do not hold it, and the variable dropped);
// -1 when it was started without one.
int takeResultDescriptor();

// Sends one result whole; false when it could not (the agent's end closed, or the result
// no property list can hold).
bool sendResult(int fd, const plist::Dictionary& result);

// The result a packet holds; none for one that holds no dictionary.
std::optional<plist::Dictionary> resultOfPacket(std::string_view packet);

}  // namespace purvek
