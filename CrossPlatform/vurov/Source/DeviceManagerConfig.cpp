// The device manager's configuration items, Pellar device records, bus rebuild and
// persistent data directory.

#include "CrossPlatform/vurov/Source/DeviceManager.h"
#include "CrossPlatform/vurov/Source/RuntimeLog.h"
#include "CrossPlatform/xlog/src/xlog.h"

namespace vurov {
namespace {

constexpr const char* kTag = "DeviceManager";

const char* text(bool value) { return value ? "true" : "false"; }

// The items whose change rebuilds the busses (the device list may change).
bool changes_device_list(ConfigItem item) {
  // Compares the numeric values of the items. Values 4 and 8 to 11 fall to the default, as does
  // anything above 13, so changing those leaves the busses in place.
  switch (static_cast<int32_t>(item)) {
    case 0: case 1: case 2: case 3: case 5: case 6: case 7: case 12: case 13:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool DeviceManager::config_default(ConfigItem item) {
  const bool value = m_default_config->get(item);
  VUROV_TRACE(kTag, 2, "ConfigItem::%s returning %s", config_item_name(item), text(value));
  return value;
}

bool DeviceManager::config_get(ConfigItem item) {
  const bool value = m_config->get(item);
  VUROV_TRACE(kTag, 2, "ConfigItem::%s returning %s", config_item_name(item), text(value));
  return value;
}

// Writes the answer through value, which must not be null, and returns true in every case.
bool DeviceManager::config_default(ConfigItem item, bool* value) {
  *value = config_default(item);
  return true;
}

bool DeviceManager::config_get(ConfigItem item, bool* value) {
  *value = config_get(item);
  return true;
}

std::map<int32_t, PellarDevice> DeviceManager::config_get_pellar_devices() { return m_config->get_pellar_devices(); }

// Stores the value, refreshes the cached flag, notifies subscribers and, where the item calls for
// it, rebuilds the busses. The future settles after the rebuild, but does not report whether it
// succeeded.
future<void> DeviceManager::config_set_async(ConfigItem item, bool value) {
  return job_executor().run_impl(
      [this, item, value]() -> future<void> {
        VUROV_TRACE(kTag, 2, "-api- DeviceManager::config_set_async ConfigItem::%s = %s", config_item_name(item),
                    text(value));
        // Read before the set, as the old value is needed to tell a real change from a repeated
        // one. Setting true over true notifies no one and rebuilds nothing.
        const bool previous = m_config->get(item);
        m_config->set(item, value);
        const bool changed = previous != value;
        const bool devlist_changed = changed && changes_device_list(item);
        // The cached flags must be current before the rebuild below, because
        // device_should_be_detected reads them and not m_config.
        switch (item) {
          case ConfigItem::Bluetooth: m_cfg_bluetooth = value; break;
          case ConfigItem::Ble: m_cfg_ble = value; break;
          case ConfigItem::Tavrin: m_cfg_tavrin = value; break;
          case ConfigItem::Usb: m_cfg_usb = value; break;
          default: break;
        }
        if (changed) {
          Producer<IIDeviceManager::ConfigChanged>::produce(
              [item, value](IIDeviceManager::ConfigChanged* s) { s->onConfigChanged(item, value); },
              "DeviceManager::ConfigChanged::onConfigChanged");
        }
        VUROV_TRACE(kTag, 2,
                    "DeviceManager::config_set_async prev_val=%s, changed=%s, devlist_changed=%s, m_connected=%s",
                    text(previous), text(changed), text(devlist_changed), text(m_connected));
        if (devlist_changed) return reenumerate_busses();
        VUROV_TRACE(kTag, 2, "DeviceManager::config_set_async ConfigItem::%s = %s, exit", config_item_name(item),
                    text(value));
        return make_ready_future();
      },
      "DevMgr config_set");
}

// Rebuilds without checking whether the record is new, so that a device already plugged in passes
// through applyDeviceAdapters again and picks up its adapter.
future<void> DeviceManager::config_add_pellar_device(int32_t pid, PellarDevice device) {
  return job_executor().run_impl(
      [this, pid, device]() {
        m_config->add_pellar_device(pid, device);
        return reenumerate_busses();
      },
      "");
}

// Has three cases: a running connection is asked to repeat, a manager that has not connected is
// left alone, and a connected one has its busses removed and made again. It reads and changes
// connection state, so its callers run it as a job.
future<void> DeviceManager::reenumerate_busses() {
  if (m_initializing.valid()) {
    // The running connection repeats once its busses are up; this change waits for it.
    VUROV_TRACE(kTag, 2, "DeviceManager::config_set_async initializing in progress, requesting it repeat");
    m_repeat_requested = true;
    shared_future<void> pending = m_initializing;
    return pending.on(immediate()).then([](future<void> connection) { connection.ignore(); }, "ignore exceptions");
  }
  // Nothing has been built yet, so the change takes effect when the first connection reads the
  // settings.
  if (!m_connected) return make_ready_future();
  VUROV_TRACE(kTag, 2, "DeviceManager::config_set removing busses");
  remove_hardware_busses();
  VUROV_TRACE(kTag, 2, "DeviceManager::config_set creating busses");
  future<void> connection;
  try {
    connection = connectToHardwareBussesSerialized();
  } catch (const std::exception& e) {
    // A connection that could not even start fails like one that started: the change stands.
    VUROV_TRACE(kTag, 1, "DeviceManager::config_set could not create busses: %s", e.what());
    return make_ready_future();
  }
  // The caller learns when the rebuild is over, while its failure is dropped just like one thrown
  // at the start.
  return connection.on(immediate()).then([](future<void> outcome) { outcome.ignore(); }, "ignore exceptions");
}

future<void> DeviceManager::set_persistent_data_directory_async(std::string directory) {
  VUROV_TRACE(kTag, 2, "-api- persistent_data_directory %s", RedactUsername(directory).c_str());
  return job_executor().run_impl(
      [this, directory]() mutable {
        VUROV_TRACE(kTag, 2, "DeviceManager::set_persistent_data_directory_async processing %s",
                    RedactUsername(directory).c_str());
        // Ensures a closing separator: "/data" becomes "/data/", while a path already ending in
        // either slash is kept. An empty path stays empty, since adding a slash would turn it into
        // the root directory.
        if (!directory.empty() && directory.back() != '/' && directory.back() != '\\') directory.push_back('/');
        // Stored as well as passed on, because devices and busses made later take the directory
        // from this member.
        m_persistent_data_directory = directory;
        for (const auto& [hwdev, device] : m_deviceList)
          if (device) device->persistent_data_directory(directory);
        // Walks a copy, so the loop does not depend on m_busses staying unchanged during the
        // calls.
        const auto busses = m_busses;
        for (const auto& bus : busses) bus->persistent_data_directory(directory);
      },
      "DevMgr set_persist");
}

}  // namespace vurov
