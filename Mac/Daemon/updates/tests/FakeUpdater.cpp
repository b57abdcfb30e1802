// A stand-in for the updater program: writes each argument it was started with, each
// followed by a NUL byte, to the file named by CORV_FAKE_UPDATER_RECORD and to that name
// followed by "." and the value of its "/contextId" option. With CORV_FAKE_UPDATER_WAIT
// set it then waits until it is killed; otherwise it exits with 0.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool write(const std::string& path, int argc, char** argv) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  for (int i = 1; i < argc; ++i) std::fwrite(argv[i], 1, std::strlen(argv[i]) + 1, file);
  return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const char* record = std::getenv("CORV_FAKE_UPDATER_RECORD");
  if (!record) return 2;
  std::string context = "none";
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "/contextId") == 0) context = argv[i + 1];
  if (!write(record, argc, argv) || !write(std::string(record) + "." + context, argc, argv)) return 3;
  if (std::getenv("CORV_FAKE_UPDATER_WAIT"))
    for (;;) ::pause();
  return 0;
}
