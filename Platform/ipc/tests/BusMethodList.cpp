/*
 * Lists a peer's methods by walking its object tree breadth first: a queue of paths starts at "/",
 * each path is introspected with a blocking call, and the child nodes in the answer join the end
 * of the queue. The methods therefore come out parents before children. An error other than the
 * root's being unknown ends the walk by exception, so a caller gets a full list or none.
 */
#include "Platform/ipc/tests/BusMethodList.h"

#include <pugixml.hpp>
#include <sdbus-c++/sdbus-c++.h>

#include <deque>
#include <stdexcept>

namespace ipc::testing {

std::vector<ListedBusMethod> listBusMethods(sdbus::IConnection& connection, const std::string& destination) {
  std::vector<ListedBusMethod> methods;
  std::deque<std::string> paths{"/"};
  while (!paths.empty()) {
    const std::string path = paths.front();
    paths.pop_front();
    std::string xml;
    try {
      sdbus::createProxy(connection, destination, path)
          ->callMethod("Introspect")
          .onInterface("org.freedesktop.DBus.Introspectable")
          .storeResultsTo(xml);
    } catch (const sdbus::Error& error) {
      // A connection without objects (a client's) has not even "/".
      if (path == "/" && error.getName() == "org.freedesktop.DBus.Error.UnknownObject") break;
      throw;
    }
    pugi::xml_document document;
    if (!document.load_string(xml.c_str()))
      throw std::runtime_error("the description of " + path + " is not XML");
    const pugi::xml_node node = document.child("node");
    // A node that only leads to objects below it has the bus's standard interfaces alone
    // (its description lists them, but it answers no call).
    bool isObject = false;
    // The prefix ends in a dot: "org.freedesktop.DBus.Peer" counts as standard, while an interface
    // named just "org.freedesktop.DBus" makes the node an object.
    for (const pugi::xml_node interface : node.children("interface"))
      isObject |= std::string(interface.attribute("name").value()).rfind("org.freedesktop.DBus.", 0) != 0;
    for (const pugi::xml_node interface : node.children("interface")) {
      if (!isObject) break;
      for (const pugi::xml_node method : interface.children("method")) {
        ListedBusMethod found{path, interface.attribute("name").value(), method.attribute("name").value(), ""};
        // An argument without a direction is an "in" one, as introspection data defines for
        // methods. Arguments s and a{sv} give "sa{sv}".
        for (const pugi::xml_node argument : method.children("arg"))
          if (std::string(argument.attribute("direction").as_string("in")) == "in")
            found.inSignature += argument.attribute("type").value();
        methods.push_back(std::move(found));
      }
    }
    for (const pugi::xml_node child : node.children("node"))
      paths.push_back((path == "/" ? "" : path) + "/" + child.attribute("name").value());
  }
  return methods;
}

// Looks at any depth: "a{sv}" and "as" carry text, "x" and "ao" do not.
bool carriesText(const std::string& signature) { return signature.find_first_of("sv") != std::string::npos; }

}  // namespace ipc::testing
