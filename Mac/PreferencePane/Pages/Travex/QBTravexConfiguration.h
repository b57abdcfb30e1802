#pragma once
// The cross-computer configuration of a mouse, read from its "travexSettings" dictionary:
// the configuration holds one host per host channel, each host its screen bridges and its
// monitors. Every record keeps the dictionary it was read from; serialization() starts
// from that dictionary and overwrites only the keys the record models, so keys this
// window does not know travel back to the agent unchanged. A record built from no
// dictionary serializes to nothing (a bridge excepted: it writes its own keys).
// Main thread only.

#include <QPointF>
#include <QSizeF>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/plist/Value.h"

namespace prefpane {

class QBTravexBridge {
 public:
  QBTravexBridge() = default;
  explicit QBTravexBridge(plist::Dictionary info);

  const std::string& edge() const { return edge_; }  // "left", "right", "top" or "bottom"
  void setEdge(std::string edge) { edge_ = std::move(edge); }
  bool interpolated() const { return interpolated_; }
  void setInterpolated(bool interpolated) { interpolated_ = interpolated; }
  double offsetStart() const { return offsetStart_; }
  void setOffsetStart(double v) { offsetStart_ = v; }
  double offsetStartPercent() const { return offsetStartPercent_; }
  void setOffsetStartPercent(double v) { offsetStartPercent_ = v; }
  double offsetEnd() const { return offsetEnd_; }
  void setOffsetEnd(double v) { offsetEnd_ = v; }
  double offsetEndPercent() const { return offsetEndPercent_; }
  void setOffsetEndPercent(double v) { offsetEndPercent_ = v; }
  std::int64_t targetHostIndex() const { return targetHostIndex_; }
  void setTargetHostIndex(std::int64_t index) { targetHostIndex_ = index; }

  plist::Dictionary serialization() const;

 private:
  std::optional<plist::Dictionary> original_;
  std::string edge_;
  bool interpolated_ = false;
  double offsetStart_ = 0, offsetStartPercent_ = 0, offsetEnd_ = 0, offsetEndPercent_ = 0;
  std::int64_t targetHostIndex_ = 0;
};

class QBTravexMonitor {
 public:
  QBTravexMonitor() = default;
  explicit QBTravexMonitor(plist::Dictionary info);

  QPointF workOffset() const { return workOffset_; }
  void setWorkOffset(QPointF offset) { workOffset_ = offset; }
  QSizeF screenSize() const { return screenSize_; }
  void setScreenSize(QSizeF size) { screenSize_ = size; }

  std::optional<plist::Dictionary> serialization() const;

 private:
  std::optional<plist::Dictionary> original_;
  QPointF workOffset_;
  QSizeF screenSize_{0, 0};
};

using TravexBridgeList = std::vector<std::shared_ptr<QBTravexBridge>>;
using TravexMonitorList = std::vector<std::shared_ptr<QBTravexMonitor>>;

class QBTravexHost {
 public:
  QBTravexHost() = default;
  explicit QBTravexHost(plist::Dictionary info);

  std::int64_t hostIndex() const { return hostIndex_; }
  void setHostIndex(std::int64_t index) { hostIndex_ = index; }
  std::int64_t status() const { return status_; }  // non-zero: a computer is paired in the slot
  void setStatus(std::int64_t status) { status_ = status; }
  // Empty when the record has none.
  const std::string& hostName() const { return hostName_ ? *hostName_ : empty(); }
  void setHostName(std::string name) { hostName_ = std::move(name); }
  const std::string& hostId() const { return hostId_ ? *hostId_ : empty(); }
  void setHostId(std::string id) { hostId_ = std::move(id); }
  const std::string& busType() const { return busType_ ? *busType_ : empty(); }
  void setBusType(std::string type) { busType_ = std::move(type); }
  const std::string& osType() const { return osType_ ? *osType_ : empty(); }
  void setOsType(std::string type) { osType_ = std::move(type); }
  // major.minor.patch, a missing part as empty text.
  const std::string& osVersion() const { return osVersion_; }
  void setOsVersion(std::string version) { osVersion_ = std::move(version); }
  bool configured() const { return configured_; }
  void setConfigured(bool configured) { configured_ = configured; }
  bool disableTravexMultipleMonitor() const { return disableTravexMultipleMonitor_; }
  void setDisableTravexMultipleMonitor(bool disable) { disableTravexMultipleMonitor_ = disable; }
  bool connected() const { return connected_; }  // not stored: set from the agent's reports
  void setConnected(bool connected) { connected_ = connected; }
  std::int64_t revision() const { return revision_; }
  void setRevision(std::int64_t revision) { revision_ = revision; }
  double topEdgeThreshold() const { return topEdgeThreshold_; }
  void setTopEdgeThreshold(double v) { topEdgeThreshold_ = v; }
  double leftEdgeThreshold() const { return leftEdgeThreshold_; }
  void setLeftEdgeThreshold(double v) { leftEdgeThreshold_ = v; }
  double rightEdgeThreshold() const { return rightEdgeThreshold_; }
  void setRightEdgeThreshold(double v) { rightEdgeThreshold_ = v; }
  double bottomEdgeThreshold() const { return bottomEdgeThreshold_; }
  void setBottomEdgeThreshold(double v) { bottomEdgeThreshold_ = v; }
  QSizeF desktopWorkArea() const { return desktopWorkArea_; }
  void setDesktopWorkArea(QSizeF size) { desktopWorkArea_ = size; }
  QPointF topLeftCoordinate() const { return topLeftCoordinate_; }
  void setTopLeftCoordinate(QPointF point) { topLeftCoordinate_ = point; }

  const TravexBridgeList& bridges() const { return bridges_; }
  void setBridges(TravexBridgeList bridges) { bridges_ = std::move(bridges); }
  const TravexMonitorList& monitors() const { return monitors_; }
  void setMonitors(TravexMonitorList monitors) { monitors_ = std::move(monitors); }

  // The first bridge, in list order, towards that host index or on that side.
  std::shared_ptr<QBTravexBridge> findBridgeToHostIndex(std::int64_t hostIndex) const;
  std::shared_ptr<QBTravexBridge> findBridgeToHostOnSide(const std::string& side) const;
  // Removes that very bridge record; false when the host does not hold it.
  bool removeBridge(const std::shared_ptr<QBTravexBridge>& bridge);
  bool removeAllBridges();
  // Appends an interpolated bridge with zero offsets; an existing one is not looked for.
  bool addBridgeFromSide(const std::string& side, const QBTravexHost& target);
  // Both hosts have a bridge towards each other.
  bool isConnectedTo(const QBTravexHost& other) const;

  std::optional<plist::Dictionary> serialization() const;

 private:
  static const std::string& empty();

  std::optional<plist::Dictionary> original_;
  std::int64_t hostIndex_ = 0;
  std::int64_t status_ = 0;
  std::optional<std::string> hostName_, hostId_, busType_, osType_;
  std::string osVersion_;
  bool configured_ = false;
  bool disableTravexMultipleMonitor_ = false;
  bool connected_ = false;
  std::int64_t revision_ = 0;
  double topEdgeThreshold_ = 0, leftEdgeThreshold_ = 0, rightEdgeThreshold_ = 0, bottomEdgeThreshold_ = 0;
  QSizeF desktopWorkArea_{0, 0};
  QPointF topLeftCoordinate_;
  TravexBridgeList bridges_;
  TravexMonitorList monitors_;
};

class QBTravexConfiguration {
 public:
  QBTravexConfiguration() = default;  // no dictionary: serializes to nothing
  explicit QBTravexConfiguration(plist::Dictionary travexSettings);

  std::int64_t created() const { return created_; }
  void setCreated(std::int64_t created) { created_ = created; }
  std::int64_t updated() const { return updated_; }
  void setUpdated(std::int64_t updated) { updated_ = updated; }
  std::int64_t currentHostIndex() const { return currentHostIndex_; }
  void setCurrentHostIndex(std::int64_t index) { currentHostIndex_ = index; }
  std::uint32_t deviceId() const { return deviceId_; }
  void setDeviceId(std::uint32_t id) { deviceId_ = id; }
  std::uint32_t unitId() const { return unitId_; }
  void setUnitId(std::uint32_t id) { unitId_ = id; }
  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  const std::string& firmwareVersion() const { return firmwareVersion_ ? *firmwareVersion_ : empty(); }
  void setFirmwareVersion(std::string version) { firmwareVersion_ = std::move(version); }
  const std::string& version() const { return version_ ? *version_ : empty(); }
  void setVersion(std::string version) { version_ = std::move(version); }
  const std::vector<std::shared_ptr<QBTravexHost>>& hosts() const { return hosts_; }
  void setHosts(std::vector<std::shared_ptr<QBTravexHost>> hosts) { hosts_ = std::move(hosts); }

  // Hosts with a computer paired (non-zero status) that are configured.
  int numberOfPairedConfiguredHosts() const;
  // At most one bridge each way between the two hosts.
  bool removeBridgesBetweenHostAndHost(QBTravexHost& a, QBTravexHost& b);
  // All of the host's bridges and, of every host, the first bridge towards it.
  bool removeBridgesToAndFromHost(QBTravexHost& host);

  // "updated" is written as the time of the call (seconds since 1970), or as the given time.
  std::optional<plist::Dictionary> serialization() const;
  std::optional<plist::Dictionary> serialization(std::uint64_t nowSeconds) const;

 private:
  static const std::string& empty();

  std::optional<plist::Dictionary> original_;
  std::int64_t created_ = 0, updated_ = 0, currentHostIndex_ = 0;
  std::uint32_t deviceId_ = 0, unitId_ = 0;
  bool enabled_ = false;
  std::optional<std::string> firmwareVersion_, version_;
  std::vector<std::shared_ptr<QBTravexHost>> hosts_;
};

}  // namespace prefpane
