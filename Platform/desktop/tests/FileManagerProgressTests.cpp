// The file manager's progress of pasted items is a recorded no-op here: each call is kept,
// a clear asks for a refresh, the list keeps only the latest calls, and the item itself
// (its date, its attributes) is left alone.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Platform/desktop/FileManagerProgress.h"

namespace desktop {
namespace {

using Call = FileManagerProgress::Call;

TEST(FileManagerProgress, CallsAreRecordedAndTheItemIsLeftAlone) {
  char pattern[] = "/tmp/corv-fm-progress-XXXXXX";
  const std::filesystem::path dir = ::mkdtemp(pattern);
  const std::string file = (dir / "Report.pdf").string();
  std::ofstream(file) << "bytes";
  struct stat before{};
  ASSERT_EQ(stat(file.c_str(), &before), 0);

  FileManagerProgress progress;
  progress.setProgress(0.42f, file);
  progress.clearProgress(file);
  EXPECT_EQ(progress.recorded(), (std::vector<Call>{{"progress", file, 0.42f}, {"clear", file, std::nullopt},
                                                    {"refresh", file, std::nullopt}}));
  struct stat after{};
  ASSERT_EQ(stat(file.c_str(), &after), 0);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_LT(listxattr(file.c_str(), nullptr, 0), 1);
  std::filesystem::remove_all(dir);
}

TEST(FileManagerProgress, OnlyTheLatestCallsAreKept) {
  FileManagerProgress progress;
  for (std::size_t i = 0; i < FileManagerProgress::kMaxRecorded + 5; ++i)
    progress.setProgress(0.5f, "/pasted/" + std::to_string(i));
  const auto calls = progress.recorded();
  ASSERT_EQ(calls.size(), FileManagerProgress::kMaxRecorded);
  EXPECT_EQ(calls.front().path, "/pasted/5");
  EXPECT_EQ(calls.back().path, "/pasted/" + std::to_string(FileManagerProgress::kMaxRecorded + 4));
}

}  // namespace
}  // namespace desktop
