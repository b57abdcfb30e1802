// The clipboard's MIME types and their X11 targets, both ways.

#include <gtest/gtest.h>

#include "Platform/clipboard/MimeTypes.h"

namespace clipboard {
namespace {

TEST(MimeTypes, EachTypeHasItsTargetsAndEachTargetItsType) {
  const struct {
    const char* mimeType;
    std::vector<std::string> targets;
  } cases[] = {
      {"text/plain", {"UTF8_STRING", "text/plain;charset=utf-8"}},
      {"text/rtf", {"text/rtf"}},
      {"text/html", {"text/html"}},
      {"text/xml", {"text/xml"}},
      {"image/bmp", {"image/bmp"}},
      {"image/gif", {"image/gif"}},
      {"image/jpeg", {"image/jpeg"}},
      {"image/png", {"image/png"}},
      {"image/tiff", {"image/tiff"}},
      {"file", {"text/uri-list", "x-special/gnome-copied-files"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mimeType);
    EXPECT_EQ(targetsForMimeType(c.mimeType), c.targets);
    for (const std::string& target : c.targets) EXPECT_EQ(mimeTypeForTarget(target), c.mimeType) << target;
  }
}

TEST(MimeTypes, TypesWithoutTargetsAndUnknownTargets) {
  // Rich text with attachments has no form on this desktop; PDF is not exchanged.
  EXPECT_TRUE(targetsForMimeType("text/rtfd").empty());
  EXPECT_TRUE(targetsForMimeType("application/pdf").empty());
  // Plain text in another encoding, or without a named one, is not the exchanged type.
  for (const char* target : {"STRING", "TEXT", "text/plain", "application/pdf", "TARGETS", ""})
    EXPECT_EQ(mimeTypeForTarget(target), std::nullopt) << target;
}

}  // namespace
}  // namespace clipboard
