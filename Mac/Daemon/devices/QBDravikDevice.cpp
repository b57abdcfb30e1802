/*
 * Carries a device object from creation to removal and answers questions about its identity. An
 * object made from a device joins the live objects and then obtains its feature implementations,
 * which supply the model id and much else; a temporary object has just the two ids it was given.
 * Connection, disconnection, removal and setup are passed on to the implementations in list order.
 * Setup and receiver reads asked for outside a setup pass are queued as one, and inside a pass
 * they run directly. Queued passes and the poll timer refer to the object weakly, so they do not
 * keep it alive.
 */
#include "Mac/Daemon/devices/QBDravikDevice.h"

#include <algorithm>
#include <random>

#include "CrossPlatform/vurov/Source/Feature0003FirmwareInfo.h"
#include "CrossPlatform/vurov/Source/Feature0005DeviceNameType.h"
#include "CrossPlatform/vurov/Source/Feature0021CryptoIdentifier.h"
#include "CrossPlatform/vurov/Source/Feature1814ChangeHost.h"
#include "Mac/Common/OtherAdditions/ScopeTimer.h"
#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Mac/Daemon/features/DeviceNotificationCenter.h"
#include "Mac/Daemon/devices/DeviceLines.h"
#include "Mac/Daemon/devices/DeviceSetupPasses.h"
#include "Mac/Daemon/devices/LiveDeviceObjects.h"
#include "Mac/Daemon/features/LibraryDevice.h"
#include "Mac/Daemon/devices/QBDeviceAgentServices.h"
#include "Mac/Daemon/features/QBDeviceIdentity.h"
#include "Mac/Daemon/features/QBFeatureImplementationFactory.h"
#include "Mac/Daemon/devices/QBForegroundApplicationDetector.h"
#include "Mac/Daemon/devices/QBActionProtocol.h"

namespace {
constexpr const char* kTag = "QBDravikDevice";
constexpr int kFirmwareInfoFeature = 0x0003;
constexpr int kNameAndTypeFeature = 0x0005;
constexpr int kHostChangeFeature = 0x1814;
constexpr int kLockKeysFeature = 0x4220;
constexpr std::uint32_t kTrackpadModelId = 0x6B353;
constexpr int kDeviceTypeTouchpad = 4;
constexpr auto kReceiverPollInterval = std::chrono::milliseconds(200);
// How old a read of the receiver's activity counters may be to answer whether the device
// was active: two ticks of the poll.
constexpr auto kRecentActivityRead = 2 * kReceiverPollInterval;

// The seeded generator: 1 to 2^31-1, never 0.
std::uint32_t seededUnitId() {
  // Engine and distribution live as long as the process and are seeded once. Zero is left out
  // because unitId() takes a zero generatedUnitId_ for one not drawn yet.
  static std::mt19937 engine{std::random_device{}()};
  static std::uniform_int_distribution<std::uint32_t> draw(1, 0x7FFFFFFF);
  return draw(engine);
}

template <class Interface>
Interface* implementationAs(const QBDravikDevice& device, int featureId) {
  // Null both when the feature has no implementation and when its class does not offer the
  // interface, so callers need one test for the two.
  return dynamic_cast<Interface*>(device.getFeatureImplementationForFeatureID(featureId));
}
}  // namespace

// ---- creation and the live objects ----------------------------------------------------

QBDravikDevice::QBDravikDevice(std::shared_ptr<vurov::IDevice> device, DeviceObjectWiring wiring)
    : wiring_(std::move(wiring)), device_(std::move(device)) {}

// Makes a temporary object: device_ stays null, so the identity methods answer from these two ids
// or with their fallback values.
QBDravikDevice::QBDravikDevice(std::uint32_t modelId, std::uint32_t unitId, DeviceObjectWiring wiring)
    : wiring_(std::move(wiring)), tempModelId_(modelId), tempUnitId_(unitId) {}

QBDravikDevice::~QBDravikDevice() {
  // Passes and timer stop first, so neither starts work on an object whose members are being
  // destroyed.
  setupPasses_.forget();
  if (receiverPollTimer_) receiverPollTimer_->cancel();
  // Handlers go before the implementations they may use.
  runningActions_.drop();
}

QBDravikDevice::Pointer QBDravikDevice::initWithDevicePtr(std::shared_ptr<vurov::IDevice> device,
                                                         DeviceObjectWiring wiring) {
  Pointer self(new QBDravikDevice(std::move(device), std::move(wiring)));
  corv::trace(kTag, 2, "[QBDravikDevice initWithDevicePtr (%s on %s)] - self = %p", self->description().c_str(),
              self->busTypeString().c_str(), static_cast<void*>(self.get()));
  addDravikDeviceToGlobalInstances(self);
  // Has to come before the package check: the model id and extended model id are read from the
  // firmware implementation and would both be 0 without it. The object is already among the live
  // ones while its features are obtained.
  self->obtainFeatures();
  self->agentServices().checkPackageUpdateForDeviceIdForExtendedModelId(self->modelId(), self->extendedModelId());
  return self;
}

QBDravikDevice::Pointer QBDravikDevice::initWithPidUnitId(std::uint32_t modelId, std::uint32_t unitId,
                                                         DeviceObjectWiring wiring) {
  // Not added to the live objects, and no features are obtained, so each request for an absent
  // device makes a new object.
  return Pointer(new QBDravikDevice(modelId, unitId, std::move(wiring)));
}

void QBDravikDevice::addDravikDeviceToGlobalInstances(const Pointer& device) {
  if (!device) return;
  device->liveObjects().add(device);
}

void QBDravikDevice::removeDravikDeviceFromGlobalInstances(const QBDravikDevice* device) {
  if (!device) return;
  // The live objects may hold the last reference: the object stays until they let go.
  const auto keep = device->weak_from_this().lock();
  device->liveObjects().remove(device);
}

QBDravikDevice::Pointer QBDravikDevice::dravikDeviceFromModelIdUnitIdOnBusTypeNoTempObject(
    std::uint32_t modelId, std::uint32_t unitId, int busType, bool noTempObject, const DeviceObjectWiring& wiring) {
  // A live object is preferred. Otherwise the result is a temporary object, or null if the caller
  // wants none or the model is one of the excluded ids.
  if (auto live = wiring.liveObjects().withModelIdUnitIdOnBusType(modelId, unitId, busType)) return live;
  if (noTempObject) return nullptr;
  // Every model id the device factory knows maps to this class, save the legacy ones.
  switch (modelId) {
    case 0xB00C: case 0xB00D: case 0xB010: case 0xB011: case 0xB316: case 0xB317: case 0xB318:
      return nullptr;
    default:
      return initWithPidUnitId(modelId, unitId, wiring);
  }
}

QBDravikDevice::Pointer QBDravikDevice::dravikDeviceFromModelIdUnitId(std::uint32_t modelId, std::uint32_t unitId,
                                                                     const LiveDeviceObjects& objects) {
  const auto live = objects.all();
  if (live.empty()) return nullptr;
  // Borrows the wiring of a live object because this call is given none; with nothing live the
  // answer is null, not even a temporary object.
  return dravikDeviceFromModelIdUnitIdOnBusTypeNoTempObject(modelId, unitId, 0, false, live.front()->wiring_);
}

// ---- identity ------------------------------------------------------------------------------

bool QBDravikDevice::anyLiveDeviceObject(const std::function<bool(FeatureDeviceServices&)>& predicate) const {
  return !liveObjects().matching([&predicate](QBDravikDevice& device) { return predicate(device); }).empty();
}

bool QBDravikDevice::isAlsoLiveOnBusType(int busType) const {
  return liveObjects().withModelIdUnitIdOnBusType(modelId(), unitId(), busType) != nullptr;
}

FeatureReportSink& QBDravikDevice::agentReports() { return agentServices(); }

ForegroundApplicationWatch& QBDravikDevice::foregroundApplications() { return wiring_.foregroundApplications(); }

QBFirmwareIdentity* QBDravikDevice::firmwareIdentity() const {
  return implementationAs<QBFirmwareIdentity>(*this, kFirmwareInfoFeature);
}

std::uint32_t QBDravikDevice::productId() const { return device_ ? device_->pid() : 0; }

std::uint32_t QBDravikDevice::modelId() const {
  if (!device_) return tempModelId_;
  auto* identity = firmwareIdentity();
  // 0 until obtainFeatures has created the firmware implementation, and again after
  // releaseFeatures. Code that needs the real id must run between the two.
  return identity ? identity->modelId() : 0;
}

std::uint32_t QBDravikDevice::unitId() const {
  if (!device_) return tempUnitId_;
  switch (device_->pid()) {
    case 0xB342:
    case 0xB362:
      return 0;
    case 0x4054:
      // A ROM-based device without a unit id of its own: one draw per object.
      if (generatedUnitId_ == 0) {
        // The id differs from one object to the next, so it cannot be used to recognise the device
        // in a later object. A generator in the wiring takes the place of the random draw.
        generatedUnitId_ = wiring_.unitIdGenerator ? wiring_.unitIdGenerator() : seededUnitId();
        corv::trace(kTag, 2, "-- generated unit id 0x%08x for device 0x4054", generatedUnitId_);
      }
      return generatedUnitId_;
    default: {
      auto* identity = firmwareIdentity();
      return identity ? identity->unitId() : 0;
    }
  }
}

std::uint32_t QBDravikDevice::extendedModelId() const {
  auto* identity = device_ ? firmwareIdentity() : nullptr;
  return identity ? identity->extendedModelId() : 0;
}

std::string QBDravikDevice::deviceSerialNumber() const {
  auto* identity = device_ ? firmwareIdentity() : nullptr;
  return identity ? identity->deviceSerialNumber() : std::string();
}

std::string QBDravikDevice::fwVersionString() const {
  auto* identity = device_ ? firmwareIdentity() : nullptr;
  if (!identity) return {};
  return identity->getFwVersionString().value_or(std::string());
}

std::string QBDravikDevice::deviceName() const {
  return device_ ? library_device::name(device_) : std::string("unknown device name");
}

std::string QBDravikDevice::devicePath() const { return device_ ? device_->path() : std::string("unknownDevicePath"); }

int QBDravikDevice::deviceType() const {
  auto* source = implementationAs<QBDeviceTypeSource>(*this, kNameAndTypeFeature);
  // The mask brings the value into a byte, so -1 becomes 255, the same answer as without an
  // implementation.
  return source ? (source->deviceType() & 0xFF) : 255;
}

int QBDravikDevice::deviceTypeFW() const {
  // Asks the device itself and not the implementation, so it needs no obtained features; 255
  // covers a missing feature and a failed read alike.
  auto nameAndType = device_ ? library_device::feature<vurov::IFeature0005DeviceNameType>(device_) : nullptr;
  vurov::Byte type = 0;
  if (!nameAndType || !nameAndType->GetDeviceType(&type)) return 255;
  return type;
}

std::string QBDravikDevice::cryptoIdentifier() const {
  if (!device_) return "err";
  auto crypto = library_device::feature<vurov::IFeature0021CryptoIdentifier>(device_);
  // Empty text means the device offers no usable identifier, err that reading it failed. errcode
  // is looked at directly after the lookup whose outcome it explains.
  if (!crypto) return vurov::errcode == vurov::ErrorCode::FeatureNotPresent ? std::string() : std::string("err");
  const auto* feature = dynamic_cast<const vurov::IFeature*>(crypto.get());
  const unsigned version = feature ? feature->version() : 0;
  if (version == 0) {
    corv::trace(kTag, 2, "Ignoring feature 0x0021 version 0 because it is unstable");
    return {};
  }
  corv::trace(kTag, 2, "Feature 0x0021 version %u", version);
  std::vector<unsigned char> identifier;
  if (!crypto->GetIdentifier(identifier)) return "err";
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(identifier.size() * 2);
  for (unsigned char byte : identifier) {
    // High half first: the bytes 0A and F3 give 0AF3, two characters for each byte.
    text.push_back(kDigits[byte >> 4]);
    text.push_back(kDigits[byte & 0x0F]);
  }
  return text;
}

bool QBDravikDevice::isBLEDevice() const {
  auto* identity = device_ ? firmwareIdentity() : nullptr;
  if (!identity) return false;
  return identity->transport() == 3;
}

int QBDravikDevice::busType() const {
  if (!device_) return kQBBusUnknown;
  if (library_device::isBleTorvDevice(device_)) return kQBBusKestrin;
  switch (library_device::busType(device_)) {
    case vurov::BusType::USB:
      return kQBBusUSB;
    case vurov::BusType::Tavrin: {
      auto receiver = library_device::receiver(device_);
      // Without a receiver the device counts as plain Tavrin; kQBBusTavrinReady needs a receiver
      // whose pairing method is 2.
      return receiver && receiver->pairing_method() == 2 ? kQBBusTavrinReady : kQBBusTavrin;
    }
    default:
      return kQBBusBluetooth;
  }
}

std::string QBDravikDevice::busTypeString() const {
  const int bus = busType();
  switch (bus) {
    case kQBBusUnknown: return "unknown";
    case kQBBusBluetooth: return "BLE";
    case kQBBusTavrin: return "Tavrin";
    case kQBBusUSB: return "USB";
    case kQBBusTavrinReady: return "TavrinReady";
    default: return "unknown bus type " + std::to_string(bus);
  }
}

std::string QBDravikDevice::busTypeStringAnalytics() const {
  const int bus = busType();
  if (bus == kQBBusBluetooth) return isBLEDevice() ? "ble" : "bluetooth";
  if (bus == kQBBusKestrin) return "kestrin";
  std::string text = busTypeString();
  // The lambda takes unsigned char because std::tolower is undefined for negative values other
  // than EOF. TavrinReady becomes tavrinready.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

bool QBDravikDevice::isOrHasTrackpad() const {
  return deviceType() == kDeviceTypeTouchpad || modelId() == kTrackpadModelId;
}

int QBDravikDevice::currentHostIndex() const {
  auto* hosts = implementationAs<QBHostIndexSource>(*this, kHostChangeFeature);
  return hosts ? hosts->currentHostIndex() : -1;
}

int QBDravikDevice::pairedHostIndex() const {
  auto* hosts = implementationAs<QBHostIndexSource>(*this, kHostChangeFeature);
  if (!hosts) {
    corv::trace(kTag, 0, "[QBDravikDevice pairedHostIndex] don't yet have a QB1814FeatureImplementation!");
    return -1;
  }
  return hosts->pairedHostIndex();
}

bool QBDravikDevice::isThisDevice(const std::shared_ptr<vurov::IDevice>& device) const {
  // Compares pointers, not ids: two library objects for the same hardware count as different, and
  // a temporary object matches nothing, not even null.
  return device_ && device_ == device;
}

std::shared_ptr<vurov::IFeature> QBDravikDevice::feature_by_id(unsigned featureId) const {
  return device_ ? library_device::featureById(device_, featureId) : nullptr;
}

bool QBDravikDevice::isConnected() const { return device_ && library_device::connected(device_); }

std::string QBDravikDevice::description() const { return "<QBDravikDevice name=\"" + deviceName() + "\">"; }

DeviceSetupPasses& QBDravikDevice::setupPasses() {
  return setupPasses_.of(description(), mainLoop(), device_ ? DeviceLineScope::sourceOf(device_) : std::string());
}

bool QBDravikDevice::capsLockState() const {
  auto* lock = implementationAs<QBCapsLockSource>(*this, kLockKeysFeature);
  return lock && lock->capsLockState();
}

// ---- feature implementations ---------------------------------------------------------------

void QBDravikDevice::obtainFeatures() {
  corv::trace(kTag, 2, "QBDravikDevice::obtainFeatures begin...");
  const QBFeatureImplementationFactory& registry = wiring_.implementations();
  std::vector<int> ids = registry.implementedFeatureIds();
  // Ascending order puts 0x0003 ahead of the higher ids, whose support tests may need the model id
  // it supplies.
  std::sort(ids.begin(), ids.end());
  std::vector<QBFeatureImplementationProtocol*> created;
  for (int id : ids) {
    // Lets the method run again on each connection: only features still lacking are tried.
    if (featureWasObtained(id)) continue;
    const auto maker = wiring_.implementationMakers.find(id);
    QBFeatureImplementationClass::Maker handed;
    if (maker != wiring_.implementationMakers.end()) {
      // The maker is held by reference into the wiring, and handed is passed on by address, so it
      // is valid only during this turn of the loop.
      handed = [this, &makeOne = maker->second](FeatureDeviceServices& object) {
        return makeOne(object, runningActions_);
      };
    }
    auto implementation =
        registry.newFeatureImplementationWithDeviceWithDravikDevice(id, device_, this, handed ? &handed : nullptr);
    // No implementation was made for this device; the id is tried again at the next
    // obtainFeatures.
    if (!implementation) continue;
    corv::trace(kTag, 2, "-- adding feature %s to implementations array", implementation->className());
    // Appended at once: later support tests of the same pass see it (0x0003's model id).
    implementations_.push_back(implementation);
    created.push_back(implementation.get());
  }
  // Whole before any implementation's postInit, which may read the settings: from now on
  // the object gives its model's defaults, which settings read before have not had.
  if (!implementationsMade_.exchange(true, std::memory_order_acq_rel) && device_)
    settingsStore().defaultSettingsBecameKnown(modelId());
  // Runs once the list is filled, so a postInit can find the other implementations whatever their
  // ids. Only the new ones are called; those from an earlier run have had their turn.
  for (auto* implementation : created) implementation->postInit();
  corv::trace(kTag, 2, "QBDravikDevice::obtainFeatures ...end.");
}

bool QBDravikDevice::featureWasObtained(int featureId) const {
  return getFeatureImplementationForFeatureID(featureId) != nullptr;
}

QBFeatureImplementationProtocol* QBDravikDevice::getFeatureImplementationForFeatureID(int featureId) const {
  for (const auto& implementation : implementations_)
    if (implementation->featureID() == featureId) return implementation.get();
  return nullptr;
}

// Raw pointers from getFeatureImplementationForFeatureID must not be used after this, as the list
// gives up its share of the implementations. An object with a device then answers 0 for its model
// id until features are obtained again.
void QBDravikDevice::releaseFeatures() { implementations_.clear(); }

// ---- lifecycle -------------------------------------------------------------------------------

plist::Dictionary QBDravikDevice::identityUserInfo() const {
  plist::Dictionary info;
  info.set("device_id", modelId());
  info.set("unit_id", unitId());
  info.set("device_type", deviceType());
  return info;
}

void QBDravikDevice::onConnected(bool settingsRetained) {
  corv::trace(kTag, 2, "QBDravikDevice::onConnected(settings retained = %d) - %s. Begin...", settingsRetained ? 1 : 0,
              description().c_str());
  // Features that could not be had at creation are tried again before anybody is told, so new
  // implementations get onConnected too.
  obtainFeatures();
  // A copy: an implementation may look the list up while it is told.
  const Implementations implementations = implementations_;
  for (const auto& implementation : implementations) implementation->onConnected(settingsRetained);
  agentServices().completeDravikDeviceConfigurationContext(*this, 1);
  if (foregroundDetectorEnabledCount_ != 1) {
    corv::trace(kTag, 1,
                "-- foreground detector count not reset after disconnection (current value: %d). Resetting it. "
                "Foreground detector enabled count: 1",
                foregroundDetectorEnabledCount_);
    foregroundDetectorEnabledCount_ = 1;
  }
  plist::Dictionary info = identityUserInfo();
  info.set("host_index", currentHostIndex());
  deviceNotifications().post(kDeviceConnectedNotification, this, info);
  corv::trace(kTag, 2, "QBDravikDevice::onConnected ...End");
}

void QBDravikDevice::onDisconnected() {
  const Implementations implementations = implementations_;
  for (const auto& implementation : implementations) implementation->onDisconnected();
  runningActions_.releaseAll();
  deviceNotifications().post(kDeviceDisconnectedNotification, this, identityUserInfo());
}

void QBDravikDevice::onDeviceRemoved() {
  // Keeps this object alive until the end, whoever held the last reference.
  Pointer keep = shared_from_this();
  // A setup pass under way ends before anything of the object goes.
  setupPasses_.forget();
  // Observers are told while the implementations and the live-object entry are still there, so the
  // ids in the notice can still be read.
  deviceNotifications().post(kDeviceRemovedNotification, this, identityUserInfo());
  if (receiverPollTimer_) {
    receiverPollTimer_->cancel();
    receiverPollTimer_.reset();
  }
  const Implementations implementations = implementations_;
  for (const auto& implementation : implementations) implementation->onDeviceRemoved();
  // A device gone without a disconnection first lets go of what its controls hold too.
  runningActions_.releaseAll();
  if (hasProfiles_ && wiring_.foregroundApplications().isRunning()) unObserveApplications();
  // Comes last, so the object can be found among the live ones until its cleanup is done.
  removeDravikDeviceFromGlobalInstances(this);
}

void QBDravikDevice::setActive(bool active) {
  if (active)
    observeApplications();
  else
    unObserveApplications();
}

void QBDravikDevice::runAsPass(std::function<void()> work) {
  // Inside a pass the work runs at once, in order with what surrounds it. Outside one it is
  // queued, and skipped if the object is gone by then.
  if (!outsideSetupPass()) {
    work();
    return;
  }
  std::weak_ptr<QBDravikDevice> weak = weak_from_this();
  setupPasses().requestPass([weak, work = std::move(work)] {
    if (weak.lock()) work();
  });
}

void QBDravikDevice::setupDevicePidDictContext(const plist::Dictionary& globalSettings,
                                               const plist::Dictionary& deviceSettings, int context,
                                               bool withWriteCaching) {
  if (outsideSetupPass()) {
    // The setup writes to the device: it runs as one of the device's passes (now when
    // none runs, else behind the one under way), with the settings of now.
    DeviceSetupPasses& passes = setupPasses();
    if (passes.running())
      corv::trace(kTag, 2, "-- setup of %s (context %d) waits for the setup pass under way", description().c_str(),
                  context);
    std::weak_ptr<QBDravikDevice> weak = weak_from_this();
    // The dictionaries are captured by value, since the caller's may be gone when the pass runs.
    // The pass calls this same method again, which then finds itself inside a pass and goes on
    // below this block.
    passes.requestPass([weak, globalSettings, deviceSettings, context, withWriteCaching] {
      if (auto self = weak.lock()) self->setupDevicePidDictContext(globalSettings, deviceSettings, context, withWriteCaching);
    });
    return;
  }
  // Read before hasProfiles() is called, so that the two values show whether profiles came or
  // went.
  const bool hadProfiles = hasProfiles_;
  const bool profiles = hasProfiles();
  if (profiles && !hadProfiles) observeApplications();
  auto& detector = wiring_.foregroundApplications();
  auto application = observingApplications_ && profiles ? detector.currentApplication() : std::nullopt;
  // Without an application the settings handed in are used as they are. With one, setup goes by
  // way of the application change, which gets the path and context but not these dictionaries or
  // the caching choice.
  if (!application) {
    internalSetupDevicePidDictContext(globalSettings, deviceSettings, context, withWriteCaching);
  } else {
    frontmostApplicationDidChangeBundleIdentifierProcessIdentifierContext(
        application->path, application->bundleIdentifier, application->processIdentifier, context);
  }
  if (!profiles && hadProfiles) unObserveApplications();
}

void QBDravikDevice::internalSetupDevicePidDictContext(const plist::Dictionary& globalSettings,
                                                       const plist::Dictionary& deviceSettings, int context,
                                                       bool withWriteCaching) {
  char name[96];
  std::snprintf(name, sizeof name, "[QBDravikDevice _internalSetupDevice] (pid = 0x%08x, unitId = 0x%08x)", modelId(),
                unitId());
  ScopeTimer whole(name);
  // The copy keeps each implementation alive through both loops, even if one of them changes the
  // list.
  const Implementations implementations = implementations_;
  for (const auto& implementation : implementations) {
    ScopeTimer one(implementation->className());
    const bool caching = withWriteCaching && implementation->featureID() == 0x1B04 &&
                         implementation->respondsToEnableWriteCaching();
    if (caching) implementation->enableWriteCaching(true);
    implementation->setupDevicePidDictContext(globalSettings, deviceSettings, context);
    // Switched off for every implementation that supports caching, whether or not it was switched
    // on above, so none leaves its setup with caching on.
    if (implementation->respondsToEnableWriteCaching()) implementation->enableWriteCaching(false);
  }
  // A second round, so that each post-setup step finds the setup of all implementations done.
  for (const auto& implementation : implementations)
    implementation->postSetupDevicePidDictContext(globalSettings, deviceSettings, context);
}

// ---- shared feature claims -------------------------------------------------------------------

void QBDravikDevice::startUsingFeatureNamedWithPriority(const std::string& name, unsigned priority) {
  // The claim is stored before the notice goes out, so an observer that checks the claims in
  // response already sees it.
  deviceProperties_.set("feature_" + name, priority);
  plist::Dictionary info;
  info.set("device_identifier", static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(this)));
  info.set("feature_name", name);
  info.set("feature_priority", priority);
  deviceNotifications().post(kStartUsingFeatureNotification, this, info);
}

// Written as 0 and not removed: the reader treats a missing claim and a 0 alike.
void QBDravikDevice::stopUsingFeatureNamed(const std::string& name) { deviceProperties_.set("feature_" + name, 0); }

bool QBDravikDevice::anotherDeviceUsingFeatureNamedWithPriority(const std::string& name, unsigned priority) const {
  const std::string key = "feature_" + name;
  for (const auto& object : liveObjects().all()) {
    if (object.get() == this) continue;
    const plist::Value* held = object->deviceProperties_.get(key);
    const std::uint64_t value = held ? held->asUInt64().value_or(0) : 0;
    // A higher number is a stronger claim, and a tie goes to the other device: asked with 2, a
    // claim of 2 or 3 gives true and a claim of 1 does not. Since no claim reads as 0, the test
    // tells devices apart only for priorities from 1 up.
    if (value >= priority) {
      corv::trace(kTag, 1,
                  "[QB4600FeatureImplementation] - Another device already using feature %s with priority: %u. "
                  "Ignoring vantor events.",
                  name.c_str(), priority);
      return true;
    }
  }
  return false;
}

// ---- pointer-origin tracking -------------------------------------------------------------------

runloop::TimePoint QBDravikDevice::hostNow() const { return mainLoop().now(); }

void QBDravikDevice::setEnableMouseOriginationTracking(bool enable) {
  enableMouseOriginationTracking_ = enable;
  if (enable) {
    // Enabling twice keeps the running timer, so its ticks do not shift.
    if (receiverPollTimer_) return;
    // Weak because the object owns the timer: a strong pointer in the callback could keep the
    // object alive through its own timer.
    std::weak_ptr<QBDravikDevice> weak = weak_from_this();
    receiverPollTimer_ = mainLoop().addTimer(
        kReceiverPollInterval,
        [weak] {
          if (auto self = weak.lock()) self->receiverPollTimerFired();
        },
        kReceiverPollInterval);
  } else if (receiverPollTimer_) {
    receiverPollTimer_->cancel();
    receiverPollTimer_.reset();
  }
}

void QBDravikDevice::onMouseActivity() {
  // Only Tavrin devices are stamped: the counters read later are the receiver's, and
  // deviceHasHIDActivity does not ask for them on other buses.
  if (enableMouseOriginationTracking_ && busType() == kQBBusTavrin) lastMouseActivity_ = hostNow();
}

void QBDravikDevice::receiverPollTimerFired() {
  // One nanosecond short of the 200 ms interval, so a single movement is acted on by one regular
  // tick at most: if it is 50 ms old at one tick, it is 250 ms old at the next and is ignored.
  if (!lastMouseActivity_ || hostNow() - *lastMouseActivity_ > std::chrono::nanoseconds(199999999)) return;
  requestActivityRead();
}

void QBDravikDevice::requestActivityRead() {
  if (!outsideSetupPass()) {
    refreshMouseHIDCounters();
    return;
  }
  // The read waits for the receiver: one of the device's passes, and one at a time (a
  // tick while one waits asks for nothing more). The mark goes with the pass, whether it
  // runs or is dropped by a disconnection.
  if (activityReadPending_) return;
  // Set before the request, because the pass may run at once and end before requestPass returns.
  activityReadPending_ = true;
  std::weak_ptr<QBDravikDevice> weak = weak_from_this();
  // Points to nothing; only its deleter matters. That runs when the last copy of mark goes, be it
  // the one here or the one in the pass, and clears the flag.
  std::shared_ptr<void> mark(nullptr, [weak](void*) {
    if (auto self = weak.lock()) self->activityReadPending_ = false;
  });
  setupPasses().requestPass([weak, mark] {
    if (auto self = weak.lock()) self->refreshMouseHIDCounters();
  });
}

void QBDravikDevice::refreshMouseHIDCounters() {
  if (!device_) return;
  auto receiver = library_device::receiver(device_);
  if (!receiver) return;
  // May wait for the receiver, which is why callers outside a pass come through
  // requestActivityRead. The device's own counter is read only afterwards.
  receiver->get_activity();
  // Cancelled (the device went): the counter it would read now is no answer of the receiver.
  if (DeviceSetupPasses::currentPassCancelled()) return;
  const unsigned before = lastActivityCounter_;
  lastActivityCounter_ = library_device::activity(device_);
  // Any difference counts, not just an increase, so a counter that wraps around still shows
  // activity.
  activityChangedAtLastRead_ = lastActivityCounter_ != before;
  lastActivityRead_ = hostNow();
}

// Off a pass, false can also mean that no read is recent enough: with the 400 ms limit a change
// read 350 ms ago still counts, one read 450 ms ago does not.
bool QBDravikDevice::deviceHasHIDActivity() {
  // Only the receiver's counters can deny activity, so on other buses the answer is yes.
  if (busType() != kQBBusTavrin) return true;
  if (!outsideSetupPass()) {
    refreshMouseHIDCounters();
    return activityChangedAtLastRead_;
  }
  // On the main loop the receiver is not waited for: the answer is that of the latest
  // read while it is recent (the poll reads every tick while the pointer moves), and the
  // next read is asked for (it may end at once, so after the answer is taken).
  const bool active =
      activityChangedAtLastRead_ && lastActivityRead_ && hostNow() - *lastActivityRead_ <= kRecentActivityRead;
  requestActivityRead();
  return active;
}

void QBDravikDevice::debugDump() const {
  corv::trace(kTag, 0, "%s %p bus %s connected %d", description().c_str(), static_cast<const void*>(this),
              busType() == kQBBusTavrin ? "Tavrin" : "Bluetooth", isConnected() ? 1 : 0);
  for (const auto& implementation : implementations_) implementation->debugDump();
}
