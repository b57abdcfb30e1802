// The language of the current keyboard layout, on a private Xvfb server.

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <string>

#include "Mac/Common/Gui/KeyboardLayoutLanguage.h"
#include "Mac/Common/tests/PrivateXServer.h"
#include "Mac/Common/tests/XServerLossSweep.h"

namespace {

TEST(KeyboardLayoutLanguage, LayoutTable) {
  // Several layouts share a language (br and pt both give pt) and some codes differ from the
  // layout's name, as no gives nb. The ch layout and the empty name end in the fallback en.
  const std::pair<const char*, const char*> rows[] = {
      {"kr", "ko"}, {"jp", "ja"}, {"de", "de"}, {"br", "pt"}, {"pt", "pt"}, {"fr", "fr"}, {"it", "it"},
      {"no", "nb"}, {"ru", "ru"}, {"es", "es"}, {"se", "sv"}, {"us", "en"}, {"gb", "en"}, {"ch", "en"},
      {"", "en"},
  };
  for (const auto& [layout, language] : rows) EXPECT_EQ(corv::languageIdentifierForXkbLayout(layout), language) << layout;
}

TEST(KeyboardLayoutLanguage, ActiveGroupPicksTheLayout) {
  struct Row {
    const char* layouts;
    unsigned group;
    const char* layout;
  };
  // The group is a zero-based index into the comma-separated list. An empty entry keeps its place,
  // so group 2 of "us,,fr" is fr; group 5 of "us,de" is past the end and falls back to the first,
  // us. A variant in parentheses is cut off.
  const Row rows[] = {
      {"us", 0, "us"},       {"us,de", 1, "de"}, {"us,de", 0, "us"},     {"us,de", 5, "us"},
      {"us,,fr", 2, "fr"},   {"de(nodeadkeys),jp", 0, "de"},             {"", 0, ""},
  };
  for (const auto& row : rows) EXPECT_EQ(corv::xkbLayoutOfGroup(row.layouts, row.group), row.layout) << row.layouts;
}

TEST(KeyboardLayoutLanguage, ReadFromTheXServer) {
  // Placed before the skip below so that the fallback for a display that cannot be opened is
  // checked even without Xvfb.
  EXPECT_EQ(CorvaneAdditions::languageIdentifierFromCurrentKeyboardLayout(":12345"), "en");  // no display
  if (access(corv::testing::kXvfb, X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps installs it)";
  corv::testing::PrivateXServer server;
  ASSERT_FALSE(server.name().empty()) << "Xvfb did not start";
  Display* display = XOpenDisplay(server.name().c_str());
  ASSERT_NE(display, nullptr);
  // What a desktop's keyboard settings write when the user picks French, then German.
  for (const auto& [layouts, language] : {std::pair<std::string, std::string>{"fr,de", "fr"}, {"jp", "ja"}}) {
    // The property holds five strings, each ended by a NUL: rules, model, layouts, variants and
    // options, the last two empty here. The NULs are appended as characters because they would end
    // a C string; for "jp" the data is 6 + 6 + 3 + 1 + 1 = 17 bytes.
    const std::string names = std::string("evdev") + '\0' + "pc105" + '\0' + layouts + '\0' + '\0' + '\0';
    XChangeProperty(display, DefaultRootWindow(display), XInternAtom(display, "_XKB_RULES_NAMES", False), XA_STRING, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(names.data()), static_cast<int>(names.size()));
    // The readers below are given the server's name, not this connection, so the change must have
    // reached the server before they ask.
    XSync(display, False);
    EXPECT_EQ(corv::currentXkbLayout(server.name().c_str()), layouts.substr(0, 2));
    EXPECT_EQ(CorvaneAdditions::languageIdentifierFromCurrentKeyboardLayout(server.name().c_str()), language);
  }
  XCloseDisplay(display);
  // The server gone at each request the reading makes in turn: no layout, one line.
  corv::testing::expectEachLossEndsOnlyTheCalls(server.name(), "the keyboard layout reader", [](const std::string& name) {
    return corv::currentXkbLayout(name.c_str()) == std::optional<std::string>("jp");
  });
}

}  // namespace
