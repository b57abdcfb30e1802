// A stand-in for the updater program: writes each argument it was started with, each
// followed by a NUL byte, to the file named by CORV_FAKE_UPDATER_RECORD and to that name
// followed by "." and the value of its "/contextId" option. With CORV_FAKE_UPDATER_WAIT
// set it then waits until it is killed. With CORV_FAKE_UPDATER_RESULT set it sends that
// result code for its request ("/messageId", "/contextId", "/prodName") as the updater
// does, through the result channel its agent handed it and, with CORV_FAKE_UPDATER_BUS
// naming a bus, as the distributed notification there, and ends at once. Otherwise it
// exits with 0.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "Mac/Common/OtherAdditions/UpdaterResults.h"
#include "Platform/ipc/DBusNotificationCenter.h"

namespace {

bool write(const std::string& path, int argc, char** argv) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  for (int i = 1; i < argc; ++i) std::fwrite(argv[i], 1, std::strlen(argv[i]) + 1, file);
  return std::fclose(file) == 0;
}

std::string option(int argc, char** argv, const char* name, const char* fallback) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], name) == 0) return argv[i + 1];
  return fallback;
}

// The result as the updater sends it.
int sendResult(int argc, char** argv, const char* code) {
  const plist::Dictionary result{
      {"message_id", static_cast<std::int64_t>(std::stoll(option(argc, argv, "/messageId", "0")))},
      {"context_id", static_cast<std::int64_t>(std::stoll(option(argc, argv, "/contextId", "0")))},
      {"ipc_result", static_cast<std::int64_t>(std::stoll(code))},
      {"percent_progress", 100},
      {"product_name", option(argc, argv, "/prodName", "")},
  };
  const int channel = purvek::takeResultDescriptor();
  if (channel >= 0 && !purvek::sendResult(channel, result)) return 4;
  if (const char* bus = std::getenv("CORV_FAKE_UPDATER_BUS")) {
    try {
      ipc::DBusNotificationCenter::Options options;
      options.address = bus;
      ipc::DBusNotificationCenter center(options);
      center.post("com.corvane.corvmgr.updater_notification", {}, result);
    } catch (const std::exception&) {
      return 5;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const char* record = std::getenv("CORV_FAKE_UPDATER_RECORD");
  if (!record) return 2;
  const std::string context = option(argc, argv, "/contextId", "none");
  if (!write(record, argc, argv) || !write(std::string(record) + "." + context, argc, argv)) return 3;
  if (std::getenv("CORV_FAKE_UPDATER_WAIT"))
    for (;;) ::pause();
  if (const char* code = std::getenv("CORV_FAKE_UPDATER_RESULT")) return sendResult(argc, argv, code);
  return 0;
}
