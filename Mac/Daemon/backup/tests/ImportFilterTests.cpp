// The restore import filter: how a downloaded record's profiles, assignments and plug-ins are
// fitted to this computer, and when its answer comes.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <optional>
#include <string>
#include <vector>

#include "Mac/Daemon/backup/tests/ImportFilterRig.h"

namespace agent::testing {
namespace {

// A filter started on its records, and the answers it gave.
struct FilterRun {
  std::unique_ptr<QBSSOImportFilter> filter;
  // Shared with the callback, so answers that come after runFilter has returned still land in the
  // list the test reads.
  std::shared_ptr<std::vector<bool>> given = std::make_shared<std::vector<bool>>();
  // Tells an answer given during the start from one that came later through the loop.
  bool answeredBeforeReturn = false;
  std::vector<bool> answers() const { return *given; }
};

FilterRun runFilter(ImportFilterRig& rig, const plist::Dictionary& local, const plist::Dictionary& remote) {
  FilterRun run;
  run.filter = rig.filter(local, remote);
  // Captures the shared list and not `run`, which is a local that is handed back to the caller.
  run.filter->importSettingsWithBlock([given = run.given](bool ok) { given->push_back(ok); });
  run.answeredBeforeReturn = !run.given->empty();
  return run;
}

TEST(ImportFilter, ProfilesEnabledWhenEitherSideHasThem) {
  struct Case {
    // An empty optional leaves the key out of that record, which is not the same input as a stored
    // false.
    std::optional<bool> remote, local;
    bool result;
  };
  for (const Case& c : {Case{false, true, true}, Case{true, false, true}, Case{false, false, false},
                        Case{std::nullopt, std::nullopt, false}, Case{std::nullopt, true, true}}) {
    ImportFilterRig rig;
    plist::Dictionary remote, local;
    if (c.remote) remote.set("profilesEnabled", *c.remote);
    if (c.local) local.set("profilesEnabled", *c.local);
    FilterRun run = runFilter(rig, local, remote);
    // The fallback is the opposite of the expected value, so a key missing from the result fails
    // the check: with false expected, the fallback is true.
    EXPECT_EQ(run.filter->filteredDictionary().getBool("profilesEnabled", !c.result), c.result);
    EXPECT_EQ(run.answers(), std::vector<bool>{true});
  }
}

TEST(ImportFilter, NoFilterWithoutRemoteSettings) {
  ImportFilterRig rig;
  // An absent remote record gives no filter at all, unlike an empty one, which the test above runs
  // through to an answer of true.
  EXPECT_EQ(QBSSOImportFilter::newSsoImportFilterWithLocalSettings({}, std::nullopt, rig.device, "R", rig.services),
            nullptr);
}

TEST(ImportFilter, ResolvesProfilesAgainstTheApplicationsInstalledHere) {
  struct Case {
    const char* what;
    std::string bundleId;
    std::vector<std::pair<std::string, std::string>> installed;  // bundle id, name
    // False puts the installed application outside the system volumes, although its desktop entry
    // still exists.
    bool systemVolume;
    std::optional<std::string> movedTo;  // bundle id of the entry it moved to; none: missing
    std::string name;
  };
  // The two release cases ask for CC11 while only CC13 or only CC12 is installed, so an exact
  // match on the bundle id finds nothing and the lookup has to go on to a later release.
  const std::vector<Case> cases{
      {"found elsewhere on the system's file system", "org.example.Sketcher", {{"org.example.Sketcher", "Sketcher Pro"}},
       true, "org.example.Sketcher", "Sketcher Pro"},
      {"found on another file system", "org.example.Sketcher", {{"org.example.Sketcher", "Sketcher Pro"}}, false,
       std::nullopt, ""},
      {"not installed", "org.example.Sketcher", {}, true, std::nullopt, ""},
      {"an older release resolves to the newest installed", "com.adobe.PremierePro.CC11",
       {{"com.adobe.PremierePro.CC13", "Premiere Pro"}}, true, "com.adobe.PremierePro.CC13", "Premiere Pro"},
      {"the next release when it is the newest", "com.adobe.PremierePro.CC11",
       {{"com.adobe.PremierePro.CC12", "Premiere Pro 12"}}, true, "com.adobe.PremierePro.CC12", "Premiere Pro 12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ImportFilterRig rig;
    for (const auto& [id, name] : c.installed) rig.install(id, name);
    // Must come before runFilter, which hands `services` to the new filter. The rig's folder does
    // not lie under /proc, so its entries no longer count as being on a system volume.
    if (!c.systemVolume) rig.services.systemVolumes = {"/proc"};
    // No file exists at this path, so the profile can only be placed by its bundle id.
    const std::string oldPath = rig.gone("old-" + c.bundleId);
    // The record says "Old name", so a result with the installed name shows that the name was
    // taken from the desktop entry.
    FilterRun run = runFilter(rig, {}, withProfiles({{oldPath, profile(c.bundleId, "Old name")}}));
    const plist::Dictionary* profiles = profilesOf(run.filter->filteredDictionary());
    ASSERT_NE(profiles, nullptr);
    // The old path goes in both outcomes: the profile is either moved to a new key or listed as
    // missing.
    EXPECT_FALSE(profiles->contains(oldPath));
    const plist::Dictionary* missing = run.filter->explanationDictionary().getDict(SSOMissingProfilesKey);
    // The list of missing profiles has to exist even when it is empty.
    ASSERT_NE(missing, nullptr);
    if (c.movedTo) {
      const std::string newPath = (rig.folder / ("share/applications/" + *c.movedTo + ".desktop")).string();
      const plist::Dictionary* moved = profiles->getDict(newPath);
      ASSERT_NE(moved, nullptr) << ::testing::PrintToString(profiles->keys());
      EXPECT_EQ(moved->getString("name"), c.name);
      EXPECT_EQ(moved->getString("bundleId"), *c.movedTo);
      EXPECT_TRUE(moved->getDict("settings"));
      EXPECT_TRUE(missing->empty());
    } else {
      EXPECT_TRUE(profiles->empty());
      const plist::Dictionary* listed = missing->getDict(oldPath);
      ASSERT_NE(listed, nullptr);
      EXPECT_EQ(listed->getString("bundleId"), c.bundleId);
      // The entry says which application is missing but leaves out the profile's settings.
      EXPECT_FALSE(listed->contains("settings"));
    }
    // A missing profile does not fail the import; it is only reported through the explanation
    // dictionary.
    EXPECT_EQ(run.answers(), std::vector<bool>{true});
  }
}

// Covers which keys under assignmentData reach importAction, in the control preferences as well as
// inside a profile, and what happens to the data when the action returns nothing.
TEST(ImportFilter, TaskClassesAdaptAssignmentsButOnlyUnderHexadecimalTaskKeys) {
  ImportFilterRig rig;
  std::vector<std::int32_t> asked;
  rig.services.importAction = [&asked](std::int32_t task, const plist::Value&) -> plist::Value {
    asked.push_back(task);
    // Task 0x5A gets an empty value back, and its data is expected to stay as it was in the
    // record.
    if (task != 0x25F) return {};
    return plist::Dictionary{{"name", "openApplication"}, {"path", "/usr/share/applications/here.desktop"}};
  };
  const plist::Dictionary open{{"name", "openApplication"}, {"path", "/elsewhere/there.desktop"}};
  // Installed at the very path the record uses, so the profile keeps its key and can be looked up
  // by it below.
  const std::string present = rig.install("org.example.Present", "Present");
  plist::Dictionary remote = withProfiles(
      {{present, profile("org.example.Present", "Present",
                         {{"assignments", plist::Array{plist::Dictionary{{"assignmentData", plist::Dictionary{{"0x25f", open}}}}}}})}});
  // Four keys for one control: "0x25F" and "0x5a" are hexadecimal numbers, "0x" has no digits and
  // "zz" has no prefix. The last two must be passed over without asking the action.
  remote.set("controlIDPreferences",
             plist::Dictionary{{"0x50", plist::Dictionary{{"assignmentData", plist::Dictionary{{"0x25F", open},
                                                                                              {"0x", open},
                                                                                              {"zz", open},
                                                                                              {"0x5a", open}}}}}});
  remote.set("unitIdSettings", plist::Dictionary{{"1", plist::Dictionary{}}});
  FilterRun run = runFilter(rig, {}, remote);
  const plist::Dictionary& result = run.filter->filteredDictionary();
  // Per-unit settings in a downloaded record do not come through the filter, even for unit 1, the
  // rig's own unit.
  EXPECT_FALSE(result.contains("unitIdSettings"));
  const plist::Dictionary* tasks = result.getDict("controlIDPreferences")->getDict("0x50")->getDict("assignmentData");
  EXPECT_EQ(tasks->getDict("0x25F")->getString("path"), "/usr/share/applications/here.desktop");
  EXPECT_EQ(*tasks->getDict("0x"), open);
  EXPECT_EQ(*tasks->getDict("zz"), open);
  EXPECT_EQ(*tasks->getDict("0x5a"), open);
  const plist::Value& inProfile =
      profilesOf(result)->getDict(present)->getDict("settings")->getArray("assignments")->at(0);
  EXPECT_EQ(inProfile.asDict()->getDict("assignmentData")->getDict("0x25f")->getString("path"),
            "/usr/share/applications/here.desktop");
  // The order in which the filter visits the assignments is not part of the test, so the tasks are
  // sorted first.
  std::sort(asked.begin(), asked.end());
  // 0x25F appears twice, once for the control and once for the profile, where the key is written
  // "0x25f". Both spellings give the same task, and each keeps its own spelling in the result.
  EXPECT_EQ(asked, (std::vector<std::int32_t>{0x5A, 0x25F, 0x25F}));
}

TEST(ImportFilter, OpenApplicationAssignmentsFindTheApplicationInstalledHere) {
  ImportFilterRig rig;
  // This test leaves the rig's importAction in place, so the built-in registry does the work. That
  // call receives only the registry, the task and the data, not the rig's data directories; the
  // environment variables below lead to the same folder.
  const std::string installed = rig.install("org.example.Present", "Present");
  ::setenv("XDG_DATA_HOME", (rig.folder / "share").c_str(), 1);
  ::setenv("XDG_DATA_DIRS", (rig.folder / "none").c_str(), 1);
  // The path points to a missing file whose name still carries the bundle id, and that name is
  // what ties it to the installed entry.
  const plist::Dictionary moved{{"name", "openApplication"}, {"path", rig.gone("org.example.Present")}};
  plist::Dictionary remote;
  remote.set("controlIDPreferences",
             plist::Dictionary{{"0x50", plist::Dictionary{{"assignmentData", plist::Dictionary{{"0x25f", moved}}}}}});
  FilterRun run = runFilter(rig, {}, remote);
  const plist::Dictionary* data = run.filter->filteredDictionary()
                                      .getDict("controlIDPreferences")
                                      ->getDict("0x50")
                                      ->getDict("assignmentData")
                                      ->getDict("0x25f");
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->getString("path"), installed);
  // Only the path is replaced; the rest of the assignment has to survive.
  EXPECT_EQ(data->getString("name"), "openApplication");
}

TEST(ImportFilter, KeepsLocalOnlyProfilesWithWhatDiffersFromTheRestoredSettings) {
  ImportFilterRig rig;
  const std::string restoredApp = rig.install("org.example.Restored", "Restored");
  const std::string localApp = rig.install("org.example.LocalOnly", "Local only");
  const std::string sameApp = rig.install("org.example.Both", "Both");
  plist::Dictionary remote = withProfiles({{restoredApp, profile("org.example.Restored", "Restored")},
                                           {sameApp, profile("org.example.Both", "Both from the backup")}});
  remote.set("scrollSpeed", 4);
  // The second local profile has the bundle id of a restored one but another path, so the two can
  // only be recognised as the same application by the id.
  plist::Dictionary local = withProfiles({{localApp, profile("org.example.LocalOnly", "Local only")},
                                          {sameApp + ".old", profile("org.example.Both", "Both here")}});
  local.set("pointerSpeed", 9);
  local.set("scrollSpeed", 4);
  FilterRun run = runFilter(rig, local, remote);
  const plist::Dictionary* profiles = profilesOf(run.filter->filteredDictionary());
  ASSERT_NE(profiles, nullptr);
  // Three remain: the two from the record and the one that only this computer has. The local copy
  // under the ".old" path is dropped in favour of the restored one.
  EXPECT_EQ(profiles->size(), 3u);
  EXPECT_EQ(profiles->getDict(sameApp)->getString("name"), "Both from the backup");
  EXPECT_FALSE(profiles->contains(sameApp + ".old"));
  const plist::Dictionary* kept = profiles->getDict(localApp);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->getString("name"), "Local only");
  // The local pointerSpeed of 9 is expected over the profile's own 3. scrollSpeed is 4 on both
  // sides, so it does not differ from the restored settings and is left out.
  EXPECT_EQ(*kept->getDict("settings"), (plist::Dictionary{{"pointerSpeed", 9}}));
}

// Members are destroyed in reverse order, so the filter in `run` goes before the rig it was made
// from.
struct PluginRun {
  ImportFilterRig rig;
  std::string first, second, third;
  FilterRun run;

  // Three profiles: two of one installable plug-in, one of another.
  explicit PluginRun(bool twoPlugins = true) {
    // The model has to be set before the filter starts; with the rig's default no plug-in would be
    // asked for.
    rig.device.model = 0x6B350;
    first = rig.install("org.example.Edit", "Edit");
    second = rig.install("org.example.Grade", "Grade");
    third = rig.install("org.example.Mix", "Mix");
    rig.pluginsByApplication = {{first, kInstallableGuid}, {second, kInstallableGuid},
                                {third, twoPlugins ? kSecondInstallableGuid : kNativeGuid}};
    // The local side is empty, so every profile found in the result comes from the record.
    run = runFilter(rig, {}, withProfiles({{first, profile("org.example.Edit", "Edit")},
                                           {second, profile("org.example.Grade", "Grade")},
                                           {third, profile("org.example.Mix", "Mix")}}));
  }
  const plist::Dictionary* profiles() { return profilesOf(run.filter->filteredDictionary()); }
};

TEST(ImportFilter, AsksForEachInstallablePluginOnceWithItsExtraTime) {
  PluginRun p;
  // The run stays open while the installer owes its replies.
  EXPECT_TRUE(p.run.answers().empty());
  ASSERT_EQ(p.rig.installer.requests.size(), 1u);
  EXPECT_EQ(p.rig.installer.names, std::vector<std::string>{kPluginInstallNotificationImport});
  // Three profiles but two entries: the plug-in shared by the first two applications is asked for
  // once.
  EXPECT_EQ(plist::Value(p.rig.installer.requests[0]),
            plist::Value(plist::Array{plist::Dictionary{{"pluginGUID", kInstallableGuid}, {"whitelisted", true}},
                                      plist::Dictionary{{"pluginGUID", kSecondInstallableGuid}, {"whitelisted", true}}}));
  const auto notices = p.rig.extraTimeNotices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].userInfo.getString("reason"), "extraTime");
  EXPECT_EQ(notices[0].userInfo.getString("request"), "REQ-7");
  // 30 seconds for each plug-in asked for: two give 60.
  EXPECT_EQ(notices[0].userInfo.getDict("payload")->getInteger("amount"), 60);
  // All three profiles are set aside until the reply for their plug-in arrives.
  EXPECT_TRUE(p.profiles()->empty());
}

TEST(ImportFilter, OnePluginOfTwoProfilesAsksForThirtySecondsAndNativePluginsStay) {
  PluginRun p(false);
  ASSERT_EQ(p.rig.installer.requests.size(), 1u);
  // Two profiles with the same plug-in make one entry, and so one share of 30 seconds below.
  EXPECT_EQ(p.rig.installer.requests[0].size(), 1u);
  EXPECT_EQ(p.rig.extraTimeNotices().at(0).userInfo.getDict("payload")->getInteger("amount"), 30);
  // A profile with a native plug-in does not wait for the installer; it is already in the result
  // while the other two are held back.
  EXPECT_TRUE(p.profiles()->contains(p.third));
  const plist::Dictionary* native = p.run.filter->explanationDictionary().getDict(SSOImportedNativeProfilesKey);
  ASSERT_NE(native, nullptr);
  EXPECT_EQ(native->getDict(p.third)->getString("pluginGUID"), kNativeGuid);
  // The list tells which plug-in belongs to the profile; its settings are found only in the
  // filtered dictionary.
  EXPECT_FALSE(native->getDict(p.third)->contains("settings"));
}

TEST(ImportFilter, InstallerAnswersDecideTheAnswer) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::int64_t>> answers;  // guid, result
    // Two plug-ins give 60 seconds, so the run must still be open at 59 and must have failed at
    // 60.
    double secondsLater;  // on the loop's clock, after the answers
    std::vector<bool> result;
    // firstRestored stands for both profiles of the shared plug-in, which have to come back
    // together.
    bool firstRestored, thirdRestored;
  };
  // In the stray case four replies arrive but only one awaited plug-in is among them, so counting
  // replies instead of plug-ins would end the run too early. After a failure or a timeout the
  // answer is false, yet profiles whose plug-in was installed stay in the result.
  const std::vector<Case> cases{
      {"both installed", {{kInstallableGuid, 0}, {kSecondInstallableGuid, 0}}, 0, {true}, true, true},
      {"a success, then a failure", {{kInstallableGuid, 0}, {kSecondInstallableGuid, 3}}, 0, {false}, true, false},
      {"a success only: no answer yet", {{kInstallableGuid, 0}}, 0, {}, true, false},
      {"stray and repeated answers do not count",
       {{kInstallableGuid, 0}, {kNativeGuid, 0}, {kInstallableGuid, 0}, {"", 0}}, 0, {}, true, false},
      {"a missing answer fails after the time given", {{kInstallableGuid, 0}}, 60, {false}, true, false},
      {"nothing before the time given", {{kInstallableGuid, 0}}, 59, {}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PluginRun p;
    // Each reply is worked off before the next is posted, so the order in the table is the order
    // the filter sees.
    for (const auto& [guid, result] : c.answers) p.rig.answer(guid, result);
    p.rig.loop.advance(std::chrono::duration_cast<runloop::Duration>(std::chrono::duration<double>(c.secondsLater)));
    EXPECT_EQ(p.run.answers(), c.result);
    EXPECT_EQ(p.profiles()->contains(p.first) && p.profiles()->contains(p.second), c.firstRestored);
    EXPECT_EQ(p.profiles()->contains(p.third), c.thirdRestored);
    const bool answered = !c.result.empty();
    // The plug-in manager is started once when the filter answers, on success, failure and timeout
    // alike, and not while it still waits.
    EXPECT_EQ(p.rig.installer.starts, answered ? 1 : 0);
    // Later answers change nothing once the filter has answered.
    p.rig.answer(kSecondInstallableGuid, 0);
    // Checked only for finished runs: in an open one the reply just posted is the missing second
    // one and may rightly bring the answer.
    if (answered) {
      EXPECT_EQ(p.run.answers(), c.result);
    }
  }
}

// Uses the rig's default model. The application has an installable plug-in in the map, but the
// model decides that nothing is asked for and the profile goes straight into the result.
TEST(ImportFilter, ModelsWithoutPluginsSetNothingAside) {
  ImportFilterRig rig;
  const std::string app = rig.install("org.example.Edit", "Edit");
  rig.pluginsByApplication = {{app, kInstallableGuid}};
  FilterRun run = runFilter(rig, {}, withProfiles({{app, profile("org.example.Edit", "Edit")}}));
  // With nothing to wait for, the callback runs inside importSettingsWithBlock, so callers must
  // have everything it uses ready before they start the filter.
  EXPECT_TRUE(run.answeredBeforeReturn);
  EXPECT_EQ(run.answers(), std::vector<bool>{true});
  EXPECT_TRUE(rig.installer.requests.empty());
  EXPECT_TRUE(profilesOf(run.filter->filteredDictionary())->contains(app));
}

}  // namespace
}  // namespace agent::testing
