#pragma once
// What the Secret Service on a private bus is asked, and what its owner says: a monitor of
// the bus (it needs a bus that lets a connection eavesdrop, as the tests' private bus does)
// records each method call addressed to the service, by its well-known name or by the
// unique name of the program that owns it then, each signal that owner sends and each
// program's asking the bus for the service's signals, in the order the bus passed them on.

#include <gio/gio.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "testing/Patience.h"

namespace secrets::testing {

class SecretServiceCalls {
 public:
  static constexpr const char* kServiceName = "org.freedesktop.secrets";

  struct Message {
    bool call = true;  // else a signal of the service's owner, or a match for its signals
    std::string sender;
    std::string path;
    std::string interface;
    std::string member;
    std::string first;  // the first argument, where it is a text or an object path
    std::string item;   // the "name" attribute a search or a new item names, if any
  };

  explicit SecretServiceCalls(const std::string& busAddress) {
    GError* error = nullptr;
    connection_ =
        g_dbus_connection_new_for_address_sync(busAddress.c_str(),
                                               GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                    G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                               nullptr, nullptr, &error);
    if (!connection_) throw std::runtime_error(failure("no connection for the bus's monitor", error));
    GVariant* owner = g_dbus_connection_call_sync(
        connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetNameOwner",
        g_variant_new("(s)", kServiceName), G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (owner) {
      const gchar* name = nullptr;
      g_variant_get(owner, "(&s)", &name);
      owner_ = name;
      g_variant_unref(owner);
    }
    filter_ = g_dbus_connection_add_filter(connection_, &SecretServiceCalls::heard, this, nullptr);
    GVariant* became = g_dbus_connection_call_sync(
        connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.Monitoring",
        "BecomeMonitor", g_variant_new("(asu)", nullptr, 0u), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    if (!became) {
      g_dbus_connection_remove_filter(connection_, filter_);
      g_object_unref(connection_);
      throw std::runtime_error(failure("the bus refused a monitor", error));
    }
    g_variant_unref(became);
  }
  ~SecretServiceCalls() {
    g_dbus_connection_remove_filter(connection_, filter_);
    g_dbus_connection_close_sync(connection_, nullptr, nullptr);
    g_object_unref(connection_);
  }
  SecretServiceCalls(const SecretServiceCalls&) = delete;
  SecretServiceCalls& operator=(const SecretServiceCalls&) = delete;

  // Everything recorded so far.
  std::vector<Message> all() {
    std::lock_guard lock(mutex_);
    return messages_;
  }
  // How many messages are recorded so far: a mark the counts below start from.
  std::size_t mark() {
    std::lock_guard lock(mutex_);
    return messages_.size();
  }
  // The calls recorded since `from` that `match` accepts (every call without one).
  std::size_t callsSince(std::size_t from, const std::function<bool(const Message&)>& match = {}) {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (std::size_t i = from; i < messages_.size(); ++i) n += messages_[i].call && (!match || match(messages_[i]));
    return n;
  }
  // Whether a message that `match` accepts is recorded since `from`, waiting (bounded) for
  // one to come.
  bool waitFor(std::size_t from, const std::function<bool(const Message&)>& match) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, corv::testing::patience(), [&] {
      for (std::size_t i = from; i < messages_.size(); ++i)
        if (match(messages_[i])) return true;
      return false;
    });
  }
  // The messages since `from`, one a line, for a failure message.
  std::string describeSince(std::size_t from) {
    std::lock_guard lock(mutex_);
    std::string text;
    for (std::size_t i = from; i < messages_.size(); ++i)
      text += std::string(messages_[i].call ? "call " : "signal ") + messages_[i].sender + " " + messages_[i].path +
              " " + messages_[i].interface + "." + messages_[i].member + " " + messages_[i].first +
              (messages_[i].item.empty() ? "" : " name=" + messages_[i].item) + "\n";
    return text.empty() ? "nothing\n" : text;
  }

  // A call that changes what the service holds.
  static bool isWrite(const Message& m) {
    return m.call && (m.member == "CreateItem" || m.member == "Delete" || m.member == "SetSecret" ||
                      m.member == "CreateCollection" || m.member == "SetAlias");
  }

 private:
  static std::string failure(const std::string& what, GError* error) {
    std::string text = what + (error ? std::string(": ") + error->message : std::string());
    if (error) g_error_free(error);
    return text;
  }
  static std::string text(const gchar* value) { return value ? value : ""; }

  static GDBusMessage* heard(GDBusConnection* connection, GDBusMessage* message, gboolean incoming, gpointer data) {
    if (!incoming) return message;
    // The bus's answer to the monitor's own call goes on to it.
    const GDBusMessageType type = g_dbus_message_get_message_type(message);
    if ((type == G_DBUS_MESSAGE_TYPE_METHOD_RETURN || type == G_DBUS_MESSAGE_TYPE_ERROR) &&
        text(g_dbus_message_get_destination(message)) == text(g_dbus_connection_get_unique_name(connection)))
      return message;
    static_cast<SecretServiceCalls*>(data)->record(message);
    g_object_unref(message);
    return nullptr;  // a monitor answers nothing
  }
  void record(GDBusMessage* message) {
    const GDBusMessageType type = g_dbus_message_get_message_type(message);
    Message m;
    m.sender = text(g_dbus_message_get_sender(message));
    m.path = text(g_dbus_message_get_path(message));
    m.interface = text(g_dbus_message_get_interface(message));
    m.member = text(g_dbus_message_get_member(message));
    if (GVariant* body = g_dbus_message_get_body(message);
        body && g_variant_is_of_type(body, G_VARIANT_TYPE_TUPLE) && g_variant_n_children(body) > 0) {
      GVariant* first = g_variant_get_child_value(body, 0);
      if (g_variant_is_of_type(first, G_VARIANT_TYPE_STRING) || g_variant_is_of_type(first, G_VARIANT_TYPE_OBJECT_PATH))
        m.first = g_variant_get_string(first, nullptr);
      // SearchItems' attributes, or CreateItem's properties holding them.
      GVariant* attributes = nullptr;
      if (g_variant_is_of_type(first, G_VARIANT_TYPE("a{ss}")))
        attributes = g_variant_ref(first);
      else if (g_variant_is_of_type(first, G_VARIANT_TYPE("a{sv}")))
        attributes = g_variant_lookup_value(first, "org.freedesktop.Secret.Item.Attributes", G_VARIANT_TYPE("a{ss}"));
      if (attributes) {
        const gchar* name = nullptr;
        if (g_variant_lookup(attributes, "name", "&s", &name)) m.item = name;
        g_variant_unref(attributes);
      }
      g_variant_unref(first);
    }
    std::lock_guard lock(mutex_);
    if (type == G_DBUS_MESSAGE_TYPE_SIGNAL && m.sender == "org.freedesktop.DBus" && m.member == "NameOwnerChanged") {
      GVariant* body = g_dbus_message_get_body(message);
      const gchar *name = nullptr, *before = nullptr, *after = nullptr;
      if (body && g_variant_is_of_type(body, G_VARIANT_TYPE("(sss)"))) {
        g_variant_get(body, "(&s&s&s)", &name, &before, &after);
        if (text(name) == kServiceName) owner_ = text(after);
      }
      return;
    }
    const std::string destination = text(g_dbus_message_get_destination(message));
    // A program that asks the bus for the service's signals (AddMatch with a rule naming
    // them): recorded as no call of the service.
    if (type == G_DBUS_MESSAGE_TYPE_METHOD_CALL && destination == "org.freedesktop.DBus" && m.member == "AddMatch" &&
        m.first.find("org.freedesktop.Secret") != std::string::npos) {
      m.call = false;
      messages_.push_back(std::move(m));
      changed_.notify_all();
      return;
    }
    if (type == G_DBUS_MESSAGE_TYPE_METHOD_CALL &&
        (destination == kServiceName || (!owner_.empty() && destination == owner_))) {
      m.call = true;
    } else if (type == G_DBUS_MESSAGE_TYPE_SIGNAL && !owner_.empty() && m.sender == owner_) {
      m.call = false;
    } else {
      return;
    }
    messages_.push_back(std::move(m));
    changed_.notify_all();
  }

  GDBusConnection* connection_ = nullptr;
  guint filter_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string owner_;  // the service's owner now, as far as the monitor heard
  std::vector<Message> messages_;
};

}  // namespace secrets::testing
