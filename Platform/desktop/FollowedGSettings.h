#pragma once
// One GSettings schema read in this process and followed through its changed signal, which
// arrives on the run loop it is made with (a private GLib context pumped there). Only the keys named
// are followed; each is read once at the start, which makes the backend watch it.

#include <functional>
#include <string>
#include <vector>

#include "Platform/desktop/GlibContextPump.h"

typedef struct _GSettings GSettings;

class FollowedGSettings {
 public:
  // `changed` runs on `loop` (which outlives this) with the key's name after each change of
  // one of `keys`. The schema must be installed with every key (see gsettingsSchemaHasKey):
  // GSettings aborts otherwise.
  FollowedGSettings(runloop::RunLoop& loop, const std::string& schema, std::vector<std::string> keys,
                    std::function<void(const std::string& key)> changed);
  ~FollowedGSettings();
  FollowedGSettings(const FollowedGSettings&) = delete;
  FollowedGSettings& operator=(const FollowedGSettings&) = delete;

  bool boolean(const std::string& key) const;
  unsigned unsignedNumber(const std::string& key) const;

 private:
  void keyChanged(const char* key);

  GlibContextPump pump_;
  GSettings* settings_ = nullptr;
  std::vector<std::string> keys_;
  std::function<void(const std::string& key)> changed_;
};
