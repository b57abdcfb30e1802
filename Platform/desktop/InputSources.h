#pragma once
// The keyboard's input sources: selecting the next one after the current, wrapping around.
//
// Implementations: XkbInputSources (the X server's keyboard groups), IBusInputSources (IBus
// engines), PreferredInputSources (IBus while it runs, else the groups) and FakeInputSources.

#include <string>
#include <vector>

namespace desktop {

class InputSources {
 public:
  virtual ~InputSources() = default;
  // Selects the source after the current one (the first after the last; the same one
  // when there is one only). False when the sources cannot be read or selected.
  virtual bool selectNext() = 0;
};

class FakeInputSources : public InputSources {
 public:
  bool selectNext() override {
    if (sources.empty()) return false;
    current = (current + 1) % sources.size();
    return true;
  }
  std::vector<std::string> sources;
  std::size_t current = 0;
};

}  // namespace desktop
