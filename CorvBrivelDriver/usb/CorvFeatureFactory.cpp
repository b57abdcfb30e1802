#include "CorvBrivelDriver/usb/CorvFeatureFactory.h"

#include <array>
#include <functional>
#include <utility>

#include "CorvBrivelDriver/usb/CorvFeature0003.h"
#include "CorvBrivelDriver/usb/CorvFeature0005.h"
#include "CorvBrivelDriver/usb/CorvFeature0020.h"
#include "CorvBrivelDriver/usb/CorvFeature1000.h"
#include "CorvBrivelDriver/usb/CorvFeature1B04.h"
#include "CorvBrivelDriver/usb/CorvFeature2121.h"
#include "CorvBrivelDriver/usb/CorvFeature2130.h"
#include "CorvBrivelDriver/usb/CorvFeature2205.h"
#include "CorvBrivelDriver/usb/CorvFeatureList.h"

namespace corvdrv {

namespace {
template <class T>
std::shared_ptr<CorvFeature> make() {
  return std::make_shared<T>();
}

using Maker = std::shared_ptr<CorvFeature> (*)();
constexpr std::array<std::pair<uint16_t, Maker>, 10> kFeatures = {{
    {0x0000, make<CorvFeature0000>},
    {0x0001, make<CorvFeature0001>},
    {0x0003, make<CorvFeature0003>},
    {0x0005, make<CorvFeature0005>},
    {0x0020, make<CorvFeature0020>},
    {0x1000, make<CorvFeature1000>},
    {0x1B04, make<CorvFeature1B04>},
    {0x2121, make<CorvFeature2121>},
    {0x2130, make<CorvFeature2130>},
    {0x2205, make<CorvFeature2205>},
}};
}  // namespace

std::shared_ptr<CorvFeature> createCorvFeature(uint16_t featureId) {
  for (const auto& [id, maker] : kFeatures)
    if (id == featureId) return maker();
  return nullptr;
}

}  // namespace corvdrv
