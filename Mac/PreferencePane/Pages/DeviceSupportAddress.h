#pragma once
// Where a device's support page is: the device page's support key and the maker's support
// address with that key. The device pages link to it, and so does the More Settings sheet's
// device information.
//
// May call: the page classes' creation properties and the window's strings.

#include <cstdint>
#include <optional>
#include <string>

namespace prefpane {

class ControllerClass;
class PaneResources;
struct PrefDeviceModel;

// The models whose support key is the device page's own nib name.
bool supportKeyIsNibName(std::uint32_t modelId);
// A device page's support key: the nib name for the models above; else the creation
// property "QBUISupportURLSuffix": a string as it stands, a per-variant table by the
// extended model id (else its entry for 0) when `byVariant`, anything else the empty key.
std::string supportKeyFor(const ControllerClass& pageClass, const PrefDeviceModel& device, bool byVariant);
// The device's support address for a key: the maker's support address, then a "/" and the
// key (two keyboards' image names map to their product keys first); the address alone for
// no key or an empty one; nullopt without a support address. The address is the window's
// text "CorvaneSupportURL" in the resources handed in.
std::optional<std::string> supportURL(const PaneResources& resources, const std::optional<std::string>& key);

}  // namespace prefpane
