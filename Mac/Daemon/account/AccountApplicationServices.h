#pragma once
// What the account front needs of the agent's application delegate: the computer's
// identifier and the user-verification check. The delegate implements it.

#include <optional>
#include <string>

namespace agent {

class AccountApplicationServices {
 public:
  virtual ~AccountApplicationServices() = default;
  virtual std::optional<std::string> uniqueIdentifierForComputer() = 0;
  virtual void enableUserVerificationCheckTimer() = 0;
};

}  // namespace agent
