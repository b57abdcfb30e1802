// The front window's title, class and process as the browser plug-ins read them, from a
// window a second connection makes on a private X server and names active as a window
// manager would.

#include <gtest/gtest.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "Mac/Common/tests/PrivateXServer.h"
#include "Mac/Common/tests/XServerLossSweep.h"
#include "Mac/Daemon/plugins/GoogleDocumentTitles.h"
#include "Mac/Daemon/plugins/X11FrontWindowTitleSource.h"
#include "Platform/log/tests/PlatformLogLines.h"

namespace agent {
namespace {

class X11FrontWindowTitleSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access(corv::testing::kXvfb, X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed";
    server_ = std::make_unique<corv::testing::PrivateXServer>();
    ASSERT_FALSE(server_->name().empty());
    display_ = XOpenDisplay(server_->name().c_str());
    ASSERT_NE(display_, nullptr);
  }
  void TearDown() override {
    if (display_) XCloseDisplay(display_);
  }

  // A window with the class, process and title; none of the title when it is null.
  Window MakeWindow(const char* instance, const char* windowClass, long pid, const char* utf8Title,
                    const char* latin1Name = nullptr) {
    const Window window = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 10, 10, 0, 0, 0);
    XClassHint hint{const_cast<char*>(instance), const_cast<char*>(windowClass)};
    XSetClassHint(display_, window, &hint);
    XChangeProperty(display_, window, XInternAtom(display_, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
    if (utf8Title)
      XChangeProperty(display_, window, XInternAtom(display_, "_NET_WM_NAME", False),
                      XInternAtom(display_, "UTF8_STRING", False), 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(utf8Title), static_cast<int>(strlen(utf8Title)));
    if (latin1Name) XStoreName(display_, window, latin1Name);
    XSync(display_, False);
    return window;
  }
  void Activate(Window window) {
    long value = static_cast<long>(window);
    XChangeProperty(display_, DefaultRootWindow(display_), XInternAtom(display_, "_NET_ACTIVE_WINDOW", False),
                    XA_WINDOW, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&value), 1);
    XSync(display_, False);
  }

  std::unique_ptr<corv::testing::PrivateXServer> server_;
  Display* display_ = nullptr;
};

TEST_F(X11FrontWindowTitleSourceTest, TheActiveWindowsNetWmNameClassAndProcess) {
  X11FrontWindowTitleSource source(server_->name());
  EXPECT_FALSE(source.frontWindow());  // no active window yet

  const char* title = "Quarterly plan - Google Docs \xE2\x80\x94 Mozilla Firefox";
  const Window firefox = MakeWindow("Navigator", "firefox", 4343, title, "ignored");
  const Window terminal = MakeWindow("xterm", "XTerm", 77, nullptr, "shell");
  Activate(firefox);
  auto front = source.frontWindow();
  ASSERT_TRUE(front);
  EXPECT_EQ(front->title, title);
  EXPECT_EQ(front->windowClass, "firefox");
  EXPECT_EQ(front->instanceName, "Navigator");
  EXPECT_EQ(front->pid, 4343);
  EXPECT_TRUE(google_document_titles::isGoogleDocsTitle(front->title));

  // Without _NET_WM_NAME the window's WM_NAME.
  Activate(terminal);
  front = source.frontWindow();
  ASSERT_TRUE(front);
  EXPECT_EQ(front->title, "shell");
  EXPECT_EQ(front->windowClass, "XTerm");

  // An active window that is gone: nothing readable, and no error ends the agent.
  XDestroyWindow(display_, terminal);
  XSync(display_, False);
  front = source.frontWindow();
  ASSERT_TRUE(front);
  EXPECT_EQ(front->title, "");
  EXPECT_EQ(front->pid, 0);
}

// The X server ends under the reader (as at a crash): the process goes on, one line tells
// the loss, nothing is read while no server answers, and a server started again on the
// same display is read from then on.
TEST_F(X11FrontWindowTitleSourceTest, AServerGoneEndsNothingAndTheNextServerOnTheDisplayIsRead) {
  XCloseDisplay(display_);
  server_ = corv::testing::PrivateXServer::onDisplayOfItsOwn();
  ASSERT_FALSE(server_->name().empty());
  display_ = XOpenDisplay(server_->name().c_str());
  ASSERT_NE(display_, nullptr);
  platform_log::testing::PlatformLogLines log;
  const std::string name = server_->name();
  X11FrontWindowTitleSource source(name);
  Activate(MakeWindow("Navigator", "firefox", 4343, "Plan - Google Docs - Mozilla Firefox"));
  ASSERT_TRUE(source.frontWindow());

  XCloseDisplay(display_);
  display_ = nullptr;
  server_->kill();
  EXPECT_FALSE(source.frontWindow());
  EXPECT_FALSE(source.frontWindow());
  EXPECT_EQ(log.lines(),
            std::vector<std::string>{"The X server of " + name + " went away: the front window's reader stops using it"});

  server_ = std::make_unique<corv::testing::PrivateXServer>("320x240x24", std::stoi(name.substr(1)));
  ASSERT_EQ(server_->name(), name);
  display_ = XOpenDisplay(name.c_str());
  ASSERT_NE(display_, nullptr);
  Activate(MakeWindow("google-chrome", "Google-chrome", 4242, "Deck - Google Slides - Google Chrome"));
  const auto front = source.frontWindow();
  ASSERT_TRUE(front);
  EXPECT_EQ(front->title, "Deck - Google Slides - Google Chrome");
  EXPECT_EQ(front->pid, 4242);
}

// The server gone at each request the reader makes in turn, its first read and a second:
// no front window, one line.
TEST_F(X11FrontWindowTitleSourceTest, AServerGoneAtAnyRequestGivesNoFrontWindow) {
  Activate(MakeWindow("Navigator", "firefox", 4343, "Plan - Google Docs - Mozilla Firefox"));
  corv::testing::expectEachLossEndsOnlyTheCalls(server_->name(), "the front window's reader", [](const std::string& display) {
    X11FrontWindowTitleSource source(display);
    const auto first = source.frontWindow();
    const auto second = source.frontWindow();
    return first && second && second->pid == 4343;
  });
}

TEST(X11FrontWindowTitleSourceWithoutServerTest, NoDisplayGivesNoFrontWindow) {
  X11FrontWindowTitleSource source(":9999");
  EXPECT_FALSE(source.frontWindow());
  EXPECT_FALSE(source.frontWindow());
}

TEST(GoogleDocumentTitlesTest, EverySuffixIsFoundAnywhereAndNoBreakSpacesCount) {
  for (auto suffix : google_document_titles::titleSuffixesForGoogleDocs()) {
    EXPECT_TRUE(google_document_titles::isGoogleDocsTitle("Doc" + std::string(suffix) + " - Chromium")) << suffix;
    EXPECT_FALSE(google_document_titles::isGoogleSlidesTitle("Doc" + std::string(suffix))) << suffix;
  }
  for (auto suffix : google_document_titles::titleSuffixesForGoogleSlides())
    EXPECT_TRUE(google_document_titles::isGoogleSlidesTitle("Deck" + std::string(suffix))) << suffix;
  EXPECT_EQ(google_document_titles::titleSuffixesForGoogleDocs().size(), 15u);
  EXPECT_EQ(google_document_titles::titleSuffixesForGoogleSlides().size(), 16u);
  EXPECT_TRUE(google_document_titles::isGoogleSlidesTitle("Deck\xC2\xA0- Google Slides"));
  EXPECT_TRUE(google_document_titles::isGoogleDocsTitle("Doc -\xC2\xA0Google Docs"));
  EXPECT_FALSE(google_document_titles::isGoogleDocsTitle(""));
  EXPECT_FALSE(google_document_titles::isGoogleDocsTitle("Google Docs"));
  EXPECT_FALSE(google_document_titles::isGoogleDocsTitle("Doc - google docs"));
}

}  // namespace
}  // namespace agent
