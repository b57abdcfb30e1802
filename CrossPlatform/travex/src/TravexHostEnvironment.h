#pragma once
// What the device peers of one computer work with besides the facade: the peer layer's
// host context, the user's defaults, the protected credential store and the password all
// computers of the system share. One per container context, registered by the program
// (the agent, or a test's computer) before the first device peer is made.

#include <functional>
#include <memory>
#include <string>

namespace corvane::orsolo {
class HostContext;
}
namespace defaults {
class UserDefaults;
}
namespace secrets {
class SecretStore;
}
namespace pointing {
class PointerControl;
}

namespace corvane::travex {

struct TravexHostEnvironment {
  // The setting of the shared password and its built-in value.
  static constexpr const char* kPasswordSettingKey = "TravexPeerPassword";
  static constexpr const char* kDefaultPassword = "c0rvan3t";

  orsolo::HostContext* layer = nullptr;
  defaults::UserDefaults* userDefaults = nullptr;
  secrets::SecretStore* secretStore = nullptr;
  // Held keys and pointer warps; nullptr without a desktop.
  pointing::PointerControl* pointer = nullptr;
  // The clipboard hint for a host the pointer moves to; empty: none.
  std::function<void(const std::string& hostId)> sendClipboardHint;

  // The setting's text, else the built-in value.
  std::string Password() const;
};

// The environment of the current container context; the container's registration error
// when the program registered none.
std::shared_ptr<TravexHostEnvironment> CurrentHostEnvironment();

}  // namespace corvane::travex
