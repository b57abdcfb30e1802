#pragma once
// What the backup paths tell of this computer, from local sources only: the system's name
// and version (os-release), the computer's name (hostnamed's pretty name, else the host name)
// and its maker and model (the firmware's DMI table). Nothing is sent out and no command runs.

#include <filesystem>
#include <functional>
#include <string>

namespace corv::ssoUtil {

// Where the identity is read: the file-system root that holds etc/os-release and
// sys/class/dmi/id, and the bus of systemd-hostnamed (empty: the system bus).
struct MachineIdentitySources {
  std::filesystem::path root = "/";
  std::string hostnameBus;
  // The computer's name from elsewhere than hostnamed and the host name (tests).
  std::function<std::string()> computerName;
};

struct MachineIdentity {
  std::string osName;     // "Linux"
  std::string osVersion;  // VERSION_ID of os-release; empty when it has none
  std::string machineName;  // "name::maker::model::?", empty without a model
};

MachineIdentity readMachineIdentity(const MachineIdentitySources& sources);

// A value of an os-release text ("KEY=value", the value optionally quoted); empty when absent.
std::string osReleaseValue(const std::string& text, const std::string& key);
// "name::maker::model::?" of the three parts, each made fit for a path component (every "/"
// and ":" becomes "-", surrounding white space goes); empty when the model is empty.
std::string machineNameOf(const std::string& computerName, const std::string& maker, const std::string& model);
// `text` with "/" and ":" made "-" and surrounding white space removed.
std::string pathComponentOf(const std::string& text);

}  // namespace corv::ssoUtil
