#pragma once
// The agent process: its main loop, its session-bus connection and single-instance name,
// the settings store, the settings-interface server and the application delegate, and the
// signals that end it. `run` returns the process's exit status:
//   0  ended normally (SIGTERM, SIGINT, a stop request, logind's power-off)
//   1  could not start (no session bus, the settings folder unusable)
//   2  another instance owns the agent's bus name (nothing was posted)

namespace agent {

int runAgentApplication(int argc, char** argv);

}  // namespace agent
