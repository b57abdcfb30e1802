/*
 * Decides whether the request in hand may go on, by reading the firmware text with raw short
 * reports and comparing it with the trusted one. Control goes down four levels: wt_do_fwcheck
 * judges the texts, wt_read_fwinfo finds the feature index, wt_read_fwinfo_from_index picks an
 * entity, and wt_read_fwinfo_from_entity sends the request and builds the text. In the reading
 * methods an empty string means failure, with the reason left in the calling thread's error
 * status. What a lookup finds is kept in the atomic hints, which the next read tries first.
 */
#include "CrossPlatform/vurov/Source/FirmwareCheck.h"

#include <span>

#include "CrossPlatform/vurov/Source/ErrorStatus.h"
#include "CrossPlatform/vurov/Source/FirmwareInfoWire.h"
#include "CrossPlatform/vurov/Source/RuntimeLog.h"

namespace vurov {
namespace {

constexpr const char* kTag = "Device";
constexpr Byte kShortReport = 0x10;
constexpr Byte kAnyDevice = 0xFF;
constexpr uint16_t kFirmwareInfoFeature = 0x0003;

// Request layouts of the reader: short reports of 7 bytes.
std::vector<Byte> root_get_feature(uint32_t swid) {
  // The fourth byte holds the function in its high four bits and the swid in its low four, so a
  // larger swid is cut: 0x1A is sent as 0x0A here and as 0x1A by get_fw_info, which calls function
  // 1.
  return {kShortReport, kAnyDevice, 0x00, static_cast<Byte>(swid & 0x0F), kFirmwareInfoFeature >> 8,
          kFirmwareInfoFeature & 0xFF, 0x00};
}
std::vector<Byte> get_entity_count(uint32_t feature_index, uint32_t swid) {
  return {kShortReport, kAnyDevice, static_cast<Byte>(feature_index), static_cast<Byte>(swid & 0x0F), 0x00, 0x00,
          0x00};
}
std::vector<Byte> get_fw_info(uint32_t feature_index, uint32_t entity, uint32_t swid) {
  return {kShortReport, kAnyDevice, static_cast<Byte>(feature_index), static_cast<Byte>(0x10 | (swid & 0x0F)),
          static_cast<Byte>(entity), 0x00, 0x00};
}

std::vector<Byte> parameters_of(const std::vector<Byte>& response) {
  // Drops the four header bytes, so the response must hold at least four. The callers ask for 16
  // bytes, which leaves r0-r11 and so covers the active flag in r8.
  return std::vector<Byte>(response.begin() + 4, response.end());
}

}  // namespace

void FirmwareCheck::set_hints(uint32_t feature_index, uint32_t feature_version, uint32_t entity_index) {
  m_fwinfo_feature_index = feature_index;
  m_fwinfo_feature_version = feature_version;
  m_fwinfo_entity_index = entity_index;
}

bool FirmwareCheck::request_once(std::vector<Byte> command, unsigned padded, std::vector<Byte>& response) {
  auto request = std::make_shared<DeviceRequest>(command, Cached::No, std::vector<uint32_t>{},
                                                 m_host.feature_protocol(), RequestOptions::None);
  request->set_as_original_cmd(true);
  m_host.wt_process_request_once(request);
  // On failure `response` is left untouched, so callers must test the return value before reading
  // it.
  if (!request->result()) return false;
  response = request->response(padded);
  return true;
}

bool FirmwareCheck::known(const std::string& text) {
  std::lock_guard lock(m_fwinfo.mutex());
  return m_fwinfo.text_locked() == text;
}

bool FirmwareCheck::wt_do_fwcheck() {
  if (!m_need_fwcheck) {
    VUROV_TRACE(kTag, 2, "skipping wt_do_fwcheck");
    return true;
  }
  VUROV_TRACE(kTag, 2, "wt_do_fwcheck entry (needed a fwcheck)");
  // Without a trusted text there is nothing to compare with, so the request passes and the check
  // is dropped. The same path is taken after a change has emptied the text, until a new one is
  // set.
  if (m_fwinfo.get().empty()) {
    VUROV_TRACE(kTag, 2, "wt_do_fwcheck exit, true, skipping check due to initial fwinfo not read yet");
    m_need_fwcheck.exchange(false);
    return true;
  }

  // Sampled before the first read, so that a link coming up during either read shows as a
  // different count at the end.
  const uint64_t connections = m_host.connections();
  const std::string text = wt_read_fwinfo();
  if (text.empty()) {
    VUROV_TRACE(kTag, 2, "wt_do_fwcheck exit, false, error reading fw info, err=%s", errstring().c_str());
    // The check stays requested on this path, so the next attempt reads again.
    return false;
  }
  VUROV_TRACE(kTag, 2, "wt_do_fwcheck read fwinfo %s", text.c_str());
  if (known(text)) {
    m_need_fwcheck.exchange(false);
    VUROV_TRACE(kTag, 2, "wt_do_fwcheck exit, true, fw version matched (%s)", text.c_str());
    return true;
  }
  const std::string again = wt_read_fwinfo();
  if (again.empty()) {
    VUROV_TRACE(kTag, 2, "wt_do_fwcheck exit, false, error reading fw info again, err=%s", errstring().c_str());
    return false;
  }
  if (known(again)) {
    m_need_fwcheck.exchange(false);
    VUROV_TRACE(kTag, 2, "wt_do_fwcheck exit, true, fw version matched when read again (%s; first read %s)",
                again.c_str(), text.c_str());
    return true;
  }
  // A new connection outranks the comparison: with a count of 3 before and 4 after, the error is
  // NotConnected even if both reads gave the same text.
  const bool reconnected = m_host.connections() != connections;
  if (reconnected || again != text) {
    VUROV_TRACE(kTag, 2, "wt_do_fwcheck exit, false, %s (read %s, then %s): checked again later",
                reconnected ? "the link came up again during the reads" : "the two reads disagree", text.c_str(),
                again.c_str());
    errcode = reconnected ? ErrorCode::NotConnected : ErrorCode::NoResponse;
    errcode_str = nullptr;
    errcode_sys = 0;
    return false;
  }
  VUROV_TRACE(kTag, 2, "wt_do_fwcheck, no longer need fwcheck since we are performing it");
  // Cleared before the host is told, so that a check requested while firmware_changed() runs stays
  // requested.
  m_need_fwcheck.exchange(false);
  {
    // The inner scope releases the mutex before firmware_changed() is called. It is not recursive,
    // so holding it there would block a host that locks it on the same thread.
    std::lock_guard lock(m_fwinfo.mutex());
    std::string& trusted = m_fwinfo.text_locked();
    VUROV_TRACE(kTag, 2, "wt_do_fwcheck fwinfo differs (old=%s new=%s)", trusted.c_str(), text.c_str());
    trusted.clear();
  }
  m_host.firmware_changed();
  VUROV_TRACE(kTag, 2, "wt_do_fwcheck exit, false, FwVersionChanged");
  errcode = ErrorCode::FwVersionChanged;
  errcode_str = nullptr;
  errcode_sys = 0;
  return false;
}

std::string FirmwareCheck::wt_read_fwinfo() {
  VUROV_TRACE(kTag, 2, "wt_read_fwinfo enter");
  // Index 0 stands for "no hint". Whatever makes the hinted read fail, the index is then looked up
  // afresh.
  if (const uint32_t hinted = m_fwinfo_feature_index; hinted != 0) {
    std::string text = wt_read_fwinfo_from_index(hinted, m_fwinfo_feature_version);
    if (!text.empty()) {
      VUROV_TRACE(kTag, 2, "wt_read_fwinfo exit, hinted index returning %s", text.c_str());
      return text;
    }
    VUROV_TRACE(kTag, 2, "wt_read_fwinfo exit, hinted index %d failed with err %s", hinted, errstring().c_str());
  }

  std::vector<Byte> response;
  if (!request_once(root_get_feature(m_host.swid()), 7, response)) {
    VUROV_TRACE(kTag, 2, "wt_read_fwinfo exit, fetching index failed with err %s", errstring().c_str());
    return {};
  }
  // Stored before the text is read, so both values remain as hints even if that read fails.
  m_fwinfo_feature_index = response[4];
  m_fwinfo_feature_version = response[6];

  std::string text = wt_read_fwinfo_from_index(m_fwinfo_feature_index, m_fwinfo_feature_version);
  if (!text.empty()) {
    VUROV_TRACE(kTag, 2, "wt_read_fwinfo exit, fetched index returning %s", text.c_str());
  } else {
    VUROV_TRACE(kTag, 2, "wt_read_fwinfo exit, fetched index failed with err %s", errstring().c_str());
  }
  return text;
}

std::string FirmwareCheck::wt_read_fwinfo_from_index(uint32_t feature_index, uint32_t feature_version) {
  VUROV_TRACE(kTag, 2, "enter, index=%d version=%d", feature_index, feature_version);
  // A version-0 feature is asked for entity 0 at once, without an entity count. Its text carries
  // no unit id and is therefore eight characters shorter.
  if (feature_version == 0) {
    std::string text = wt_read_fwinfo_from_entity(feature_index, 0, false, false, 0);
    if (!text.empty()) {
      VUROV_TRACE(kTag, 2, "v0 exit, returning %s", text.c_str());
    } else {
      VUROV_TRACE(kTag, 2, "v0 exit, failed with err %s", errstring().c_str());
    }
    return text;
  }

  std::vector<Byte> response;
  if (!request_once(get_entity_count(feature_index, m_host.swid()), 16, response)) {
    VUROV_TRACE(kTag, 2, "exit, failed getting entity count with err %s", errstring().c_str());
    return {};
  }
  uint32_t count = 0;
  uint32_t unit_id = 0;
  fwinfo_wire::DecodeFwEntityCountResponse(parameters_of(response), &count, &unit_id);
  // The id is zeroed, not left out: the text still gets its eight digits, as "00000000".
  if (fwinfo_wire::pid_has_no_unit_id(m_host.pid())) {
    VUROV_TRACE(kTag, 2, "zeroing unitId for pid 0x%04x", m_host.pid());
    unit_id = 0;
  }

  // Read once into a local, so the loop below skips exactly the entity tried here even if
  // set_hints() runs meanwhile. A hint at or beyond `count` is not tried, and then the loop skips
  // nothing.
  const uint32_t hinted = m_fwinfo_entity_index;
  if (hinted < count) {
    std::string text = wt_read_fwinfo_from_entity(feature_index, hinted, true, true, unit_id);
    if (!text.empty()) {
      VUROV_TRACE(kTag, 2, "exit, used hint, returning %s", text.c_str());
      return text;
    }
  }

  VUROV_TRACE(kTag, 2, "trying rest of entities");
  for (uint32_t entity = 0; entity < count; ++entity) {
    if (entity == hinted) continue;
    std::string text = wt_read_fwinfo_from_entity(feature_index, entity, true, true, unit_id);
    if (!text.empty()) {
      m_fwinfo_entity_index = entity;
      VUROV_TRACE(kTag, 2, "exit, searched, returning %s", text.c_str());
      return text;
    }
  }

  // Reached when no entity gave an active text, or when `count` is 0. Entity 0 is then taken
  // whether active or not, and the entity hint stays as it was.
  std::string text = wt_read_fwinfo_from_entity(feature_index, 0, false, true, unit_id);
  if (!text.empty()) {
    VUROV_TRACE(kTag, 2, "exit, none active, returning %s", text.c_str());
  } else {
    VUROV_TRACE(kTag, 2, "exit, none active, failed with err %s", errstring().c_str());
  }
  return text;
}

std::string FirmwareCheck::wt_read_fwinfo_from_entity(uint32_t feature_index, uint32_t entity_index,
                                                      bool require_active, bool append_unit_id, uint32_t unit_id) {
  std::vector<Byte> response;
  if (!request_once(get_fw_info(feature_index, entity_index, m_host.swid()), 16, response)) return {};
  // The temporary vector from parameters_of lives until the end of this statement, which is as
  // long as the decoder's span needs it.
  return fwinfo_wire::StringFromFwInfoResponse(parameters_of(response), require_active, append_unit_id, unit_id);
}

}  // namespace vurov
