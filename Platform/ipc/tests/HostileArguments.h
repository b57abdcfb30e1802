#pragma once
// Arguments for any method signature, with a caller's text in every place that takes text:
// each string, each variant (a string in it), each dictionary's key, and as bytes; numbers
// from a list (the n-th u32 of the call takes the n-th, the last one repeats), the other
// numbers zero, booleans as given. An array holds one element; a dictionary two entries,
// the text as key and "name", each with the text as value.

#include <cstdint>
#include <string>
#include <vector>

namespace sdbus {
class Message;
}

namespace ipc::testing {

struct HostileArguments {
  std::string text;
  std::vector<std::uint32_t> unsignedNumbers{0};
  bool flag = false;

  // Writes the arguments of `signature` (a sequence of complete types); throws
  // std::invalid_argument for a signature it cannot read (or a file descriptor).
  void write(sdbus::Message& message, const std::string& signature) const;

 private:
  void writeOne(sdbus::Message& message, const std::string& type, std::size_t& unsignedIndex) const;
};

// The complete types of `signature` in order ("ua{sv}s" -> "u", "a{sv}", "s").
std::vector<std::string> completeTypes(const std::string& signature);

}  // namespace ipc::testing
