#include "Mac/Daemon/devices/legacy/YMLegacyHIDDevice.h"

#include <algorithm>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/devices/legacy/LegacyFeatureSetup.h"
#include "Mac/Daemon/devices/legacy/LegacyFeatureTask.h"
#include "Mac/Daemon/devices/legacy/LegacyGestureDevice.h"
#include "Mac/Daemon/devices/legacy/LegacyHIDTasks.h"
#include "Mac/Daemon/devices/legacy/QBEventServiceClient.h"
#include "Mac/Daemon/devices/legacy/YMHIDNub.h"
#include "Platform/ipc/NotificationCenter.h"

using namespace driverclient;

namespace {

constexpr const char* kTag = "Application";
constexpr const char* kDeviceChanged = "com.corvane.manager.daemon.hid_device_changed";

std::string featureKey(uint16_t featureId) {
  char key[8];
  std::snprintf(key, sizeof key, "%04x", featureId);
  return key;
}

bool equalsIgnoringCase(const std::string& a, const char* b) {
  const std::string_view other(b);
  return a.size() == other.size() &&
         std::equal(a.begin(), a.end(), other.begin(), [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

}  // namespace

YMLegacyHIDDevice::YMLegacyHIDDevice(const LegacyContext& context)
    : context_(context),
      instanceID_(reinterpret_cast<uintptr_t>(this)),
      controls_(context.infoStore()),
      tableOwner_(*this) {}

YMLegacyHIDDevice::~YMLegacyHIDDevice() {
  nub_ = nullptr;
  if (auto* warning = dynamic_cast<LegacyBatteryWarningTask*>(hidGetTask(kHidTaskOsdBatteryWarning))) warning->onCancel();
  if (auto* capsLock = dynamic_cast<LegacyCapsLockTask*>(hidGetTask(kHidTaskOsdCapsLock))) capsLock->onReset();
  hidTasks_.clear();
  vextor200State_ = kVxrOff;
  features_.clear();
  missedEvents_ = 0;
}

void YMLegacyHIDDevice::setNub(YMHIDNub* nub) {
  nub_ = nub;
  if (nub_) locationID_ = nub_->locationID();
}

uint32_t YMLegacyHIDDevice::productId() const {
  if (const plist::Value* id = descriptionValue("Product ID"); id && id->readInteger())
    return static_cast<uint32_t>(*id->readInteger());
  return productID_;
}

uint32_t YMLegacyHIDDevice::locationID() const { return nub_ ? nub_->locationID() : locationID_; }
std::string YMLegacyHIDDevice::transport() const { return nub_ ? nub_->transport() : std::string(); }
bool YMLegacyHIDDevice::isBluetooth() const { return equalsIgnoringCase(transport(), "Bluetooth"); }
bool YMLegacyHIDDevice::isTavrin() const { return equalsIgnoringCase(transport(), "Tavrin"); }
std::string YMLegacyHIDDevice::deviceName() const { return nub_ ? nub_->deviceName() : std::string(); }
std::string YMLegacyHIDDevice::deviceAddress() const { return nub_ ? nub_->deviceAddress() : std::string(); }
uint32_t YMLegacyHIDDevice::deviceSubclass() const { return nub_ ? nub_->deviceSubclass() : 0; }
uint32_t YMLegacyHIDDevice::hidBatteryPercentLevel() const {
  return nub_ ? nub_->HidBatteryPercentLevel() : 0xFFFFFFFFu;
}
QBEventServiceClient* YMLegacyHIDDevice::eventService() const { return nub_ ? nub_->eventService() : nullptr; }

const plist::Value* YMLegacyHIDDevice::descriptionValue(const char* key) const {
  return description_ ? description_->get(key) : nullptr;
}

const plist::Value* YMLegacyHIDDevice::innerDescriptionValue(const char* key) const {
  const plist::Value* inner = descriptionValue("Description");
  return inner ? inner->get(key) : nullptr;
}

namespace {
std::optional<std::string> text(const plist::Value* value) {
  if (!value || !value->isString()) return std::nullopt;
  return *value->asString();
}
}  // namespace

std::optional<std::string> YMLegacyHIDDevice::deviceIdentifier() const { return text(descriptionValue("Device Identifier")); }
std::optional<std::string> YMLegacyHIDDevice::deviceFamily() const { return text(descriptionValue("Device Family")); }
std::optional<std::string> YMLegacyHIDDevice::minimumSystemVersion() const {
  return text(innerDescriptionValue("Minimum System Version"));
}
std::optional<std::string> YMLegacyHIDDevice::maximumSystemVersion() const {
  return text(innerDescriptionValue("Maximum System Version"));
}
int64_t YMLegacyHIDDevice::buttonCount() const {
  const plist::Value* value = innerDescriptionValue("Button Count");
  if (!isKnownAndSupported() || !value || !value->readInteger()) return 16;
  return *value->readInteger();
}
double YMLegacyHIDDevice::wheelResolution() const {
  const plist::Value* value = innerDescriptionValue("Wheel Resolution");
  if (value && value->isReal()) return value->asReal().value_or(24.0);
  if (value && value->readInteger()) return static_cast<double>(*value->readInteger());
  return 24.0;
}
bool YMLegacyHIDDevice::isMacLayout() const {
  const plist::Value* value = innerDescriptionValue("Is MacLayout");
  return value && value->readBool().value_or(false);
}
bool YMLegacyHIDDevice::hasFnKeyMode() const {
  const plist::Value* value = innerDescriptionValue("Has FnKeyMode");
  return value && value->readBool().value_or(false);
}

bool YMLegacyHIDDevice::isKnownAndSupported() const {
  // Every system this agent runs on is newer than the last one the "10.6" products supported.
  return description_.has_value() && maximumSystemVersion() != "10.6";
}

bool YMLegacyHIDDevice::hasUsage(uint32_t page, uint32_t usage) const {
  return std::any_of(collections_.begin(), collections_.end(),
                     [&](const hid::UsagePair& p) { return p.usagePage == page && p.usage == usage; });
}

bool YMLegacyHIDDevice::isMouse() {
  std::lock_guard lock(lock_);
  if (isMouse_ == 0) isMouse_ = (isTavrin() ? deviceSubclass() == 2 : hasUsage(1, 2)) ? 1 : -1;
  return isMouse_ > 0;
}

bool YMLegacyHIDDevice::isKeyboard() {
  std::lock_guard lock(lock_);
  if (isKeyboard_ == 0) isKeyboard_ = (isTavrin() ? deviceSubclass() == 1 : hasUsage(1, 6)) ? 1 : -1;
  return isKeyboard_ > 0;
}

bool YMLegacyHIDDevice::isPresenter() const { return isTavrin() && deviceSubclass() == 4; }
bool YMLegacyHIDDevice::isTrackball() const { return isTavrin() && deviceSubclass() == 8; }
bool YMLegacyHIDDevice::isNumpad() const { return isTavrin() && deviceSubclass() == 3; }

std::optional<plist::Dictionary> YMLegacyHIDDevice::matchingDictionary() const {
  if (productId() == 0) return std::nullopt;
  plist::Dictionary matching;
  if (auto identifier = deviceIdentifier()) matching.set("Device Identifier", plist::Value(*identifier));
  if (auto family = deviceFamily()) matching.set("Device Family", plist::Value(*family));
  matching.set("Product ID", plist::Value(static_cast<int64_t>(productId())));
  matching.set("Location ID", plist::Value(static_cast<int64_t>(locationID())));
  return matching;
}

bool YMLegacyHIDDevice::compareMatching(const plist::Dictionary& matching, bool withLocation) const {
  const auto own = matchingDictionary();
  if (matching.empty() || !own) return false;
  // Only the keys this device's matching dictionary holds are compared.
  for (const char* key : {"Device Identifier", "Device Family", "Product ID", "Location ID"}) {
    if (!withLocation && std::string_view(key) == "Location ID") continue;
    const plist::Value* mine = own->get(key);
    if (!mine) continue;
    const plist::Value* theirs = matching.get(key);
    if (!theirs) return false;
    // Identifier and family as text, the ids as numbers (an integer and a real may match).
    const bool same = mine->isString() ? *mine == *theirs : plist::numbersEqual(*mine, *theirs);
    if (!same) return false;
  }
  return true;
}

bool YMLegacyHIDDevice::isEqualToDevice(const plist::Dictionary& matching) const { return compareMatching(matching, true); }
bool YMLegacyHIDDevice::isEqualToDeviceIgnoringLocationID(const plist::Dictionary& matching) const {
  return compareMatching(matching, false);
}

const plist::Value* YMLegacyHIDDevice::propertyForKey(const std::string& key) const { return properties_.get(key); }

void YMLegacyHIDDevice::setPropertyForKey(const plist::Value& value, const std::string& key) {
  if (key.empty() || value.isNull()) return;
  properties_.set(key, value);
}

void YMLegacyHIDDevice::hasChanged() {
  if (context_.notifications) context_.notifications->post(kDeviceChanged, std::to_string(instanceID_), {});
}

std::optional<plist::Dictionary> YMLegacyHIDDevice::currentSettings() const {
  return context_.deviceSettings ? context_.deviceSettings(productId()) : std::nullopt;
}

// ---- Vextor 2.0 ----

void YMLegacyHIDDevice::enableVextor200Support(bool enable) {
  if (enable) {
    corv::trace(kTag, 3, "[enableVextor200Support] enable protocol discovery");
    bool ask = false;
    {
      std::lock_guard lock(lock_);
      if (vextor200State_ == kVxrOff) {
        vextor200State_ = kVxrDiscovering;
        ask = true;
      }
    }
    if (ask) queryForFeature(0);
    return;
  }
  corv::trace(kTag, 3, "[enableVextor200Support] disable protocol support");
  std::map<std::string, std::unique_ptr<LegacyFeatureTask>> released;
  {
    std::lock_guard lock(lock_);
    vextor200State_ = kVxrOff;
    released.swap(features_);
  }
}

bool YMLegacyHIDDevice::isEnableVextor200() const { return vextor200State() != kVxrOff; }
bool YMLegacyHIDDevice::isReadyVextor200() const { return vextor200State() > kVxrDiscovering; }
bool YMLegacyHIDDevice::isSupportedVextor200() const { return vextor200State() == kVxrSupported; }
int YMLegacyHIDDevice::vextor200State() const {
  std::lock_guard lock(lock_);
  return vextor200State_;
}
size_t YMLegacyHIDDevice::numofSupportedFeatures() const {
  std::lock_guard lock(lock_);
  return features_.size();
}

void YMLegacyHIDDevice::queryForFeature(uint16_t featureId) {
  if (QBEventServiceClient* service = eventService()) service->queryForFeature(featureId);
}

void YMLegacyHIDDevice::sendVextor20Feature(uint16_t featureId, uint8_t functionId, std::span<const uint8_t> payload) {
  if (QBEventServiceClient* service = eventService())
    service->sendVextor20FeatureWithFunctionIdWithPayloadPayloadSz(featureId, functionId, payload);
}

bool YMLegacyHIDDevice::vxr200AddFeatureChecked(uint16_t featureId) {
  LegacyFeatureTask* task = nullptr;
  {
    std::lock_guard lock(lock_);
    if (featureId == 0 || featureId == 0xFFFF) {
      corv::trace(kTag, 0, "[vxr200AddFeature] ERROR -- featureId==%04x", featureId);
      return false;
    }
    if (vextor200State_ != kVxrSupported) {
      corv::trace(kTag, 0, "[vxr200AddFeature] ERROR -- protocol is not supported");
      return false;
    }
    const std::string key = featureKey(featureId);
    if (features_.contains(key)) {
      corv::trace(kTag, 0, "[vxr200AddFeature] ERROR -- featureId=%04x exists already", featureId);
      return false;
    }
    auto created = createLegacyFeatureTask(featureId, *this);
    if (!created) {
      corv::trace(kTag, 0, "[vxr200AddFeature] ERROR -- featureId=%04x not supported", featureId);
      return false;
    }
    task = created.get();
    features_[key] = std::move(created);
  }
  runFeatureWhileAgain(*task, nullptr, nullptr);
  return true;
}

void YMLegacyHIDDevice::runFeatureWhileAgain(LegacyFeatureTask& task, const FeatureReport* event,
                                             const FeatureQuery* query) {
  // A task never asks to run again on its own; the bound keeps a faulty one from spinning.
  for (int run = 0; run < 16; ++run) {
    if (query) {
      task.onQuery(run == 0 ? query : nullptr);
    } else {
      task.onEvent(event);
    }
    if (task.State() != LegacyFeatureTask::kRunAgain) return;
  }
}

bool YMLegacyHIDDevice::vxr200RemoveFeature(uint16_t featureId) {
  std::unique_ptr<LegacyFeatureTask> removed;
  std::lock_guard lock(lock_);
  if (featureId == 0 || featureId == 0xFFFF || vextor200State_ != kVxrSupported) return false;
  const auto found = features_.find(featureKey(featureId));
  if (found == features_.end()) return false;
  removed = std::move(found->second);
  features_.erase(found);
  return true;
}

LegacyFeatureTask* YMLegacyHIDDevice::featureTask(uint16_t featureId) {
  std::lock_guard lock(lock_);
  if (featureId == 0 || featureId == 0xFFFF || vextor200State_ != kVxrSupported) return nullptr;
  const auto found = features_.find(featureKey(featureId));
  return found == features_.end() ? nullptr : found->second.get();
}

QBVxr200Feature* YMLegacyHIDDevice::vxr200GetFeature(uint16_t featureId) {
  return dynamic_cast<QBVxr200Feature*>(featureTask(featureId));
}

void YMLegacyHIDDevice::vxr200OnFeatureQuery(std::span<const uint8_t> payload) {
  const auto query = decodeFeatureQuery(payload);
  if (!query) {
    corv::trace(kTag, 0, "[vxr200OnFeatureQuery] ERROR -- result==NULL");
    return;
  }
  if (query->featureId == 0xFFFF) {
    corv::trace(kTag, 0, "[vxr200OnFeatureQuery] ERROR -- featureId==%04x", query->featureId);
    return;
  }
  if (query->featureId == 0 && query->result == kVxrResponse) {
    bool complete = false;
    {
      std::lock_guard lock(lock_);
      if (vextor200State_ == kVxrDiscovering) {
        vextor200State_ = query->present ? kVxrSupported : kVxrNotSupported;
        complete = true;
      }
    }
    corv::trace(kTag, 3, query->present ? "[vxr200OnFeatureQuery] protocol supported"
                                        : "[vxr200OnFeatureQuery] protocol not supported");
    if (complete && context_.completeDeviceConfiguration) context_.completeDeviceConfiguration(*this);
    return;
  }
  LegacyFeatureTask* task = nullptr;
  {
    std::lock_guard lock(lock_);
    const auto found = features_.find(featureKey(query->featureId));
    if (found != features_.end()) task = found->second.get();
  }
  if (!task) {
    corv::trace(kTag, 0, "[vxr200OnFeatureQuery] ERROR -- featureId=%04x not exists", query->featureId);
    return;
  }
  corv::trace(kTag, 3, "[vxr200OnFeatureQuery] query response received for feature %04x", query->featureId);
  runFeatureWhileAgain(*task, nullptr, &*query);
}

void YMLegacyHIDDevice::vxr200OnFeatureEvent(std::span<const uint8_t> payload) {
  const auto event = decodeFeatureReport(payload);
  if (!event) {
    corv::trace(kTag, 0, "[vxr200OnFeatureEvent] ERROR -- event==NULL");
    return;
  }
  if (event->kind == 0) {
    corv::trace(kTag, 0, "[vxr200OnFeatureEvent] ERROR -- protocol is not supported");
    return;
  }
  if (event->featureId == 0 || event->featureId == 0xFFFF) {
    corv::trace(kTag, 0, "[vxr200OnFeatureEvent] ERROR -- featureId==%04x", event->featureId);
    return;
  }
  LegacyFeatureTask* task = nullptr;
  {
    std::lock_guard lock(lock_);
    const auto found = features_.find(featureKey(event->featureId));
    if (found != features_.end()) task = found->second.get();
  }
  if (!task) {
    corv::trace(kTag, 0, "[vxr200OnFeatureEvent] ERROR -- featureId=%04x not exists", event->featureId);
    return;
  }
  runFeatureWhileAgain(*task, &*event, nullptr);
}

// ---- HID tasks and controls ----

bool YMLegacyHIDDevice::hidAddTask(const std::string& name) {
  LegacyHIDTask* task = nullptr;
  {
    std::lock_guard lock(lock_);
    if (hidTasks_.contains(name)) return false;
    auto created = createLegacyHIDTask(name, *this);
    if (!created) return false;
    task = created.get();
    hidTasks_[name] = std::move(created);
  }
  task->onUpdate();
  return true;
}

bool YMLegacyHIDDevice::hidRemoveTask(const std::string& name) {
  std::unique_ptr<LegacyHIDTask> removed;
  std::lock_guard lock(lock_);
  const auto found = hidTasks_.find(name);
  if (found == hidTasks_.end()) return false;
  removed = std::move(found->second);
  hidTasks_.erase(found);
  return true;
}

QBHIDTask* YMLegacyHIDDevice::hidGetTask(const std::string& name) {
  std::lock_guard lock(lock_);
  const auto found = hidTasks_.find(name);
  return found == hidTasks_.end() ? nullptr : dynamic_cast<QBHIDTask*>(found->second.get());
}

QBHIDCtrlTask* YMLegacyHIDDevice::TableOwner::hidGetTask(const std::string& name) {
  return dynamic_cast<QBHIDCtrlTask*>(device_.hidGetTask(name));
}

void YMLegacyHIDDevice::setMissedEventNotification(unsigned bits) {
  std::lock_guard lock(lock_);
  missedEvents_ |= bits;
}
void YMLegacyHIDDevice::clrMissedEventNotification(unsigned bits) {
  std::lock_guard lock(lock_);
  missedEvents_ &= ~bits;
}
unsigned YMLegacyHIDDevice::getMissedEventNotification() const {
  std::lock_guard lock(lock_);
  return missedEvents_;
}

void YMLegacyHIDDevice::requestStates(int what) {
  if (QBEventServiceClient* service = eventService()) service->requestStates(static_cast<uint8_t>(what));
}

QBGestureDevice* YMLegacyHIDDevice::gestureDevice() {
  return nub_ ? static_cast<QBGestureDevice*>(nub_->gestureDevice()) : nullptr;
}

bool YMLegacyHIDDevice::loadCtrlIdTable() { return controls_.loadTable(tableOwner_); }
bool YMLegacyHIDDevice::storeCtrlIdTable() { return controls_.storeTable(tableOwner_); }
bool YMLegacyHIDDevice::addCtrlId(int32_t index, uint32_t ctrlId, uint32_t taskId, uint32_t flags) {
  return controls_.addCtrlIdCtrlIdTaskIdFlags(index, ctrlId, taskId, flags);
}
bool YMLegacyHIDDevice::dispatchCtrlId(uint32_t ctrlId, uint32_t status, uint64_t timestamp) {
  return controls_.dispatchCtrlIdCtrlIdStatusTimestamp(tableOwner_, ctrlId, status, timestamp);
}

// ---- configuration and driver events ----

void YMLegacyHIDDevice::setupDevice(const plist::Dictionary& global, const plist::Dictionary& device) {
  genericSetup(global, device);
}

void YMLegacyHIDDevice::genericSetup(const plist::Dictionary& global, const plist::Dictionary& device) {
  if (!isSupportedVextor200()) return;
  for (uint16_t id : vextorFeatures()) {
    switch (id) {
      case 0x0005:
        LegacyFeatureSetup::_add_F0005PidDict(*this, device);
        break;
      case 0x1000:
        LegacyFeatureSetup::_add_F1000GblDict(*this, global);
        break;
      case 0x1004:
        LegacyFeatureSetup::_add_F1004GblDict(*this, global);
        break;
      case 0x1981:
        LegacyFeatureSetup::_add_F1981PidDict(*this, device);
        break;
      case 0x1B00:
        LegacyFeatureSetup::_add_F1B00GblDict(*this, global);
        break;
      case 0x2001:
        LegacyFeatureSetup::_add_F2001PidDict(*this, device);
        break;
      case 0x40A0:
        LegacyFeatureSetup::_add_F40A0PidDict(*this, device);
        break;
      case 0x40A2:
        LegacyFeatureSetup::_add_F40A2PidDict(*this, device);
        break;
      case 0x6110:
        LegacyFeatureSetup::_add_F6110PidDictGblDict(*this, device, global);
        break;
      default:
        break;
    }
  }
}

void YMLegacyHIDDevice::onDriverEvent(const Record& record) {
  const auto payload = recordPayload(record);
  switch (recordType(record)) {
    case kRecordFnFunction: {
      LegacyInjections* injections = context_.injections;
      if (!injections) return;
      switch (readLE(payload, 0, 2)) {
        case 1:
          injections->dashboard();
          break;
        case 2:
          injections->missionControl();
          break;
        case 3:
          injections->launchpad();
          break;
        default:
          break;
      }
      return;
    }
    case kRecordMouseWheel: {
      int32_t delta = static_cast<int32_t>(readLE(payload, 0, 4));
      if (delta == 0) return;
      if (context_.scrollingDirectionNatural && context_.scrollingDirectionNatural(*this)) delta = -delta;
      if (QBEventServiceClient* service = eventService())
        service->postMouseWheelHorizontalAccelerateScrollphase(delta, 0, 1, 0);
      return;
    }
    case kRecordMouseButtons: {
      const auto bits = static_cast<uint32_t>(readLE(payload, 0, 4));
      uint32_t last = 0;
      {
        std::lock_guard lock(lock_);
        last = lastButtonState_;
        lastButtonState_ = bits;
      }
      if (bits == last || !isMouse()) return;
      for (uint32_t bit = 0; bit < 8; ++bit) {
        const uint32_t mask = 1u << bit;
        if ((bits ^ last) & mask) handleMouseButtonEventIsPressed(bit + 1, (bits & mask) != 0);
      }
      return;
    }
    default:
      return;
  }
}

void YMLegacyHIDDevice::handleMouseButtonEventIsPressed(uint32_t, bool) {}
