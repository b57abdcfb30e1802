// Files on the clipboard as file managers put them there and read them.

#include <gtest/gtest.h>

#include "Platform/clipboard/FileUriList.h"

namespace clipboard {
namespace {

TEST(FileUriList, PathsBothWays) {
  const std::vector<std::string> paths{"/home/user/Report 1.pdf", "/tmp/caf\xC3\xA9#2", "/srv/folder"};
  const std::string list = uriListFromPaths(paths);
  EXPECT_EQ(list, "file:///home/user/Report%201.pdf\r\nfile:///tmp/caf%C3%A9%232\r\nfile:///srv/folder\r\n");
  EXPECT_EQ(pathsFromUriList(list), paths);
  EXPECT_EQ(gnomeCopiedFilesFromPaths({"/a b"}), "copy\nfile:///a%20b");
  // Comments, other schemes and other hosts are left out; localhost is this computer.
  EXPECT_EQ(pathsFromUriList("# a comment\nhttps://example.invalid/x\nfile://otherhost/etc/passwd\n"
                             "file://localhost/var/tmp/x\nfile:///y\n"),
            (std::vector<std::string>{"/var/tmp/x", "/y"}));
}

}  // namespace
}  // namespace clipboard
