#pragma once
// The failure of a socket operation: a short name ("Socket: Not connected") and a reason
// that adds the system's error text where there is one.

#include <stdexcept>
#include <string>

namespace corv {

class SocketException : public std::runtime_error {
 public:
  SocketException(std::string name, std::string reason) : std::runtime_error(reason), name_(std::move(name)) {}
  const std::string& name() const { return name_; }
  std::string reason() const { return what(); }

 private:
  std::string name_;
};

}  // namespace corv
