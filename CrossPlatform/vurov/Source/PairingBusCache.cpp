// The pairing bus's cache file: written from the table after each change, read back once
// when the manager gives the bus its data directory.

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "CrossPlatform/vurov/Source/PairedCacheFile.h"
#include "CrossPlatform/vurov/Source/PairingBus.h"
#include "CrossPlatform/vurov/Source/PairingDevice.h"
#include "CrossPlatform/vurov/Source/PrivateFile.h"
#include "CrossPlatform/vurov/Source/RuntimeLog.h"
#include "CrossPlatform/xlog/src/xlog.h"

namespace vurov {
namespace {

constexpr const char* kTag = "PairingBus";

std::string redacted(const std::string& text) { return RedactUsername(text); }

}  // namespace

void PairingBus::write_data() {
  VUROV_TRACE(kTag, runtime_log::kInfo, "writing data cache to file %s", redacted(m_data_cache_path).c_str());
  if (m_data_cache_path.empty()) {
    VUROV_TRACE(kTag, runtime_log::kInfo, "data cache path is empty");
    return;
  }
  std::vector<paired_cache::Record> records;
  for (const auto& [path, device] : m_devices) {
    if (!device->is_bluetooth()) continue;
    paired_cache::Record record{path, paired_cache::pid_text(device->pid()), device->name(), device->pairing(),
                                paired_cache::interface_name(device->bus_type(), device->ravlo())};
    if (record.radio.empty()) continue;
    VUROV_TRACE(kTag, runtime_log::kInfo, "xml write zpath=%s", record.path.c_str());
    VUROV_TRACE(kTag, runtime_log::kInfo, "xml write  zpid=%s", record.pid.c_str());
    VUROV_TRACE(kTag, runtime_log::kInfo, "xml write   zname=%s", record.name.c_str());
    VUROV_TRACE(kTag, runtime_log::kInfo, "xml write    zradio=%s", record.radio.c_str());
    VUROV_TRACE(kTag, runtime_log::kInfo, "xml write     zinterface=%s", record.interface.c_str());
    records.push_back(std::move(record));
  }
  // A data folder that is not there yet is made for the user alone.
  const std::string folder = m_data_cache_path.substr(0, m_data_cache_path.size() - std::strlen(paired_cache::kFileName));
  if (!folder.empty() && ::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    VUROV_TRACE(kTag, runtime_log::kWarning, "could not make the folder of the paired cache");
  // Written beside the old file and renamed over it: a crash leaves the old or the new.
  if (!write_private_file(m_data_cache_path, paired_cache::print(records))) {
    VUROV_TRACE(kTag, runtime_log::kWarning, "could not write paired cache to file %s",
                redacted(m_data_cache_path).c_str());
    return;
  }
  VUROV_TRACE(kTag, runtime_log::kInfo, "wrote paired cache to file %s", redacted(m_data_cache_path).c_str());
}

void PairingBus::persistent_data_directory(std::string directory) {
  VUROV_TRACE(kTag, runtime_log::kInfo, "PairingBus::persistent_data_directory enter dir=%s", redacted(directory).c_str());
  Later later;
  {
    std::lock_guard lock(m_mutex);
    if (directory.empty()) {
      VUROV_TRACE(kTag, runtime_log::kInfo, "data cache dir is empty");
      m_data_cache_path.clear();
      return;
    }
    m_data_cache_path = directory + paired_cache::kFileName;
    try {
      read_data(later);
    } catch (const std::exception& e) {
      // What the table gained stays; the file is rewritten from it below.
      VUROV_TRACE(kTag, runtime_log::kWarning, "reading paired cache failed: %s", e.what());
    }
    write_data();
  }
  run(later);
  VUROV_TRACE(kTag, runtime_log::kInfo, "PairingBus::persistent_data_directory exit");
}

void PairingBus::read_data(Later& later) {
  // A damaged file is kept aside for whoever wants to see it, and read as absent.
  auto keepAside = [this](const std::string& why) {
    const std::string aside = m_data_cache_path + paired_cache::kCorruptSuffix;
    VUROV_TRACE(kTag, runtime_log::kWarning, "paired cache %s is %s, keeping it as %s", redacted(m_data_cache_path).c_str(),
                why.c_str(), redacted(aside).c_str());
    if (std::rename(m_data_cache_path.c_str(), aside.c_str()) != 0)
      VUROV_TRACE(kTag, runtime_log::kWarning, "could not keep the damaged paired cache aside");
  };
  std::string text;
  switch (read_private_file(m_data_cache_path, text, paired_cache::kMaxFileSize)) {
    case PrivateFileRead::Read:
      break;
    case PrivateFileRead::Absent:
      return;
    case PrivateFileRead::Refused:
      VUROV_TRACE(kTag, runtime_log::kWarning, "refusing paired cache %s: not a regular file owned by the user",
                  redacted(m_data_cache_path).c_str());
      return;
    case PrivateFileRead::TooLarge:
      keepAside("larger than 1 MiB");
      return;
  }
  auto parsed = paired_cache::parse(std::move(text));
  if (!parsed.failure.empty()) {
    keepAside(parsed.failure);
    return;
  }
  for (const auto& record : parsed.records) {
    VUROV_TRACE(kTag, runtime_log::kInfo, "xml read zpath=%s", record.path.value_or("").c_str());
    VUROV_TRACE(kTag, runtime_log::kInfo, "xml read  zpid=%s", record.pid.value_or("").c_str());
    VUROV_TRACE(kTag, runtime_log::kInfo, "xml read   zname=%s", record.name.value_or("").c_str());
    VUROV_TRACE(kTag, runtime_log::kInfo, "xml read    zradio=%s", record.radio.value_or("").c_str());
    VUROV_TRACE(kTag, runtime_log::kInfo, "xml read     zinterface=%s", record.interface.value_or("").c_str());
    if (!record.complete()) continue;
    const bool ravloMark = *record.interface == "ravlo";
    if (auto known = m_devices.find(*record.path); known != m_devices.end()) {
      VUROV_TRACE(kTag, runtime_log::kInfo, "Already a device present that matches %s", record.path->c_str());
      known->second->add_name(*record.name);
      continue;
    }
    auto btdev = bluetooth_device_paired_on_path(*record.path);
    if (!btdev) continue;
    if (btdev->bus_type() == BusType::BLE && m_use_ravlo != ravloMark) continue;
    const auto pid = paired_cache::parse_pid(*record.pid);
    if (!pid) {
      VUROV_TRACE(kTag, runtime_log::kWarning, "skipping paired cache record %s: bad pid %s", record.path->c_str(),
                  record.pid->c_str());
      continue;
    }
    auto device = make_device(nullptr, *record.path, *pid, *record.name, btdev, *record.radio,
                              ravloMark ? BusType::Unknown : BusType::USB);
    if (device->detect_device_unpaired()) {
      VUROV_TRACE(kTag, runtime_log::kInfo, "PairingBus::persistent_data_directory device is unpaired: %s",
                  record.path->c_str());
      continue;
    }
    VUROV_TRACE(kTag, runtime_log::kInfo, "PairingBus::persistent_data_directory device is paired: %s",
                record.path->c_str());
    VUROV_TRACE(kTag, runtime_log::kInfo, "PairingBus::persistent_data_directory device is paired to: %s",
                record.radio->c_str());
    m_devices[*record.path] = device;
    later.push_back([this, device] { expose_device_if_visible(device); });
  }
}

}  // namespace vurov
