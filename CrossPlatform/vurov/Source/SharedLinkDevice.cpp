/*
 * Tracks the link state of one device and publishes its reports, write results and link changes to
 * subscribers. The bus drives it through the process calls, while a write first passes
 * refused_write, which either returns a failed future or clears the mark that the link was lost.
 * processDisconnect sets that mark again, and verify_connection_following_timeout reads it to
 * judge a write that got no answer. Each publication carries its own copy of the report or a
 * shared pointer to the device.
 */
#include "CrossPlatform/vurov/Source/SharedLinkDevice.h"

#include "CrossPlatform/vurov/Source/ErrorStatus.h"
#include "CrossPlatform/vurov/Source/RuntimeLog.h"
#include "CrossPlatform/vurov/Source/VextorReport.h"
#include "CrossPlatform/vurov/Source/VurovException.h"

namespace vurov {

// The tag is kept as a bare pointer and has to outlive the device, as a string literal does. The
// initial link state is stored without publishing a change.
SharedLinkDevice::SharedLinkDevice(std::string path, int32_t pid, bool connected, const char* traceTag)
    : m_path(std::move(path)), m_pid(pid), m_traceTag(traceTag) {
  m_connected = connected;
}

std::string SharedLinkDevice::jobName(const char* event) const { return m_traceTag + std::string(event); }

future<void> SharedLinkDevice::failed_write(ErrorCode code, const char* text) {
  // The error status is set before capture(), which is given no arguments and so depends on what
  // is set here.
  errcode = code;
  errcode_str = text;
  errcode_sys = 0;
  return make_exceptional_future<void>(VurovException::capture());
}

std::optional<future<void>> SharedLinkDevice::refused_write(bool bus_present) {
  if (!bus_present) {
    VUROV_TRACE(m_traceTag, runtime_log::kInfo, "device removed");
    return failed_write(ErrorCode::DeviceRemoved);
  }
  if (!m_connected.load()) {
    VUROV_TRACE(m_traceTag, runtime_log::kInfo, "device not connected");
    return failed_write(ErrorCode::NotConnected);
  }
  // Cleared only when both checks pass; a refused write leaves an earlier disconnect on record.
  m_disconnectedSinceLastWrite = false;
  return std::nullopt;
}

bool SharedLinkDevice::verify_connection_following_timeout() {
  VUROV_TRACE(m_traceTag, runtime_log::kInfo, "%s::verify_connection_following_timeout() enter", m_traceTag);
  // Asks whether the link was lost at some time since the last accepted write, not whether it is
  // up now. After a write, a disconnect and a reconnect this returns false although connected() is
  // true, because processConnect leaves the mark alone.
  if (m_disconnectedSinceLastWrite.load()) {
    VUROV_TRACE(m_traceTag, runtime_log::kInfo,
                "%s::verify_connection_following_timeout() exit, returning false (disconnected since last write)",
                m_traceTag);
    return false;
  }
  VUROV_TRACE(m_traceTag, runtime_log::kInfo, "%s::verify_connection_following_timeout() exit, returning true",
              m_traceTag);
  return true;
}

void SharedLinkDevice::processRead(std::vector<Byte> report, uint32_t value, uint32_t length) {
  // A report too short to hold the index byte is published unchanged.
  if (report.size() > vextor::kDeviceIndex) report[vextor::kDeviceIndex] = vextor::kDeviceIndexOwnLink;
  Producer<IIHardwareDevice::Read>::produce(
      [report = std::move(report), value, length](IIHardwareDevice::Read* s) { s->onRead(report, value, length); },
      jobName("::Read::onRead"));
}

// The report goes out as handed in; unlike processRead, this does not rewrite the index byte.
void SharedLinkDevice::processWrite(std::vector<Byte> report, ErrorCode result, uint32_t value) {
  Producer<IIHardwareDevice::Write>::produce(
      [report = std::move(report), result, value](IIHardwareDevice::Write* s) { s->onWrite(report, result, value); },
      jobName("::Write::onWrite"));
}

// Goes out through the Write interface, so subscribers to Read do not hear it.
void SharedLinkDevice::processTrafficRead(std::vector<Byte> report, ErrorCode result, uint32_t value) {
  Producer<IIHardwareDevice::Write>::produce(
      [report = std::move(report), result, value](IIHardwareDevice::Write* s) {
        s->onTrafficRead(report, result, value);
      },
      jobName("::Write::onTrafficRead"));
}

void SharedLinkDevice::processConnect(bool told) {
  std::lock_guard lock(m_linkChangeMutex);
  m_connected = true;
  // Counts notices, not transitions: a repeated connect with `told` set counts and is published
  // again, while one without it only updates the state and publishes.
  if (told) ++m_linkChangesTold;
  // There is no shared owner to hand out during construction or destruction. The state above is
  // updated even then; only the publication is dropped.
  std::shared_ptr<IHardwareDevice> device = weak_from_this().lock();
  if (!device) {
    VUROV_TRACE(m_traceTag, runtime_log::kDebug, "   -- not producing IHardwareDevice::Connect::onConnect(), no from_this");
    return;
  }
  VUROV_TRACE(m_traceTag, runtime_log::kInfo, "-connect- pid %04x producing IHardwareDevice::onConnect()",
              static_cast<unsigned>(m_pid));
  Producer<IIHardwareDevice::Connect>::produce([device](IIHardwareDevice::Connect* s) { s->onConnect(device); },
                                               jobName("::Connect::onConnect"));
}

void SharedLinkDevice::processDisconnect(bool told) {
  std::lock_guard lock(m_linkChangeMutex);
  m_connected = false;
  if (told) ++m_linkChangesTold;
  // Set before anything is published, so a subscriber that reacts by verifying the connection
  // already gets false.
  m_disconnectedSinceLastWrite = true;
  VUROV_TRACE(m_traceTag, runtime_log::kDebug, "   -- producing IHardwareDevice::FastDisconnect::onFastDisconnect()");
  // Carries no device pointer, so it is published even when the lock below finds no shared owner,
  // and ahead of onDisconnect.
  Producer<IIHardwareDevice::FastDisconnect>::produce([](IIHardwareDevice::FastDisconnect* s) { s->onFastDisconnect(); },
                                                      jobName("::FastDisconnect::onFastDisconnect"));
  std::shared_ptr<IHardwareDevice> device = weak_from_this().lock();
  if (!device) {
    VUROV_TRACE(m_traceTag, runtime_log::kDebug,
                "   -- not producing IHardwareDevice::Connect::onDisconnect(), no from_this");
    return;
  }
  VUROV_TRACE(m_traceTag, runtime_log::kDebug, "   -- producing IHardwareDevice::Connect::onDisconnect()");
  Producer<IIHardwareDevice::Connect>::produce([device](IIHardwareDevice::Connect* s) { s->onDisconnect(device); },
                                               jobName("::Connect::onDisconnect"));
}

}  // namespace vurov
