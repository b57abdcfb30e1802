#pragma once
// The agent's gesture injection: every call goes to a platform injector made by the
// injector factory it is handed (the agent's gives its injectors the gesture translator that
// renders the gesture, zoom, rotation and scroll events on the desktop), the Dock fallbacks
// and the notification list to the desktop commands it was made with.
#include <memory>

#include "Mac/Daemon/touch/GestureInjection.h"
#include "Platform/input/DesktopCommands.h"
#include "Platform/input/QBInjector.h"
#include "Platform/input/QBInjectorFactory.h"

namespace touch {

class InjectorGestureInjection final : public GestureInjection {
 public:
  // The desktop must outlive the injection.
  InjectorGestureInjection(std::unique_ptr<input::QBInjector> injector, input::DesktopCommands& desktop);
  // The injector comes from `injectors`; the logger (may be null) records every event it
  // builds.
  static std::unique_ptr<GestureInjection> make(const input::QBInjectorFactory& injectors,
                                                input::DesktopCommands& desktop, double unit, double width,
                                                double height, input::QBGestureLogger* logger = nullptr);

  void setNaturalScrolling(bool natural) override;
  void setSilent(bool silent) override;
  void frameStart() override;
  void frameEnd(uint64_t frameTime, uint64_t fingerTime, double unit, double width, double height,
                std::span<const gesture::TouchPoint> fingers, int fingerCount) override;
  void SetSamePointsInNextEvent(bool same) override;
  void InjectEvent(int type, int subtype, int begend, uint64_t actionTime, uint64_t fingerTime,
                   std::span<const gesture::TouchPoint> fingers, int fingerCount, int state, unsigned swipeMask,
                   uint16_t motion, double dx, double dy, double progress, double vx, double vy, double cx,
                   double cy) override;
  void InjectZoom(uint64_t actionTime, uint64_t fingerTime, std::span<const gesture::TouchPoint> fingers,
                  int fingerCount, int state, unsigned swipeMask, double scaleFactor, double cx, double cy) override;
  void InjectRotate(uint64_t actionTime, uint64_t fingerTime, std::span<const gesture::TouchPoint> fingers,
                    int fingerCount, int state, unsigned swipeMask, double rotation, double cx, double cy) override;
  void InjectMouseRelativeEvent(double x, double y, int eventType) override;
  void InjectScroll(double x, double y, double xInches, double yInches, int scrollPhase, int inertia,
                    uint64_t timestamp, bool pageswipe, bool applyHysteresis) override;
  void InjectDictionaryLookup() override;
  void InjectSmartZoom() override;
  bool isNotificationCenterOpen() override;
  void injectNotificationCenterToggle() override;
  void InjectDockAction(int index) override;
  bool primaryButtonDown() override;

 private:
  std::unique_ptr<input::QBInjector> injector_;
  input::DesktopCommands& desktop_;
};

}  // namespace touch
