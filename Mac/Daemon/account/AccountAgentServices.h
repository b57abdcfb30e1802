#pragma once
// What the account front needs of the agent once its server
// exists: the devices the agent knows (for the backups), the caller that asked an account
// request (its reply goes to that caller alone), and what the backups' settings provider
// needs. The agent's events implement it, answered by the application's
// server.

#include <optional>
#include <string>
#include <vector>

#include "Mac/Daemon/backup/BackupAgentServices.h"
#include "Mac/Daemon/devices/QBDeviceInfo.h"

namespace agent {

class AccountAgentServices : public BackupAgentServices {
 public:
  virtual std::vector<QBDeviceInfoRef> getDeviceInfoList() = 0;
  virtual std::optional<std::string> callerOfSsoRequest(const std::string& requestId) = 0;
};

}  // namespace agent
