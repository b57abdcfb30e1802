#pragma once
// The hardware device of one index on another device's link: a receiver's pairing slot or
// a hub's accessory. It has no link of its own; its bus writes for it through the shared
// link under its index and hands it the reports routed to it, which it publishes with byte
// 1 set to 0xFF, so the layers above see a device on a link of its own.
//
// This holds what all such devices share: the path, product id and link state, the write
// checks, "disconnected since the last write" for the request engine's verification after
// a time-out, the publication of reports, write results and link changes, and how many of
// those changes the device's own notices told.
//
// Threads: the process* calls on the thread that publishes the shared link's reports (or
// on the caller of the bus's link-state change); the rest anywhere. The flags are atomic,
// the rest is fixed at construction. A link change and its publication are made under one
// lock, so that the subscribers hear the changes in the order they were made when two
// threads make them at once (a bus's connection pass, and a report that finds the device
// disconnected and reconnects it): the last change heard is the link as it is. Subscribers
// called inline must not wait for another thread that changes this device's link.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "CrossPlatform/vurov/Source/IHardwareDevice.h"

namespace vurov {

class SharedLinkDevice : public IHardwareDevice, public std::enable_shared_from_this<SharedLinkDevice> {
 public:
  // ---- IIHardwareDevice ----
  bool connected() override { return m_connected.load(); }
  bool open() override { return true; }
  void close() override {}
  std::string path() override { return m_path; }
  int32_t pid() override { return m_pid; }
  bool verify_connection_following_timeout() override;

  // ---- from the bus ----
  void processRead(std::vector<Byte> report, uint32_t value, uint32_t length);
  void processWrite(std::vector<Byte> report, ErrorCode result, uint32_t value);
  void processTrafficRead(std::vector<Byte> report, ErrorCode result, uint32_t value);
  // `told`: the device's own notice says so (not an answer to a request for the links).
  void processConnect(bool told = true);
  void processDisconnect(bool told = true);
  uint64_t link_changes_told() override { return m_linkChangesTold.load(); }

 protected:
  using Producer<IIHardwareDevice::FastDisconnect>::on_subscribe;
  using Producer<IIHardwareDevice::Connect>::on_subscribe;
  using Producer<IIHardwareDevice::Read>::on_subscribe;
  // A new write subscriber: the bus starts following the shared link's write events.
  void on_subscribe(IIHardwareDevice::Write*) override { follow_link_writes(); }
  virtual void follow_link_writes() = 0;

  // `traceTag` names the concrete kind in the trace lines.
  SharedLinkDevice(std::string path, int32_t pid, bool connected, const char* traceTag);

  // The checks a write makes before it leaves through the shared link: without the bus the
  // device is gone, without a link it is not connected. Returns the failed write when one
  // fails; otherwise the write may go, and the link counts as used since.
  std::optional<future<void>> refused_write(bool bus_present);
  // A write that failed with `code` (and the error status set to it).
  static future<void> failed_write(ErrorCode code, const char* text = nullptr);

  int32_t product_id() const { return m_pid; }

 private:
  // The name of a publication's jobs: the concrete kind's, "TavrinDevice::Read::onRead".
  std::string jobName(const char* event) const;

  const std::string m_path;
  const int32_t m_pid;
  const char* const m_traceTag;
  // Held while the link changes and the change is published; recursive, as an inline
  // subscriber may change the link again.
  std::recursive_mutex m_linkChangeMutex;
  std::atomic<bool> m_connected{false};
  std::atomic<bool> m_disconnectedSinceLastWrite{false};
  std::atomic<uint64_t> m_linkChangesTold{0};
};

}  // namespace vurov
