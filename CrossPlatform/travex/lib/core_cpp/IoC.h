#pragma once
// The container of services: code that needs a service asks for it by the type it is
// registered under (a shared pointer to an interface) instead of naming a class.
//
//   IoC::Register<std::shared_ptr<IThing>>([] { return std::make_shared<Thing>(); },
//                                          IoC::SingleInstance);
//   auto thing = IoC::Resolve<std::shared_ptr<IThing>>();
//
// The first registration of a type wins. A type registered with arguments answers only
// a request with exactly those argument types. The core library's platform services are
// registered by the first Resolve (IoCPlatform.cpp), after what was registered before it.
//
// Registrations live in a context, which the program (or the test) that composes makes
// and owns. A thread resolves in its current context, the one the innermost ContextScope
// on that thread names (so one process can hold several computers' services, as tests
// do); a thread without one registers and resolves nothing. Threads do not inherit a
// scope.
// Every operation of a context holds its recursive mutex, creation functions included:
// creations are serialised and a creation function may resolve further types.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

namespace corvane {

class IoC {
 public:
  enum InstanciationMode : std::int32_t {
    NewInstance = 0,     // the creation function runs on every request
    SingleInstance = 1,  // it runs on the first request (until it gives a non-empty result)
  };

  class registration_exception : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
  };

  class IFactory {
   public:
    virtual ~IFactory() = default;
  };

  template <typename T, typename... Args>
  class Factory : public IFactory {
   public:
    Factory(InstanciationMode mode, std::function<T(Args...)> create) : mode_(mode), create_(std::move(create)) {}

    T operator()(Args... args) {
      if (mode_ != SingleInstance) return create_(args...);
      if (!instance_) instance_ = create_(args...);
      return instance_;
    }

   private:
    InstanciationMode mode_;
    std::function<T(Args...)> create_;
    T instance_{};
  };

  // One set of registrations with its lock.
  class Context {
   public:
    Context();
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // The folder of the log configuration ("logOptions.txt") the platform services read,
    // as the program was told it ("--log_directory"); empty: the folder of the user's
    // settings. Read when the configuration is first resolved.
    void SetLogDirectory(std::string directory);

   private:
    friend class IoC;
    std::recursive_mutex _registration_mutex;
    std::unordered_map<std::type_index, std::shared_ptr<IFactory>> _factories;
    bool _platform_registered = false;
    std::string _log_directory;
  };

  // Makes `context` the calling thread's current context until the scope ends.
  class ContextScope {
   public:
    explicit ContextScope(Context& context);
    ~ContextScope();
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;

   private:
    Context* previous_;
  };

  // The calling thread's current context; registration_exception outside every scope.
  static Context& CurrentContext();

  template <typename T, typename... Args>
  static void Register(const std::type_identity_t<std::function<T(Args...)>>& create, InstanciationMode mode) {
    Context& context = CurrentContext();
    std::lock_guard lock(context._registration_mutex);
    context._factories.try_emplace(std::type_index(typeid(T)), std::make_shared<Factory<T, Args...>>(mode, create));
  }

  // Registers a creation function that is handed the context it makes in (the one it is
  // registered in).
  template <typename T>
  static void RegisterInContext(const std::type_identity_t<std::function<T(Context&)>>& create,
                                InstanciationMode mode) {
    Context& context = CurrentContext();
    std::lock_guard lock(context._registration_mutex);
    context._factories.try_emplace(std::type_index(typeid(T)),
                                   std::make_shared<Factory<T>>(mode, [&context, create] { return create(context); }));
  }

  // Throws registration_exception when T has no factory for these argument types;
  // what a creation function throws passes through.
  template <typename T, typename... Args>
  static T Resolve(Args... args) {
    EnsurePlatformRegistered();
    Context& context = CurrentContext();
    std::lock_guard lock(context._registration_mutex);
    auto found = context._factories.find(std::type_index(typeid(T)));
    auto* factory = found == context._factories.end() ? nullptr : dynamic_cast<Factory<T, Args...>*>(found->second.get());
    if (!factory) throw registration_exception(std::string("Type '") + typeid(T).name() + "'' not registered");
    std::shared_ptr<IFactory> keep = found->second;
    return (*factory)(args...);
  }

  // The core library's platform services, registered once per context.
  static void EnsurePlatformRegistered();
  // Removes every registration of the current context and releases its single instances;
  // the next Resolve registers the platform services again.
  static void Close();

 private:
  static void RegisterPlatformServices(Context& context);
};

}  // namespace corvane
