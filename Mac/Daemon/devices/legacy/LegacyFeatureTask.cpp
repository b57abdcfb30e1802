#include "Mac/Daemon/devices/legacy/LegacyFeatureTask.h"

#include <algorithm>
#include <cstdio>

#include "Mac/Common/DeviceInfo/QBDeviceInfoManager.h"
#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/devices/legacy/YMLegacyHIDDevice.h"

LegacyFeatureTask::LegacyFeatureTask(uint16_t featureId, YMLegacyHIDDevice& device)
    : device_(device), featureId_(featureId) {}

std::string LegacyFeatureTask::tag() const {
  char text[8];
  std::snprintf(text, sizeof text, "%04x", featureId_);
  return text;
}

void LegacyFeatureTask::trace(int level, const char* format, ...) const {
  char message[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  corv::trace("Application", level, "[%s:%s", tag().c_str(), message);
}

bool LegacyFeatureTask::mayRun(const char* operation) const {
  if (state_ == kStopped) {
    trace(1, "%s] ERROR -- task is stopped...", operation);
    return false;
  }
  return true;
}

void LegacyFeatureTask::onQuery(const driverclient::FeatureQuery* query) {
  if (!query) return;
  std::lock_guard lock(lock_);
  if (state_ == kStopped) {
    corv::trace("Application", 1, "[QBVxr200Feature:onQuery] F%04x ERROR -- task is stopped...", featureId_);
    return;
  }
  query_ = query;
  mainTask();
  query_ = nullptr;
}

void LegacyFeatureTask::onEvent(const driverclient::FeatureReport* event) {
  std::lock_guard lock(lock_);
  if (state_ == kStopped) {
    corv::trace("Application", 1, "[QBVxr200Feature:onEvent] F%04x ERROR -- task is stopped...", featureId_);
    return;
  }
  event_ = event;
  mainTask();
  event_ = nullptr;
}

void LegacyFeatureTask::runNow() {
  forgetCurrent();
  mainTask();
}

bool LegacyFeatureTask::prologue(int queryState, bool enumerateLog) {
  if (pstate_ == 0) {
    if (supported_) return true;
    if (enumerateLog) trace(3, "mainTask] enumerate the feature");
    device_.queryForFeature(featureId_);
    waitIn(queryState);
    return false;
  }
  if (!query_ || query_->featureId != featureId_) {
    state_ = kWaiting;
    return false;
  }
  if (query_->present == 0) {
    trace(1, "mainTask] WARNING -- feature not supported");
    stop();
    return false;
  }
  supported_ = true;
  trace(3, "mainTask] the feature is supported");
  return true;
}

void LegacyFeatureTask::send(uint8_t function, std::initializer_list<uint8_t> payload) {
  device_.sendVextor20Feature(featureId_, function, std::span<const uint8_t>(payload.begin(), payload.size()));
}

std::string LegacyFeatureTask::persistentKey(const char* prefix, uint32_t productId, const std::string& address) {
  std::string compact = address;
  std::erase(compact, '-');
  char head[32];
  std::snprintf(head, sizeof head, "%s_%04x_", prefix, productId & 0xFFFF);
  return head + compact;
}

std::string LegacyFeatureTask::persistentKey(const char* prefix) const {
  return persistentKey(prefix, device_.productId(), device_.deviceAddress());
}

std::optional<plist::Value> LegacyFeatureTask::stored(const char* prefix) const {
  return device_.context().infoStore().getValueByKeyFromDeviceInfo(persistentKey(prefix));
}

void LegacyFeatureTask::store(const char* prefix, std::optional<plist::Value> value) const {
  device_.context().infoStore().setValueByKeyFromDeviceInfo(persistentKey(prefix), value);
}
