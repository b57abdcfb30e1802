#pragma once
// Configuration change (0x0020) of a simulated device: the 16-bit cookie a host writes
// when it configures the device. A device that loses its configuration (power cycle,
// another host's reset) forgets it; cookie 0 is the out-of-box state.
//
//   function 0 (GetCookie)    -> cookie high, cookie low
//   function 1 (SetComplete)  p0 p1 = cookie -> nothing

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "Simulator/VextorFeature.h"

namespace sim {

inline constexpr uint16_t kFeatureConfigChange = 0x0020;

class CookieStore {
 public:
  uint16_t cookie() const;
  void set(uint16_t cookie);
  // The device loses its configuration: the cookie goes back to 0.
  void forget();
  // Every cookie written through SetComplete, in order.
  std::vector<uint16_t> writes() const;

 private:
  friend VextorFeature configChangeFeature(std::shared_ptr<CookieStore> store);
  void written(uint16_t cookie);

  mutable std::mutex mutex_;
  uint16_t cookie_ = 0;
  std::vector<uint16_t> writes_;
};

VextorFeature configChangeFeature(std::shared_ptr<CookieStore> store);

}  // namespace sim
