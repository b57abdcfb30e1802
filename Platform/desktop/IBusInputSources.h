#pragma once
// InputSources as IBus engines: the engine after the one in use, in the order of the
// user's IBus engine list, becomes the global engine. IBus is found the way its own
// clients find it: $IBUS_ADDRESS, else the address file ibus-daemon writes for this
// machine and display under ~/.config/ibus/bus, else its name on the session bus.
//
// PreferredInputSources takes IBus while it runs and the keyboard groups otherwise.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/desktop/InputSources.h"

namespace desktop {

class IBusInputSources : public InputSources {
 public:
  using EngineOrder = std::function<std::vector<std::string>()>;

  // address: the IBus bus ("session" for the session bus); empty: looked up at each use.
  // order: the user's engines in order; by default IBus's "preload-engines" setting.
  explicit IBusInputSources(std::string address = {}, EngineOrder order = preloadEngines);

  // Whether an IBus daemon answers.
  bool available() const;
  bool selectNext() override;
  // The name of the global engine, or none.
  std::optional<std::string> globalEngine() const;

  // IBus's "preload-engines" setting (empty where its schema is not installed).
  static std::vector<std::string> preloadEngines();
  // The address of the running IBus daemon, "session" when it is on the session bus, or
  // empty. The address file: configHome/ibus/bus/<machine id>-<display host or "unix">-<display
  // number>.
  static std::string findAddress();
  static std::string addressFromFile(const std::string& configHome, const std::string& machineId,
                                     const std::string& display);
  // "IBUS_ADDRESS=" of an address file's text, or empty.
  static std::string addressInFileText(const std::string& text);

 private:
  std::string address() const;
  std::string address_;
  EngineOrder order_;
};

class PreferredInputSources : public InputSources {
 public:
  PreferredInputSources(std::shared_ptr<IBusInputSources> ibus, std::shared_ptr<InputSources> fallback)
      : ibus_(std::move(ibus)), fallback_(std::move(fallback)) {}
  bool selectNext() override {
    if (ibus_ && ibus_->available()) return ibus_->selectNext();
    return fallback_ && fallback_->selectNext();
  }

 private:
  std::shared_ptr<IBusInputSources> ibus_;
  std::shared_ptr<InputSources> fallback_;
};

}  // namespace desktop
