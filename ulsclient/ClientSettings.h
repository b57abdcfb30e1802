#pragma once
// The client's settings, from the machine's configuration file (root's, not writable by
// anyone else; /etc/corvane/ulsclient.conf once installed): one "key=value" a line, "#"
// starts a comment.
//
//   host    the analytics host, without scheme or path ("analytics.corvane.example")
//   secret  the analytics shared secret, only ever an input of the "auth" digest
//   swid    the software id of the client's device requests, 1-15 (15 by default), apart
//           from the ids the agent uses so that each tells its answers apart
//

#include <cstdint>
#include <string>

namespace uls {

// Where the package installs the settings.
inline constexpr const char* kSettingsFile = "/etc/corvane/ulsclient.conf";

struct ClientSettings {
  std::string host;
  std::string secret;
  std::uint32_t swid = 15;
  std::string caFile;  // empty: the system's store
};

// The settings of `path`; defaults (no host, no secret) when the file is missing, cannot
// be read, is not root's or may be written by others; `problem` then says why.
ClientSettings readClientSettings(const std::string& path, bool mustBeRoots, std::string* problem = nullptr);

// The installed file's settings.
ClientSettings installedClientSettings();

}  // namespace uls
