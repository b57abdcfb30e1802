/*
 * Turns the keyboard's raw platform answers into lists the settings can store. refresh() reads the
 * feature infos, then the descriptors into platforms_, then the hosts, whose platform numbers are
 * resolved against platforms_; that order must hold. flagsForDescriptor makes the mask and
 * nameForPlatformFlags the display text. Setting a platform goes straight to the feature and
 * leaves the cached lists as they are until the next refresh().
 */
#include "Mac/Daemon/features/keyboard/QBMultiPlatformInterface.h"

#include <bit>
#include <stdexcept>

#include "Mac/Common/OtherAdditions/Trace.h"

namespace {

constexpr const char* kTag = "QBMultiPlatformInterface";
constexpr std::uint32_t kFamilyBits = 0xFF00;

// The name of flags with exactly one family bit: a translation key, or a name as it is.
struct SingleFamily {
  std::uint32_t bit;
  const char* text;
  bool translated;
};
constexpr SingleFamily kSingleFamilies[] = {
    {0x0100, "Platform_Windows", true}, {0x0200, "Platform_WinEmb", true}, {0x0400, "Platform_Linux", true},
    {0x0800, "Platform_Chrome", true},  {0x1000, "Platform_Android", true}, {0x2000, "Mac OS", true},
    {0x4000, "Platform_IOS", true},     {0x8000, "webOS", false},
};

// Flags naming several families at once: the families all set, and no other family bit.
struct FamilyGroup {
  std::uint32_t bits;
  const char* key;
};
// The count of family bits must match too: 0x6000 has two and takes the first name, while 0x7000
// has three and takes neither.
constexpr FamilyGroup kFamilyGroups[] = {
    {0x6000, "Mac OS / iOS"},
    {0x1F00, "Platform_WindowsWinEmbLinuxChromeAndroid"},
};

}  // namespace

std::unique_ptr<QBMultiPlatformInterface> QBMultiPlatformInterface::initWithFeatureObject(
    std::shared_ptr<vurov::IFeature4531MultiPlatform> feature, device_strings::Lookup texts) {
  // Checked before the feature, so a missing lookup throws even when there is no feature to wrap.
  if (!texts) throw std::invalid_argument("QBMultiPlatformInterface: no lookup of the agent's texts");
  if (!feature) return nullptr;
  std::unique_ptr<QBMultiPlatformInterface> interface(
      new QBMultiPlatformInterface(std::move(feature), std::move(texts)));
  // A failed read is only logged: the caller still gets an object, with lists that may be empty.
  interface->refresh();
  return interface;
}

void QBMultiPlatformInterface::refresh() {
  corv::trace(kTag, 2, "[QBMultiPlatformInterface refresh]");
  corv::trace(kTag, 2, "-- _feature4531->GetFeatureInfos()");
  int capabilityMask = 0;
  short numPlatforms = 0, numPlatformDescr = 0, numHosts = 0, currentHost = 0;
  if (!feature_->GetFeatureInfos(&capabilityMask, &numPlatforms, &numPlatformDescr, &numHosts, &currentHost,
                                 nullptr)) {
    corv::trace(kTag, 0, "-- failed to get feature infos... aborting.");
    return;
  }
  corv::trace(kTag, 2,
              "-- capabilityMask = 0x%08x, numPlatforms = %d, numPlatformDescr = %d, numHosts = %d, currentHost = %d",
              static_cast<unsigned>(capabilityMask), numPlatforms, numPlatformDescr, numHosts, currentHost);
  currentHostIndex_ = currentHost;

  if (numPlatformDescr > 0) {
    platforms_.clear();
    for (short index = 0; index < numPlatformDescr; ++index) {
      corv::trace(kTag, 2, "-- _feature4531->GetPlatformDescriptor(%d)", index);
      std::vector<vurov::Byte> descriptor;
      if (!feature_->GetPlatformDescriptor(index, descriptor)) {
        corv::trace(kTag, 0, "-- failed to get platform descriptor... aborting.");
        // Returning here also skips the hosts, which keep their entries from the previous refresh.
        return;
      }
      const std::uint32_t flags = flagsForDescriptor(descriptor);
      corv::trace(kTag, 2, "--   supported platform: 0x%08x", flags);
      // Added even when the flags are 0, so that position i stays descriptor i, the number hosts
      // refer to.
      platforms_.emplace_back(std::int64_t(flags));
    }
  }

  if (numHosts > 0) {
    hosts_.clear();
    for (short host = 0; host < numHosts; ++host) {
      corv::trace(kTag, 2, "-- _feature4531->GetHostPlatform(%d)", host);
      short status = 0, platform = 0, source = 0, autoPlatform = 0, autoDescriptor = 0;
      if (!feature_->GetHostPlatform(host, nullptr, &status, &platform, &source, &autoPlatform, &autoDescriptor)) {
        corv::trace(kTag, 0, "-- failed to get host platform details... aborting.");
        return;
      }
      // With three descriptors, platform 7 is unknown. It is kept apart from known flags of 0,
      // which have a name of their own.
      const bool known = platform >= 0 && static_cast<std::size_t>(platform) < platforms_.size();
      const std::uint32_t flags =
          known ? static_cast<std::uint32_t>(platforms_[static_cast<std::size_t>(platform)].integerOr(0)) : 0;
      plist::Dictionary entry;
      entry.set("isPaired", status == 1);
      entry.set("platformIndex", std::int64_t(platform));
      entry.set("platformFlags", std::int64_t(flags));
      entry.set("platformName", known ? nameForPlatformFlags(flags, texts_) : std::string());
      hosts_.push_back(std::move(entry));
    }
  }
}

bool QBMultiPlatformInterface::setHostToPlatform(short host, short platform) const {
  return feature_->setHostPlatform(host, platform);
}

bool QBMultiPlatformInterface::setCurrentHostToPlatform(short platform) const {
  corv::trace(kTag, 2, "[QBMultiPlatformInterface setCurrentHostToPlatform: %d]", platform);
  // Names the host by kTalkingHost rather than currentHostIndex_, which is only as recent as the
  // last refresh.
  return setHostToPlatform(kTalkingHost, platform);
}

std::uint32_t QBMultiPlatformInterface::flagsForDescriptor(const std::vector<vurov::Byte>& descriptor) {
  if (descriptor.size() < 4) return 0;
  // The modulo keeps the shift below 32, as a larger one is undefined for a 32-bit value. Bytes
  // 0x04 and 0 shift by 8 to 0x0400; with byte 3 at 24 the shift is 0.
  const unsigned shift = (static_cast<unsigned>(descriptor[3]) + 8) % 32;
  return static_cast<std::uint32_t>(descriptor[2]) << shift;
}

std::string QBMultiPlatformInterface::nameForPlatformFlags(std::uint32_t flags, const device_strings::Lookup& texts) {
  // Flags of 0 count as one family so that they pass the check below and get their name; nonzero
  // flags without a family bit count 0 and get an empty one.
  const int families = std::popcount(flags & kFamilyBits) + (flags == 0 ? 1 : 0);
  for (const auto& group : kFamilyGroups) {
    if ((flags & group.bits) == group.bits && families == std::popcount(group.bits)) {
      return texts(group.key);
    }
  }
  if (families != 1) return {};
  if (flags == 0) return "Tizen";
  for (const auto& family : kSingleFamilies) {
    if (flags & family.bit) return family.translated ? texts(family.text) : family.text;
  }
  return {};
}
