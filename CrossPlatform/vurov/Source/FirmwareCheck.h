#pragma once
// The firmware check of one device, run on its write thread before each attempt of a
// request while a check is requested: it reads the firmware text from the device with
// single raw requests (never the queue, never the feature cache) and compares it with the
// text the device object trusts. A different text empties that text, has the device
// forget what it learnt and announce the change, and fails the request in hand with
// FwVersionChanged.
//
// Hints (index and version of feature 0x0003, the entity that gave the text) keep a
// routine check at two round trips, or one for a version-0 feature.
//
// A text that differs is read once more before it counts: an answer that comes late to an
// earlier read (one a disconnection cut short) is taken for the answer of the next read of
// the same kind, and tells another entity's text. Only a second read that agrees, on a
// link that came up no more meanwhile, tells a change; otherwise the request in hand fails
// (NotConnected when the link went and came back, NoResponse when the reads disagree) and
// the check stays requested.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CrossPlatform/vurov/Source/DeviceRequest.h"
#include "CrossPlatform/vurov/Source/FirmwareText.h"
#include "CrossPlatform/vurov/Source/LibraryEnums.h"

namespace vurov {

class FirmwareCheck {
 public:
  // What the check needs of its device.
  class Host {
   public:
    virtual ~Host() = default;
    virtual uint32_t swid() = 0;
    virtual uint32_t pid() = 0;
    virtual FeatureProtocol feature_protocol() = 0;
    // One attempt of the request on the write thread; its result() tells the outcome.
    virtual void wt_process_request_once(const std::shared_ptr<DeviceRequest>& request) = 0;
    // How many times the device's link came up so far.
    virtual uint64_t connections() = 0;
    // The firmware changed: forget everything learnt, then announce onFirmwareChanged
    // (queued on the device's job queue; not waited for).
    virtual void firmware_changed() = 0;
  };

  FirmwareCheck(Host& host, FirmwareText& fwinfo) : m_host(host), m_fwinfo(fwinfo) {}

  // m_need_fwcheck.
  void request() { m_need_fwcheck.exchange(true); }
  void clear_request() { m_need_fwcheck.exchange(false); }
  bool requested() const { return m_need_fwcheck; }

  // The hints, as the firmware loading learnt them; all 0 after a forget.
  void set_hints(uint32_t feature_index, uint32_t feature_version, uint32_t entity_index);
  uint32_t feature_index_hint() const { return m_fwinfo_feature_index; }
  uint32_t feature_version_hint() const { return m_fwinfo_feature_version; }
  uint32_t entity_index_hint() const { return m_fwinfo_entity_index; }

  // True: go on with the request. False: the calling thread's error status tells why.
  bool wt_do_fwcheck();

  // The text read from the device, or "" with the error in the thread's status.
  std::string wt_read_fwinfo();
  std::string wt_read_fwinfo_from_index(uint32_t feature_index, uint32_t feature_version);
  std::string wt_read_fwinfo_from_entity(uint32_t feature_index, uint32_t entity_index, bool require_active,
                                         bool append_unit_id, uint32_t unit_id);

 private:
  // Whether `text` is the text the device object trusts.
  bool known(const std::string& text);
  // Sends one 7-byte short report; the response padded to `padded` bytes, or false.
  bool request_once(std::vector<Byte> command, unsigned padded, std::vector<Byte>& response);

  Host& m_host;
  FirmwareText& m_fwinfo;
  std::atomic<bool> m_need_fwcheck{false};
  std::atomic<uint32_t> m_fwinfo_feature_index{0};
  std::atomic<uint32_t> m_fwinfo_feature_version{0};
  std::atomic<uint32_t> m_fwinfo_entity_index{0};
};

}  // namespace vurov
