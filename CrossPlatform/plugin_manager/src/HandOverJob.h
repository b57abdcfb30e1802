#pragma once
// Work the plug-in server hands to the agent's main run loop. Each job carries the server's
// stop count of the moment it was handed over and is skipped, with its line in the log,
// when the server has been restarted since.

#include <cstdint>
#include <functional>

namespace runloop {
class RunLoop;
}

enum class HandOverJob { Registration, ToolChange, ToolUpdate, GenericResponse, Disconnect, PluginRemoval, Stop };

// The job's name in the log ("registrationJob", ...).
const char* HandOverJobName(HandOverJob job);

// Posts `body` to `loop`, the host's main run loop, as the kit's console did: jobs run on
// the loop's thread in the order posted.
void EnqRunLoopJob(runloop::RunLoop& loop, std::function<void()> body);
