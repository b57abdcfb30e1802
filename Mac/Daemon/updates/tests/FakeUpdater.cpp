// A stand-in for the updater program: writes each argument it was started with to the
// file named by CORV_FAKE_UPDATER_RECORD, each followed by a NUL byte, and exits with 0.

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  const char* record = std::getenv("CORV_FAKE_UPDATER_RECORD");
  if (!record) return 2;
  std::FILE* file = std::fopen(record, "wb");
  if (!file) return 3;
  for (int i = 1; i < argc; ++i) std::fwrite(argv[i], 1, std::char_traits<char>::length(argv[i]) + 1, file);
  return std::fclose(file) == 0 ? 0 : 4;
}
