#include "CrossPlatform/vurov/Source/MacOS/SimulatedHidEnvironment.h"

#include <thread>

#include "Platform/hid/ExternalDeviceFolder.h"
#include "Platform/hid/Log.h"
#include "Platform/runloop/AsioRunLoop.h"

namespace vurov {

struct SimulatedHidEnvironment::Impl {
  explicit Impl(std::string watched) : folder(watched), devices(backend, std::move(watched)) {}
  const std::string folder;
  // The folder's devices, served for as long as the environment lives: no call log.
  hid::SimulatedBackend backend{hid::SimulatedBackend::kNoCallLog};
  hid::ExternalDeviceFolder devices;
  runloop::AsioRunLoop loop{runloop::AsioRunLoop::WhenIdle::kKeepRunning};
  runloop::SourceRef source;
  std::thread thread;
  bool watching = false;
};

SimulatedHidEnvironment::SimulatedHidEnvironment(std::string folder) : impl_(std::make_unique<Impl>(folder)) {
  impl_->watching = impl_->devices.start();
  if (!impl_->watching) {
    hid::log(hid::LogLevel::Error, "simulated devices: cannot watch " + folder);
    return;
  }
  Impl* impl = impl_.get();
  impl->source = impl->loop.addFd(impl->devices.fd(), runloop::kReadable, [impl](unsigned) { impl->devices.dispatch(); });
  impl->thread = std::thread([impl] { impl->loop.run(); });
}

SimulatedHidEnvironment::~SimulatedHidEnvironment() {
  if (impl_->thread.joinable()) {
    impl_->loop.perform([impl = impl_.get()] {
      if (impl->source) impl->source->cancel();
      impl->loop.stop();
    });
    impl_->thread.join();
  }
}

hid::SimulatedBackend& SimulatedHidEnvironment::backend() { return impl_->backend; }

const std::string& SimulatedHidEnvironment::folder() const { return impl_->folder; }

bool SimulatedHidEnvironment::watching() const { return impl_->watching; }

}  // namespace vurov
