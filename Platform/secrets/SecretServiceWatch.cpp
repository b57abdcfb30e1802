#include "Platform/secrets/SecretServiceWatch.h"

#include <gio/gio.h>

#include <atomic>
#include <vector>

#include "Platform/log/PlatformLog.h"

namespace secrets {
namespace {

constexpr const char* kTag = "secrets";
constexpr const char* kServiceName = "org.freedesktop.secrets";

// One signal the watch hears: sender, interface, member and first argument to match
// (nullptr matches any).
struct WatchedSignal {
  const char* interface;
  const char* member;
  const char* arg0;
};

constexpr WatchedSignal kSignals[] = {
    {"org.freedesktop.DBus.Properties", "PropertiesChanged", "org.freedesktop.Secret.Collection"},
    {"org.freedesktop.Secret.Service", "CollectionCreated", nullptr},
    {"org.freedesktop.Secret.Service", "CollectionChanged", nullptr},
    {"org.freedesktop.DBus", "NameOwnerChanged", kServiceName},
};

}  // namespace

struct SecretServiceWatch::Loop {
  GMainContext* context = g_main_context_new();
  GMainLoop* loop = g_main_loop_new(context, FALSE);
  // Cancelled at the watch's end: a bus that never answers the connection's handshake holds
  // the thread only until then.
  GCancellable* ending = g_cancellable_new();
  std::function<void()> changed;
  std::atomic<bool> listening{false};
  ~Loop() {
    g_object_unref(ending);
    g_main_loop_unref(loop);
    g_main_context_unref(context);
  }

  static void heard(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
                    gpointer data) {
    static_cast<Loop*>(data)->changed();
  }

  void run() {
    g_main_context_push_thread_default(context);
    GError* error = nullptr;
    // A connection of the watch's own: its signals come to this context only.
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, ending, &error);
    GDBusConnection* connection = address ? g_dbus_connection_new_for_address_sync(
                                                address,
                                                GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                     G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                                nullptr, ending, &error)
                                          : nullptr;
    g_free(address);
    std::vector<guint> subscriptions;
    if (connection) {
      for (const WatchedSignal& signal : kSignals)
        subscriptions.push_back(g_dbus_connection_signal_subscribe(connection, nullptr, signal.interface, signal.member,
                                                                   nullptr, signal.arg0, G_DBUS_SIGNAL_FLAGS_NONE,
                                                                   &Loop::heard, this, nullptr));
      listening = true;
      // A change made before the subscriptions were in place is not heard: whoever watches
      // looks once now.
      changed();
    } else if (!g_cancellable_is_cancelled(ending)) {
      platform_log::write(platform_log::Level::Warning, kTag, "The keyring's changes are not watched: %s",
                          error ? error->message : "no session bus");
    }
    if (error) g_error_free(error);
    if (connection) g_main_loop_run(loop);
    for (guint subscription : subscriptions) g_dbus_connection_signal_unsubscribe(connection, subscription);
    if (connection) {
      g_dbus_connection_close_sync(connection, nullptr, nullptr);
      g_object_unref(connection);
    }
    g_main_context_pop_thread_default(context);
  }
};

// The connection is made on the watch's thread: its maker goes on meanwhile, however long
// the bus takes to answer.
SecretServiceWatch::SecretServiceWatch(std::function<void()> changed) : loop_(std::make_shared<Loop>()) {
  loop_->changed = std::move(changed);
  thread_ = std::thread([loop = loop_] { loop->run(); });
}

SecretServiceWatch::~SecretServiceWatch() {
  g_cancellable_cancel(loop_->ending);
  // Queued on the watch's context whatever runs it now, so that a quit before the loop runs
  // is not lost.
  GSource* quit = g_idle_source_new();
  g_source_set_callback(
      quit,
      [](gpointer data) -> gboolean {
        g_main_loop_quit(static_cast<GMainLoop*>(data));
        return G_SOURCE_REMOVE;
      },
      loop_->loop, nullptr);
  g_source_attach(quit, loop_->context);
  g_source_unref(quit);
  thread_.join();
}

bool SecretServiceWatch::Listening() const { return loop_->listening; }

}  // namespace secrets
