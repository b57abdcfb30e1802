#pragma once
// Where the signing tool takes the private key's pass phrase from: a file descriptor the
// caller opened (read to its end or first line feed), or the terminal, read without echo.
// Never from the command line, the environment or a settings key; never logged. Read only
// when the key turns out to be encrypted.

#include <optional>
#include <string>

class PassPhrase {
 public:
  // From the descriptor when one is given, else from the terminal.
  explicit PassPhrase(std::optional<int> descriptor) : descriptor_(descriptor) {}
  ~PassPhrase();
  PassPhrase(const PassPhrase&) = delete;
  PassPhrase& operator=(const PassPhrase&) = delete;

  // The pass phrase (read once); nullopt when it could not be read.
  const std::string* Get();

 private:
  std::optional<int> descriptor_;
  std::optional<std::string> phrase_;
};
