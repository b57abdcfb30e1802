#pragma once
// An array argument of a bus call read with a bound on its length. A caller may send an
// array of millions of elements; decoding them all first and counting afterwards costs the
// receiver memory and time many times the message's own size. Here the elements are
// decoded one by one, and the array is refused (LimitsExceeded) as soon as it holds one
// more than `limit`: nothing past that element is decoded.

#include <sdbus-c++/sdbus-c++.h>

#include <cstddef>
#include <string>
#include <vector>

namespace desktop {

template <class Element>
std::vector<Element> readBoundedArray(sdbus::Message& message, std::size_t limit, const char* what) {
  std::vector<Element> items;
  if (!message.enterContainer(sdbus::signature_of<Element>::str()))
    throw sdbus::Error("org.freedesktop.DBus.Error.InvalidArgs", std::string("no array of ") + what);
  for (;;) {
    Element element;
    if (!(message >> element)) break;
    if (items.size() == limit)
      throw sdbus::Error("org.freedesktop.DBus.Error.LimitsExceeded",
                         "more than " + std::to_string(limit) + " " + what);
    items.push_back(std::move(element));
  }
  message.clearFlags();
  message.exitContainer();
  return items;
}

}  // namespace desktop
