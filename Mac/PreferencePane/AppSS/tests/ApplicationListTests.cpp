// The application list and the profile list worked out over a made-up desktop and agent.

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "Mac/PreferencePane/AppSS/AppSSApplicationList.h"
#include "Mac/PreferencePane/AppSS/tests/FixtureDesktop.h"

namespace prefpane::testing {
namespace {

constexpr std::uint32_t kPluginModel = 0x2B030;
constexpr std::uint32_t kPlainModel = 0x4012;

// The list as text: markers as numbers, applications by name.
std::vector<std::string> rows(const std::optional<AppSSList>& list) {
  std::vector<std::string> out;
  if (!list) return {"nil"};
  for (const AppSSListEntry& entry : *list) {
    if (const std::int64_t* marker = markerOf(entry)) out.push_back(std::to_string(*marker));
    else if (const auto* profile = std::get_if<plist::Dictionary>(&entry)) out.push_back("P:" + profile->getString("name"));
    else out.push_back(std::get<AppSSApplication>(entry).name);
  }
  return out;
}

class ApplicationListTest : public ::testing::Test {
 protected:
  ApplicationListTest() {
    gimp = desktop.program("gimp");
    editor = desktop.program("editor");
    helper = desktop.program("helper");
    brivel = desktop.program("corv-brivel");
    desktop.entry(desktop.systemApplications(), "org.gimp.GIMP", "GIMP", "gimp");
    desktop.entry(desktop.systemApplications(), "org.example.Editor", "editor", "editor");
    desktop.entry(desktop.systemApplications(), kAppSSOwnBundleIdentifier, "Corv Brivel", "corv-brivel");
  }
  AppSSComputedLists compute(std::uint32_t model, AppSSAgent* daemon) {
    AppSSApplicationDiscovery discovery(desktop.environment());
    return AppSSApplicationList(discovery, AppSSPopupPlugins(model), model, 0).compute(daemon);
  }
  static bool AppSSPopupPlugins(std::uint32_t model) { return model == kPluginModel; }

  FixtureDesktop desktop;
  FakeAppSSAgent agent;
  std::string gimp, editor, helper, brivel;
};

TEST_F(ApplicationListTest, RunningComeFirstThenInstalledByNameAndTheOwnApplicationNever) {
  desktop.run(400, gimp);
  desktop.run(401, helper);  // no desktop entry: a helper, not offered
  desktop.run(402, brivel);  // the settings window itself
  desktop.run(403, gimp);    // a second process of the same application
  const auto lists = compute(kPlainModel, &agent);
  EXPECT_EQ(rows(lists.applications),
            (std::vector<std::string>{"101", "GIMP", "107", "editor", "108", "109", "110"}));
  EXPECT_EQ(rows(lists.profiles), (std::vector<std::string>{"101", "102", "103", "110"}));
}

TEST_F(ApplicationListTest, SeparatorOnlyBetweenTwoGroupsAndTheEndAlways) {
  EXPECT_EQ(rows(compute(kPlainModel, &agent).applications),
            (std::vector<std::string>{"101", "editor", "GIMP", "108", "109", "110"}));
  desktop.run(400, gimp);
  desktop.run(401, editor);
  EXPECT_EQ(rows(compute(kPlainModel, &agent).applications),
            (std::vector<std::string>{"101", "editor", "GIMP", "108", "109", "110"}));
}

TEST_F(ApplicationListTest, ApplicationsWithAProfileAreLeftOutAndProfilesSortIgnoringCase) {
  agent.addProfileFor("gimp", gimp);
  agent.addProfileFor("Editor", editor);
  desktop.run(400, gimp);
  const auto lists = compute(kPlainModel, &agent);
  EXPECT_EQ(rows(lists.applications), (std::vector<std::string>{"101", "108", "109", "110"}));
  EXPECT_EQ(rows(lists.profiles), (std::vector<std::string>{"101", "102", "P:Editor", "P:gimp", "103", "110"}));
}

TEST_F(ApplicationListTest, RunningAndInstalledIsListedOnceComparingPathsWithoutCase) {
  // The installed entry starts a program whose path differs from the running one's in case only.
  const std::string upper = desktop.program("GIMP");
  desktop.entry(desktop.localApplications(), "org.gimp.Upper", "Gimp upper", "GIMP");
  desktop.run(400, gimp);
  EXPECT_EQ(rows(compute(kPlainModel, &agent).applications),
            (std::vector<std::string>{"101", "GIMP", "107", "editor", "108", "109", "110"}));
  (void)upper;
}

TEST_F(ApplicationListTest, EntriesInSubfoldersHiddenOrNotShownAreNotInstalledApplications) {
  desktop.entry(desktop.systemApplications() / "games", "org.example.Chess", "Chess", desktop.program("chess"));
  desktop.entry(desktop.systemApplications(), "org.example.Hidden", "Hidden", desktop.program("hidden"), "Hidden=true\n");
  desktop.entry(desktop.systemApplications(), "org.example.Quiet", "Quiet", desktop.program("quiet"), "NoDisplay=true\n");
  desktop.entry(desktop.systemApplications(), "org.example.Gone", "Gone", "no-such-program");
  EXPECT_EQ(rows(compute(kPlainModel, &agent).applications),
            (std::vector<std::string>{"101", "editor", "GIMP", "108", "109", "110"}));
}

// The user's copy of a system entry (the same desktop file id, as a menu editor writes it)
// stands in for it: its name is the one row; one that is Hidden or NoDisplay takes the id
// off the list. A user's entry of an id of its own is listed beside the system's.
TEST_F(ApplicationListTest, TheUsersCopyOfASystemEntryStandsInForIt) {
  const struct {
    const char* name;
    const char* id;  // of the user's entry
    const char* extra;
    std::vector<std::string> rows;
  } cases[] = {
      {"a renamed copy", "org.gimp.GIMP", "", {"101", "editor", "My GIMP", "108", "109", "110"}},
      {"a hidden copy", "org.gimp.GIMP", "Hidden=true\n", {"101", "editor", "108", "109", "110"}},
      {"a copy not to be shown", "org.gimp.GIMP", "NoDisplay=true\n", {"101", "editor", "108", "109", "110"}},
      {"an entry of its own", "org.gimp.GIMP-2", "", {"101", "editor", "GIMP", "My GIMP", "108", "109", "110"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = desktop.entry(desktop.userApplications(), c.id, "My GIMP", "gimp", c.extra);
    EXPECT_EQ(rows(compute(kPlainModel, &agent).applications), c.rows);
    std::filesystem::remove(file);
  }
}

TEST_F(ApplicationListTest, BrowsersOutsideTheApplicationsFoldersAreOfferedOnlyOnModelsWithoutPlugIns) {
  const std::string firefox = desktop.program("firefox");
  desktop.entry(desktop.userApplications(), "firefox", "Firefox", "firefox");
  desktop.run(400, firefox);
  EXPECT_EQ(rows(compute(kPlainModel, &agent).applications),
            (std::vector<std::string>{"101", "Firefox", "107", "editor", "GIMP", "108", "109", "110"}));
  EXPECT_EQ(rows(compute(kPluginModel, &agent).applications),
            (std::vector<std::string>{"101", "editor", "GIMP", "108", "109", "110"}));
  // The same browser from the system folder is offered on both.
  std::filesystem::remove(desktop.userApplications() / "firefox.desktop");
  desktop.entry(desktop.systemApplications(), "firefox", "Firefox", "firefox");
  EXPECT_EQ(rows(compute(kPluginModel, &agent).applications),
            (std::vector<std::string>{"101", "Firefox", "107", "editor", "GIMP", "108", "109", "110"}));
  // So is the user's copy of that entry, which stands in for it.
  desktop.entry(desktop.userApplications(), "firefox", "Firefox (mine)", "firefox");
  EXPECT_EQ(rows(compute(kPluginModel, &agent).applications),
            (std::vector<std::string>{"101", "Firefox (mine)", "107", "editor", "GIMP", "108", "109", "110"}));
  // And it may be picked: as the row's choice is checked, by a discovery of its own asked
  // for the entry first.
  AppSSApplicationDiscovery picking(desktop.environment());
  const auto mine = picking.applicationAtPath((desktop.userApplications() / "firefox.desktop").string());
  ASSERT_TRUE(mine);
  AppSSApplicationList rules(picking, true, kPluginModel, 0);
  EXPECT_TRUE(rules.isValidRunningAppWithBundleIdentifier(mine->identifier, mine->path, &*mine));
}

TEST_F(ApplicationListTest, CandidatesComeFromThePlugInsOnceEachAndLeaveTheOtherGroups) {
  desktop.run(400, gimp);
  agent.addPlugin("{G-1}", gimp, "GIMP.app");
  agent.addPlugin("{G-1}", editor, "Editor");  // the same plug-in again: one candidate
  agent.addPlugin("{G-2}", desktop.root().string() + "/bin/missing", "Missing");  // not on disk
  agent.addPlugin("{G-3}", editor, "Editor", AppSSAgent::kPluginProfileExists);
  agent.addPlugin("{G-4}", editor, "Editor", AppSSAgent::kPluginApplicationInstalledWithoutProfile, false);
  const auto lists = compute(kPluginModel, &agent);
  EXPECT_EQ(rows(lists.applications),
            (std::vector<std::string>{"101", "104", "GIMP.app", "105", "106", "editor", "108", "109", "110"}));
  EXPECT_EQ(lists.candidateCount, 1u);
  ASSERT_EQ(lists.pluginInfoByURL.count(fileURLString(gimp)), 1u);
  EXPECT_EQ(lists.pluginInfoByURL.at(fileURLString(gimp)).getString("pluginGUID"), "{G-1}");
  // In developer mode plug-ins off the list count too.
  agent.developerMode = true;
  EXPECT_EQ(compute(kPluginModel, &agent).candidateCount, 2u);
}

TEST_F(ApplicationListTest, WithoutCandidatesThereIsNoCandidateSection) {
  const auto lists = compute(kPluginModel, &agent);
  EXPECT_EQ(rows(lists.applications), (std::vector<std::string>{"101", "editor", "GIMP", "108", "109", "110"}));
  EXPECT_EQ(lists.candidateCount, 0u);
}

TEST_F(ApplicationListTest, WithoutTheAgentPlugInModelsOfferNothingAndOthersEverything) {
  agent.addProfileFor("GIMP", gimp);
  EXPECT_EQ(rows(compute(kPluginModel, nullptr).applications), (std::vector<std::string>{"nil"}));
  EXPECT_EQ(rows(compute(kPlainModel, nullptr).applications),
            (std::vector<std::string>{"101", "editor", "GIMP", "108", "109", "110"}));
  EXPECT_EQ(rows(compute(kPlainModel, nullptr).profiles), (std::vector<std::string>{"nil"}));
}

TEST_F(ApplicationListTest, ValidityRuleRefusesTheOwnIdentifierAndEmptyValues) {
  AppSSApplicationDiscovery discovery(desktop.environment());
  AppSSApplicationList plain(discovery, false, kPlainModel, 0);
  EXPECT_TRUE(plain.isValidRunningAppWithBundleIdentifier("org.gimp.GIMP", gimp, nullptr));
  EXPECT_FALSE(plain.isValidRunningAppWithBundleIdentifier(kAppSSOwnBundleIdentifier, brivel, nullptr));
  EXPECT_FALSE(plain.isValidRunningAppWithBundleIdentifier("", gimp, nullptr));
  EXPECT_FALSE(plain.isValidRunningAppWithBundleIdentifier("org.gimp.GIMP", "", nullptr));
  EXPECT_TRUE(plain.isValidRunningAppWithBundleIdentifier("com.google.Chrome", "/opt/chrome", nullptr));
  AppSSApplicationList plugins(discovery, true, kPluginModel, 0);
  EXPECT_FALSE(plugins.isValidRunningAppWithBundleIdentifier("com.google.Chrome", "/opt/chrome", nullptr));
}

// Entries that start one program are applications of their own: each listed by its own
// name, running or installed, the user's own folder's too. A profile made for one of them
// (under the program, with its desktop file id) leaves the others offered, and the next is
// kept under its own desktop file; a profile of the program naming no entry of it counts
// for all of them.
TEST_F(ApplicationListTest, EntriesSharingAProgramAreEachAnApplicationWithAProfileOfItsOwn) {
  const std::string terminal = desktop.program("terminal");
  desktop.entry(desktop.systemApplications(), "org.example.Terminal", "Terminal", "terminal");
  desktop.entry(desktop.systemApplications(), "org.example.TerminalServer", "Terminal Server", "terminal");
  const auto own = desktop.entry(desktop.userApplications(), "org.example.Notes", "Notes", "terminal");
  EXPECT_EQ(rows(compute(kPlainModel, &agent).applications),
            (std::vector<std::string>{"101", "editor", "GIMP", "Notes", "Terminal", "Terminal Server", "108", "109", "110"}));
  desktop.run(400, terminal);
  EXPECT_EQ(rows(compute(kPlainModel, &agent).applications),
            (std::vector<std::string>{"101", "Notes", "Terminal", "Terminal Server", "107", "editor", "GIMP", "108", "109",
                                      "110"}));

  agent.profiles.push_back(plist::Dictionary{{"name", "Notes"}, {"bundleId", "org.example.Notes"}, {"path", terminal}});
  const auto lists = compute(kPlainModel, &agent);
  EXPECT_EQ(rows(lists.applications),
            (std::vector<std::string>{"101", "Terminal", "Terminal Server", "107", "editor", "GIMP", "108", "109", "110"}));
  AppSSApplication server;
  for (const AppSSListEntry& entry : *lists.applications)
    if (const auto* application = std::get_if<AppSSApplication>(&entry); application && application->name == "Terminal Server")
      server = *application;
  EXPECT_EQ(AppSSApplicationList::profilePathForApplication(lists.profiles, server), server.desktopFile);
  AppSSApplication notes;
  notes.path = terminal;
  notes.desktopFile = own.string();
  EXPECT_EQ(AppSSApplicationList::profilePathForApplication(std::nullopt, notes), terminal);

  agent.profiles.back().set("bundleId", "");
  EXPECT_EQ(rows(compute(kPlainModel, &agent).applications),
            (std::vector<std::string>{"101", "editor", "GIMP", "108", "109", "110"}));
}

// An entry's icon named for the theme is found in the data folders' hicolor theme (the
// user's folder first, in a folder the nearest size first) or their pixmaps, without the theme's index; a name that is a path or
// that no folder holds finds nothing.
TEST_F(ApplicationListTest, IconNamesAreFoundInTheDataFoldersOwnIcons) {
  namespace fs = std::filesystem;
  const fs::path user = desktop.root() / "home/.local/share", system = desktop.root() / "usr/share";
  const auto place = [](const fs::path& file) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "icon";
    return file;
  };
  const fs::path big = place(system / "icons/hicolor/256x256/apps/org.example.Notes.png");
  const fs::path near = place(system / "icons/hicolor/32x32/apps/org.example.Notes.png");
  const fs::path pixmap = place(system / "pixmaps/editor.xpm");
  AppSSApplicationDiscovery discovery(desktop.environment());
  EXPECT_EQ(discovery.iconFileNamed("org.example.Notes"), near);
  EXPECT_EQ(discovery.iconFileNamed("editor"), pixmap);
  fs::remove(near);
  EXPECT_EQ(discovery.iconFileNamed("org.example.Notes"), big);
  const fs::path own = place(user / "icons/hicolor/scalable/apps/org.example.Notes.svg");
  EXPECT_EQ(discovery.iconFileNamed("org.example.Notes"), own);
  EXPECT_EQ(discovery.iconFileNamed("../pixmaps/editor"), std::nullopt);
  EXPECT_EQ(discovery.iconFileNamed("gimp"), std::nullopt);
  EXPECT_EQ(discovery.iconFileNamed(""), std::nullopt);
}

// Two computations at once take turns on the list lock and give the same list.
TEST_F(ApplicationListTest, ComputationsOnTwoThreadsGiveTheSameList) {
  desktop.run(400, gimp);
  std::vector<std::string> first, second;
  std::thread other([&] {
    FakeAppSSAgent own;
    first = rows(compute(kPlainModel, &own).applications);
  });
  FakeAppSSAgent own;
  second = rows(compute(kPlainModel, &own).applications);
  other.join();
  EXPECT_EQ(first, second);
  EXPECT_EQ(first.size(), 7u);
}

}  // namespace
}  // namespace prefpane::testing
