/*
 * Supplies the default behaviour of the manager interface, so that an implementation need override
 * only what it serves. Unserved asynchronous operations return an already failed future, while
 * unserved direct ones throw. The waiting forms rest on the asynchronous ones, so overriding an
 * asynchronous form also makes its waiting form work.
 */
#include "CrossPlatform/vurov/Source/IDeviceManager.h"

#include "CrossPlatform/vurov/Source/GetAndCatch.h"
#include "CrossPlatform/vurov/Source/VurovException.h"

namespace vurov {
namespace {

constexpr const char* kNotProvided = "not provided by this manager";

// Being noreturn lets functions with a result consist of this call alone.
[[noreturn]] void notProvided() { throw VurovExceptionFailure(kNotProvided); }

// Waits like get_and_catch; true on success, false on a library failure.
bool succeeded(future<void> f) {
  // Clears an error left by an earlier call, so that after a false result the last error belongs
  // to this wait.
  clear_last_error();
  try {
    f.get();
    return true;
  } catch (const executor_error& error) {
    VurovException::extract(error);
  } catch (const VurovException& error) {
    error.extract();
  }
  return false;
}

// The failure appears when the future is read, not at the call; config_set, for instance, turns it
// into false.
template <class T>
future<T> failed() {
  return make_exceptional_future<T>(VurovExceptionFailure(kNotProvided));
}

}  // namespace

future<void> IIDeviceManager::shutdown_async() { return failed<void>(); }
future<IIDeviceManager::DeviceList> IIDeviceManager::devices_async() { return failed<DeviceList>(); }
future<IIDeviceManager::DeviceList> IIDeviceManager::devices_on_bus_async(std::shared_ptr<IDevice>) {
  return failed<DeviceList>();
}
future<void> IIDeviceManager::set_persistent_data_directory_async(std::string) { return failed<void>(); }
uint32_t IIDeviceManager::swid() { notProvided(); }
void IIDeviceManager::swid(uint32_t) { notProvided(); }
uint32_t IIDeviceManager::retry_delay_percent() { return 100; }
bool IIDeviceManager::config_default(ConfigItem) { notProvided(); }
// Goes through the pointer form, which implementations must supply; that form must not call this
// default back, or the two would recurse endlessly. The value stays false if nothing is written.
bool IIDeviceManager::config_get(ConfigItem item) {
  bool value = false;
  config_get(item, &value);
  return value;
}
future<void> IIDeviceManager::config_set_async(ConfigItem, bool) { return failed<void>(); }
future<void> IIDeviceManager::config_add_pellar_device(int32_t, PellarDevice) { return failed<void>(); }
bool IIDeviceManager::is_active() { notProvided(); }
future<void> IIDeviceManager::set_active_async(bool) { return failed<void>(); }
void IIDeviceManager::report_unreported_error(const char*) {}

// The waiting forms: the asynchronous form through the virtual table, waited for with
// get_and_catch.
IIDeviceManager::DeviceList IIDeviceManager::devices() { return get_and_catch(devices_async()); }
IIDeviceManager::DeviceList IIDeviceManager::devices_on_bus(std::shared_ptr<IDevice> device) {
  return get_and_catch(devices_on_bus_async(std::move(device)));
}
bool IIDeviceManager::persistent_data_directory(std::string directory) {
  return succeeded(set_persistent_data_directory_async(std::move(directory)));
}
// The result tells whether the change succeeded, not the new state: a successful set_active(false)
// returns true.
bool IIDeviceManager::set_active(bool active) { return succeeded(set_active_async(active)); }
// Does not wait or catch: if the one-argument form throws, the exception reaches the caller and
// value is left unwritten.
bool IIDeviceManager::config_default(ConfigItem item, bool* value) {
  *value = config_default(item);
  return true;
}
bool IIDeviceManager::config_set(ConfigItem item, bool value) {
  return succeeded(config_set_async(item, value));
}

}  // namespace vurov
