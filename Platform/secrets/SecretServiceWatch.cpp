#include "Platform/secrets/SecretServiceWatch.h"

#include <gio/gio.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/log/PlatformLog.h"

namespace secrets {
namespace {

constexpr const char* kTag = "secrets";
constexpr const char* kServiceName = "org.freedesktop.secrets";

// One signal of the service's owner the watch hears: interface, member and first argument
// to match (nullptr matches any).
struct WatchedSignal {
  const char* interface;
  const char* member;
  const char* arg0;
};

constexpr WatchedSignal kOwnerSignals[] = {
    {"org.freedesktop.DBus.Properties", "PropertiesChanged", "org.freedesktop.Secret.Collection"},
    {"org.freedesktop.Secret.Service", "CollectionCreated", nullptr},
    {"org.freedesktop.Secret.Service", "CollectionChanged", nullptr},
};

}  // namespace

struct SecretServiceWatch::Loop {
  GMainContext* context = g_main_context_new();
  GMainLoop* loop = g_main_loop_new(context, FALSE);
  // Cancelled at the watch's end: a bus that never answers the connection's handshake holds
  // the thread only until then.
  GCancellable* ending = g_cancellable_new();
  std::function<void(KeyringChange)> changed;
  std::atomic<bool> listening{false};
  std::weak_ptr<Loop> self;  // for the bus's answers, which may come after the watch's end
  ~Loop() {
    g_object_unref(ending);
    g_main_loop_unref(loop);
    g_main_context_unref(context);
  }

  GDBusConnection* connection = nullptr;
  std::vector<guint> subscriptions;  // of the service's present owner
  // Counts the owners met: the bus's answer about an owner since replaced is not used.
  std::uint64_t owners = 0;

  static void heard(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* member,
                    GVariant* parameters, gpointer data) {
    if (!g_str_equal(member, "PropertiesChanged")) {
      static_cast<Loop*>(data)->changed(KeyringChange::kOther);
      return;
    }
    if (changesLocked(parameters)) static_cast<Loop*>(data)->changed(KeyringChange::kUnlocked);
  }
  // Whether a collection's PropertiesChanged says its Locked property changed (or may have):
  // the service's own bookkeeping of a write (its Items, its Modified time) says nothing
  // that makes an item readable, and a write of ours would otherwise be heard as a change.
  static bool changesLocked(GVariant* parameters) {
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sa{sv}as)"))) return false;
    GVariant* changed = g_variant_get_child_value(parameters, 1);
    GVariant* locked = g_variant_lookup_value(changed, "Locked", nullptr);
    bool found = locked != nullptr;
    if (locked) g_variant_unref(locked);
    g_variant_unref(changed);
    if (found) return true;
    GVariant* invalidated = g_variant_get_child_value(parameters, 2);
    const gchar** names = g_variant_get_strv(invalidated, nullptr);
    for (const gchar** name = names; name && *name && !found; ++name) found = g_str_equal(*name, "Locked");
    g_free(names);
    g_variant_unref(invalidated);
    return found;
  }

  // Signals are taken from the program that owns the service's name alone (by its unique
  // name, which no other program can send as): any other on the session bus may send the
  // same signals, as often as it likes.
  void follow(const gchar* owner) {
    forget();
    const std::uint64_t met = ++owners;
    if (!owner) {
      changed(KeyringChange::kOther);  // the service went: whoever watches looks now
      return;
    }
    // Another user's program that took the name is no service of this user's (the store
    // opens no session with it): nothing it says or does is heard.
    struct Asked {
      std::weak_ptr<Loop> loop;
      std::string owner;
      std::uint64_t met;
    };
    g_dbus_connection_call(
        connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetConnectionUnixUser",
        g_variant_new("(s)", owner), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, ending,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          std::unique_ptr<Asked> asked(static_cast<Asked*>(data));
          GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
          guint32 uid = 0;
          if (reply) {
            g_variant_get(reply, "(u)", &uid);
            g_variant_unref(reply);
          }
          auto loop = asked->loop.lock();
          if (!reply || !loop || loop->owners != asked->met) return;
          if (uid == ::geteuid()) loop->listenTo(asked->owner.c_str(), asked->met);
        },
        new Asked{self, owner, met});
  }
  void listenTo(const gchar* owner, std::uint64_t met) {
    for (const WatchedSignal& signal : kOwnerSignals)
      subscriptions.push_back(g_dbus_connection_signal_subscribe(connection, owner, signal.interface, signal.member,
                                                                 nullptr, signal.arg0, G_DBUS_SIGNAL_FLAGS_NONE,
                                                                 &Loop::heard, this, nullptr));
    // The service started or was replaced: whoever watches looks now. A change the new owner
    // made before its signals were followed is not heard, so this also covers it, and so it
    // is told only once the bus follows them: the bus answers a call only after the match
    // rules sent before it on the same connection.
    struct Following {
      std::weak_ptr<Loop> loop;
      std::uint64_t met;
    };
    g_dbus_connection_call(
        connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetId", nullptr,
        G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, -1, ending,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          std::unique_ptr<Following> following(static_cast<Following*>(data));
          GError* error = nullptr;
          GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
          if (reply) g_variant_unref(reply);
          // The watch's end cancels the call: nobody is told then. Any other failure still
          // owes the look.
          const bool ending = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
          if (error) g_error_free(error);
          auto loop = following->loop.lock();
          if (!ending && loop && loop->owners == following->met) loop->changed(KeyringChange::kUnlocked);
        },
        new Following{self, met});
  }
  void forget() {
    for (guint subscription : subscriptions) g_dbus_connection_signal_unsubscribe(connection, subscription);
    subscriptions.clear();
  }
  static void appeared(GDBusConnection*, const gchar*, const gchar* owner, gpointer data) {
    static_cast<Loop*>(data)->follow(owner);
  }
  static void vanished(GDBusConnection*, const gchar*, gpointer data) { static_cast<Loop*>(data)->follow(nullptr); }

  void run() {
    g_main_context_push_thread_default(context);
    GError* error = nullptr;
    // A connection of the watch's own: its signals come to this context only.
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, ending, &error);
    connection = address ? g_dbus_connection_new_for_address_sync(
                               address,
                               GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                    G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                               nullptr, ending, &error)
                         : nullptr;
    g_free(address);
    guint nameWatch = 0;
    if (connection) {
      // The first answer (the name's owner, or none) comes once the bus has said who owns
      // it; the watch looks then.
      nameWatch = g_bus_watch_name_on_connection(connection, kServiceName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                                 &Loop::appeared, &Loop::vanished, this, nullptr);
      listening = true;
    } else if (!g_cancellable_is_cancelled(ending)) {
      platform_log::write(platform_log::Level::Warning, kTag, "The keyring's changes are not watched: %s",
                          error ? error->message : "no session bus");
    }
    if (error) g_error_free(error);
    if (connection) g_main_loop_run(loop);
    if (nameWatch) g_bus_unwatch_name(nameWatch);
    if (connection) {
      forget();
      g_dbus_connection_close_sync(connection, nullptr, nullptr);
      // A question to the bus still under way ends, cancelled, here.
      while (g_main_context_iteration(context, FALSE)) {
      }
      g_object_unref(connection);
    }
    g_main_context_pop_thread_default(context);
  }
};

// The connection is made on the watch's thread: its maker goes on meanwhile, however long
// the bus takes to answer.
SecretServiceWatch::SecretServiceWatch(std::function<void(KeyringChange)> changed) : loop_(std::make_shared<Loop>()) {
  loop_->changed = std::move(changed);
  loop_->self = loop_;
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
