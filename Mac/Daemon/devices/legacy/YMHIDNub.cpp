#include "Mac/Daemon/devices/legacy/YMHIDNub.h"

#include <algorithm>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/notices/YMEvent.h"
#include "Mac/Daemon/devices/legacy/LegacyGestureDevice.h"
#include "Mac/Daemon/devices/legacy/LegacyModels.h"
#include "Mac/Daemon/devices/legacy/YMHardwareRegistry.h"
#include "Mac/Daemon/devices/legacy/YMLegacyHIDDevice.h"
#include "Platform/ipc/NotificationCenter.h"

namespace {

constexpr const char* kTag = "Application";
constexpr const char* kDeviceAdded = "com.corvane.manager.daemon.hid_device_added";
constexpr const char* kDeviceRemoved = "com.corvane.manager.daemon.hid_device_removed";

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

struct GestureRow {
  uint32_t productId;
  uint16_t feature;
};
constexpr GestureRow kGestureFeatures[] = {{0xB00B, 0x6160}, {0xB00C, 0x6150}, {0xB00D, 0x6120}};

struct DriverRow {
  uint32_t productId;
  const char* driver;
};
constexpr DriverRow kRequiredDrivers[] = {
    {0xB316, "CorvaneQBBTHIDDriver_LegacyKeyboardA"},  {0xB318, "CorvaneQBBTHIDDriver_LegacyKeyboardA"},
    {0xB317, "CorvaneQBBTHIDDriver_LegacyKeyboardC"},  {0xB00C, "CorvaneQBBTHIDDriver_LegacyTrackpadA"},
    {0xB00D, "CorvaneQBBTHIDDriver_LegacyTouchMouseB"}, {0xB010, "CorvaneQBBTHIDDriver_LegacyMouseB"},
    {0xB011, "CorvaneQBBTHIDDriver_LegacyMouseB"},
};

struct GeometryRow {
  uint16_t feature;
  int maxX, maxY, resX, resY, quadrant;
};
constexpr GeometryRow kGeometries[] = {{0x6120, 1258, 1428, 600, 600, 1}, {0x6150, 2835, 2356, 600, 600, 1}};

}  // namespace

uint16_t YMHIDNub::hasGestureFeature(uint32_t productId) {
  for (const auto& row : kGestureFeatures)
    if (row.productId == productId) return row.feature;
  return 0;
}

const char* YMHIDNub::requiredDriver(uint32_t productId) {
  for (const auto& row : kRequiredDrivers)
    if (row.productId == productId) return row.driver;
  return nullptr;
}

YMHIDNub::YMHIDNub(YMHardwareRegistry& registry, driverclient::HidEntry entry)
    : registry_(registry), context_(registry.context()), entry_(std::move(entry)) {}

YMHIDNub::~YMHIDNub() {
  stop();
  eventService_.reset();
}

bool YMHIDNub::probeClass(const LegacyContext& context, const driverclient::HidEntry& entry) {
  if (entry.vendorId != CORV_VENDOR_ID) return false;
  if (context.isLegacyHalvetDevice && context.isLegacyHalvetDevice(entry.productId) &&
      context.maybeShowRestartRequiredNotification)
    context.maybeShowRestartRequiredNotification(entry.productId, false);
  return sameIgnoringCase(entry.transport, "Bluetooth");
}

bool YMHIDNub::probe() {
  if (vendorID() != CORV_VENDOR_ID) return false;
  const auto description = registry_.findHIDDescriptionByProductID(productID());
  return description && !description->contains("@disabled");
}

std::optional<driverclient::HidEntry> YMHIDNub::current() const { return registry_.hidRegistry().lookup(entry_.path); }

uint32_t YMHIDNub::vendorID() const { return entry_.vendorId; }
uint32_t YMHIDNub::productID() {
  if (productId_ == 0) productId_ = entry_.productId;
  return productId_;
}
uint32_t YMHIDNub::locationID() {
  if (locationId_ == 0) locationId_ = entry_.locationId;
  return locationId_;
}
std::string YMHIDNub::transport() const {
  const auto e = current();
  return e ? e->transport : std::string();
}
bool YMHIDNub::isBluetooth() const { return sameIgnoringCase(transport(), "Bluetooth"); }
bool YMHIDNub::isTavrin() const { return sameIgnoringCase(transport(), "Tavrin"); }
std::string YMHIDNub::deviceName() const {
  const auto e = current();
  return e ? e->deviceName : std::string();
}
std::string YMHIDNub::deviceAddress() const {
  const auto e = current();
  return e ? e->deviceAddress : entry_.deviceAddress;
}
uint32_t YMHIDNub::deviceSubclass() const {
  const auto e = current();
  return e ? e->subclass : 0;
}
uint64_t YMHIDNub::deviceSerialNumber() {
  const auto e = current();
  if (!e || e->serialNumber == 0) return 0;
  return e->serialNumber + (static_cast<uint64_t>(productID()) << 32);
}
uint32_t YMHIDNub::HidBatteryPercentLevel() const {
  const auto e = current();
  return e && e->batteryPercent ? *e->batteryPercent : 0xFFFFFFFFu;
}
std::vector<hid::UsagePair> YMHIDNub::collections() const {
  const auto e = current();
  return e ? e->usagePairs : std::vector<hid::UsagePair>{};
}
uint32_t YMHIDNub::maxInputReportSize() const {
  const auto e = current();
  return e ? e->maxInputReportSize : 0;
}

std::string YMHIDNub::description() {
  char text[256];
  std::snprintf(text, sizeof text,
                "YMHIDNub: %p: fEntry:%s, ProductId:0x%08x, LocationId:0x%zx isStarted:%d pointerEventsEnabled:%d",
                static_cast<void*>(this), entry_.hidId.c_str(), productID(), static_cast<size_t>(locationID()),
                isStarted_, pointerEventsEnabled_);
  return text;
}

bool YMHIDNub::hasPointing() { return hidDevice_ && hidDevice_->isPointing(); }
bool YMHIDNub::hasKeyboard() { return hidDevice_ && hidDevice_->isKeyboard(); }

void YMHIDNub::start() {
  // A search still in its first, quick attempts goes on; one that gave up looks again now.
  if (isStarted_ || (isStarting() && searchAttempts_ < kSearchAttempts)) return;
  searchAttempts_ = 0;
  searchEventService();
}

void YMHIDNub::searchEventService() {
  searchTimer_.reset();
  if (!service_) service_ = registry_.eventServices().findEventService(entry_.hidId);
  searchAttempts_ = std::min(searchAttempts_ + 1, kSearchAttempts + 1);
  corv::trace(kTag, 3, "[YMHIDNub start] - _findHIDEventService:inEntry attempt # %d result %d", searchAttempts_,
              service_ != nullptr);
  if (service_) {
    finishStart();
    return;
  }
  if (searchAttempts_ == kSearchAttempts) fail();
  // The driver host may still be setting the device up, or may start later: look again,
  // shortly at first, without holding up the loop.
  const runloop::Duration pause = searchAttempts_ < kSearchAttempts ? runloop::Duration(kSearchPause)
                                                                    : runloop::Duration(kHostWatchPause);
  searchTimer_ = context_.loop.addTimer(pause, [this] {
    searchEventService();
    // Served once the driver host is there: the interface object takes the device up again.
    if (isStarted_) deviceServiceChanged();
  });
}

void YMHIDNub::deviceServiceChanged() {
  if (context_.updateByHidObserver) context_.updateByHidObserver();
}

void YMHIDNub::eventServiceLost() {
  if (!eventService_) return;
  corv::trace(kTag, 0, "[YMHIDNub] - the driver host went away: device 0x%08x leaves until it is served again",
              productID());
  stop();
  service_.reset();
  searchAttempts_ = 0;
  searchEventService();
  deviceServiceChanged();
}

void YMHIDNub::fail() {
  corv::trace(kTag, 0, "[YMHIDNub start] - failing to start device: 0x%08x (the driver host is not running or does not serve it)",
              productID());
  stop();
  if (context_.maybeShowRestartRequiredNotification) context_.maybeShowRestartRequiredNotification(productID(), true);
}

void YMHIDNub::finishStart() {
  if (!eventService_) eventService_ = std::make_unique<QBEventServiceClient>(context_.loop, service_, this);
  if (const char* required = requiredDriver(productID()); required && service_->driverName() != required) {
    corv::trace(kTag, 0, "[YMHIDNub start] - required driver missing for device: 0x%08x", productID());
    if (context_.maybeShowRestartRequiredNotification) context_.maybeShowRestartRequiredNotification(productID(), true);
  }
  createHIDDevice();
  if (const uint16_t feature = hasGestureFeature(productID())) {
    createGestureDevice(feature);
    if (gestureDevice_) gestureDevice_->start();
  }
  // Property changes reach the nub through the registry's watch; the interest is in place.
  if (hidDevice_ && hidDevice_->isKnownAndSupported()) {
    interested_ = true;
    isStarted_ = true;
    return;
  }
  stop();
}

void YMHIDNub::createHIDDevice() {
  if (hidDevice_) return;
  hidDevice_ = createLegacyDevice(productID(), context_);
  hidDevice_->setNub(this);
  hidDevice_->setDeviceIndex(0);
  hidDevice_->setDescription(registry_.findHIDDescriptionByProductID(productID()));
  hidDevice_->setCollections(collections());
  if (hidDevice_->isKnownAndSupported()) postDeviceNotification(kDeviceAdded);
}

void YMHIDNub::createGestureDevice(uint16_t feature) {
  if (gestureDevice_ || !context_.makeGestureDevice) return;
  gestureDevice_ = context_.makeGestureDevice(feature);
  if (!gestureDevice_) return;
  for (const auto& g : kGeometries)
    if (g.feature == feature) gestureDevice_->setDeviceMaxXMaxYResXResYOrgQuadrant(g.maxX, g.maxY, g.resX, g.resY, g.quadrant);
  gestureDevice_->setNub(this);
}

void YMHIDNub::postDeviceNotification(const char* name) {
  if (context_.notifications && hidDevice_)
    context_.notifications->post(name, std::to_string(hidDevice_->instanceID()), {});
}

void YMHIDNub::stop() {
  if (searchTimer_) searchTimer_->cancel();
  searchTimer_.reset();
  isStarted_ = false;
  interested_ = false;
  if (eventService_) {
    eventService_->close();
    eventService_->forgetNub();
    eventService_.reset();
  }
  if (gestureDevice_) gestureDevice_->stop();
  if (hidDevice_) {
    hidDevice_->forgetNub();
    const bool known = hidDevice_->isKnownAndSupported();
    const uint64_t id = hidDevice_->instanceID();
    hidDevice_.reset();
    if (known && context_.notifications) context_.notifications->post(kDeviceRemoved, std::to_string(id), {});
  }
  gestureDevice_.reset();
}

void YMHIDNub::propertiesChanged() {
  if (interested_ && hidDevice_) hidDevice_->hasChanged();
}

void YMHIDNub::postTouchEvent(const std::array<uint8_t, driverclient::kTouchRecordSize>& touch) {
  if (!gestureDevice_) return;
  const auto frame = std::span<const uint8_t>(touch);
  const uint8_t length = std::min<uint8_t>(touch[15], driverclient::kTouchDataMax);
  gestureDevice_->processReport(frame.subspan(16, length), static_cast<uint16_t>(driverclient::readLE(frame, 8, 2)),
                                driverclient::readLE(frame, 0, 8), static_cast<uint16_t>(driverclient::readLE(frame, 10, 2)),
                                static_cast<uint16_t>(driverclient::readLE(frame, 12, 2)), touch[14]);
}

void YMHIDNub::postHIDEventDown(std::span<const uint8_t, driverclient::kHIDEventSize> event) {
  if (eventService_) eventService_->postHIDEvent(event);
}

void YMHIDNub::postEvent(agent::YMEvent& event) {
  if (context_.postEvent) context_.postEvent(event);
}
