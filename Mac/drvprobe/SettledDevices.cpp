/*
 * Blocks the caller until device enumeration has settled, then reads the product ids. Facade
 * callbacks note arrivals and the first list in a shared Progress and wake the waiting thread,
 * which judges the state under the same mutex. The watch subscribes before the list is requested,
 * so arrivals during the request count too.
 */
#include "Mac/drvprobe/SettledDevices.h"

#include <condition_variable>
#include <memory>
#include <mutex>

#include "CrossPlatform/vurov/Source/IDevice.h"
#include "CrossPlatform/vurov/Source/WeakExecutor.h"
#include "Mac/drvprobe/EnumerationSettle.h"

namespace drvprobe {
namespace {

using Clock = EnumerationSettle::Clock;

// The arrivals and the first list, as they happen, under one lock.
struct Progress {
  std::mutex mutex;
  std::condition_variable changed;
  EnumerationSettle settle;
  explicit Progress(EnumerationSettle s) : settle(s) {}
};

class ArrivalWatch : public vurov::Subscriber<vurov::IIDeviceManager::ArrivalRemoval> {
 public:
  explicit ArrivalWatch(std::shared_ptr<Progress> progress) : m_progress(std::move(progress)) {}
  void onDeviceArrival(std::shared_ptr<vurov::IDevice>) override {
    std::lock_guard lock(m_progress->mutex);
    m_progress->settle.arrival(Clock::now());
    m_progress->changed.notify_all();
  }

 private:
  std::shared_ptr<Progress> m_progress;
};

}  // namespace

std::vector<uint32_t> settledProductIds(vurov::CVurov& facade, std::chrono::milliseconds quiet,
                                        std::chrono::milliseconds limit) {
  // Shared, not on the stack: when the limit ends the wait, the first list may still be answered
  // after this function has returned.
  auto progress = std::make_shared<Progress>(EnumerationSettle(Clock::now(), quiet, limit));
  auto watch = std::make_shared<ArrivalWatch>(progress);
  if (auto producer = std::shared_ptr<vurov::Producer<vurov::IIDeviceManager::ArrivalRemoval>>(facade))
    watch->subscribe(producer, vurov::weak_executor(vurov::immediate(), watch));  // refused once the watch is gone
  facade.devices_async()
      .on(vurov::immediate())
      .then(
          [progress](vurov::future<vurov::IIDeviceManager::DeviceList> listed) {
            listed.ignore();
            std::lock_guard lock(progress->mutex);
            progress->settle.listed(Clock::now());
            progress->changed.notify_all();
          },
          "drvprobe first list")
      .ignore();
  {
    // The next check moves with every arrival, hence the loop. With 250 ms quiet and 1000 ms
    // limit, a list at 100 and an arrival at 300 settle at 550.
    std::unique_lock lock(progress->mutex);
    while (!progress->settle.settled(Clock::now())) progress->changed.wait_until(lock, progress->settle.next_check());
  }
  watch.reset();
  std::vector<uint32_t> pids;
  // Asked anew, so the result isn't tied to the first list.
  for (const auto& device : facade.devices())
    if (device) pids.push_back(device->pid());
  return pids;
}

}  // namespace drvprobe
