/*
 * Turns each callback of the peer layer into a job on the main thread that calls the handler of
 * the same name on TravexDevicePeer. The device reference is not passed on; channel and host id
 * are captured by value, and device data travels in a shared buffer. A callback therefore returns
 * without waiting for the peer's work and without calling the peer directly.
 */
#include "CrossPlatform/travex/src/TravexDevicePeerEventProxy.h"

#include <memory>

#include "CrossPlatform/travex/src/TravexDevicePeer.h"
#include "CrossPlatform/travex/src/TravexLog.h"

namespace corvane::travex {

TravexDevicePeerEventProxy::TravexDevicePeerEventProxy(TravexDevicePeer* peer)
    : m_peer(peer->JobHandle()) {
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] TravexDevicePeerEventProxy::TravexDevicePeerEventProxy()");
}

TravexDevicePeerEventProxy::~TravexDevicePeerEventProxy() {
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] TravexDevicePeerEventProxy::~TravexDevicePeerEventProxy()");
}

void TravexDevicePeerEventProxy::HandleDeviceDisabled(orsolo::Device&) {
  m_peer.PostJobOnMainThread(
      [](TravexDevicePeer* peer) { peer->HandleDeviceDisabled(); },
      "TravexDevicePeerEventProxy::HandleDeviceDisabled");
}

void TravexDevicePeerEventProxy::HandleDevicePeerConnected(orsolo::Device&, std::uint32_t channel,
                                                           const std::string& hostId) {
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] TravexDevicePeerEventProxy::HandleDevicePeerConnected");
  m_peer.PostJobOnMainThread(
      [channel, hostId](TravexDevicePeer* peer) { peer->HandleDevicePeerConnected(channel, hostId); },
      "TravexDevicePeerEventProxy::HandleDevicePeerConnected");
}

void TravexDevicePeerEventProxy::HandleDevicePeerDisconnected(orsolo::Device&, std::uint32_t channel,
                                                              const std::string& hostId) {
  m_peer.PostJobOnMainThread(
      [channel, hostId](TravexDevicePeer* peer) { peer->HandleDevicePeerDisconnected(channel, hostId); },
      "TravexDevicePeerEventProxy::HandleDevicePeerDisconnected");
}

void TravexDevicePeerEventProxy::HandleDeviceData(orsolo::Device&, std::uint32_t channel, const std::uint8_t* data,
                                                  std::uint32_t length) {
  // The shortest data passed on is 4 bytes: a length of 3 is refused, as is a null pointer with
  // any length.
  if (length <= kMinimumPayload || !data) {
    TRAVEX_TRACE(kTravexTag, kTraceError,
                 "[Travex]TravexDevicePeerEventProxy::HandleDeviceData() - received an invalid or empty message. Size "
                 "received: %u. Expected: > %u",
                 length, kMinimumPayload);
    return;
  }
  // Sharing the buffer lets the job be copied without duplicating the payload, and keeps the
  // buffer alive until the handler has run.
  auto payload = std::make_shared<net::Buffer>(net::Buffer::FromBytes({data, length}, net::Endianness::kBig));
  m_peer.PostJobOnMainThread(
      [channel, payload](TravexDevicePeer* peer) { peer->HandleDeviceData(channel, payload); },
      "TravexDevicePeerEventProxy::HandleDeviceData");
}

}  // namespace corvane::travex
