#include "Mac/Daemon/devices/legacy/YMHardwareRegistry.h"

#include <algorithm>

#include "Mac/Daemon/devices/legacy/YMHIDNub.h"

YMHardwareRegistry::YMHardwareRegistry(const LegacyContext& context, driverclient::HidRegistry& hidRegistry,
                                       driverclient::EventServiceDirectory& eventServices)
    : context_(context), hidRegistry_(hidRegistry), eventServices_(eventServices) {}

YMHardwareRegistry::~YMHardwareRegistry() {
  removeHIDNubs();
  if (descriptionsTimer_) descriptionsTimer_->cancel();
}

void YMHardwareRegistry::addHIDNub(std::unique_ptr<YMHIDNub> nub) {
  if (nub) nubs_.push_back(std::move(nub));
}

void YMHardwareRegistry::startHIDNubs() {
  for (YMHIDNub* nub : nubs())
    if (!nub->isStarted()) nub->start();
}

void YMHardwareRegistry::removeHIDNub(YMHIDNub* nub) {
  const auto found = std::find_if(nubs_.begin(), nubs_.end(), [nub](const auto& n) { return n.get() == nub; });
  if (found == nubs_.end()) return;
  std::unique_ptr<YMHIDNub> removed = std::move(*found);
  nubs_.erase(found);
  removed->stop();
}

void YMHardwareRegistry::removeHIDNubForEntry(const std::string& entry) {
  if (YMHIDNub* nub = nubForEntry(entry)) removeHIDNub(nub);
  removeDisconnectedHIDNubs();
}

void YMHardwareRegistry::removeHIDNubs() {
  for (YMHIDNub* nub : nubs()) removeHIDNub(nub);
}

void YMHardwareRegistry::removeDisconnectedHIDNubs() {
  std::vector<YMHIDNub*> gone;
  for (YMHIDNub* nub : nubs())
    if (!hidRegistry_.lookup(nub->entry())) gone.push_back(nub);
  for (YMHIDNub* nub : gone) removeHIDNub(nub);
}

YMHIDNub* YMHardwareRegistry::nubForEntry(const std::string& entry) const {
  for (const auto& nub : nubs_)
    if (nub->entry() == entry) return nub.get();
  return nullptr;
}

std::vector<YMHIDNub*> YMHardwareRegistry::nubs() const {
  std::vector<YMHIDNub*> out;
  for (const auto& nub : nubs_) out.push_back(nub.get());
  return out;
}

std::vector<YMLegacyHIDDevice*> YMHardwareRegistry::hidDevices() const {
  std::vector<YMLegacyHIDDevice*> out;
  for (const auto& nub : nubs_)
    if (YMLegacyHIDDevice* device = nub->hidDevice()) out.push_back(device);
  return out;
}

std::vector<LegacyGestureDevice*> YMHardwareRegistry::gestureDevices() const {
  std::vector<LegacyGestureDevice*> out;
  for (const auto& nub : nubs_)
    if (LegacyGestureDevice* gesture = nub->gestureDevice()) out.push_back(gesture);
  return out;
}

void YMHardwareRegistry::sleep() {
  for (const auto& nub : nubs_) nub->sleep();
}

void YMHardwareRegistry::wake() {
  for (const auto& nub : nubs_) nub->wake();
}

std::optional<plist::Dictionary> YMHardwareRegistry::lookup(uint32_t productId) const {
  if (!descriptions_) return std::nullopt;
  for (const plist::Value& item : *descriptions_) {
    const plist::Dictionary* description = item.asDict();
    if (!description) continue;
    const plist::Value* id = description->get("Product ID");
    if (id && id->readInteger() == static_cast<int64_t>(productId)) return *description;
  }
  return std::nullopt;
}

std::optional<plist::Dictionary> YMHardwareRegistry::findHIDDescriptionByProductID(uint32_t productId) {
  if (productId == 0) return std::nullopt;
  if (!descriptions_) {
    descriptions_ = context_.loadHIDDescriptions ? context_.loadHIDDescriptions() : plist::Array{};
    ++descriptionLoads_;
    descriptionsTimer_ = context_.loop.addTimer(kDescriptionsLifetime, [this] {
      descriptions_.reset();
      descriptionsTimer_.reset();
    });
  }
  return lookup(productId);
}

std::optional<plist::Dictionary> YMHardwareRegistry::findHardwareDescriptionByProductIDTransport(
    uint32_t productId, const std::string& transport) const {
  if (transport != "Bluetooth") return std::nullopt;
  return lookup(productId);
}
