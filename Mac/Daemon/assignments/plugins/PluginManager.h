#pragma once
// The application plug-in host's switch for plug-in profiles, as the per-device classes
// use it: plug-ins' application profiles are handled for all plug-ins, or for none. The
// process-wide instance is made on first use; tests install their own.

#include <memory>

class PluginManager {
 public:
  virtual ~PluginManager() = default;

  // The installed manager, or the agent's own (which only remembers the switch).
  static PluginManager& sharedInstance();
  // Replaces the process-wide manager (null goes back to the agent's own).
  static void install(std::shared_ptr<PluginManager> manager);

  // Turns the plug-ins' profile handling on or off, for all plug-ins.
  virtual void ProfilesEnabled(bool enabled) { enabled_ = enabled; }
  bool profilesEnabled() const { return enabled_; }

 private:
  bool enabled_ = false;
};
