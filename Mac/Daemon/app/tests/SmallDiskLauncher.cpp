// Starts a program with a folder of its own on a small file system: in a mount namespace
// of its own (inside a user namespace in which the user's ids stand for themselves, where
// this user may not make one alone), the folder is a tmpfs of the given size, mode 0700.
// The program then runs as the same user; whoever may look into its namespace (its
// /proc/<pid>/root) reaches the folder.
//   corv_agent_test_small_disk <folder> <size, as tmpfs takes it> <program> [arguments...]
// Exit status, when the program is not started: 100 the machine refuses the namespace or
// the file system (its reason on standard error), 2 usage.

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "testing/netns/OwnNamespaces.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s <folder> <size> <program> [arguments...]\n", argv[0]);
    return 2;
  }
  const char* folder = argv[1];
  std::error_code made;
  std::filesystem::create_directories(folder, made);
  const auto refused = [](const char* what, int error) {
    std::fprintf(stderr, "%s: %s\n", what, std::strerror(error));
    return 100;
  };
  if (int error = corv::testing::UnshareForThisUser(CLONE_NEWNS)) return refused("a mount namespace", error);
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return refused("a private root", errno);
  const std::string options = std::string("mode=0700,size=") + argv[2];
  if (::mount("corv-small-disk", folder, "tmpfs", 0, options.c_str()) != 0) return refused("the tmpfs", errno);
  ::execv(argv[3], argv + 3);
  return refused(argv[3], errno);
}
