#include "Mac/PreferencePane/Pages/Travex/QBTravexConfiguration.h"

#include "Mac/PreferencePane/Pages/AgentValues.h"

namespace prefpane {

namespace {

constexpr const char* kHostsInfos = "hostsinfos";
constexpr const char* kGlobalSettings = "global_settings";
constexpr const char* kBridges = "bridges";
constexpr const char* kTargetHostIndex = "target_host_index";
// The host's own flag for screens beyond the first: kept with the host's other keys.
constexpr const char* kDisableMultipleMonitor = "disable_travex_multiple_monitor";

bool truthOf(const plist::Value* value) { return agentvalues::flag(value).value_or(false); }

}  // namespace

QBTravexHost::QBTravexHost(plist::Dictionary info) : info_(std::move(info)) {
  hostIndex_ = agentvalues::integer(info_.get("host_index")).value_or(-1);
  status_ = agentvalues::integer(info_.get("status")).value_or(0);
  if (const std::string* name = agentvalues::string(&info_, "host_name")) hostName_ = *name;
  configured_ = truthOf(info_.get("configured"));
  disableTravexMultipleMonitor_ = truthOf(info_.get(kDisableMultipleMonitor));
}

const plist::Array& QBTravexHost::bridges() const {
  static const plist::Array none;
  const plist::Value* value = info_.get(kBridges);
  return value && value->isArray() ? *value->asArray() : none;
}

void QBTravexHost::removeBridgesTo(std::int64_t hostIndex) {
  plist::Value* value = info_.get(kBridges);
  if (!value || !value->isArray()) return;
  plist::Array kept;
  for (const plist::Value& bridge : *value->asArray()) {
    const plist::Dictionary* b = bridge.asDict();
    if (b && agentvalues::integer(b->get(kTargetHostIndex)) == hostIndex) continue;
    kept.push_back(bridge);
  }
  *value = std::move(kept);
}

void QBTravexHost::removeAllBridges() {
  if (info_.get(kBridges)) info_.set(kBridges, plist::Array{});
}

plist::Dictionary QBTravexHost::serialization() const {
  plist::Dictionary out = info_;
  out.set("configured", plist::Value(configured_));
  if (disableTravexMultipleMonitor_ || info_.get(kDisableMultipleMonitor))
    out.set(kDisableMultipleMonitor, plist::Value(disableTravexMultipleMonitor_));
  return out;
}

QBTravexConfiguration::QBTravexConfiguration(const plist::Dictionary& travexSettings) : settings_(travexSettings) {
  const plist::Value* hosts = settings_.get(kHostsInfos);
  if (!hosts || !hosts->isArray()) return;
  for (const plist::Value& host : *hosts->asArray())
    if (const plist::Dictionary* info = host.asDict()) hosts_.push_back(std::make_shared<QBTravexHost>(*info));
}

bool QBTravexConfiguration::enabled() const {
  const plist::Dictionary* global = agentvalues::dict(&settings_, kGlobalSettings);
  return global && truthOf(global->get("enabled"));
}

void QBTravexConfiguration::removeBridgesToAndFromHost(const QBTravexHost& host) {
  for (const auto& other : hosts_) {
    if (other.get() == &host) other->removeAllBridges();
    else other->removeBridgesTo(host.hostIndex());
  }
}

plist::Dictionary QBTravexConfiguration::serialization() const {
  plist::Dictionary out = settings_;
  if (!settings_.get(kHostsInfos) || !settings_.get(kHostsInfos)->isArray()) return out;
  plist::Array hosts;
  for (const auto& host : hosts_) hosts.push_back(plist::Value(host->serialization()));
  out.set(kHostsInfos, std::move(hosts));
  return out;
}

}  // namespace prefpane
