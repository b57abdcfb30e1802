#pragma once
// Where the system gesture sync reads and writes the system's pointer preferences, by the
// system's own key names. The agent's source (DesktopPreferenceSource) keeps the page-swipe
// preference in the agent's own defaults and announces its changes on the session bus, reads
// natural scrolling and left-handed buttons as the desktop layer serves them, and the others
// from the desktop's GSettings where a matching key exists; tests hand in a dictionary.
#include <optional>
#include <string>

#include "Platform/plist/Value.h"

namespace ipc {
class NotificationCenter;
}
namespace defaults {
class UserDefaults;
}
namespace runloop {
class RunLoop;
}

namespace touch {

class SystemPreferenceSource {
 public:
  virtual ~SystemPreferenceSource() = default;
  // The value of a key; nullopt when the system keeps none.
  virtual std::optional<plist::Value> read(const std::string& key) = 0;
  // Writes a key and announces the change.
  virtual void write(const std::string& key, bool value) = 0;
};

// Preferences that keep nothing: no key has a value, writes go nowhere (a program without
// the desktop's, such as a test's).
class NoSystemPreferences final : public SystemPreferenceSource {
 public:
  std::optional<plist::Value> read(const std::string&) override { return std::nullopt; }
  void write(const std::string&, bool) override {}
};

class DesktopPreferenceSource final : public SystemPreferenceSource {
 public:
  // `defaults` holds the page-swipe preference; `notifications` (may be null) carries
  // its change notification; the desktop's settings are read on `loop`, the one this is
  // used on. All outlive the source.
  DesktopPreferenceSource(defaults::UserDefaults& defaults, ipc::NotificationCenter* notifications,
                          runloop::RunLoop& loop);
  std::optional<plist::Value> read(const std::string& key) override;
  void write(const std::string& key, bool value) override;

  // The GSettings schema and key that stand for a system key; nullopt without one.
  struct GSettingsKey {
    const char* schema;
    const char* key;
  };
  static std::optional<GSettingsKey> gsettingsKeyFor(const std::string& key);

 private:
  defaults::UserDefaults& defaults_;
  ipc::NotificationCenter* notifications_;
  runloop::RunLoop& loop_;
};

}  // namespace touch
