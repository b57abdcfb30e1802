#pragma once
// A package's payload: a zip archive holding one application bundle, unpacked from the
// open file whose bytes were verified, and the program that bundle runs.
//
// No entry may leave the folder it is unpacked into: absolute names, ".." and names below
// a symbolic link are refused, and the archive's owners are not taken over.

#include <filesystem>
#include <string>

namespace purvek {

class PayloadArchive {
 public:
  // Unpacks what `fd` holds (from its start) into `folder`; false with the reason otherwise.
  static bool unpack(int fd, const std::filesystem::path& folder, std::string& error);
  // The program of the one "<Name>.app" bundle in `folder`: <Name>.app/Contents/MacOS/<Name>,
  // else the single regular file in Contents/MacOS. Empty (logged) for no bundle, several
  // bundles, no program, several candidates or a symbolic link.
  static std::filesystem::path findProgram(const std::filesystem::path& folder);
};

}  // namespace purvek
