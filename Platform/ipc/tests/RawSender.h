#pragma once
// A bus connection of a test's own that sends hand-built notifications: floods of many
// keys, malformed values, texts a well-behaved poster never sends.

#include <poll.h>

#include <cstddef>
#include <memory>
#include <sdbus-c++/sdbus-c++.h>
#include <string>

#include "Platform/ipc/BusNames.h"

namespace ipc::testing {

// Stays on the bus (so a center can look it up) until it is destroyed.
class RawSender {
 public:
  explicit RawSender(const std::string& address)
      : connection_(sdbus::createSessionBusConnectionWithAddress(address)),
        emitter_(sdbus::createObject(*connection_, bus::kPath)) {}

  std::string uniqueName() const { return connection_->getUniqueName(); }

  // The Posted signal of `name` with a user info of `keys` boolean entries followed by a
  // date whose tag is `tag` (a tag a date never has), sent and written out.
  void postFlood(const std::string& name, std::size_t keys, const std::string& tag) {
    auto signal = flood(name, keys, tag);
    send(signal);
  }

  // The same signal, built but not sent.
  sdbus::Signal flood(const std::string& name, std::size_t keys, const std::string& tag) {
    auto signal = emitter_->createSignal(bus::kInterface, bus::kSignal);
    signal << name << std::string("flood");
    signal.openContainer("{sv}");
    for (std::size_t i = 0; i < keys; ++i) {
      signal.openDictEntry("sv");
      signal << std::to_string(i);
      signal.openVariant("b");
      signal << true;
      signal.closeVariant();
      signal.closeDictEntry();
    }
    signal.openDictEntry("sv");
    signal << std::string("last");
    signal.openVariant("(sd)");
    signal.openStruct("sd");
    signal << tag << 0.0;
    signal.closeStruct();
    signal.closeVariant();
    signal.closeDictEntry();
    signal.closeContainer();
    return signal;
  }

  void send(sdbus::Signal& signal) {
    emitter_->emitSignal(signal);
    flush();
  }

  // Returns once the bus has handled everything sent so far (a call to the bus daemon, which
  // handles a connection's messages in order, answered).
  void roundTrip() {
    std::string id;
    sdbus::createProxy(*connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus")
        ->callMethod("GetId")
        .onInterface("org.freedesktop.DBus")
        .storeResultsTo(id);
  }

  // Writes out what the connection has queued.
  void flush() {
    for (;;) {
      const auto poll = connection_->getEventLoopPollData();
      if (!(poll.events & POLLOUT)) return;
      pollfd writable{poll.fd, POLLOUT, 0};
      ::poll(&writable, 1, 1000);
      connection_->processPendingRequest();
    }
  }

 private:
  std::unique_ptr<sdbus::IConnection> connection_;
  std::unique_ptr<sdbus::IObject> emitter_;
};

// Sends a flood (see RawSender::postFlood) from a sender that stays until it is destroyed.
inline std::unique_ptr<RawSender> postRawFlood(const std::string& address, const std::string& name, std::size_t keys,
                                               const std::string& tag, std::string* senderName) {
  auto sender = std::make_unique<RawSender>(address);
  *senderName = sender->uniqueName();
  sender->postFlood(name, keys, tag);
  return sender;
}

}  // namespace ipc::testing
