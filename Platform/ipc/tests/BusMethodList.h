#pragma once
// What a bus peer serves, as it describes itself: every object below "/" (a node with an
// interface of its own) and every method of each of its interfaces, the bus's standard
// ones included, read through org.freedesktop.DBus.Introspectable. For tests
// that must cover every method a process puts on the bus, however the table grows.

#include <string>
#include <vector>

namespace sdbus {
class IConnection;
}

namespace ipc::testing {

struct ListedBusMethod {
  std::string path, interface, name;
  std::string inSignature;  // the "in" arguments' types, in order
};

// Nothing for a peer without objects. Throws sdbus::Error when the peer cannot be asked.
std::vector<ListedBusMethod> listBusMethods(sdbus::IConnection& connection, const std::string& destination);

// Whether a value of `signature` holds text a caller chooses (a string, or a variant).
bool carriesText(const std::string& signature);

}  // namespace ipc::testing
