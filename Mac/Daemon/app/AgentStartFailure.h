#pragma once
// A start of the agent that cannot go on (no session bus, the name held by another agent,
// no notifications): what failed is logged where it fails, and the agent exits with
// `status` once what was made before has gone.
// May call: nothing of the agent.

#include <stdexcept>

namespace agent {

class AgentStartFailure : public std::runtime_error {
 public:
  explicit AgentStartFailure(int status) : std::runtime_error("the agent cannot start"), status(status) {}
  const int status;
};

}  // namespace agent
