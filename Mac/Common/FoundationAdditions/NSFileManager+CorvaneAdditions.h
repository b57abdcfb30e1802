#pragma once
// File-system helpers: folder and link tests, the standard folders, symbolic-link
// resolution and merging one folder tree into another.
//
// Standard folders on Linux: the Applications folders are the desktop-entry folders
// ("/usr/local/share/applications" for the local domain, "/usr/share/applications" for
// the system domain), Application Support is $XDG_DATA_HOME (else ~/.local/share) for
// the user and "/usr/local/share" for the local domain.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace corv {

// Where the standard folders are: a root prefix for the machine-wide ones and the
// user's home. Tests pass temporary folders.
struct StandardFolders {
  std::filesystem::path root = "/";
  std::filesystem::path home;             // empty: $HOME
  std::filesystem::path xdgDataHome;      // empty: $XDG_DATA_HOME, else home/.local/share

  static StandardFolders system();
};

}  // namespace corv

namespace CorvaneAdditions {

bool directoryExistsAtPath(const std::optional<std::string>& path);
bool isDirectory(std::string_view path);
// YES when the item itself (not what it points to) is a symbolic link.
bool isSymLink(const std::optional<std::string>& path);

std::optional<std::string> localApplicationsPath(const corv::StandardFolders& folders = corv::StandardFolders::system());
std::optional<std::string> localApplicationsPathFor(std::string_view name,
                                                    const corv::StandardFolders& folders = corv::StandardFolders::system());
bool isLocalOrSystemApplication(std::string_view path,
                                const corv::StandardFolders& folders = corv::StandardFolders::system());
std::optional<std::string> userApplicationSupportPath(const corv::StandardFolders& folders = corv::StandardFolders::system());
std::optional<std::string> localApplicationSupportPath(const corv::StandardFolders& folders = corv::StandardFolders::system());
std::optional<std::string> userApplicationSupportPathFor(std::string_view name,
                                                         const corv::StandardFolders& folders = corv::StandardFolders::system());
std::optional<std::string> localApplicationSupportPathFor(std::string_view name,
                                                          const corv::StandardFolders& folders = corv::StandardFolders::system());

// The path with its symbolic links resolved: a relative target is taken from the link's
// own folder. The empty string when a link cannot be read or when more than
// kMaxSymlinkResolutions links were followed (a cycle).
inline constexpr int kMaxSymlinkResolutions = 40;
std::string resolveSymlink(std::string_view path);

// Copies the source tree into the destination, replacing items whose modification time
// or size differ (a folder's size counts as 0) and keeping equal ones. false on the
// first failure; what was copied stays.
bool mergeSourceDirectoryIntoDestinationDirectory(const std::filesystem::path& source,
                                                  const std::filesystem::path& destination);

}  // namespace CorvaneAdditions
