/*
 * Registers a subclass of libsecret's service class whose prompt handlers refuse at once, so a
 * call that meets a prompt fails with a permission-denied error.
 */
#include "Platform/secrets/NoPromptSecretService.h"

#include "Platform/secrets/LibsecretStore.h"

namespace secrets {
namespace {

constexpr const char* kWouldAsk = LibsecretStore::kWouldAsk;

GVariant* refusePromptSync(SecretService*, SecretPrompt*, GCancellable*, const GVariantType*, GError** error) {
  g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, kWouldAsk);
  return nullptr;
}

void refusePrompt(SecretService* self, SecretPrompt*, const GVariantType*, GCancellable* cancellable,
                  GAsyncReadyCallback callback, gpointer data) {
  // Returning the error through a task defers the callback to the caller's main context; the
  // pending task holds its own reference until then, so ours can go now.
  GTask* task = g_task_new(self, cancellable, callback, data);
  g_task_return_new_error(task, G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, "%s", kWouldAsk);
  g_object_unref(task);
}

GVariant* refusedPromptFinish(SecretService*, GAsyncResult* result, GError** error) {
  return static_cast<GVariant*>(g_task_propagate_pointer(G_TASK(result), error));
}

void initClass(gpointer klass, gpointer) {
  auto* service = static_cast<SecretServiceClass*>(klass);
  service->prompt_sync = refusePromptSync;
  service->prompt_async = refusePrompt;
  service->prompt_finish = refusedPromptFinish;
}

}  // namespace

GType noPromptSecretServiceType() {
  // A type name can be registered only once per process; the static local ensures that, even with
  // threads racing here.
  static const GType type = g_type_register_static_simple(
      SECRET_TYPE_SERVICE, "CorvNoPromptSecretService", sizeof(SecretServiceClass), initClass,
      sizeof(SecretService), nullptr, GTypeFlags(0));
  return type;
}

}  // namespace secrets
