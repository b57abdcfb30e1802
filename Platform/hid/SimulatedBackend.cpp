/*
 * Plays a HID backend in memory: each device is the host end of a socket whose other end stands
 * for the hardware. One State, shared by the backend, its open channels and its watches, holds
 * devices, call log and event queues under a single mutex. Attaching or detaching queues an event
 * and signals an eventfd; the thread watching that descriptor then dispatches, which runs the
 * listener without the mutex. Opening gives a channel on a duplicated descriptor, whose writes
 * follow a script before they reach the socket.
 */
#include "Platform/hid/SimulatedBackend.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

#include <variant>

#include "Platform/hid/Log.h"

namespace hid {

// One listener of arrivals and removals with its queue (the mutex of State guards it).
struct SimulatedBackend::Monitor {
  using Event = std::variant<DeviceInfo, std::string>;  // an arrival, or the path of a removal
  bool active = false;
  Listener listener;
  std::deque<Event> events;
  UniqueFd wakeup{::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)};

  // Called with the mutex held. The write only makes the descriptor readable; the queue tells how
  // many events wait.
  void post(const Event& e) {
    if (!active) return;
    events.push_back(e);
    uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(wakeup.get(), &one, sizeof one);
  }
};

struct SimulatedBackend::State {
  struct Device {
    DeviceInfo info;
    UniqueFd hostEnd;
    IoResult openResult = IoResult::Success;
    std::deque<IoResult> writeResults;
    std::string driverService;  // empty: not served by the filter driver
  };
  // Guards all that follows, including the queues of the watches. It is not recursive, so nothing
  // that locks it, such as a channel's destructor, may run while it is held.
  mutable std::mutex mutex;
  std::map<std::string, Device> devices;
  std::deque<Call> calls;
  std::size_t callLogLimit = kCallLogLimit;
  Monitor monitor;                                // the Backend interface's
  std::vector<std::shared_ptr<Monitor>> watches;  // the further listeners'

  // Logs a call; the oldest goes once the log holds callLogLimit.
  void logCall(Call call) {
    if (callLogLimit == 0) return;
    calls.push_back(std::move(call));
    while (calls.size() > callLogLimit) calls.pop_front();
  }

  // Devices whose device end was closed are gone, as a hidraw node whose device left
  // (with the mutex held).
  void pruneHungUp() {
    // Polls without waiting. Only enumerate and open call this, so a closed device end is noticed,
    // and its removal queued, at the next of these calls.
    for (auto it = devices.begin(); it != devices.end();) {
      pollfd p{it->second.hostEnd.get(), POLLRDHUP, 0};
      if (::poll(&p, 1, 0) == 1 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR))) {
        std::string path = it->first;
        it = devices.erase(it);
        queue(path);
      } else {
        ++it;
      }
    }
  }

  void queue(const Monitor::Event& e) {  // with the mutex held
    monitor.post(e);
    for (const auto& watch : watches) watch->post(e);
  }

  // Calls `m`'s listener for each event waiting, without the mutex held.
  void dispatch(Monitor& m) {
    uint64_t count;
    // The counter is cleared before the queue is emptied: an event posted in between raises it
    // again, at worst for a spare wake-up. Cleared afterwards, such an event could be left waiting
    // without a signal.
    [[maybe_unused]] auto n = ::read(m.wakeup.get(), &count, sizeof count);
    for (;;) {
      Monitor::Event event;
      Listener listener;
      {
        std::lock_guard lock(mutex);
        // Checked anew for each event, so a listener that stops the monitor gets no further calls.
        if (m.events.empty() || !m.active) return;
        event = std::move(m.events.front());
        m.events.pop_front();
        // A copy, since the callback may replace or clear the stored listener while it runs.
        listener = m.listener;
      }
      if (auto* info = std::get_if<DeviceInfo>(&event)) {
        if (listener.arrived) listener.arrived(*info);
      } else if (listener.removed) {
        listener.removed(std::get<std::string>(event));
      }
    }
  }
};

namespace {

// The host end of a simulated device: writes consult the script first.
class SimulatedChannel : public ReportChannel {
 public:
  SimulatedChannel(UniqueFd fd, uint32_t maxInput, std::shared_ptr<SimulatedBackend::State> state, std::string path)
      : ReportChannel(std::move(fd), maxInput), state_(std::move(state)), path_(std::move(path)) {}

  // The channel co-owns the state, so closing it after the backend is gone still finds the mutex
  // and the log.
  ~SimulatedChannel() override {
    std::lock_guard lock(state_->mutex);
    state_->logCall({SimulatedBackend::CallKind::Close, path_, {}, IoResult::Success});
  }

  IoResult writeReport(std::span<const uint8_t> report) override {
    IoResult scripted = IoResult::Success;
    {
      std::lock_guard lock(state_->mutex);
      auto it = state_->devices.find(path_);
      if (it != state_->devices.end() && !it->second.writeResults.empty()) {
        // Each write uses up one entry. With NotReady, Success scripted, the first write returns
        // NotReady and sends nothing; the second and later ones go to the socket.
        scripted = it->second.writeResults.front();
        it->second.writeResults.pop_front();
      }
    }
    // Sent without the mutex. After a detach no script is found, and the shut-down socket gives
    // NoDevice.
    IoResult result = scripted == IoResult::Success ? writeToFd(report) : scripted;
    std::lock_guard lock(state_->mutex);
    state_->logCall({SimulatedBackend::CallKind::Write, path_, {report.begin(), report.end()}, result});
    return result;
  }

 private:
  std::shared_ptr<SimulatedBackend::State> state_;
  std::string path_;
};

}  // namespace

SimulatedBackend::SimulatedBackend(std::size_t callLogLimit) : state_(std::make_shared<State>()) {
  state_->callLogLimit = callLogLimit;
}

SimulatedBackend::~SimulatedBackend() {
  std::lock_guard lock(state_->mutex);
  // Open channels hold duplicates, so clearing the map alone would not end their connection.
  for (auto& [path, device] : state_->devices) ::shutdown(device.hostEnd.get(), SHUT_RDWR);
  state_->devices.clear();
}

bool SimulatedBackend::add(DeviceInfo info, UniqueFd hostEnd) {
  std::lock_guard lock(state_->mutex);
  if (info.path.empty() || state_->devices.count(info.path)) return false;
  // The path and the queued event are copies, taken before info is moved into the map. The event
  // is queued first, but under the same mutex, so no listener gets it before the device is listed.
  std::string path = info.path;
  state_->queue(info);
  state_->devices.emplace(path, State::Device{std::move(info), std::move(hostEnd), IoResult::Success, {}, {}});
  return true;
}

UniqueFd SimulatedBackend::attach(DeviceInfo info) {
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) != 0) {
    log(LogLevel::Error, "socketpair failed for a simulated device");
    return {};
  }
  UniqueFd host(fds[0]), device(fds[1]);
  std::string path = info.path;
  if (!add(std::move(info), std::move(host))) {
    log(LogLevel::Warning, "simulated device path taken or empty: " + path);
    return {};
  }
  return device;
}

bool SimulatedBackend::attachConnected(DeviceInfo info, UniqueFd hostEnd) {
  return add(std::move(info), std::move(hostEnd));
}

bool SimulatedBackend::detach(const std::string& path) {
  std::lock_guard lock(state_->mutex);
  auto it = state_->devices.find(path);
  if (it == state_->devices.end()) return false;
  // shutdown reaches every descriptor of the socket, also those of open channels.
  ::shutdown(it->second.hostEnd.get(), SHUT_RDWR);
  state_->devices.erase(it);
  state_->queue(path);
  return true;
}

// Holds for each later open until set again, unlike write results, which are used up. The path
// must be attached already; otherwise nothing is stored.
void SimulatedBackend::scriptOpenResult(const std::string& path, IoResult result) {
  std::lock_guard lock(state_->mutex);
  if (auto it = state_->devices.find(path); it != state_->devices.end()) it->second.openResult = result;
}

void SimulatedBackend::scriptDriverService(const std::string& path, std::string service) {
  std::lock_guard lock(state_->mutex);
  if (auto it = state_->devices.find(path); it != state_->devices.end()) it->second.driverService = std::move(service);
}

std::optional<std::string> SimulatedBackend::driverService(const DeviceInfo& device) {
  std::lock_guard lock(state_->mutex);
  auto it = state_->devices.find(device.path);
  if (it == state_->devices.end() || it->second.driverService.empty()) return std::nullopt;
  return it->second.driverService;
}

void SimulatedBackend::scriptWriteResults(const std::string& path, std::deque<IoResult> results) {
  std::lock_guard lock(state_->mutex);
  if (auto it = state_->devices.find(path); it != state_->devices.end()) it->second.writeResults = std::move(results);
}

std::vector<SimulatedBackend::Call> SimulatedBackend::calls() const {
  std::lock_guard lock(state_->mutex);
  return {state_->calls.begin(), state_->calls.end()};
}

void SimulatedBackend::clearCalls() {
  std::lock_guard lock(state_->mutex);
  state_->calls.clear();
}

std::vector<DeviceInfo> SimulatedBackend::enumerate() {
  std::lock_guard lock(state_->mutex);
  state_->pruneHungUp();
  std::vector<DeviceInfo> out;
  for (const auto& [path, device] : state_->devices) out.push_back(device.info);
  return out;
}

// Devices already attached are not announced; enumerate gives those. The descriptor is the same on
// each start and may still be signalled from an earlier run, in which case dispatch just finds an
// empty queue.
int SimulatedBackend::startMonitor(Listener listener) {
  std::lock_guard lock(state_->mutex);
  state_->monitor.listener = std::move(listener);
  state_->monitor.active = true;
  state_->monitor.events.clear();
  return state_->monitor.wakeup.get();
}

void SimulatedBackend::dispatchMonitorEvents() { state_->dispatch(state_->monitor); }

void SimulatedBackend::stopMonitor() {
  std::lock_guard lock(state_->mutex);
  state_->monitor.active = false;
  state_->monitor.listener = {};
  state_->monitor.events.clear();
}

std::unique_ptr<SimulatedBackend::Watch> SimulatedBackend::watch(Listener listener) {
  return std::unique_ptr<Watch>(new Watch(state_, std::move(listener)));
}

SimulatedBackend::Watch::Watch(std::shared_ptr<State> state, Listener listener)
    : state_(std::move(state)), monitor_(std::make_shared<Monitor>()) {
  monitor_->listener = std::move(listener);
  monitor_->active = true;
  std::lock_guard lock(state_->mutex);
  state_->watches.push_back(monitor_);
}

SimulatedBackend::Watch::~Watch() {
  std::lock_guard lock(state_->mutex);
  // Ends a dispatch still in its loop, which holds its own reference to the monitor.
  monitor_->active = false;
  std::erase(state_->watches, monitor_);
}

int SimulatedBackend::Watch::fd() const { return monitor_->wakeup.get(); }

void SimulatedBackend::Watch::dispatch() {
  // A listener may let the watch go.
  const auto state = state_;
  // Both copies outlive a watch destroyed within its own callback, so the loop can still lock the
  // mutex and read active.
  const auto monitor = monitor_;
  state->dispatch(*monitor);
}

OpenResult SimulatedBackend::open(const DeviceInfo& device) {
  std::lock_guard lock(state_->mutex);
  state_->pruneHungUp();
  OpenResult r;
  auto it = state_->devices.find(device.path);
  if (it == state_->devices.end()) {
    r.result = IoResult::NoDevice;
  } else if (it->second.openResult != IoResult::Success) {
    r.result = it->second.openResult;
  } else {
    // Channels of one device share the socket's queue, so a report is read by only one of them.
    // The duplicate shares the file status flags too, so O_NONBLOCK also takes effect on hostEnd.
    UniqueFd fd(::fcntl(it->second.hostEnd.get(), F_DUPFD_CLOEXEC, 0));
    if (!fd || ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) | O_NONBLOCK) != 0) {
      r.result = ioResultFromErrno(errno);
    } else {
      r.result = IoResult::Success;
      r.channel = std::make_unique<SimulatedChannel>(std::move(fd), it->second.info.maxInputReportSize, state_,
                                                     device.path);
    }
  }
  state_->logCall({CallKind::Open, device.path, {}, r.result});
  return r;
}

}  // namespace hid
