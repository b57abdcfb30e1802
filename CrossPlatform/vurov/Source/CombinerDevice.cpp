#include "CrossPlatform/vurov/Source/CombinerDevice.h"

#include "CrossPlatform/vurov/Source/CombinerBus.h"
#include "CrossPlatform/vurov/Source/ErrorStatus.h"
#include "CrossPlatform/vurov/Source/RuntimeLog.h"
#include "CrossPlatform/vurov/Source/VurovException.h"

namespace vurov {
namespace {

constexpr const char* kTag = "Vurov";

// The bits held are the union of the keys.
int bits_held(const std::map<int, std::shared_ptr<IHardwareDevice>>& pieces) {
  int bits = 0;
  for (const auto& [bit, piece] : pieces) bits |= bit;
  return bits;
}

}  // namespace

CombinerDevice::CombinerDevice(std::shared_ptr<CombinerBus> bus, std::shared_ptr<IHardwareDevice> piece)
    : weak_executor_from_this<CombinerDevice>(immediate()),
      m_bus(bus),
      m_path(piece->common_ancestor()),
      m_pid(piece->pid()),
      m_name(piece->name()),
      m_expected_piece_mask(piece->expected_piece_mask()) {
  VUROV_TRACE(kTag, runtime_log::kInfo, "CombinerDevice constructor (pid = 0x%x)", static_cast<unsigned>(m_pid));
  share_internal_job_queue(bus->internal_job_queue());
  const int bit = piece->this_piece();
  if (runtime_log::enabled()) {
    const std::string piecePath = piece->path();
    VUROV_TRACE(kTag, runtime_log::kInfo, "This CombinerDevice has path %s", m_path.c_str());
    VUROV_TRACE(kTag, runtime_log::kInfo, "  Built from piece %d of mask %d - %s", bit, m_expected_piece_mask,
                piecePath.c_str());
  }
  m_pieces.emplace(bit, std::move(piece));
}

CombinerDevice::~CombinerDevice() {
  VUROV_TRACE(kTag, runtime_log::kInfo, "CombinerDevice::~CombinerDevice (pid = 0x%x)", static_cast<unsigned>(m_pid));
}

std::vector<std::shared_ptr<IHardwareDevice>> CombinerDevice::pieces() {
  std::lock_guard lock(m_mutex);
  std::vector<std::shared_ptr<IHardwareDevice>> list;
  list.reserve(m_pieces.size());
  for (const auto& [bit, piece] : m_pieces) list.push_back(piece);
  return list;
}

// ---- the pieces ----------------------------------------------------------------------------------

bool CombinerDevice::whole() {
  int bits;
  {
    std::lock_guard lock(m_mutex);
    bits = bits_held(m_pieces);
  }
  const bool answer = (bits & m_expected_piece_mask) == m_expected_piece_mask;
  VUROV_TRACE(kTag, runtime_log::kInfo, "CombinerDevice::whole = %d (need %d, got %d)", answer ? 1 : 0,
              m_expected_piece_mask, bits);
  return answer;
}

bool CombinerDevice::add_piece(std::shared_ptr<IHardwareDevice> piece) {
  const int bit = piece->this_piece();
  if (runtime_log::enabled()) {
    const std::string piecePath = piece->path();
    VUROV_TRACE(kTag, runtime_log::kInfo, "CombinerDevice::add_piece enter");
    VUROV_TRACE(kTag, runtime_log::kInfo, "This CombinerDevice has path %s", m_path.c_str());
    VUROV_TRACE(kTag, runtime_log::kInfo, "  Adding piece %d of mask %d - %s", bit, m_expected_piece_mask,
                piecePath.c_str());
  }
  bool reading, fastDisconnect, writes;
  {
    std::lock_guard lock(m_mutex);
    if (m_pieces.count(bit) != 0) {
      VUROV_TRACE(kTag, runtime_log::kInfo, "CombinerDevice::add_piece keeping existing piece");
      return true;
    }
    m_pieces.emplace(bit, piece);
    reading = m_reading;
    fastDisconnect = m_fast_disconnect;
    writes = m_writes;
  }
  if (reading) {
    VUROV_TRACE(kTag, runtime_log::kInfo, "CombinerDevice::add_piece reading, so subscribing to new piece");
    attach(Follow::Read, piece);
  }
  if (fastDisconnect) {
    VUROV_TRACE(kTag, runtime_log::kInfo, "CombinerDevice::add_piece fast_disconnect, so subscribing to new piece");
    attach(Follow::FastDisconnect, piece);
  }
  if (writes) {
    VUROV_TRACE(kTag, runtime_log::kInfo, "CombinerDevice::add_piece logging writes, so subscribing to new piece");
    attach(Follow::Write, piece);
  }
  VUROV_TRACE(kTag, runtime_log::kInfo, "CombinerDevice::add_piece exit, ret=%d", 1);
  return true;
}

bool CombinerDevice::remove_piece(std::shared_ptr<IHardwareDevice> piece) {
  VUROV_TRACE(kTag, runtime_log::kInfo, "CombinerDevice::remove_piece enter");
  const std::string path = piece->path();
  std::shared_ptr<IHardwareDevice> removed;
  for (const auto& held : pieces()) {
    if (held->path() != path) continue;
    removed = held;
    break;
  }
  bool empty;
  {
    std::lock_guard lock(m_mutex);
    if (removed) std::erase_if(m_pieces, [&](const auto& entry) { return entry.second == removed; });
    empty = m_pieces.empty();
  }
  if (removed) {
    VUROV_TRACE(kTag, runtime_log::kInfo, "CombinerDevice::remove_piece erasing piece from device");
    removed->close();
  }
  VUROV_TRACE(kTag, runtime_log::kInfo, "CombinerDevice::remove_piece exit, is_empty=%d", empty ? 1 : 0);
  return empty;
}

// ---- operations ----------------------------------------------------------------------------------

bool CombinerDevice::open() {
  VUROV_TRACE(kTag, runtime_log::kInfo, "CombinerDevice::open enter");
  for (const auto& piece : pieces()) {
    if (piece->open()) continue;
    VUROV_TRACE(kTag, runtime_log::kInfo, "CombinerDevice::open exit (false, could not open a piece of device)");
    return false;
  }
  VUROV_TRACE(kTag, runtime_log::kInfo, "CombinerDevice::open exit (true)");
  return true;
}

void CombinerDevice::close() {
  VUROV_TRACE(kTag, runtime_log::kInfo, "CombinerDevice::close enter");
  for (const auto& piece : pieces()) piece->close();
  VUROV_TRACE(kTag, runtime_log::kInfo, "CombinerDevice::close exit");
}

future<void> CombinerDevice::write(std::vector<Byte> report, bool blocking) {
  if (blocking && !open()) {
    VUROV_TRACE(kTag, runtime_log::kInfo, "CombinerDevice::write open failed");
    return make_exceptional_future<void>(VurovException::capture());
  }
  VUROV_TRACE(kTag, runtime_log::kInfo, "CombinerDevice::write enter");
  for (const auto& piece : pieces()) {
    if (static_cast<uint32_t>(piece->piece_max_write_size()) < report.size()) continue;
    return piece->write(std::move(report), blocking);
  }
  errcode = ErrorCode::WriteExceedsCollectionSize;
  errcode_str = nullptr;
  errcode_sys = 0;
  VUROV_TRACE(kTag, runtime_log::kInfo, "CombinerDevice::write exit (false, WriteExceedsCollectionSize)");
  return make_exceptional_future<void>(VurovException::capture());
}

std::shared_ptr<IHardwareBus> CombinerDevice::bus() { return m_bus.lock(); }

void CombinerDevice::paths(std::vector<std::string>* list) {
  for (const auto& piece : pieces()) list->push_back(piece->path());
}

bool CombinerDevice::verify_connection_following_timeout() {
  VUROV_TRACE(kTag, runtime_log::kInfo, "CombinerDevice::verify_connection_following_timeout() enter");
  bool answer = true;
  for (const auto& piece : pieces()) {
    if (piece->verify_connection_following_timeout()) continue;
    VUROV_TRACE(kTag, runtime_log::kWarning, "CombinerDevice::verify_connection_following_timeout() returning false");
    answer = false;
  }
  VUROV_TRACE(kTag, runtime_log::kInfo, "CombinerDevice::verify_connection_following_timeout() exit, returning %d",
              answer ? 1 : 0);
  return answer;
}

FeatureProtocol CombinerDevice::feature_protocol() {
  FeatureProtocol protocol = FeatureProtocol::Vxr20;
  for (const auto& piece : pieces()) {
    if (!piece) continue;
    protocol = piece->feature_protocol();
    break;
  }
  VUROV_TRACE(kTag, runtime_log::kInfo, "returning feature protocol %s", feature_protocol_name(protocol));
  return protocol;
}

// ---- following the pieces' events ----------------------------------------------------------------

bool& CombinerDevice::flag(Follow event) {
  switch (event) {
    case Follow::Read:
      return m_reading;
    case Follow::FastDisconnect:
      return m_fast_disconnect;
    case Follow::Write:
      return m_writes;
  }
  return m_reading;  // unreachable: every event is named above
}

void CombinerDevice::attach(Follow event, const std::shared_ptr<IHardwareDevice>& piece) {
  switch (event) {
    case Follow::Read:
      Subscriber<IIHardwareDevice::Read>::subscribe(piece, weakExecutor());
      return;
    case Follow::FastDisconnect:
      Subscriber<IIHardwareDevice::FastDisconnect>::subscribe(piece, weakExecutor());
      return;
    case Follow::Write:
      Subscriber<IIHardwareDevice::Write>::subscribe(piece, weakExecutor());
      return;
  }
}

void CombinerDevice::detach(Follow event, const std::shared_ptr<IHardwareDevice>& piece) {
  switch (event) {
    case Follow::Read:
      Subscriber<IIHardwareDevice::Read>::unsubscribe(piece);
      return;
    case Follow::FastDisconnect:
      Subscriber<IIHardwareDevice::FastDisconnect>::unsubscribe(piece);
      return;
    case Follow::Write:
      Subscriber<IIHardwareDevice::Write>::unsubscribe(piece);
      return;
  }
}

void CombinerDevice::startFollowing(Follow event) {
  {
    std::lock_guard lock(m_mutex);
    flag(event) = true;
  }
  static constexpr const char* kAttached[] = {"CombinerDevice::on_subscribe successfully subscribed to read a piece",
                                              "CombinerDevice::on_subscribe successfully subscribed to fast_disconnect a piece",
                                              "CombinerDevice::on_subscribe successfully subscribed to writes from a piece"};
  for (const auto& piece : pieces()) {
    if (!piece) {
      VUROV_TRACE(kTag, runtime_log::kWarning, "CombinerDevice::on_subscribe skipping a null piece");
      continue;
    }
    attach(event, piece);
    VUROV_TRACE(kTag, runtime_log::kInfo, "%s", kAttached[static_cast<int>(event)]);
  }
  VUROV_TRACE(kTag, runtime_log::kInfo, "CombinerDevice::on_subscribe exit (true)");
}

void CombinerDevice::stopFollowing(Follow event) {
  const bool read = event == Follow::Read;
  const unsigned remaining = read ? Producer<IIHardwareDevice::Read>::subscriptions_total()
                                  : Producer<IIHardwareDevice::FastDisconnect>::subscriptions_total();
  if (remaining != 0) {
    VUROV_TRACE(kTag, runtime_log::kInfo, "%s",
                read ? "CombinerDevice::on_unsubscribe exit, still subscribers remaining"
                     : "CombinerDevice::on_unsubscribe FastDisconnect exit, still subscribers remaining");
    return;
  }
  {
    std::lock_guard lock(m_mutex);
    flag(event) = false;
  }
  for (const auto& piece : pieces())
    if (piece) detach(event, piece);
  VUROV_TRACE(kTag, runtime_log::kInfo, "%s",
              read ? "CombinerDevice::on_unsubscribe exit" : "CombinerDevice::on_unsubscribe FastDisconnect exit");
}

void CombinerDevice::on_subscribe(IIHardwareDevice::Read*) {
  VUROV_TRACE(kTag, runtime_log::kInfo, "CombinerDevice::on_subscribe enter");
  startFollowing(Follow::Read);
}

void CombinerDevice::on_unsubscribe(IIHardwareDevice::Read*) {
  VUROV_TRACE(kTag, runtime_log::kInfo, "CombinerDevice::on_unsubscribe enter");
  stopFollowing(Follow::Read);
}

void CombinerDevice::on_subscribe(IIHardwareDevice::FastDisconnect*) {
  VUROV_TRACE(kTag, runtime_log::kInfo, "CombinerDevice::on_subscribe FastDisconnect enter");
  startFollowing(Follow::FastDisconnect);
}

void CombinerDevice::on_unsubscribe(IIHardwareDevice::FastDisconnect*) {
  VUROV_TRACE(kTag, runtime_log::kInfo, "CombinerDevice::on_unsubscribe FastDisconnect enter");
  stopFollowing(Follow::FastDisconnect);
}

void CombinerDevice::on_subscribe(IIHardwareDevice::Write*) {
  VUROV_TRACE(kTag, runtime_log::kInfo, "CombinerDevice::on_subscribe enter");
  startFollowing(Follow::Write);
}

// ---- republication -------------------------------------------------------------------------------

void CombinerDevice::onRead(std::vector<Byte> report, uint32_t value, uint32_t length) {
  VUROV_TRACE(kTag, runtime_log::kInfo, "CombinerDevice::onRead enter");
  VUROV_TRACE(kTag, runtime_log::kInfo, "CombinerDevice::onRead producing read event");
  Producer<IIHardwareDevice::Read>::produce(
      [report = std::move(report), value, length](IIHardwareDevice::Read* s) { s->onRead(report, value, length); },
      "CombinerDevice::Read::onRead");
  VUROV_TRACE(kTag, runtime_log::kInfo, "CombinerDevice::onRead exit");
}

void CombinerDevice::onTrafficRead(std::vector<Byte> report, ErrorCode result, uint32_t value) {
  Producer<IIHardwareDevice::Write>::produce(
      [report = std::move(report), result, value](IIHardwareDevice::Write* s) { s->onTrafficRead(report, result, value); },
      "CombinerDevice::Write::onTrafficRead");
}

void CombinerDevice::onWrite(std::vector<Byte> report, ErrorCode result, uint32_t value) {
  Producer<IIHardwareDevice::Write>::produce(
      [report = std::move(report), result, value](IIHardwareDevice::Write* s) { s->onWrite(report, result, value); },
      "CombinerDevice::Write::onWrite");
}

void CombinerDevice::onFastDisconnect() {
  VUROV_TRACE(kTag, runtime_log::kInfo, "CombinerDevice::onFastDisconnect enter");
  VUROV_TRACE(kTag, runtime_log::kInfo, "CombinerDevice::onFastDisconnect producing fast disconnect event");
  Producer<IIHardwareDevice::FastDisconnect>::produce([](IIHardwareDevice::FastDisconnect* s) { s->onFastDisconnect(); },
                                                      "CombinerDevice::FastDisconnect::onFastDisconnect");
  VUROV_TRACE(kTag, runtime_log::kInfo, "CombinerDevice::onFastDisconnect exit");
}

}  // namespace vurov
