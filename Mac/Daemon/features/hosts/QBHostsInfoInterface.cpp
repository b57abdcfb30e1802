#include "Mac/Daemon/features/hosts/QBHostsInfoInterface.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <stdexcept>

#include "Mac/Common/OtherAdditions/SystemVersionUtil.h"
#include "Mac/Common/OtherAdditions/Trace.h"
#include "Platform/plist/Unicode.h"

namespace {

constexpr const char* kTag = "QBHostsInfoInterface";
constexpr std::size_t kDescriptorBytes = 16;

// Operating-system types and the keys of their translated names.
constexpr std::array<const char*, 8> kOSNameKeys = {
    "Platform_Unknown", "Platform_Windows", "Platform_WinEmb", "Platform_Linux",
    "Platform_Chrome",  "Platform_Android", "Platform_MacOS",  "Platform_IOS",
};

bool isContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The most bytes of `bytes`, at most `limit`, that end at a character boundary.
std::size_t wholeCharacterPrefix(const std::string& bytes, std::size_t limit) {
  std::size_t count = std::min(bytes.size(), limit);
  while (count > 0 && count < bytes.size() && isContinuationByte(bytes[count])) --count;
  return count;
}

}  // namespace

std::unique_ptr<QBHostsInfoInterface> QBHostsInfoInterface::initWithFeatureObject(
    std::shared_ptr<vurov::IFeature1815HostsInfos> feature, device_strings::Lookup texts) {
  if (!texts) throw std::invalid_argument("QBHostsInfoInterface: no lookup of the agent's texts");
  if (!feature) return nullptr;
  return std::unique_ptr<QBHostsInfoInterface>(new QBHostsInfoInterface(std::move(feature), std::move(texts)));
}

std::optional<plist::Dictionary> QBHostsInfoInterface::featureInfo() const {
  int capabilities = 0;
  short count = 0, current = 0;
  if (!feature_->GetFeatureInfos(&capabilities, &count, &current)) return std::nullopt;
  return plist::Dictionary{{"HostCount", std::int64_t(count)}, {"CurrentHostIndex", std::int64_t(current)}};
}

std::optional<plist::Dictionary> QBHostsInfoInterface::infoForHostAtIndexShouldForceCurrentHost(
    short host, const std::optional<HostSystem>& thisComputer) const {
  short echoed = 0, status = 0, bus = 0, pages = 0, nameLength = 0, maxNameLength = 0;
  if (!feature_->GetHostInfos(host, &echoed, &status, &bus, &pages, &nameLength, &maxNameLength)) return std::nullopt;
  if (echoed != host) return std::nullopt;
  unsigned kind = 0;
  std::string version;
  if (thisComputer) {
    version = thisComputer->version;
    kind = thisComputer->type;
  } else {
    version = getOSVersionAndTypeForHostAtIndex(&kind, host).value_or(std::string());
  }
  corv::trace(kTag, 2, "OS Version: %s", version.c_str());
  return plist::Dictionary{
      {"HostIsPaired", status != 0},
      {"BusType", std::int64_t(bus)},
      {"PageCount", std::int64_t(pages)},
      {"NameLength", std::int64_t(nameLength)},
      {"MaxNameLength", std::int64_t(maxNameLength)},
      {"OSName", OSNameStringForOSKind(kind, texts_)},
      {"OSKind", std::int64_t(kind)},
      {"OSVersion", version},
  };
}

std::optional<std::string> QBHostsInfoInterface::getNameForHostAtIndex(short host) const {
  const auto info = infoForHostAtIndexShouldForceCurrentHost(host, std::nullopt);
  const std::int64_t length = info ? info->getInteger("NameLength") : 0;
  if (length <= 0) return std::nullopt;
  std::string name(static_cast<std::size_t>(length), '\0');
  for (std::size_t offset = 0; offset < name.size(); offset += kNameChunk) {
    std::vector<vurov::Byte> chunk;
    if (!feature_->GetHostFriendlyName(host, static_cast<short>(offset), &chunk)) return std::nullopt;
    const std::size_t take = std::min({name.size() - offset, kNameChunk, chunk.size()});
    std::copy_n(chunk.begin(), take, name.begin() + static_cast<std::ptrdiff_t>(offset));
  }
  if (!plist::unicode::isValidUtf8(name)) return std::nullopt;
  return name;
}

bool QBHostsInfoInterface::setNameForHostAtIndex(const std::string& name, short host) const {
  const auto info = infoForHostAtIndexShouldForceCurrentHost(host, std::nullopt);
  if (!info) return false;
  const std::int64_t max = std::max<std::int64_t>(info->getInteger("MaxNameLength"), 0);
  const std::size_t count = wholeCharacterPrefix(name, static_cast<std::size_t>(max));
  if (count < 1) return true;
  for (std::size_t offset = 0; offset < count; offset += kNameChunk) {
    std::vector<vurov::Byte> chunk(kNameChunk, 0);
    const std::size_t take = std::min(count - offset, kNameChunk);
    std::copy_n(name.begin() + static_cast<std::ptrdiff_t>(offset), take, chunk.begin());
    if (!feature_->SetHostFriendlyName(host, static_cast<short>(offset), chunk)) return false;
  }
  return true;
}

std::optional<std::string> QBHostsInfoInterface::getOSVersionAndTypeForHostAtIndex(unsigned* type,
                                                                                   short host) const {
  short echoed = 0, kind = 0;
  unsigned major = 0, minor = 0, patch = 0;
  if (!feature_->GetHostOSVersion(host, &echoed, &kind, &major, &minor, &patch)) {
    if (type) *type = 0;
    return std::nullopt;
  }
  if (type) *type = static_cast<unsigned>(kind);
  if (major == 0 && minor == 0) return std::string();
  char text[40];
  if (patch != 0) {
    std::snprintf(text, sizeof text, "%u.%u.%u", major, minor, patch);
  } else {
    std::snprintf(text, sizeof text, "%u.%u", major, minor);
  }
  return std::string(text);
}

bool QBHostsInfoInterface::setOSVersionAndTypeForHostAtIndex(const std::string& version, int type,
                                                             short host) const {
  std::int64_t major = 0, minor = 0, patch = 0;
  if (!VersionUtil::parseMajorVersionMinorVersionPatchVersion(version, &major, &minor, &patch)) return false;
  return feature_->SetHostOSVersion(host, static_cast<short>(type), static_cast<unsigned>(major),
                                    static_cast<unsigned>(minor), static_cast<unsigned>(patch));
}

bool QBHostsInfoInterface::moveHostFromIndexToIndex(short from, short to) const { return feature_->MoveHost(from, to); }

bool QBHostsInfoInterface::deleteHostAtIndex(short host) const { return feature_->DeleteHost(host); }

std::optional<plist::Data> QBHostsInfoInterface::dataForDescriptorAtHostIndexPageIndex(short host, short page) const {
  std::vector<vurov::Byte> data;
  if (!feature_->GetHostDescriptor(host, page, &data) || data.size() < kDescriptorBytes) return std::nullopt;
  return plist::Data(data.begin(), data.begin() + kDescriptorBytes);
}

std::optional<plist::Array> QBHostsInfoInterface::hostInformationSettings(const HostSystem& thisComputer) const {
  const auto info = featureInfo();
  if (!info) return std::nullopt;
  const std::int64_t count = info->getInteger("HostCount");
  const std::int64_t current = info->getInteger("CurrentHostIndex");
  if (count <= 0) return std::nullopt;
  plist::Array hosts;
  for (std::int64_t index = 0; index < count; ++index) {
    const auto host = static_cast<short>(index);
    plist::Dictionary entry =
        infoForHostAtIndexShouldForceCurrentHost(host, index == current ? std::optional(thisComputer) : std::nullopt)
            .value_or(plist::Dictionary());
    if (auto name = getNameForHostAtIndex(host)) entry.set("Name", *name);
    entry.set("IsCurrentHost", index == current);
    hosts.push_back(std::move(entry));
  }
  return hosts;
}

std::string QBHostsInfoInterface::OSNameStringForOSKind(unsigned kind, const device_strings::Lookup& texts) {
  if (kind >= kOSNameKeys.size()) return {};
  return texts(kOSNameKeys[kind]);
}
