#pragma once
// The applications that run for the user, their processes, and which one is in front,
// published as events. Started and stopped by its owner.

#include <memory>

#include "CrossPlatform/travex/lib/core_cpp/ActiveObject.h"
#include "CrossPlatform/travex/lib/core_cpp/AppInstance.h"
#include "CrossPlatform/travex/lib/core_cpp/Application.h"

namespace corvane {

class IApplicationMonitor : public virtual IActiveObject {
 public:
  class Events {
   public:
    virtual ~Events() = default;
    virtual void OnApplicationCreated(std::shared_ptr<Application>) {}
    virtual void OnAppInstanceCreated(std::shared_ptr<AppInstance>) {}
    virtual void OnAppInstanceExited(std::shared_ptr<AppInstance>) {}
    virtual void OnForegroundAppInstanceChanged(std::shared_ptr<AppInstance>) {}
  };

  // The instance of this process.
  virtual std::shared_ptr<AppInstance> CurrentAppInstance() = 0;
};

}  // namespace corvane
