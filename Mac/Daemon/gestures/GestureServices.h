#pragma once
// What gesture handlers ask of the agent beyond their device: the injector their keys and
// chords are posted through, pausing the delivery of device events around blocking work,
// analytics, the plug-in host's overlay renderer, the foreground application, and media
// players. The application installs its own at start-up, over the injector its composition
// made for the actions; until then the defaults stand: keys go to the process's output
// queue, nothing is paused, analytics go nowhere, no overlay, no foreground application;
// media commands go to the session bus's players.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class ActionInjector;
class IVaridivo;

class GestureServices {
 public:
  // The injector outlives the services.
  explicit GestureServices(ActionInjector& injector) : injector_(injector) {}
  virtual ~GestureServices() = default;
  GestureServices(const GestureServices&) = delete;
  GestureServices& operator=(const GestureServices&) = delete;
  static GestureServices& shared();
  // Replaces the installed services (null restores the defaults).
  static void install(std::shared_ptr<GestureServices> services);

  // Where the handlers post their keys, chords and media keys.
  ActionInjector& injector() const { return injector_; }

  virtual void suspendVurovRunloopEvents() {}
  virtual void resumeVurovRunloopEvents() {}

  // Analytics: a gesture was performed (context 0 outside the "Fn" group, 1 in it, 2 from
  // the virtual gesture button). The group form returns the group identifier.
  virtual void gesturePerformed(const std::string& /*name*/, int /*context*/) {}
  virtual std::string gesturePerformedWithGroup(const std::string& /*name*/, int /*context*/,
                                                const std::string& group) {
    return group;
  }
  virtual void dpiModeChanged(int /*mode*/, std::uint16_t /*value*/, std::uint32_t /*modelId*/,
                              std::uint32_t /*extendedModelId*/, std::uint32_t /*unitId*/) {}

  // The plug-in host's overlay renderer; null without one.
  virtual std::shared_ptr<IVaridivo> varidivo() { return nullptr; }

  // Foreground application: its path, and observers told of a change of it. The token
  // returned by observe keeps the observer registered.
  virtual std::string foregroundApplicationPath() { return {}; }
  using ForegroundObserver = std::function<void(const std::string& applicationPath)>;
  virtual std::shared_ptr<void> observeForegroundApplication(ForegroundObserver /*observer*/) { return nullptr; }

  // A local notification without an object on the agent's notification centre.
  virtual void postLocalNotification(const std::string& /*name*/) {}

  // Media players: the command to the player of the active profile's application (its
  // desktop entry), else to the playing one. True when it was handed on.
  // The default hands it to the players on the user's session bus (MPRIS) without waiting
  // for them; which player took it, or that none did, is logged when they have answered.
  enum class MediaCommand { Previous, Next, SeekBackward, SeekForward, VolumeDown, VolumeUp };
  virtual bool mediaCommand(MediaCommand command, const std::string& applicationPath);
 private:
  ActionInjector& injector_;
};
