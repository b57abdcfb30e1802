#pragma once
// One process of an application. Equal when the process ids are.

#include <sys/types.h>

#include <memory>

#include "CrossPlatform/travex/lib/core_cpp/Equatable.h"

namespace corvane {

class Application;

class AppInstance : public Equatable<AppInstance> {
 public:
  AppInstance(std::weak_ptr<Application> application, pid_t pid) : application_(std::move(application)), pid_(pid) {}
  bool Equals(const AppInstance& other) const override { return pid_ == other.pid_; }

  std::shared_ptr<Application> GetApplication() const { return application_.lock(); }
  pid_t Pid() const { return pid_; }

 private:
  std::weak_ptr<Application> application_;
  pid_t pid_;
};

// This platform's instance.
class AppInstanceMac : public AppInstance {
 public:
  using AppInstance::AppInstance;
};

}  // namespace corvane
