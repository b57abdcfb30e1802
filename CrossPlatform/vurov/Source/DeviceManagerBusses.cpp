// The device manager's hardware busses: the lazy, serialized connection of the bus stack
// with its repeat, the addition of a bus with its devices, the retrying addition of
// receiver and accessory busses with the retry timer, and the removal of a bus.

#include <utility>

#include "CrossPlatform/vurov/Source/DeviceManager.h"
#include "CrossPlatform/vurov/Source/ErrorStatus.h"
#include "CrossPlatform/vurov/Source/RuntimeLog.h"

namespace vurov {
namespace {

constexpr const char* kTag = "DeviceManager";

// Rethrowing is the way to get at the text inside an exception_ptr. The pointer must not be null;
// onTimerEvent checks that before it passes one on.
std::string error_text(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown exception";
  }
}

}  // namespace

// ---- connection ----------------------------------------------------------------------

future<void> DeviceManager::lazyInitializeHardwareBusses() {
  // The checks run as a job, in turn with the other jobs that touch this state. A call joins a
  // running connection, returns at once when connected, or starts the first connection.
  return job_executor().run_impl(
      [this]() -> future<void> {
        // Tested before m_connected because a rebuild leaves that flag true. In the other order, a
        // caller arriving during a rebuild would be told that all is ready.
        if (m_initializing.valid()) {
          shared_future<void> pending = m_initializing;
          return pending.on(immediate()).then([](future<void> connection) { connection.get(); }, "DevMgr lazyInit 2");
        }
        if (m_connected) return make_ready_future();
        // The timer has to exist before the connection starts, since a receiver found during it
        // may fail to enumerate and need a retry.
        m_addbus_timer = m_services.createTimer(addbusRetryTimerId);
        Subscriber<IITimer::TimerEvent>::subscribe(m_addbus_timer, job_executor());
        return connectToHardwareBussesSerialized();
      },
      "DevMgr lazyInit 1");
}

// Publishes the running connection in m_initializing, so that others can join it or ask it to
// repeat. If the start itself throws, m_initializing has not been set and the exception goes
// straight to the caller.
future<void> DeviceManager::connectToHardwareBussesSerialized() {
  VUROV_TRACE(kTag, 3, "enter");
  future<void> connected = connectToHardwareBussesWithRepeat().on(job_executor()).then(
      [this](future<void> connection) {
        VUROV_TRACE(kTag, 3, "DeviceManager::connectToHardwareBussesSerialized continuation");
        // Rethrows a failure before the flag is touched, so a failed first connection leaves
        // m_connected false and a later call tries again.
        connection.get();
        VUROV_TRACE(kTag, 2, "setting m_connected true");
        m_connected = true;
      },
      "DevMgr connectToHardwareBussesSerialized 1");
  m_initializing = connected.share();
  shared_future<void> pending = m_initializing;
  return pending.on(immediate_executor())
      .then(
          [this](future<void> connection) {
            // Emptied before the result is looked at, so that failure clears it too. Otherwise
            // later callers would keep joining a connection that had already failed.
            m_initializing = shared_future<void>();
            connection.get();
          },
          "DevMgr connectToHardwareBussesSerialized 2");
}

// Runs connection passes until one ends with no repeat requested, and the returned future settles
// only after the last. Clearing the flag first means that just the requests made during this pass
// count: two changes in one pass cause a single repeat.
future<void> DeviceManager::connectToHardwareBussesWithRepeat() {
  m_repeat_requested = false;
  VUROV_TRACE(kTag, 3, "enter");
  return connectToHardwareBusses().on(job_executor()).then(
      [this](future<void> pass) -> future<void> {
        VUROV_TRACE(kTag, 3, "DeviceManager::connectToHardwareBussesRepeat continuation");
        // A failed pass ends the sequence here, even if a repeat was requested.
        pass.get();
        if (!m_repeat_requested) return make_ready_future();
        VUROV_TRACE(kTag, 2, "DeviceManager::connectToHardwareBussesWithRepeat removing busses");
        remove_hardware_busses();
        return connectToHardwareBussesWithRepeat();
      },
      "DevMgr connectToHardwareBussesWithRepeat");
}

// Builds the bus stack from the HID bus outward and then adds only the outermost bus. When both
// filters are needed, the pairing filter wraps the combiner, which wraps the HID bus.
future<void> DeviceManager::connectToHardwareBusses() {
  VUROV_TRACE(kTag, 2, "enter");
  std::shared_ptr<DeviceManager> self = shared_from_this();
  std::shared_ptr<IHardwareBus> bus = m_services.createHidBus(self);
  if (bus->reports_pieces()) {
    VUROV_TRACE(kTag, 2, "inserting combiner filter");
    // Thrown before any future exists. reenumerate_busses therefore has a catch around the start
    // of a connection as well as a handler on its future.
    if (!m_services.createCombinerBus) throw VurovExceptionFailure("no combiner filter bus in this library");
    bus = m_services.createCombinerBus(shared_from_this(), bus);
  }
  // Asked of the bus as it stands now, which is the combiner if one was inserted.
  if (!bus->hides_pairing().empty()) {
    VUROV_TRACE(kTag, 2, "inserting pairing filter");
    if (!m_services.createPairingBus) throw VurovExceptionFailure("no pairing filter bus in this library");
    bus = m_services.createPairingBus(shared_from_this(), bus);
  }
  return add_bus_async(bus).on(job_executor()).then(
      [this, bus](future<void> added) {
        VUROV_TRACE(kTag, 2, "DeviceManager::connectToHardwareBusses after completing add_bus_async");
        // A failure to add the main bus does not fail the pass. The bus is still recorded, so that
        // remove_hardware_busses can take it down later, and its secondary busses are still tried.
        added.ignore();
        m_hardware_busses.insert(bus);
        // Starts as a ready future so that the first link has something to follow and an empty
        // list completes at once. Each secondary bus is then added only after the one before it
        // has settled.
        future<void> chain = make_ready_future();
        for (const auto& secondary : bus->secondary_busses()) {
          VUROV_TRACE(kTag, 2, "DeviceManager::connectToHardwareBusses queueing adding a secondary bus");
          chain = chain.on(job_executor()).then(
              [this, secondary](future<void> previous) {
                previous.ignore();
                VUROV_TRACE(kTag, 2, "DeviceManager::connectToHardwareBusses adding a secondary bus");
                return add_bus_async(secondary).on(job_executor()).then(
                    [this, secondary](future<void> secondary_added) {
                      // Handled like the main bus: the failure is dropped and the bus recorded all
                      // the same.
                      secondary_added.ignore();
                      VUROV_TRACE(kTag, 2, "DeviceManager::connectToHardwareBusses after adding a secondary bus");
                      m_hardware_busses.insert(secondary);
                    },
                    "connectToHardwareBusses 3");
              },
              "connectToHardwareBusses 2");
        }
        VUROV_TRACE(kTag, 2, "connectToHardwareBusses exit, true");
        return chain;
      },
      "connectToHardwareBusses 1");
}

// ---- adding a bus ----------------------------------------------------------------------

future<void> DeviceManager::add_bus_async(std::shared_ptr<IHardwareBus> bus) {
  // Enumerates a bus, then passes its devices one at a time through onPlugHandler. The future
  // fails when the listing fails, but not when a single device does.
  VUROV_TRACE(kTag, 2, "DeviceManager::add_bus_async enter");
  // Subscribing before the enumeration means a device plugged in meanwhile is not missed. If it
  // then turns up in the listing as well, onPlugHandler finds its path already listed.
  Subscriber<IIHardwareBus::PlugUnplug>::subscribe(bus, job_executor());
  return bus->enumerate_devices().on(job_executor()).then(
      [this, bus](future<void> enumeration) {
        VUROV_TRACE(kTag, 2, "DeviceManager::add_bus_async on job_queue");
        // Rethrows before the bus is saved, so a bus that failed to enumerate does not enter
        // m_busses.
        enumeration.get();
        // An empty list is a failure only when the listing itself failed: the worker's
        // last error may still hold an earlier job's.
        clear_last_error();
        const auto hwdevs = bus->devices();
        // Both conditions are needed: an empty list with Success is simply a bus with nothing on
        // it, and a list with devices is used whatever errcode holds.
        if (hwdevs.empty() && errcode != ErrorCode::Success) {
          VUROV_TRACE(kTag, 0, "DeviceManager::add_bus_async failed to enumerate devices!");
          VUROV_TRACE(kTag, 2, "add_bus_async exit (false, error enumerating devices)");
          throw VurovException::capture();
        }
        VUROV_TRACE(kTag, 2, "DeviceManager::add_bus_async saving bus");
        m_busses.insert(bus);
        future<void> chain = make_ready_future();
        for (const auto& hwdev : hwdevs) {
          if (runtime_log::enabled())
            VUROV_TRACE(kTag, 2, "queueing onPlugHandler(pid=0x%x)", static_cast<unsigned>(hwdev->pid()));
          chain = chain.on(job_executor()).then(
              [this, hwdev](future<void> previous) {
                // The failure of one device must not keep the next from being tried.
                previous.ignore();
                if (runtime_log::enabled())
                  VUROV_TRACE(kTag, 2, "DeviceManager::add_bus_async calling onPlugHandler(pid=0x%x)",
                              static_cast<unsigned>(hwdev->pid()));
                // Returning the future makes the next device wait for this one, including the
                // enumeration behind it if it is a receiver.
                return onPlugHandler(hwdev);
              },
              "DevMgr add_bus 2");
        }
        return chain.on(job_executor()).then(
            [this, bus](future<void> previous) {
              previous.ignore();
              bus->persistent_data_directory(m_persistent_data_directory);
              VUROV_TRACE(kTag, 2, "DeviceManager::add_bus_async exit (success)");
            },
            "DevMgr add_bus 3");
      },
      "DevMgr add_bus 1");
}

// Adds a receiver or accessory bus and turns a std::runtime_error into a scheduled retry, so the
// returned future then succeeds. Other exceptions pass through to the caller.
future<void> DeviceManager::add_bus_with_retry(std::shared_ptr<IHardwareBus> bus) {
  VUROV_TRACE(kTag, 2, "device is a bus, so adding receiver bus");
  shared_future<void> addition = add_bus_async(bus).share();
  // Lets a repeated plug of the same receiver wait for this addition. What it shares is the raw
  // result, so such a waiter sees the failure that is absorbed below.
  bus->set_enumerating(addition);
  shared_future<void> waiting = addition;
  return waiting.on(job_executor())
      .then(
          [this, bus](future<void> added) {
            bus->set_enumerating(shared_future<void>());
            try {
              added.get();
            } catch (const std::runtime_error& e) {
              VUROV_TRACE(kTag, 2, "add_bus_async failed (%s), will retry", e.what());
              m_addbus_retry_busses.insert(bus);
              // The timer starts only when the count was 0. Otherwise a retry is already under way
              // and this bus just joins the set. If the count stood at 5, it drops back to 1,
              // which also shortens the later delays again.
              const int32_t before = std::exchange(m_addbus_retry_count, 1);
              if (before == 0 && m_addbus_timer) m_addbus_timer->start(2000);
            }
            VUROV_TRACE(kTag, 3, "done");
          },
          "DevMgr onPlugHandler enumerating 1");
}

// ---- retry pass ------------------------------------------------------------------------

void DeviceManager::onTimerEvent(int32_t timer_id) {
  if (timer_id != addbusRetryTimerId) return;
  VUROV_TRACE(kTag, 2, "DeviceManager::onTimerEvent(addbusRetryTimerId)");
  // A copy is walked because successful attempts erase their bus from the member set.
  const auto busses = m_addbus_retry_busses;
  // Any failed attempt fails the pass (the last one's error is reported); a bus that
  // failed keeps its place in the retry set.
  auto failure = std::make_shared<std::exception_ptr>();
  future<void> chain = make_ready_future();
  for (const auto& bus : busses) {
    VUROV_TRACE(kTag, 2, "DeviceManager::onTimerEvent(addbusRetryTimerId) attempting addbus");
    chain = chain.on(job_executor()).then(
        [this, bus, failure](future<void> previous) {
          // Dropped so that the next bus gets its turn; the error has already been stored in
          // failure.
          previous.ignore();
          // Two catches are needed: this outer one for add_bus_async throwing before it returns a
          // future, the inner one for a failure that arrives through the future.
          try {
            return add_bus_async(bus).on(job_executor()).then(
                [this, bus, failure](future<void> added) {
                  try {
                    added.get();
                  } catch (...) {
                    *failure = std::current_exception();
                    throw;
                  }
                  VUROV_TRACE(kTag, 2, "DeviceManager::onTimerEvent(addbusRetryTimerId) addbus successful");
                  m_addbus_retry_busses.erase(bus);
                },
                "DevMgr onTimer 2");
          } catch (...) {
            *failure = std::current_exception();
            throw;
          }
        },
        "DevMgr onTimer 1");
  }
  chain.on(job_executor())
      .then(
          [this, failure](future<void> last) {
            // The last link speaks only for the last bus. If the first of three fails and the
            // others succeed, this future is good, yet failure is set and the pass counts as
            // failed.
            last.ignore();
            if (!*failure) {
              // Back to 0, so that the next failed addition starts the timer anew.
              m_addbus_retry_count = 0;
              return;
            }
            retry_pass_failed(*failure);
          },
          "")
      .ignore();
}

// Either schedules the next pass with a doubled delay or gives up. Unless a newly failing bus
// resets the count, there are nine passes: the first eight failures restart the timer and the
// ninth ends the retries.
void DeviceManager::retry_pass_failed(const std::exception_ptr& error) {
  VUROV_TRACE(kTag, 2, "DeviceManager::onTimerEvent(addbusRetryTimerId) add_bus_async returned error %s",
              error_text(error).c_str());
  VUROV_TRACE(kTag, 2, "DeviceManager::onTimerEvent(addbusRetryTimerId) retry %d failed", m_addbus_retry_count);
  // pass takes the old count while the shift below uses the new one. The first failed pass has
  // pass 1 and count 2, giving 2000 << 2 = 8000; the eighth has count 9, giving 1024000.
  const int32_t pass = m_addbus_retry_count++;
  if (pass <= 8) {
    VUROV_TRACE(kTag, 2, "DeviceManager::onTimerEvent(addbusRetryTimerId) starting retry timer");
    if (m_addbus_timer) m_addbus_timer->start(2000 << m_addbus_retry_count);
    return;
  }
  errcode = ErrorCode::TavrinMaxRetryAttempts;
  errcode_str = "Tavrin device enumeration failed after max retry attempts";
  errcode_sys = 0;
  report_unreported_error("TavrinBus");
  // With the count at 0 and the set empty, a bus that fails later starts a fresh series of
  // attempts.
  m_addbus_retry_count = 0;
  m_addbus_retry_busses.clear();
  report_unreported_error("DeviceManager::add_bus_async retry failed all attempts");
}

// ---- removing a bus --------------------------------------------------------------------

void DeviceManager::remove_hardware_busses() {
  // The set lets go of the busses before new ones are made: a bus that is gone releases
  // what it held of the system (its HID monitor) before its successor takes it.
  const auto busses = std::exchange(m_hardware_busses, {});
  for (const auto& bus : busses) removeBus(bus);
}

// Unplugs the devices on the bus first, then forgets the bus itself. It is used for hardware
// busses being rebuilt and for a receiver being unplugged.
void DeviceManager::removeBus(std::shared_ptr<IHardwareBus> bus) {
  VUROV_TRACE(kTag, 3, "DeviceManager::removeBus enter");
  // The children are collected first because onUnplug erases from m_deviceList, which must not
  // happen while it is being walked. A child already gone by its turn is harmless, as onUnplug
  // ignores unlisted devices.
  std::vector<std::shared_ptr<IHardwareDevice>> children;
  for (const auto& [hwdev, device] : m_deviceList)
    if (hwdev->bus() == bus) children.push_back(hwdev);
  for (const auto& child : children) {
    VUROV_TRACE(kTag, 3, "DeviceManager::removeBus unplugging a child");
    onUnplug(child);
  }
  m_busses.erase(bus);
  // Without this, the retry timer could add back a bus that has been removed.
  m_addbus_retry_busses.erase(bus);
  VUROV_TRACE(kTag, 3, "DeviceManager::removeBus exit");
}

}  // namespace vurov
