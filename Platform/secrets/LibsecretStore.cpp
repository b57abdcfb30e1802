#include "Platform/secrets/LibsecretStore.h"

#include <libsecret/secret.h>
#include <sdbus-c++/sdbus-c++.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "Platform/ipc/NameOwner.h"
#include "Platform/log/PlatformLog.h"
#include "Platform/secrets/NoPromptSecretService.h"

namespace secrets {
namespace {

// The items' schema: one string attribute, "name".
SecretSchema schemaNamed(const std::string& name) {
  return SecretSchema{name.c_str(),
                      SECRET_SCHEMA_NONE,
                      {{"name", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
}

// The attributes that find the item of `name`; they point into `name`.
GHashTable* attributesOf(const std::string& name) {
  GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
  g_hash_table_insert(attributes, const_cast<char*>("name"), const_cast<char*>(name.c_str()));
  return attributes;
}

// One call's cancellable, cancelled from a thread of its own once `bound` has passed.
class BoundedCall {
 public:
  explicit BoundedCall(std::chrono::milliseconds bound) : cancellable_(g_cancellable_new()) {
    watch_ = std::thread([this, bound] {
      std::unique_lock lock(mutex_);
      if (!changed_.wait_for(lock, bound, [this] { return ended_; })) {
        timedOut_ = true;
        g_cancellable_cancel(cancellable_);
      }
    });
  }
  ~BoundedCall() {
    end();
    g_object_unref(cancellable_);
  }
  BoundedCall(const BoundedCall&) = delete;
  BoundedCall& operator=(const BoundedCall&) = delete;

  GCancellable* cancellable() const { return cancellable_; }

  // Raises what the call ended with: NoAnswer when its time ran out, else the error (freed),
  // prefixed with what was being done.
  void check(GError* error, const std::string& what, std::chrono::milliseconds bound) {
    end();
    if (timedOut_) {
      if (error) g_error_free(error);
      throw NoAnswer(what + ": the Secret Service did not answer within " + std::to_string(bound.count()) + " ms");
    }
    if (!error) return;
    std::string message = what + ": " + error->message;
    g_error_free(error);
    throw std::runtime_error(message);
  }

 private:
  void end() {
    if (!watch_.joinable()) return;
    {
      std::lock_guard lock(mutex_);
      ended_ = true;
    }
    changed_.notify_all();
    watch_.join();
  }

  GCancellable* cancellable_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool ended_ = false;
  bool timedOut_ = false;
  std::thread watch_;
};

// libsecret's secure memory pool (and the session it opens) is shared by every store in the
// process, each on a thread of its own: one store calls into the library at a time.
std::mutex& libraryCalls() {
  static std::mutex calls;
  return calls;
}

constexpr const char* kServiceName = "org.freedesktop.secrets";
// The schema GNOME Keyring names for an item whose attributes it cannot read yet (its
// keyring locked since the daemon started).
constexpr const char* kHiddenSchema = "org.freedesktop.Secret.Generic";
constexpr const char* kNoService = "no Secret Service on the session bus";
constexpr const char* kTag = "secrets";

// The connection that asks the bus who owns the service's name, kept for the next opening
// (a connection made for each would be one more program coming and going on the bus).
struct OwnerQuestions {
  std::string address;
  std::unique_ptr<sdbus::IConnection> connection;
};
// Never destroyed: a store's thread left running at the program's end may still ask.
OwnerQuestions& ownerQuestions() {
  static OwnerQuestions* questions = new OwnerQuestions;
  return *questions;
}

// The owner of another user's service last said to be refused: each is said once.
std::string& refusedOwnerSaid() {
  static std::string owner;
  return owner;
}

// What GNOME Keyring keeps of an item's schema name while its keyring, locked since the
// daemon started, hides the item's attributes: the name's MD5 hash, in hex.
constexpr const char* kHiddenSchemaHash = "gkr:compat:hashed:xdg:schema";

// Whether an item found by its name is ours: its schema is `ours`, or, where a locked keyring
// hides what the item is, the hash it keeps of the schema's name is that of `ours`. Another
// program's item of the same name, under a schema of its own or none, is never read,
// replaced or removed, locked or not.
bool ownedHere(SecretItem* item, bool locked, const std::string& ours) {
  gchar* schema = secret_item_get_schema_name(item);
  const std::string named = schema ? schema : "";
  g_free(schema);
  if (named == ours) return true;
  if (!locked || named != kHiddenSchema) return false;
  GHashTable* attributes = secret_item_get_attributes(item);
  const auto* hash =
      attributes ? static_cast<const gchar*>(g_hash_table_lookup(attributes, kHiddenSchemaHash)) : nullptr;
  gchar* oursHash = g_compute_checksum_for_string(G_CHECKSUM_MD5, ours.c_str(), -1);
  const bool same = hash && g_str_equal(hash, oursHash);
  g_free(oursHash);
  if (attributes) g_hash_table_unref(attributes);
  return same;
}

// Whether the bus said that no program owns the name (none started, none to start).
bool saysNoOwner(const GError* error) {
  return g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
         g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER);
}

}  // namespace

LibsecretStore::LibsecretStore(std::string schemaName, std::chrono::milliseconds bound)
    : schemaName_(std::move(schemaName)), bound_(bound) {
  std::lock_guard library(libraryCalls());
  open();
}

// The session is opened only with an owner that runs as this user.
void LibsecretStore::open() {
  const std::string owner = trustedOwner();
  BoundedCall call(bound_);
  GError* error = nullptr;
  SecretService* service = secret_service_open_sync(noPromptSecretServiceType(), owner.c_str(),
                                                    SECRET_SERVICE_OPEN_SESSION, call.cancellable(), &error);
  if (error && service) {
    g_object_unref(service);
    service = nullptr;
  }
  if (saysNoOwner(error)) {
    g_error_free(error);
    throw NoService(std::string("Secret Service: ") + kNoService);
  }
  call.check(error, "Secret Service", bound_);
  if (!service) throw std::runtime_error("Secret Service: no service");
  if (service_) g_object_unref(service_);
  service_ = service;
  owner_ = owner;
}

std::string LibsecretStore::trustedOwner() {
  GError* error = nullptr;
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!address) {
    std::string why = error ? error->message : "no session bus";
    if (error) g_error_free(error);
    throw std::runtime_error("Secret Service: " + why);
  }
  std::optional<ipc::NameOwner> found;
  OwnerQuestions& questions = ownerQuestions();
  try {
    if (!questions.connection || questions.address != address) {
      questions.connection.reset();
      questions.connection = sdbus::createSessionBusConnectionWithAddress(address);
      questions.address = address;
    }
    g_free(address);
    address = nullptr;
    sdbus::IConnection& connection = *questions.connection;
    found = ipc::ownerOfName(connection, kServiceName);
    if (!found) {
      // Started by the bus where it is started on demand.
      std::uint32_t started = 0;
      sdbus::createProxy(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus")
          ->callMethod("StartServiceByName")
          .onInterface("org.freedesktop.DBus")
          .withTimeout(std::chrono::duration_cast<std::chrono::microseconds>(bound_))
          .withArguments(std::string(kServiceName), std::uint32_t(0))
          .storeResultsTo(started);
      found = ipc::ownerOfName(connection, kServiceName);
    }
  } catch (const sdbus::Error& e) {
    g_free(address);
    questions.connection.reset();  // the next question connects afresh
    if (e.getName() == "org.freedesktop.DBus.Error.ServiceUnknown")
      throw NoService(std::string("Secret Service: ") + kNoService);
    if (e.getName() == "org.freedesktop.DBus.Error.NoReply" || e.getName() == "org.freedesktop.DBus.Error.Timeout")
      throw NoAnswer(std::string("Secret Service: not started within ") + std::to_string(bound_.count()) + " ms");
    throw std::runtime_error(std::string("asking who serves the Secret Service: ") + e.what());
  }
  if (!found) throw NoService(std::string("Secret Service: ") + kNoService);
  if (found->uid == ::geteuid()) return found->uniqueName;
  const std::string why = "the owner " + found->uniqueName + " of " + kServiceName + " runs as user " +
                          std::to_string(found->uid) + ", not as this user: it is not trusted with secrets";
  std::string& said = refusedOwnerSaid();
  if (said != found->uniqueName) {
    said = found->uniqueName;
    platform_log::write(platform_log::Level::Warning, kTag, "%s", why.c_str());
  }
  throw NoService("Secret Service: " + why);
}

bool LibsecretStore::replaced() {
  BoundedCall call(bound_);
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      g_dbus_proxy_get_connection(G_DBUS_PROXY(service_)), "org.freedesktop.DBus", "/org/freedesktop/DBus",
      "org.freedesktop.DBus", "GetNameOwner", g_variant_new("(s)", kServiceName), G_VARIANT_TYPE("(s)"),
      G_DBUS_CALL_FLAGS_NONE, -1, call.cancellable(), &error);
  if (saysNoOwner(error)) {
    g_error_free(error);
    throw NoService(kNoService);
  }
  call.check(error, "asking who serves the Secret Service", bound_);
  const gchar* owner = nullptr;
  g_variant_get(reply, "(&s)", &owner);
  const bool other = owner_ != owner;
  g_variant_unref(reply);
  return other;
}

// The owner is asked first: libsecret addresses its calls to the service's name, which a
// program that took it since would answer unchecked.
template <typename Call>
auto LibsecretStore::again(Call call) -> decltype(call()) {
  if (replaced()) open();
  try {
    return call();
  } catch (const NoAnswer&) {
    throw;
  } catch (const std::runtime_error&) {
    if (!replaced()) throw;
  }
  open();
  return call();
}

LibsecretStore::~LibsecretStore() {
  std::lock_guard library(libraryCalls());
  if (service_) g_object_unref(service_);
}

std::optional<std::vector<uint8_t>> LibsecretStore::Get(const std::string& name) {
  std::lock_guard library(libraryCalls());
  return again([&]() -> std::optional<std::vector<uint8_t>> {
    const SecretSchema schema = schemaNamed(schemaName_);
    GHashTable* attributes = attributesOf(name);
    BoundedCall call(bound_);
    GError* error = nullptr;
    SecretValue* value = secret_service_lookup_sync(service_, &schema, attributes, call.cancellable(), &error);
    g_hash_table_unref(attributes);
    if (error && value) secret_value_unref(value);
    call.check(error, "looking up " + name, bound_);
    // A keyring locked since its daemon started hides what its items are: the lookup finds
    // none there, where the search by name finds the item among the locked ones.
    if (!value) {
      if (holdsLocked(name, "looking up " + name))
        throw std::runtime_error("looking up " + name + ": the keyring is locked");
      return std::nullopt;
    }
    gsize length = 0;
    const gchar* bytes = secret_value_get(value, &length);
    std::vector<uint8_t> result(reinterpret_cast<const uint8_t*>(bytes),
                                reinterpret_cast<const uint8_t*>(bytes) + length);
    secret_value_unref(value);
    return result;
  });
}

void LibsecretStore::Put(const std::string& name, const std::vector<uint8_t>& value) {
  std::lock_guard library(libraryCalls());
  return again([&] {
    const SecretSchema schema = schemaNamed(schemaName_);
    SecretValue* secret = secret_value_new(reinterpret_cast<const gchar*>(value.data()),
                                           static_cast<gssize>(value.size()), "application/octet-stream");
    GHashTable* attributes = attributesOf(name);
    const std::string label = std::string("Corvane: ") + name;
    BoundedCall call(bound_);
    GError* error = nullptr;
    const gboolean stored = secret_service_store_sync(service_, &schema, attributes, SECRET_COLLECTION_DEFAULT,
                                                      label.c_str(), secret, call.cancellable(), &error);
    g_hash_table_unref(attributes);
    secret_value_unref(secret);
    call.check(error, "storing " + name, bound_);
    if (!stored) throw std::runtime_error("storing " + name + ": refused");
    deleteItems(name, "storing " + name, defaultCollectionPath(), "a locked collection keeps an older copy");
  });
}

void LibsecretStore::Remove(const std::string& name) {
  std::lock_guard library(libraryCalls());
  return again([&] { deleteItems(name, "removing " + name, "", "the keyring is locked and keeps it"); });
}

// Names the item alone: a keyring locked since its daemon started hides its items'
// attributes behind a generic schema, so a search that names the schema finds nothing there,
// where one by name finds the item among the locked ones.
GList* LibsecretStore::itemsNamed(const std::string& name, const std::string& what) {
  SecretSchema schema = schemaNamed(schemaName_);
  schema.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
  GHashTable* attributes = attributesOf(name);
  BoundedCall call(bound_);
  GError* error = nullptr;
  GList* items =
      secret_service_search_sync(service_, &schema, attributes, SECRET_SEARCH_ALL, call.cancellable(), &error);
  g_hash_table_unref(attributes);
  if (error) {
    g_list_free_full(items, g_object_unref);
    items = nullptr;
  }
  call.check(error, what, bound_);
  return items;
}

bool LibsecretStore::holdsLocked(const std::string& name, const std::string& what) {
  GList* items = itemsNamed(name, what);
  bool locked = false;
  for (GList* entry = items; entry && !locked; entry = entry->next) {
    SecretItem* item = SECRET_ITEM(entry->data);
    locked = secret_item_get_locked(item) && ownedHere(item, true, schemaName_);
  }
  g_list_free_full(items, g_object_unref);
  return locked;
}

std::string LibsecretStore::defaultCollectionPath() {
  BoundedCall call(bound_);
  GError* error = nullptr;
  SecretCollection* collection = secret_collection_for_alias_sync(service_, SECRET_COLLECTION_DEFAULT,
                                                                  SECRET_COLLECTION_NONE, call.cancellable(), &error);
  if (error && collection) {
    g_object_unref(collection);
    collection = nullptr;
  }
  call.check(error, "finding the default collection", bound_);
  if (!collection) throw std::runtime_error("finding the default collection: there is none");
  std::string path = g_dbus_proxy_get_object_path(G_DBUS_PROXY(collection));
  g_object_unref(collection);
  return path;
}

// Deletes each item itself: libsecret's clear says no more than that it removed nothing
// when the item is locked, and leaves it.
void LibsecretStore::deleteItems(const std::string& name, const std::string& what, const std::string& keptIn,
                                 const char* lockedWhy) {
  const std::string keptUnder = keptIn.empty() ? std::string() : keptIn + "/";
  GList* items = itemsNamed(name, what);
  GError* error = nullptr;
  bool locked = false;
  std::optional<std::string> failure;
  std::optional<NoAnswer> silence;
  for (GList* entry = items; entry && !failure && !silence; entry = entry->next) {
    SecretItem* item = SECRET_ITEM(entry->data);
    const bool itemLocked = secret_item_get_locked(item);
    if (!ownedHere(item, itemLocked, schemaName_)) continue;
    if (!keptUnder.empty() && std::string(g_dbus_proxy_get_object_path(G_DBUS_PROXY(item))).rfind(keptUnder, 0) == 0)
      continue;
    if (itemLocked) {
      locked = true;
      continue;
    }
    BoundedCall call(bound_);
    secret_item_delete_sync(item, call.cancellable(), &error);
    try {
      call.check(error, what, bound_);
    } catch (const NoAnswer& e) {
      silence = e;
    } catch (const std::runtime_error& e) {
      failure = e.what();
    }
    error = nullptr;
  }
  g_list_free_full(items, g_object_unref);
  if (silence) throw *silence;
  if (failure) throw std::runtime_error(*failure);
  if (locked) throw std::runtime_error(what + ": " + lockedWhy);
}

}  // namespace secrets
