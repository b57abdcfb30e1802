#pragma once
// The cross-computer configuration of a mouse, read from its "travexSettings" dictionary:
// the feature's global settings and one host per host channel. The hosts are objects the
// arrangement editor and the mouse page change; serialization() writes their state back
// into a dictionary of the same form, keeping every key it does not know.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/plist/Value.h"

namespace prefpane {

class QBTravexHost {
 public:
  explicit QBTravexHost(plist::Dictionary info);

  std::int64_t hostIndex() const { return hostIndex_; }
  std::int64_t status() const { return status_; }  // 1: paired
  const std::string& hostName() const { return hostName_; }
  bool configured() const { return configured_; }
  void setConfigured(bool configured) { configured_ = configured; }
  bool disableTravexMultipleMonitor() const { return disableTravexMultipleMonitor_; }
  void setDisableTravexMultipleMonitor(bool disable) { disableTravexMultipleMonitor_ = disable; }
  bool connected() const { return connected_; }
  void setConnected(bool connected) { connected_ = connected; }
  // The host's screen bridges: {"target_host_index", "edge"}.
  const plist::Array& bridges() const;
  void removeBridgesTo(std::int64_t hostIndex);
  void removeAllBridges();

  plist::Dictionary serialization() const;

 private:
  plist::Dictionary info_;
  std::int64_t hostIndex_ = -1;
  std::int64_t status_ = 0;
  std::string hostName_;
  bool configured_ = false;
  bool disableTravexMultipleMonitor_ = false;
  bool connected_ = false;
};

class QBTravexConfiguration {
 public:
  // initWithDictionary: a malformed part reads as absent (no hosts, feature off).
  explicit QBTravexConfiguration(const plist::Dictionary& travexSettings);

  bool enabled() const;
  const std::vector<std::shared_ptr<QBTravexHost>>& hosts() const { return hosts_; }
  // Drops the host's own bridges and every other host's bridge towards it.
  void removeBridgesToAndFromHost(const QBTravexHost& host);
  plist::Dictionary serialization() const;

 private:
  plist::Dictionary settings_;
  std::vector<std::shared_ptr<QBTravexHost>> hosts_;
};

}  // namespace prefpane
