#include "CrossPlatform/vurov/Source/CombinerBus.h"

#include "CrossPlatform/vurov/Source/CombinerDevice.h"
#include "CrossPlatform/vurov/Source/ErrorStatus.h"
#include "CrossPlatform/vurov/Source/RuntimeLog.h"

namespace vurov {
namespace {

constexpr const char* kTag = "Vurov";

// Byte-wise, bytes as unsigned values; a shorter prefix first.
bool path_less(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
}

bool complete_on_its_own(const std::shared_ptr<IHardwareDevice>& device) {
  return device->this_piece() == device->expected_piece_mask();
}

}  // namespace

bool CombinerBus::devListCompare::operator()(const std::shared_ptr<CombinerDevice>& a,
                                             const std::shared_ptr<CombinerDevice>& b) const {
  return path_less(a->path(), b->path());
}
bool CombinerBus::devListCompare::operator()(const std::shared_ptr<CombinerDevice>& a, const std::string& b) const {
  return path_less(a->path(), b);
}
bool CombinerBus::devListCompare::operator()(const std::string& a, const std::shared_ptr<CombinerDevice>& b) const {
  return path_less(a, b->path());
}

CombinerBus::CombinerBus(std::shared_ptr<IDeviceManager> manager, std::shared_ptr<IHardwareBus> bus)
    : weak_executor_from_this<CombinerBus>(manager->internal_job_queue()),
      m_bus(std::move(bus)),
      m_deviceManager(manager) {
  VUROV_TRACE(kTag, runtime_log::kInfo, "CombinerBus constructor");
  share_internal_job_queue(manager->internal_job_queue());
}

CombinerBus::~CombinerBus() { VUROV_TRACE(kTag, runtime_log::kInfo, "CombinerBus::~CombinerBus"); }

void CombinerBus::subscribeBeneath() {
  Subscriber<IIHardwareBus::PlugUnplug>::subscribe(m_bus, static_cast<safe_executor>(*this));
}

void CombinerBus::publishPlug(std::shared_ptr<IHardwareDevice> device) {
  produce([device](IIHardwareBus::PlugUnplug* s) { s->onPlug(device); }, "CombinerBus::PlugUnplug::onPlug");
}

void CombinerBus::publishUnplug(std::shared_ptr<IHardwareDevice> device) {
  produce([device](IIHardwareBus::PlugUnplug* s) { s->onUnplug(device); }, "CombinerBus::PlugUnplug::onUnplug");
}

std::vector<std::shared_ptr<IHardwareDevice>> CombinerBus::devices() {
  std::vector<std::shared_ptr<IHardwareDevice>> result;
  VUROV_TRACE(kTag, runtime_log::kInfo, "CombinerBus::devices enter");
  subscribeBeneath();
  VUROV_TRACE(kTag, runtime_log::kInfo, "CombinerBus::devices starting getting list of underlying devices");
  // A stale error of an earlier call must not read as this listing's failure.
  clear_last_error();
  const auto underlying = m_bus->devices();
  VUROV_TRACE(kTag, runtime_log::kInfo, "CombinerBus::devices finished getting list of underlying devices");
  for (const auto& device : m_devices)
    if (device->whole()) result.push_back(device);
  VUROV_TRACE(kTag, runtime_log::kInfo, "CombinerBus::devices discovering new devices");
  if (underlying.empty() && errcode != ErrorCode::Success) {
    VUROV_TRACE(kTag, runtime_log::kInfo, "CombinerBus::devices exit (propogating error %s)", errstring().c_str());
    return {};
  }
  for (const auto& piece : underlying) {
    if (complete_on_its_own(piece)) {
      VUROV_TRACE(kTag, runtime_log::kInfo, "CombinerBus::devices single complete piece");
      result.push_back(piece);
      continue;
    }
    std::shared_ptr<CombinerDevice> current;
    bool wasWhole = false;
    auto found = m_devices.find(piece->common_ancestor());
    if (found != m_devices.end()) {
      current = *found;
      wasWhole = current->whole();
      VUROV_TRACE(kTag, runtime_log::kInfo, "CombinerBus::devices merging in a piece");
      if (!current->add_piece(piece)) {
        VUROV_TRACE(kTag, runtime_log::kInfo, "CombinerBus::devices exit (false, failed to add piece, err=%s)",
                    errstring().c_str());
        return {};
      }
    } else {
      VUROV_TRACE(kTag, runtime_log::kInfo, "CombinerBus::devices using a piece to start creating a new device");
      current = std::make_shared<CombinerDevice>(shared_from_this(), piece);
      m_devices.insert(current);
    }
    if (!wasWhole && current->whole()) {
      VUROV_TRACE(kTag, runtime_log::kInfo, "CombinerBus::devices adding a piece finished a device to completion");
      result.push_back(current);
      VUROV_TRACE(kTag, runtime_log::kInfo, "CombinerBus::devices producing onPlug event");
      publishPlug(current);
    }
  }
  if (result.empty()) clear_last_error();
  VUROV_TRACE(kTag, runtime_log::kInfo, "CombinerBus::devices exit (success, returning %d devices)",
              static_cast<int>(result.size()));
  return result;
}

void CombinerBus::onPlug(std::shared_ptr<IHardwareDevice> device) {
  VUROV_TRACE(kTag, runtime_log::kInfo, "CombinerBus::onPlug enter (pid = 0x%x)", static_cast<unsigned>(device->pid()));
  if (!device->open()) {
    VUROV_TRACE(kTag, runtime_log::kInfo, "CombinerBus::onPlug exit, ignoring device it could not open");
    return;
  }
  if (complete_on_its_own(device)) {
    VUROV_TRACE(kTag, runtime_log::kInfo, "CombinerBus::onPlug producing onPlug event");
    publishPlug(device);
  } else if (devices().empty() && errcode != ErrorCode::Success) {
    if (auto manager = m_deviceManager.lock()) manager->report_unreported_error("CombinerBus::onPlug");
  }
  VUROV_TRACE(kTag, runtime_log::kInfo, "CombinerBus::onPlug exit");
}

void CombinerBus::onUnplug(std::shared_ptr<IHardwareDevice> device) {
  VUROV_TRACE(kTag, runtime_log::kInfo, "CombinerBus::onUnplug enter (pid = 0x%x)", static_cast<unsigned>(device->pid()));
  VUROV_TRACE(kTag, runtime_log::kInfo, "CombinerBus::onUnplug producing unPlug event for individual piece");
  publishUnplug(device);
  for (auto it = m_devices.begin(); it != m_devices.end();) {
    auto combined = *it;
    ++it;
    const bool wasWhole = combined->whole();
    if (combined->remove_piece(device)) {
      VUROV_TRACE(kTag, runtime_log::kInfo, "CombinerBus::onUnplug removing device");
      m_devices.erase(combined);
    }
    if (wasWhole && !combined->whole()) {
      VUROV_TRACE(kTag, runtime_log::kInfo, "CombinerBus::onUnplug producing unPlug event for combined device");
      publishUnplug(combined);
    }
  }
  VUROV_TRACE(kTag, runtime_log::kInfo, "CombinerBus::onUnplug exit");
}

void CombinerBus::onPowerChange(bool standBy) {
  VUROV_TRACE(kTag, runtime_log::kInfo, "CombinerBus::onPowerChange(standBy=%d)", standBy ? 1 : 0);
  // The value received is handed on: a constant would tell the layers above that the
  // system woke when it is about to sleep.
  produce([standBy](IIHardwareBus::PlugUnplug* s) { s->onPowerChange(standBy); },
          "CombinerBus::PlugUnplug::onPowerChange");
}

void CombinerBus::on_subscribe(IIHardwareBus::PlugUnplug*) {
  VUROV_TRACE(kTag, runtime_log::kInfo, "CombinerBus::on_subscribe enter");
  subscribeBeneath();
  VUROV_TRACE(kTag, runtime_log::kInfo, "CombinerBus::on_subscribe exit");
}

}  // namespace vurov
