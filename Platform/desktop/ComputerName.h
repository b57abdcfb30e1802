#pragma once
// This computer's name and system as the devices that remember several hosts are told:
// the name the user gave the computer (systemd-hostnamed's PrettyHostname), else the host
// name; the kernel release as major.minor[.patch].

#include <optional>
#include <string>

namespace desktop {

// PrettyHostname of org.freedesktop.hostname1 on the system bus (or on the bus at
// `address`); none when the service is missing, does not answer within two seconds, or
// holds an empty name.
std::optional<std::string> prettyHostname(const std::string& address = {});
// The pretty host name, else gethostname(); empty when neither is known.
std::string computerName(const std::string& address = {});
// "6.1" of "6.1.0-18-amd64", "5.15.3" of "5.15.3-arch1"; the patch only when it is not 0;
// empty for a text that does not begin with major.minor.
std::string kernelVersionString(const std::string& release);
// The running kernel's version string.
std::string runningKernelVersionString();

}  // namespace desktop
