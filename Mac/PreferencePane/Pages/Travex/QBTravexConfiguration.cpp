#include "Mac/PreferencePane/Pages/Travex/QBTravexConfiguration.h"

#include <algorithm>
#include <chrono>
#include <iterator>

#include "Mac/PaneLog/PaneLog.h"

namespace prefpane {

namespace {

constexpr const char* kTag = "QBPModels";
constexpr const char* kHostsInfos = "hostsinfos";
constexpr const char* kGlobalSettings = "global_settings";
constexpr const char* kBridges = "bridges";
constexpr const char* kMonitors = "monitors";

// Lenient reads: a missing or unreadable value is 0, NO or no text.
std::int64_t readInteger(const plist::Dictionary& d, const char* key) {
  const plist::Value* v = d.get(key);
  return v ? v->readInteger().value_or(0) : 0;
}
std::int32_t readInt(const plist::Dictionary& d, const char* key) {
  return static_cast<std::int32_t>(readInteger(d, key));
}
std::uint32_t readUnsigned32(const plist::Dictionary& d, const char* key) {
  const plist::Value* v = d.get(key);
  if (v && v->isUnsignedInteger()) return static_cast<std::uint32_t>(*v->asUInt64());
  return static_cast<std::uint32_t>(readInteger(d, key));
}
double readFloat(const plist::Dictionary& d, const char* key) {
  const plist::Value* v = d.get(key);
  if (!v) return 0;
  if (auto real = v->asReal()) return static_cast<float>(*real);
  if (auto b = v->asBool()) return *b ? 1.0 : 0.0;
  return 0;
}
bool readFlag(const plist::Dictionary& d, const char* key) {
  const plist::Value* v = d.get(key);
  return v && v->readBool().value_or(false);
}
std::optional<std::string> readString(const plist::Dictionary& d, const char* key) {
  const plist::Value* v = d.get(key);
  if (const std::string* s = v ? v->asString() : nullptr) return *s;
  return std::nullopt;
}
void writeString(plist::Dictionary& d, const char* key, const std::optional<std::string>& s) {
  if (s) d.set(key, plist::Value(*s));
}
std::vector<std::string> splitAtDots(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = text.find('.', start);
    parts.push_back(text.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
    if (dot == std::string::npos) return parts;
    start = dot + 1;
  }
}
template <typename Record>
std::vector<std::shared_ptr<Record>> readList(const plist::Dictionary& d, const char* key) {
  std::vector<std::shared_ptr<Record>> out;
  if (const plist::Array* list = d.getArray(key))
    for (const plist::Value& element : *list)
      out.push_back(std::make_shared<Record>(element.asDict() ? *element.asDict() : plist::Dictionary{}));
  return out;
}

}  // namespace

// Bridges.

QBTravexBridge::QBTravexBridge(plist::Dictionary info) : original_(std::move(info)) {
  const plist::Dictionary& d = *original_;
  edge_ = readString(d, "edge").value_or("");
  interpolated_ = readFlag(d, "interpolated");
  offsetEnd_ = readFloat(d, "offset_end");
  offsetEndPercent_ = readFloat(d, "offset_end_percent");
  offsetStart_ = readFloat(d, "offset_start");
  offsetStartPercent_ = readFloat(d, "offset_start_percent");
  targetHostIndex_ = readInteger(d, "target_host_index");
}

plist::Dictionary QBTravexBridge::serialization() const {
  plist::Dictionary out = original_ ? *original_ : plist::Dictionary{};
  out.set("edge", plist::Value(edge_));
  out.set("interpolated", plist::Value(interpolated_ ? 1 : 0));
  out.set("offset_end", plist::Value(offsetEnd_));
  out.set("offset_end_percent", plist::Value(offsetEndPercent_));
  out.set("offset_start", plist::Value(offsetStart_));
  out.set("offset_start_percent", plist::Value(offsetStartPercent_));
  out.set("target_host_index", plist::Value(targetHostIndex_));
  return out;
}

// Monitors.

QBTravexMonitor::QBTravexMonitor(plist::Dictionary info) : original_(std::move(info)) {
  const plist::Dictionary& d = *original_;
  workOffset_ = QPointF(readFloat(d, "work_offset_x"), readFloat(d, "work_offset_y"));
  screenSize_ = QSizeF(readFloat(d, "width"), readFloat(d, "height"));
}

std::optional<plist::Dictionary> QBTravexMonitor::serialization() const {
  if (!original_) return std::nullopt;
  plist::Dictionary out = *original_;
  out.set("work_offset_x", plist::Value(workOffset_.x()));
  out.set("work_offset_y", plist::Value(workOffset_.y()));
  out.set("width", plist::Value(screenSize_.width()));
  out.set("height", plist::Value(screenSize_.height()));
  return out;
}

// Hosts.

const std::string& QBTravexHost::empty() {
  static const std::string none;
  return none;
}

QBTravexHost::QBTravexHost(plist::Dictionary info) : original_(std::move(info)) {
  const plist::Dictionary& d = *original_;
  topEdgeThreshold_ = readFloat(d, "top_edge_threshold");
  leftEdgeThreshold_ = readFloat(d, "left_edge_threshold");
  rightEdgeThreshold_ = readFloat(d, "right_edge_threshold");
  bottomEdgeThreshold_ = readFloat(d, "bottom_edge_threshold");
  bridges_ = readList<QBTravexBridge>(d, kBridges);
  busType_ = readString(d, "bus_type");
  desktopWorkArea_ = QSizeF(readFloat(d, "desktop_workarea_width"), readFloat(d, "desktop_workarea_height"));
  disableTravexMultipleMonitor_ = readFlag(d, "disable_travex_multiple_monitor");
  hostIndex_ = readInt(d, "host_index");
  hostName_ = readString(d, "host_name");
  hostId_ = readString(d, "host_id");
  monitors_ = readList<QBTravexMonitor>(d, kMonitors);
  osVersion_ = readString(d, "os_major_version").value_or("") + "." + readString(d, "os_minor_version").value_or("") +
               "." + readString(d, "os_patch_version").value_or("");
  osType_ = readString(d, "os_type");
  status_ = readInt(d, "status");
  configured_ = readFlag(d, "configured");
  topLeftCoordinate_ = QPointF(readFloat(d, "topleft_coordinate_x"), readFloat(d, "topleft_coordinate_y"));
  revision_ = readInteger(d, "revision");
}

std::optional<plist::Dictionary> QBTravexHost::serialization() const {
  if (!original_) return std::nullopt;
  plist::Dictionary out = *original_;
  out.set("top_edge_threshold", plist::Value(topEdgeThreshold_));
  out.set("left_edge_threshold", plist::Value(leftEdgeThreshold_));
  out.set("right_edge_threshold", plist::Value(rightEdgeThreshold_));
  out.set("bottom_edge_threshold", plist::Value(bottomEdgeThreshold_));
  plist::Array bridges;
  for (const auto& bridge : bridges_) bridges.push_back(plist::Value(bridge->serialization()));
  out.set(kBridges, std::move(bridges));
  writeString(out, "bus_type", busType_);
  out.set("desktop_workarea_width", plist::Value(desktopWorkArea_.width()));
  out.set("desktop_workarea_height", plist::Value(desktopWorkArea_.height()));
  out.set("disable_travex_multiple_monitor", plist::Value(disableTravexMultipleMonitor_ ? 1 : 0));
  out.set("host_index", plist::Value(hostIndex_));
  writeString(out, "host_name", hostName_);
  writeString(out, "host_id", hostId_);
  plist::Array monitors;
  for (const auto& monitor : monitors_)
    if (auto m = monitor->serialization()) monitors.push_back(plist::Value(std::move(*m)));
  out.set(kMonitors, std::move(monitors));
  static constexpr const char* kOsParts[] = {"os_major_version", "os_minor_version", "os_patch_version"};
  const std::vector<std::string> parts = splitAtDots(osVersion_);
  for (std::size_t i = 0; i < parts.size() && i < std::size(kOsParts); ++i) out.set(kOsParts[i], plist::Value(parts[i]));
  writeString(out, "os_type", osType_);
  out.set("status", plist::Value(status_));
  out.set("configured", plist::Value(configured_));
  out.set("topleft_coordinate_x", plist::Value(topLeftCoordinate_.x()));
  out.set("topleft_coordinate_y", plist::Value(topLeftCoordinate_.y()));
  return out;
}

std::shared_ptr<QBTravexBridge> QBTravexHost::findBridgeToHostIndex(std::int64_t hostIndex) const {
  for (const auto& bridge : bridges_)
    if (bridge->targetHostIndex() == hostIndex) return bridge;
  return nullptr;
}

std::shared_ptr<QBTravexBridge> QBTravexHost::findBridgeToHostOnSide(const std::string& side) const {
  for (const auto& bridge : bridges_)
    if (bridge->edge() == side) return bridge;
  return nullptr;
}

bool QBTravexHost::removeBridge(const std::shared_ptr<QBTravexBridge>& bridge) {
  TravexBridgeList copy = bridges_;
  const auto it = std::find(copy.begin(), copy.end(), bridge);
  if (it == copy.end()) return false;
  paneLog(kTag, 3, "[QBTravexHost removeBridge] host: %s bridge to index: %d", hostName().c_str(),
          static_cast<int>(bridge->targetHostIndex()));
  copy.erase(it);
  bridges_ = std::move(copy);
  return true;
}

bool QBTravexHost::removeAllBridges() {
  if (bridges_.empty()) return false;
  bridges_ = {};
  return true;
}

bool QBTravexHost::addBridgeFromSide(const std::string& side, const QBTravexHost& target) {
  TravexBridgeList copy = bridges_;
  auto bridge = std::make_shared<QBTravexBridge>(plist::Dictionary{{"edge", plist::Value(side)},
                                                                   {"interpolated", plist::Value(true)},
                                                                   {"offset_end", plist::Value(0.0)},
                                                                   {"offset_end_percent", plist::Value(0.0)},
                                                                   {"offset_start", plist::Value(0.0)},
                                                                   {"offset_start_percent", plist::Value(0.0)},
                                                                   {"target_host_index", plist::Value(target.hostIndex())}});
  paneLog(kTag, 3, "[QBTravexHost (%s) addBridgeFromSide: %s toHost: %s (%d)]", hostName().c_str(), side.c_str(),
          target.hostName().c_str(), static_cast<int>(target.hostIndex()));
  copy.push_back(std::move(bridge));
  bridges_ = std::move(copy);
  return true;
}

bool QBTravexHost::isConnectedTo(const QBTravexHost& other) const {
  return findBridgeToHostIndex(other.hostIndex()) && other.findBridgeToHostIndex(hostIndex());
}

// The configuration.

const std::string& QBTravexConfiguration::empty() {
  static const std::string none;
  return none;
}

QBTravexConfiguration::QBTravexConfiguration(plist::Dictionary travexSettings) : original_(std::move(travexSettings)) {
  const plist::Dictionary& d = *original_;
  created_ = readInt(d, "created");
  currentHostIndex_ = readInt(d, "current_host");
  deviceId_ = readUnsigned32(d, "device_id");
  if (const plist::Dictionary* global = d.getDict(kGlobalSettings)) enabled_ = readFlag(*global, "enabled");
  firmwareVersion_ = readString(d, "fw_version");
  hosts_ = readList<QBTravexHost>(d, kHostsInfos);
  unitId_ = readUnsigned32(d, "unit_id");
  updated_ = readInt(d, "updated");
  version_ = readString(d, "version");
}

int QBTravexConfiguration::numberOfPairedConfiguredHosts() const {
  int count = 0;
  for (const auto& host : hosts_)
    if (host->status() != 0 && host->configured()) ++count;
  return count;
}

bool QBTravexConfiguration::removeBridgesBetweenHostAndHost(QBTravexHost& a, QBTravexHost& b) {
  paneLog(kTag, 3, "[QBTravexConfiguration removeBridgesBetweenHost: %s andHost: %s]", a.hostName().c_str(),
          b.hostName().c_str());
  bool removed = false;
  if (auto bridge = a.findBridgeToHostIndex(b.hostIndex())) removed = a.removeBridge(bridge);
  if (auto bridge = b.findBridgeToHostIndex(a.hostIndex())) {
    b.removeBridge(bridge);
    return true;
  }
  return removed;
}

bool QBTravexConfiguration::removeBridgesToAndFromHost(QBTravexHost& host) {
  bool removed = host.removeAllBridges();
  for (const auto& other : hosts_)
    if (auto bridge = other->findBridgeToHostIndex(host.hostIndex())) removed = other->removeBridge(bridge) || removed;
  return removed;
}

std::optional<plist::Dictionary> QBTravexConfiguration::serialization() const {
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
  return serialization(static_cast<std::uint64_t>(now.count()));
}

std::optional<plist::Dictionary> QBTravexConfiguration::serialization(std::uint64_t nowSeconds) const {
  if (!original_) return std::nullopt;
  plist::Dictionary out = *original_;
  out.set("current_host", plist::Value(currentHostIndex_));
  out.set("device_id", plist::Value(deviceId_));
  if (plist::Value* global = out.get(kGlobalSettings); global && global->isDict())
    global->set("enabled", plist::Value(enabled_ ? 1 : 0));
  writeString(out, "fw_version", firmwareVersion_);
  plist::Array hosts;
  for (const auto& host : hosts_)
    if (auto h = host->serialization()) hosts.push_back(plist::Value(std::move(*h)));
  out.set(kHostsInfos, std::move(hosts));
  out.set("unit_id", plist::Value(unitId_));
  out.set("updated", plist::Value(nowSeconds));
  writeString(out, "version", version_);
  return out;
}

}  // namespace prefpane
