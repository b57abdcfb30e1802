#pragma once
// The base of the gesture engines: the physical geometry the engine pretends to have (one
// unit, the surface's width and height in inches, its resolution in counts per inch) and
// the injector it posts through, made by the factory it is handed. Engines run on the main
// run loop; their timers too.

#include <chrono>
#include <cstdint>
#include <memory>

#include "Platform/input/QBInjector.h"
#include "Platform/input/QBInjectorFactory.h"
#include "Platform/runloop/RunLoop.h"

class QB650xGesture {
 public:
  QB650xGesture(runloop::RunLoop& loop, const input::QBInjectorFactory& injectors, double unit, double width,
                double height, double resX, double resY);
  virtual ~QB650xGesture();
  QB650xGesture(const QB650xGesture&) = delete;
  QB650xGesture& operator=(const QB650xGesture&) = delete;

  input::QBInjector& injector() { return *injector_; }

 protected:
  std::uint64_t nowNs() const;
  static runloop::Duration seconds(double s) {
    return std::chrono::duration_cast<runloop::Duration>(std::chrono::duration<double>(s));
  }

  runloop::RunLoop& loop_;
  double unitInches_, widthInches_, heightInches_, resX_, resY_;
  std::unique_ptr<input::QBInjector> injector_;
};
