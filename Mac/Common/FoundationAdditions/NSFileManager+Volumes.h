#pragma once
// The name of the volume that holds a file: its file system's label, else the name a
// Linux file manager gives an unlabelled mount (the last component of the mount point,
// "Filesystem root" for "/").

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace corv {

// The label of the file system on the block device, nullopt when it has none.
using VolumeLabelLookup = std::function<std::optional<std::string>(dev_t device)>;

// The label udev recorded for the block device (ID_FS_LABEL), nullopt without one.
std::optional<std::string> udevVolumeLabel(dev_t device);

// The mount point of the device in a mountinfo text (/proc/self/mountinfo's format)
// that holds the path: among the entries of the device, the longest mount point that is
// a prefix of path. nullopt when the device is not listed.
std::optional<std::string> mountPointForDevice(std::string_view mountInfo, dev_t device, std::string_view path);

// The volume name of a device mounted at mountPoint.
std::string volumeNameForMount(const std::string& mountPoint, dev_t device, const VolumeLabelLookup& label);

}  // namespace corv

namespace Volumes {

// The volume name of the file at path (symbolic links followed), nullopt when it
// cannot be read.
std::optional<std::string> volumeForPath(const std::optional<std::string>& path,
                                         const corv::VolumeLabelLookup& label = corv::udevVolumeLabel);

}  // namespace Volumes
