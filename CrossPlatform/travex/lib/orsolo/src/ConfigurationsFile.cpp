/*
 * Reads and writes the XML list of devices, with each device's random and password kept apart in a
 * secret store. Load checks the size and hands the text to Parse, which builds the devices one by
 * one and takes from the store the secrets the file leaves empty. Save goes the other way: secrets
 * into the store first, then the text made by Format into the file. Both directions must use the
 * same secret names, or a saved device comes back without its keys. Some defects in a device only
 * skip it with a warning, while others throw and fail the whole load.
 */
#include "CrossPlatform/travex/lib/orsolo/src/ConfigurationsFile.h"

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <optional>
#include <set>

#include <pugixml.hpp>

#include "CrossPlatform/travex/lib/orsolo/src/LayerLog.h"
#include "Platform/net/Exception.h"
#include "Platform/plist/File.h"

namespace corvane::orsolo {
namespace {

constexpr int kInvalidArgument = EINVAL;

// For attribute values in double quotes, so an apostrophe can stay as it is. Each input character
// is handled once, and the ampersands added here are not escaped again.
std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// The decimal prefix of `text` (leading blanks and a sign allowed; no digits give 0) as a
// 32-bit value: a negative one as its two's complement, and up to 4294967295, the largest
// value the writer puts there; none outside that range.
std::optional<uint32_t> DecimalPrefix(const char* text) {
  // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
  // otherwise reject a good number.
  errno = 0;
  char* end = nullptr;
  long long value = std::strtoll(text, &end, 10);
  if (errno == ERANGE || value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<uint32_t>::max()) {
    return std::nullopt;
  }
  // Text after the digits is ignored: "12abc" gives 12, "abc" gives 0 and "-1" gives 4294967295.
  return static_cast<uint32_t>(value);
}

// Takes digits of either case, two per byte: "a5" becomes 10 * 16 + 5 = 165. An odd length or a
// single wrong character rejects the whole text, while an empty text gives an empty vector, not
// nullopt.
std::optional<std::vector<uint8_t>> FromHex(const std::string& text) {
  if (text.size() % 2 != 0) return std::nullopt;
  std::vector<uint8_t> bytes;
  auto digit = [](char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
  };
  for (size_t i = 0; i < text.size(); i += 2) {
    int high = digit(text[i]);
    int low = digit(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes.push_back(static_cast<uint8_t>(high << 4 | low));
  }
  return bytes;
}

// Never returns, so callers may use the channel after their check without a branch of their own.
// Nothing in this file catches the exception, so it ends the whole load.
[[noreturn]] void InvalidChannel(uint32_t channel) {
  throw net::Exception::FromErrno(NET_HERE, kInvalidArgument, "channel " + std::to_string(channel));
}

void ParsePeer(const pugi::xml_node& peer, DeviceConfiguration& device) {
  // pugixml gives an empty string for a missing attribute, so missing and empty are treated alike.
  std::string channelText = peer.attribute("channel").value();
  std::string hostId = peer.attribute("hostId").value();
  if (channelText.empty()) {
    ORSOLO_LOG(kWarning, "No channel specified for peer %s, skipping.\n", hostId.c_str());
    return;
  }
  std::optional<uint32_t> channel = DecimalPrefix(channelText.c_str());
  // Keeps the index below within 0 to 2. A number that did not fit 32 bits is reported as
  // 4294967295, and "-1" is refused as that same value.
  if (!channel || *channel > 2) InvalidChannel(channel.value_or(UINT32_MAX));
  // If two peers name the same channel, the later one replaces the earlier.
  device.peerHostIds[*channel] = hostId;
}

// Returns nullopt for a device to be skipped and throws where the whole file is to be refused. The
// id and serial number are read first because the names of the stored secrets are built from them.
std::optional<DeviceConfiguration> ParseDevice(const pugi::xml_node& node, secrets::SecretStore& secrets) {
  std::string id = node.attribute("id").value();
  std::string serialNumber = node.attribute("serialNumber").value();
  std::string channel = node.attribute("channel").value();
  std::optional<uint32_t> idValue = DecimalPrefix(id.c_str());
  std::optional<uint32_t> serialValue = DecimalPrefix(serialNumber.c_str());
  std::optional<uint32_t> channelValue = DecimalPrefix(channel.c_str());
  // A number outside the 32-bit range counts as missing, and the device is skipped.
  if (id.empty() || serialNumber.empty() || channel.empty() || !idValue || !serialValue || !channelValue) {
    ORSOLO_LOG(kWarning, "One (or more) of the following fields are missing, id: %s, serialNumber: %s, channel: %s, skipping.\n",
               id.c_str(), serialNumber.c_str(), channel.c_str());
    return std::nullopt;
  }
  DeviceConfiguration device;
  device.id = *idValue;
  device.serialNumber = *serialValue;
  device.channel = *channelValue;
  // Unlike a missing channel, one above 2 is an error of the whole file.
  if (device.channel > 2) InvalidChannel(device.channel);

  // A value in the file wins over the store. With neither, random is left empty and the device is
  // still loaded.
  std::string random = node.attribute("random").value();
  if (random.empty()) {
    device.random = secrets.Get(ConfigurationsFile::RandomSecretName(device.id, device.serialNumber)).value_or(std::vector<uint8_t>{});
  } else if (auto bytes = FromHex(random)) {
    device.random = *bytes;
  } else {
    ORSOLO_LOG(kWarning, "Malformed random for device: (%u, %u, %u), skipping.\n", device.id, device.serialNumber,
               device.channel);
    return std::nullopt;
  }
  std::string password = node.attribute("password").value();
  if (password.empty()) {
    auto stored = secrets.Get(ConfigurationsFile::PasswordSecretName(device.id, device.serialNumber));
    if (stored) device.password.assign(stored->begin(), stored->end());
  } else {
    device.password = password;
  }

  for (const pugi::xml_node& child : node.children()) {
    // Nodes that are not elements pass silently; an unknown element is reported but does not cost
    // the device.
    if (child.type() != pugi::node_element) continue;
    if (std::string_view(child.name()) == "peer") {
      ParsePeer(child, device);
    } else {
      ORSOLO_LOG(kWarning, "Unrecognized tag '%s', skipping.\n", child.name());
    }
  }
  return device;
}

}  // namespace

// Device 7 with serial number 12 gives "orsolo-device-7-12-random"; the dash keeps (1, 23) and
// (12, 3) apart. Secrets already stored are found only under this exact form, so changing it loses
// them. The channel is not part of the name.
std::string ConfigurationsFile::RandomSecretName(uint32_t id, uint32_t serialNumber) {
  return "orsolo-device-" + std::to_string(id) + "-" + std::to_string(serialNumber) + "-random";
}

std::string ConfigurationsFile::PasswordSecretName(uint32_t id, uint32_t serialNumber) {
  return "orsolo-device-" + std::to_string(id) + "-" + std::to_string(serialNumber) + "-password";
}

std::vector<DeviceConfiguration> ConfigurationsFile::Load(const std::string& path, secrets::SecretStore& secrets) {
  std::error_code error;
  // The overload with an error code does not throw, so a failure can be rethrown as a
  // net::Exception that names the path.
  uintmax_t size = std::filesystem::file_size(path, error);
  if (error) throw net::Exception::FromErrno(NET_HERE, error.value(), path);
  if (size > kMaxSize) {
    // The size is capped at UINT32_MAX before the cast, so a huge file is not reported with a
    // small, wrapped number.
    NET_THROW("'%s' is bigger (%u) than expected. (%u)", path.c_str(), static_cast<unsigned>(std::min<uintmax_t>(size, UINT32_MAX)),
              static_cast<unsigned>(kMaxSize));
  }
  auto data = plist::readFile(path, kMaxSize);
  if (!data) NET_THROW("Unable to read %u bytes from '%s'.", static_cast<unsigned>(size), path.c_str());
  return Parse(std::string(data.value().begin(), data.value().end()), path, secrets);
}

std::vector<DeviceConfiguration> ConfigurationsFile::Parse(const std::string& text, const std::string& path,
                                                           secrets::SecretStore& secrets) {
  pugi::xml_document document;
  pugi::xml_parse_result result = document.load_buffer(text.data(), text.size());
  if (!result) NET_THROW("Unable to parse: %s (%s)", path.c_str(), result.description());
  pugi::xml_node root = document.document_element();
  if (std::string_view(root.name()) != "configurations") NET_THROW("'%s' is not a valid config file.", path.c_str());
  std::vector<DeviceConfiguration> devices;
  std::set<std::pair<uint32_t, uint32_t>> seen;
  for (const pugi::xml_node& node : root.children("device")) {
    std::optional<DeviceConfiguration> device = ParseDevice(node, secrets);
    if (!device) continue;
    // Devices are told apart by id and serial number alone, the same pair that names their
    // secrets, so two entries differing only in channel clash. Skipped devices never get here and
    // do not count. The message prints the id in hexadecimal: id 26 with serial number 5 reads
    // "1a:5".
    if (!seen.insert({device->id, device->serialNumber}).second) {
      NET_THROW("Device: %x:%d already exists.", device->id, static_cast<int>(device->serialNumber));
    }
    devices.push_back(std::move(*device));
  }
  return devices;
}

std::string ConfigurationsFile::Format(const std::string& hostId, const std::vector<DeviceConfiguration>& devices) {
  std::string text = "<configurations hostId = \"" + Escaped(hostId) + "\">\n";
  // Ten blanks, the width of the indented opening of both a device and a peer, so the attributes
  // line up below the first one.
  const std::string attribute(10, ' ');
  for (const DeviceConfiguration& device : devices) {
    text += "  <device id = \"" + std::to_string(device.id) + "\"\n";
    text += attribute + "serialNumber = \"" + std::to_string(device.serialNumber) + "\"\n";
    text += attribute + "channel = \"" + std::to_string(device.channel) + "\"\n";
    // Written empty on purpose, like the password: an empty value is what sends ParseDevice to the
    // secret store.
    text += attribute + "random = \"\"\n";
    text += attribute + "password = \"\">\n";
    // Each channel gets a peer entry, even with an empty host id, which reads back as empty.
    for (size_t channel = 0; channel < device.peerHostIds.size(); ++channel) {
      text += "    <peer channel = \"" + std::to_string(channel) + "\"\n";
      text += attribute + "hostId = \"" + Escaped(device.peerHostIds[channel]) + "\"/>\n";
    }
    text += "  </device>\n";
  }
  return text + "</configurations>\n";
}

void ConfigurationsFile::Save(const std::string& path, const std::string& hostId,
                              const std::vector<DeviceConfiguration>& devices, secrets::SecretStore& secrets) {
  try {
    // The secrets go first, since the file will only hold empty values in their place. If storing
    // one fails, the old file is left untouched, though secrets stored before the failure remain.
    for (const DeviceConfiguration& device : devices) {
      secrets.Put(RandomSecretName(device.id, device.serialNumber), device.random);
      secrets.Put(PasswordSecretName(device.id, device.serialNumber),
                  std::vector<uint8_t>(device.password.begin(), device.password.end()));
    }
  } catch (const std::runtime_error& e) {
    NET_THROW("Unable to keep the devices' key material: %s", e.what());
  }
  std::string text = Format(hostId, devices);
  auto written = plist::writeFileAtomically(path, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
  if (!written) NET_THROW("Unable to write '%s': %s", path.c_str(), written.error().c_str());
}

}  // namespace corvane::orsolo
