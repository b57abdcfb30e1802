#include "CrossPlatform/vurov/Source/Configuration.h"

namespace vurov {

Configuration::Configuration(const std::shared_ptr<Configuration>& other) {
  if (!other) return;
  std::lock_guard lock(other->m_mutex);
  m_items = other->m_items;
}

bool Configuration::get(ConfigItem item) {
  std::lock_guard lock(m_mutex);
  auto found = m_items.find(item);
  return found != m_items.end() && found->second;
}

void Configuration::set(ConfigItem item, bool value) {
  std::lock_guard lock(m_mutex);
  m_items[item] = value;
}

void Configuration::add_pellar_device(int32_t pid, PellarDevice device) {
  std::lock_guard lock(m_mutex);
  m_pellar_devices[pid] = std::move(device);
}

std::map<int32_t, PellarDevice> Configuration::get_pellar_devices() {
  std::lock_guard lock(m_mutex);
  return m_pellar_devices;
}

}  // namespace vurov
