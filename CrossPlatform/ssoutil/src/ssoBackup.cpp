#include "CrossPlatform/ssoutil/src/ssoBackup.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>

#include "CrossPlatform/xlog/src/xlog.h"

#define SSO_BACKUP_TRACE(...) XLOG_NAMESPACE::xTrace2a("SsoBackup", 2, __PRETTY_FUNCTION__, __VA_ARGS__)

namespace corv::ssoUtil {
namespace {

struct EventName {
  std::uint32_t value;
  const char* name;
};

constexpr EventName kBackupEventNames[] = {
    {ssoBackup::manualBackup, "manualBackup"},
    {ssoBackup::accountVerification, "accountVerification"},
    {ssoBackup::userInterfaceClosed, "userInterfaceClosed"},
    {ssoBackup::deviceSelector, "deviceSelector"},
    {ssoBackup::userInterfaceBackupPage, "userInterfaceBackupPage"},
    {ssoBackup::settingsChange, "settingsChange"},
    {ssoBackup::timeout, "timeout"},
};

constexpr EventName kRestoreEventNames[] = {
    {ssoBackup::perDeviceByPath, "perDeviceByPath"},
    {ssoBackup::perDeviceMostRecent, "perDeviceMostRecent"},
    {ssoBackup::perDeviceCompatible, "perDeviceCompatible"},
    {ssoBackup::allDeviceCompatible, "allDeviceCompatible"},
};

template <std::size_t N>
std::string nameOf(const EventName (&names)[N], std::uint32_t value) {
  for (const EventName& entry : names) {
    if (entry.value == value) return entry.name;
  }
  return {};
}

std::string hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%x", value);
  return text;
}

std::string withoutLeadingSlash(const std::string& path) { return path.starts_with("/") ? path.substr(1) : path; }

const ssoBackup::result kUnknownEvent{600, "SSB001 Unknown event type", 0, {}};
const ssoBackup::result kNoSettingsInterface{600, "SSB005 No settings interface", 0, {}};
const ssoBackup::result kNoCidpInterface{600, "SSB006 No cidp interface", 0, {}};
const ssoBackup::result kNoSsodataInterface{600, "SSB007 No ssodata interface", 0, {}};

ssoBackup::result fromClient(std::int32_t code, const std::string& message) { return {code, message, 0, {}}; }

}  // namespace

ssoBackup::ssoBackup() : ssoBackup(Environment{}) {}

ssoBackup::ssoBackup(Environment env) : environment(std::move(env)) { obtainMachineName(true); }

ssoBackup::~ssoBackup() {
  std::map<DeviceKey, std::unique_ptr<timerOneShot>> timers;
  {
    std::lock_guard lock(timersLock);
    timers.swap(changesPendingTimers);
  }
  timers.clear();
}

void ssoBackup::registerInterface(sso::cidp* identity) {
  std::lock_guard lock(interfacesLock);
  identityClient_ = identity;
}
void ssoBackup::registerInterface(sso::ssodata* data) {
  std::lock_guard lock(interfacesLock);
  dataClient_ = data;
}
void ssoBackup::registerInterface(setting_interface* provider) {
  std::lock_guard lock(interfacesLock);
  settingsProvider_ = provider;
}
sso::cidp* ssoBackup::identityClient() {
  std::lock_guard lock(interfacesLock);
  return identityClient_;
}
sso::ssodata* ssoBackup::dataClient() {
  std::lock_guard lock(interfacesLock);
  return dataClient_;
}
ssoBackup::setting_interface* ssoBackup::settingsProvider() {
  std::lock_guard lock(interfacesLock);
  return settingsProvider_;
}

std::string ssoBackup::getEventName(BackupEvent event) { return nameOf(kBackupEventNames, event); }
std::string ssoBackup::getRestoreEventName(RestoreEvent event) { return nameOf(kRestoreEventNames, event); }

// ---------------------------------------------------------------------------------------
// Backups

void ssoBackup::handleEvent(BackupEvent event, const std::string& computerId, std::uint32_t productId,
                            std::uint32_t unitId, completion done) {
  const std::string name = getEventName(event);
  switch (event) {
    case userInterfaceClosed:
    case deviceSelector:
    case userInterfaceBackupPage:
      flushPendingChanges(done);
      SSO_BACKUP_TRACE("%s end", name.c_str());
      return;
    case settingsChange:
      armChangesPendingTimer(computerId, productId, unitId, done);
      SSO_BACKUP_TRACE("%s end", name.c_str());
      return;
    case manualBackup:
      cancelPendingChange(productId, unitId, "Manual Backup");
      break;
    case accountVerification:
      cancelPendingChange(productId, unitId, "Account Verification");
      break;
    case timeout:
      break;
    default:
      done(kUnknownEvent);
      return;
  }

  setting_interface* provider = settingsProvider();
  if (provider == nullptr) {
    SSO_BACKUP_TRACE("no settings interface");
    done(kNoSettingsInterface);
    return;
  }
  const std::string path = generateBackupPath(computerId, productId, unitId);
  const std::string settings = provider->getPackagedSettings(productId, unitId);
  if (event == timeout) {
    const std::string snapshot = provider->readSnapshot(productId, unitId);
    if (!snapshot.empty() && provider->settingsMatch(productId, settings, snapshot)) {
      SSO_BACKUP_TRACE("settings match snapshot, not backing up");
      done({0, "SSB008 Settings match snapshot", 0, {}});
      return;
    }
  }
  doBackup(path, settings, productId, unitId, done);
  SSO_BACKUP_TRACE("%s end", name.c_str());
}

void ssoBackup::flushPendingChanges(completion done) {
  bool flushed = false;
  {
    std::lock_guard lock(timersLock);
    for (auto& [device, timer] : changesPendingTimers) flushed = timer->cancel("flush") || flushed;
  }
  if (flushed) {
    SSO_BACKUP_TRACE("flushed the changes pending timer");
    done({200, {}, 0, {}});
  } else {
    SSO_BACKUP_TRACE("no changes pending, not backing up");
    done({0, "SSB002 No changes pending", 0, {}});
  }
}

void ssoBackup::armChangesPendingTimer(const std::string& computerId, std::uint32_t productId, std::uint32_t unitId,
                                       completion done) {
  SSO_BACKUP_TRACE("changes pending timer set begin");
  auto fired = [this, computerId, productId, unitId, done](const std::string& reason) {
    SSO_BACKUP_TRACE("changes pending timer fire begin: %s", reason.c_str());
    if (reason.empty() || reason == "flush") {
      handleEvent(timeout, computerId, productId, unitId, done);
    } else {
      done({0, "SSB004 " + reason, 0, {}});
    }
  };
  std::lock_guard lock(timersLock);
  auto& timer = changesPendingTimers[{productId, unitId}];
  if (!timer) timer = std::make_unique<timerOneShot>(*environment.timerClock);
  timer->set(environment.changesPendingSeconds, "Timer extended", fired);
}

void ssoBackup::cancelPendingChange(std::uint32_t productId, std::uint32_t unitId, const std::string& reason) {
  std::lock_guard lock(timersLock);
  const auto found = changesPendingTimers.find({productId, unitId});
  if (found != changesPendingTimers.end()) found->second->cancel(reason);
}

void ssoBackup::doBackup(const std::string& path, const std::string& settings, std::uint32_t productId,
                         std::uint32_t unitId, completion done) {
  if (settings.empty()) {
    SSO_BACKUP_TRACE("empty backup");
    done({500, "SSB500 Backup corrupted", 0, {}});
    return;
  }
  withDataAccess(done, [this, path, settings, productId, unitId, done](sso::ssodata& data,
                                                                      const sso::ssodata::token& dataToken) {
    data.store(dataToken, path, settings, [this, dataToken, path, settings, productId, unitId,
                                           done](const sso::ssodata::result& stored) {
      if (stored.code == 200) {
        // Only an upload the service took becomes the snapshot: a failed one is retried.
        if (setting_interface* provider = settingsProvider()) provider->writeSnapshot(productId, unitId, settings);
        const std::string computer = getElementFromPath(path, 2);
        doCleanup(dataToken, generateDeletePath(computer, productId, unitId), path, done);
      }
      done(fromClient(stored.code, stored.message));
    });
  });
}

void ssoBackup::withDataAccess(const completion& done, data_access next) {
  sso::cidp* identity = identityClient();
  if (identity == nullptr) {
    SSO_BACKUP_TRACE("no cidp interface");
    done(kNoCidpInterface);
    return;
  }
  identity->get_id([this, done, next](const sso::cidp::result& idResult, const sso::cidp::token& idToken) {
    sso::ssodata* data = dataClient();
    if (data == nullptr) {
      SSO_BACKUP_TRACE("no ssodata interface");
      done(kNoSsodataInterface);
      return;
    }
    if (idResult.code != 200) {
      done(fromClient(idResult.code, idResult.message));
      return;
    }
    next(*data, sso::ssodata::token(idToken.id_token, idToken.access_token));
  });
}

void ssoBackup::doCleanup(const sso::ssodata::token& dataToken, const std::string& pattern,
                          const std::string& current, completion done) {
  sso::ssodata* data = dataClient();
  if (data == nullptr) return;
  const std::uint32_t keep = backupsToKeep;
  data->delete_if(
      dataToken, pattern,
      [keep, current](const std::vector<std::string>& listed) { return oldPaths(listed, keep, current); },
      [done](const sso::ssodata::result& cleaned) { done(fromClient(cleaned.code, cleaned.message)); });
}

// ---------------------------------------------------------------------------------------
// Restores

void ssoBackup::handleRestoreEvent(RestoreEvent event, const std::string& token, const std::string& path,
                                   const std::string& computerId, std::uint32_t productId, std::uint32_t unitId,
                                   completion done) {
  switch (event) {
    case perDeviceByPath:
      doRestore(withoutLeadingSlash(path), token, productId, unitId, done);
      break;
    case perDeviceMostRecent:
      restoreMostRecent(token, computerId, productId, unitId, done);
      break;
    case perDeviceCompatible:
    case allDeviceCompatible:
    default:
      done(kUnknownEvent);
      return;
  }
  SSO_BACKUP_TRACE("%s end", getRestoreEventName(event).c_str());
}

void ssoBackup::restoreMostRecent(const std::string& token, const std::string& computerId, std::uint32_t productId,
                                  std::uint32_t unitId, completion done) {
  const std::string pattern = generateMostRecentPath(computerId, productId, unitId);
  if (const result* missing = missingInterface(false)) {
    done(*missing);
    return;
  }
  withDataAccess(done, [this, pattern, token, productId, unitId, done](sso::ssodata& data,
                                                                       const sso::ssodata::token& dataToken) {
    data.list(dataToken, pattern,
               [this, token, productId, unitId, done](const sso::ssodata::result& listed, const std::string& reply) {
                 if (listed.code != 200) {
                   done(fromClient(listed.code, listed.message));
                   return;
                 }
                 result failure;
                 const std::optional<std::string> chosen = mostRecentPath(reply, failure);
                 if (!chosen) {
                   done(failure);
                   return;
                 }
                 doRestore(*chosen, token, productId, unitId, done);
               });
  });
}

void ssoBackup::doRestore(const std::string& path, const std::string& token, std::uint32_t productId,
                          std::uint32_t unitId, completion done) {
  if (const result* missing = missingInterface(true)) {
    done(*missing);
    return;
  }
  withDataAccess(done, [this, path, token, productId, unitId, done](sso::ssodata& data,
                                                                    const sso::ssodata::token& dataToken) {
    data.fetch(dataToken, path,
                [this, token, productId, unitId, done](const sso::ssodata::result& fetched, const std::string& record) {
                  if (fetched.code != 200) {
                    done(fromClient(fetched.code, fetched.message));
                    return;
                  }
                  setting_interface* provider = settingsProvider();
                  if (provider == nullptr) {
                    done(kNoSettingsInterface);
                    return;
                  }
                  recordOperationToken(token);
                  provider->restoreBackup(token, productId, unitId, record, [this, token, done](const result& r) {
                    removeOperationToken(token);
                    done(r);
                  });
                });
  });
}

const ssoBackup::result* ssoBackup::missingInterface(bool withProvider) {
  if (identityClient() == nullptr) return &kNoCidpInterface;
  if (dataClient() == nullptr) return &kNoSsodataInterface;
  if (withProvider && settingsProvider() == nullptr) return &kNoSettingsInterface;
  return nullptr;
}

std::optional<std::string> ssoBackup::mostRecentPath(const std::string& listing, result& failure) {
  const result misformatted{417, "SSB417 Backup paths misformated", 0, {}};
  nlohmann::json paths;
  try {
    paths = nlohmann::json::parse(listing);
  } catch (const nlohmann::json::exception&) {
    failure = misformatted;
    return std::nullopt;
  }
  if (paths.is_null() || (paths.is_array() && paths.empty())) {
    failure = {404, "SSB404 No match backup found", 0, {}};
    return std::nullopt;
  }
  // The newest but one: of several backups the latest may still be uploading.
  const std::size_t chosen = paths.is_array() && paths.size() >= 2 ? paths.size() - 2 : 0;
  if (!paths.is_array() || !paths[chosen].is_string()) {
    failure = misformatted;
    return std::nullopt;
  }
  return withoutLeadingSlash(paths[chosen].get<std::string>());
}

// ---------------------------------------------------------------------------------------
// Cancellation

void ssoBackup::recordOperationToken(const std::string& token) {
  std::lock_guard lock(operationsLock);
  operationTokens.push_back(token);
}

void ssoBackup::removeOperationToken(const std::string& token) {
  std::lock_guard lock(operationsLock);
  const auto found = std::find(operationTokens.begin(), operationTokens.end(), token);
  if (found != operationTokens.end()) operationTokens.erase(found);
}

void ssoBackup::abortEvent(const std::string& token) {
  std::lock_guard lock(operationsLock);
  if (std::find(operationTokens.begin(), operationTokens.end(), token) != operationTokens.end())
    abortRequests.push_back(token);
}

bool ssoBackup::isAbortRequested(const std::string& token) {
  std::lock_guard lock(operationsLock);
  const auto found = std::find(abortRequests.begin(), abortRequests.end(), token);
  if (found == abortRequests.end()) return false;
  abortRequests.erase(found);
  return true;
}

// ---------------------------------------------------------------------------------------
// Paths

void ssoBackup::obtainMachineName(bool) {
  // Every source is local, so the online and the offline query are the same.
  const MachineIdentity read = readMachineIdentity(environment.identitySources);
  std::lock_guard lock(identityLock);
  osName = read.osName;
  osVersion = read.osVersion;
  machineName = read.machineName;
}

MachineIdentity ssoBackup::identity() {
  std::lock_guard lock(identityLock);
  return {osName, osVersion, machineName};
}

std::string ssoBackup::generateBackupPath(const std::string& computerId, std::uint32_t productId, std::uint32_t) {
  if (identity().machineName.empty()) obtainMachineName(true);
  if (identity().machineName.empty()) obtainMachineName(false);
  const MachineIdentity current = identity();
  const std::time_t now = std::chrono::system_clock::to_time_t(environment.now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char when[32];
  std::strftime(when, sizeof when, "%Y%m%dT%H%M%SZ", &utc);
  return current.osName + "/" + current.osVersion + "/" + computerId + "/" + hex(productId) + "/0/" + when + "/" +
         current.machineName;
}

std::string ssoBackup::generateRestorePath(const std::string& computerId, std::uint32_t productId) {
  return identity().osName + "/*/" + computerId + "/" + hex(productId) + "/*/*";
}

std::string ssoBackup::generateDeletePath(const std::string& computerId, std::uint32_t productId, std::uint32_t) {
  return generateRestorePath(computerId, productId);
}

std::string ssoBackup::generateMostRecentPath(const std::string& computerId, std::uint32_t productId,
                                              std::uint32_t unitId) {
  return "*/*/" + computerId + "/" + hex(productId) + "/" + hex(unitId) + "/*/*";
}

std::string ssoBackup::getElementFromPath(const std::string& path, int index) {
  if (index < 0) return {};
  std::size_t start = 0;
  for (int at = 0;; ++at) {
    const std::size_t slash = path.find('/', start);
    if (at == index) return path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (slash == std::string::npos || slash + 1 == path.size()) return {};
    start = slash + 1;
  }
}

std::vector<std::string> ssoBackup::oldPaths(const std::vector<std::string>& paths, std::uint32_t keep,
                                             const std::string& current) {
  if (paths.size() <= keep) return {};
  std::vector<std::string> sorted = paths;
  const auto timeOf = [](const std::string& path) { return getElementFromPath(withoutLeadingSlash(path), 5); };
  std::stable_sort(sorted.begin(), sorted.end(), [&](const std::string& a, const std::string& b) {
    const std::string timeA = timeOf(a);
    const std::string timeB = timeOf(b);
    return timeA != timeB ? timeA < timeB : a < b;
  });
  if (!current.empty()) {
    const auto found = std::find_if(sorted.begin(), sorted.end(), [&](const std::string& path) {
      return withoutLeadingSlash(path) == withoutLeadingSlash(current);
    });
    if (found != sorted.end()) std::rotate(found, found + 1, sorted.end());
  }
  sorted.resize(sorted.size() - keep);
  return sorted;
}

}  // namespace corv::ssoUtil
