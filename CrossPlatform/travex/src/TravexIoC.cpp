#include "CrossPlatform/travex/src/TravexIoC.h"

#include <memory>
#include <mutex>

#include "CrossPlatform/travex/lib/core_cpp/IoC.h"
#include "CrossPlatform/travex/src/AsyncJobManager.h"
#include "CrossPlatform/travex/src/ITravex.h"
#include "CrossPlatform/travex/src/Travex.h"
#include "CrossPlatform/travex/src/TravexSwitchZone.h"

namespace corvane::travex::IoC {

void EnsurePlatformRegistered() {
  static std::recursive_mutex mutex;
  std::lock_guard lock(mutex);
  // The facade: made at the first request, with the peer layer of the context's environment.
  ::corvane::IoC::RegisterInContext<std::shared_ptr<ITravex>>(
      [](::corvane::IoC::Context& context) { return std::static_pointer_cast<ITravex>(Travex::Create(context)); },
      ::corvane::IoC::SingleInstance);
  // The container keeps the first registration of a type: registering again is harmless,
  // and each context gets its own.
  ::corvane::IoC::Register<std::shared_ptr<AsyncJobManager>>([] { return std::make_shared<AsyncJobManager>(); },
                                                             ::corvane::IoC::SingleInstance);
  // Every request makes a new zone.
  ::corvane::IoC::Register<std::shared_ptr<TravexSwitchZone>, std::shared_ptr<ITravex>, ITravexDevice*, std::string, Rect,
                           double, double, std::vector<Rect>, std::string>(
      [](std::shared_ptr<ITravex> feature, ITravexDevice* device, std::string target, Rect zone, double x, double y,
         std::vector<Rect> corners, std::string edge) {
        return std::make_shared<TravexSwitchZone>(std::move(feature), device, std::move(target), zone, x, y,
                                                  std::move(corners), std::move(edge));
      },
      ::corvane::IoC::NewInstance);
}

}  // namespace corvane::travex::IoC
