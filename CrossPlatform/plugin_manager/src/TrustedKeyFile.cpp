/*
 * Asks for a fresh verdict on the key file at each call and logs just the first refusal.
 */
#include "CrossPlatform/plugin_manager/src/TrustedKeyFile.h"

#include "CrossPlatform/plugin_manager/src/PluginLog.h"

TrustedKeyFile::TrustedKeyFile(std::string path, signature_check::KeyTrust trust)
    : path_(std::move(path)), trust_(std::move(trust)) {}

bool TrustedKeyFile::Usable() const {
  const bool usable = signature_check::isTrustedFile(path_, trust_);
  // The exchange lets one caller log even when calls overlap; the flag is never reset, so later
  // refusals stay silent.
  if (!usable && !refusalLogged_.exchange(true))
    PLUGIN_LOG(plugin_log::kPluginManagerImpl, 0,
               "Public key %s is not used: it, or a folder above it, is missing, a link, not root's or writable by "
               "others. No plugin is white-listed.",
               path_.c_str());
  return usable;
}
