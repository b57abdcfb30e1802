#include "Platform/secrets/LibsecretStore.h"

#include <libsecret/secret.h>

#include <stdexcept>
#include <string>

namespace secrets {
namespace {

// The items' schema: one string attribute, "name".
SecretSchema schemaNamed(const std::string& name) {
  return SecretSchema{name.c_str(),
                      SECRET_SCHEMA_NONE,
                      {{"name", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
}

// Raises the error's message, prefixed with what was being done; frees it.
void ThrowIf(GError* error, const std::string& what) {
  if (!error) return;
  std::string message = what + ": " + error->message;
  g_error_free(error);
  throw std::runtime_error(message);
}

}  // namespace

LibsecretStore::LibsecretStore(std::string schemaName) : schemaName_(std::move(schemaName)) {
  GError* error = nullptr;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
  ThrowIf(error, "Secret Service");
  if (!service) throw std::runtime_error("Secret Service: no service");
  g_object_unref(service);
}

std::optional<std::vector<uint8_t>> LibsecretStore::Get(const std::string& name) {
  const SecretSchema schema = schemaNamed(schemaName_);
  GError* error = nullptr;
  SecretValue* value = secret_password_lookup_binary_sync(&schema, nullptr, &error, "name", name.c_str(), nullptr);
  ThrowIf(error, "looking up " + name);
  if (!value) return std::nullopt;
  gsize length = 0;
  const gchar* bytes = secret_value_get(value, &length);
  std::vector<uint8_t> result(reinterpret_cast<const uint8_t*>(bytes), reinterpret_cast<const uint8_t*>(bytes) + length);
  secret_value_unref(value);
  return result;
}

void LibsecretStore::Put(const std::string& name, const std::vector<uint8_t>& value) {
  const SecretSchema schema = schemaNamed(schemaName_);
  SecretValue* secret =
      secret_value_new(reinterpret_cast<const gchar*>(value.data()), static_cast<gssize>(value.size()),
                       "application/octet-stream");
  GError* error = nullptr;
  std::string label = std::string("Corvane: ") + name;
  gboolean stored = secret_password_store_binary_sync(&schema, SECRET_COLLECTION_DEFAULT, label.c_str(), secret,
                                                      nullptr, &error, "name", name.c_str(), nullptr);
  secret_value_unref(secret);
  ThrowIf(error, "storing " + name);
  if (!stored) throw std::runtime_error("storing " + name + ": refused");
}

void LibsecretStore::Remove(const std::string& name) {
  const SecretSchema schema = schemaNamed(schemaName_);
  GError* error = nullptr;
  secret_password_clear_sync(&schema, nullptr, &error, "name", name.c_str(), nullptr);
  ThrowIf(error, "removing " + name);
}

}  // namespace secrets
