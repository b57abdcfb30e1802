/*
 * Keeps a device's type byte and name, and derives the shorter name shown to the user.
 * Construction and every connection go through onConnected(), which replaces each value only when
 * its own read succeeds. Other code reaches the result through filteredNameOf(), which finds this
 * implementation on the device and passes its stored name to createFilteredName(). Nothing is
 * written to the device.
 */
#include "Mac/Daemon/features/QB0005FeatureImplementation.h"

#include <cctype>

namespace {
vurov::IFeatureForceInclusion0005 forceInclusion0005;
constexpr const char* kTag = QB0005FeatureImplementation::kClassName;

// `text` with every occurrence of `part` removed.
std::string removingAll(std::string text, const std::string& part) {
  // The search resumes where the text was cut, so a match formed by the cut itself can stay:
  // removing "ab" from "aabb" leaves "ab". `part` must not be empty, or the loop would never end.
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at)) text.erase(at, part.size());
  return text;
}
}  // namespace

QB0005FeatureImplementation::QB0005FeatureImplementation(FeatureDeviceServices& device)
    : QBFeatureImplementationFrame(device) {
  corv::trace(kTag, 3, "QB0005FeatureImplementation::initWithDevice self = 0x%p, model Id = 0x%08x",
              static_cast<void*>(this), device.modelId());
  // Runs this class's onConnected() during construction, so type and name are already filled in
  // when the object is handed out, provided the reads succeed.
  onConnected(false);
  corv::trace(kTag, 3, "There are %d instances of QB0005FeatureImplementation.", liveInstances().load());
}

bool QB0005FeatureImplementation::isFeatureSupportedForDravikDevice(FeatureDeviceServices& device) {
  corv::trace(kTag, 3, "Probing feature 0x0005 (device name and type) for PID: 0x%08x...", device.productId());
  const bool available = isFeatureSupportedAs<vurov::IFeature0005DeviceNameType>(device, kFeatureID);
  corv::trace(kTag, 3, available ? "...feature 0x0005 is available." : "...feature 0x0005 is not available.");
  return available;
}

std::optional<plist::Dictionary> QB0005FeatureImplementation::defaultFeatureSettings(const plist::Dictionary*) {
  // Takes the name the device object holds, not deviceName_, so it does not depend on the feature
  // having been read.
  return plist::Dictionary{{kDaemonKeyDeviceName, featureDevice().deviceName()}};
}

void QB0005FeatureImplementation::setupDevicePidDictContext(const plist::Dictionary&, const plist::Dictionary&, int) {
  corv::trace(kTag, 3, "QB0005FeatureImplementation::setupDevice");
}

void QB0005FeatureImplementation::onConnected(bool settingsRetained) {
  corv::trace(kTag, 3, "QB0005FeatureImplementation::onConnected(settingsRetained = %d)", settingsRetained ? 1 : 0);
  if (!feature()) corv::trace(kTag, 3, "QB0005FeatureImplementation: getting 0x0005 feature...");
  if (!lookUpFeature()) return;
  const std::uint32_t modelId = featureDevice().modelId();
  // Type and name are read into locals first. A failed read therefore leaves the last known value
  // standing, and a failure of one does not stop the other.
  vurov::Byte type = 0;
  if (feature()->GetDeviceType(&type)) {
    deviceType_ = type;
    corv::trace(kTag, 3, "-- device 0x%08x type is: %d", modelId, deviceType_);
  } else {
    corv::trace(kTag, 0, "... error getting device type.");
  }
  std::string name;
  if (feature()->GetDeviceName(&name)) {
    deviceName_ = trimmedName(std::move(name));
    corv::trace(kTag, 3, "-- device 0x%08x name is: %s", modelId, deviceName_.c_str());
  } else {
    corv::trace(kTag, 0, "... error getting device name.");
  }
}

// Only the end is trimmed: "Mouse" followed by a space and a zero byte becomes "Mouse", while
// blanks inside the name stay. A name of nothing but blanks becomes empty.
std::string QB0005FeatureImplementation::trimmedName(std::string name) {
  // Bytes past ASCII belong to a multi-byte character and stay.
  auto graphic = [](unsigned char byte) { return byte >= 0x80 || std::isgraph(byte); };
  while (!name.empty() && !graphic(static_cast<unsigned char>(name.back()))) name.pop_back();
  return name;
}

std::optional<std::string> QB0005FeatureImplementation::filteredNameOf(FeatureDeviceServices& device) {
  // The cast gives null both when the device has no implementation for this id and when it has one
  // of another class. A name not yet read is different: it gives an empty text, not nullopt.
  auto* names = dynamic_cast<QB0005FeatureImplementation*>(device.getFeatureImplementationForFeatureID(kFeatureID));
  if (!names) return std::nullopt;
  return createFilteredName(names->getDeviceName());
}

std::optional<std::string> QB0005FeatureImplementation::createFilteredName(const std::optional<std::string>& name) {
  if (!name) return std::nullopt;
  std::string filtered = removingAll(*name, "Corvane ");
  // An unchanged text means the first brand spelling was not found, and only then is the second
  // tried. Both spellings include the space after them, so a name that is the brand alone stays as
  // it is.
  if (filtered == *name) filtered = removingAll(*name, "Corvanu ");
  if (filtered.size() < name->size()) filtered = removingAll(std::move(filtered), "  ");
  return filtered;
}
