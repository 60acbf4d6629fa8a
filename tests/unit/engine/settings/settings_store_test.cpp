/*
 * Checks that settings survive being written and read again, and that damaged or unwritable
 * storage costs the player nothing but a message. StoredSettings reads its storage when it is
 * built, answers from what it holds, and writes on a change, with either a file or a browser item
 * underneath. A test therefore builds a second StoredSettings to see what was really stored.
 * Messages are collected in Told, whose count matters as much as its text, because repeated
 * failures must be told once.
 */
#include "engine/settings/settings_store.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/fake_medium.h"
#include "tests/support/temp_folder.h"

namespace outpost::engine {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are on every platform, so they can be compared exactly. A
// file that can't be opened reads as an empty string.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The temporary stream closes at the end of the statement, so the bytes are written out before the
// next line runs. It replaces old content but doesn't create missing folders.
void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The callback from Report() holds this object's address, so a Told must be declared before the
// settings that use it and must not be moved.
struct Told {
  std::vector<std::string> lines;
  StoredSettings::Report Report() {
    return [this](const std::string& m) { lines.push_back(m); };
  }
};

TEST(SettingsStoreTest, FileKeepsFlagsAndNumbersAcrossRunsWithNothingLeftBeside) {
  testing::TempFolder folder;
  const fs::path path = folder / "data" / "settings.json";
  Told told;
  {
    // The inner scope ends the first run before the file is opened again, so the values checked
    // below can only come from disk. The data folder doesn't exist yet, so the first write has to
    // create it.
    SettingsFile file(path);
    StoredSettings settings(file, told.Report());
    EXPECT_TRUE(settings.GetFlag("sound", true));
    settings.SetFlag("sound", false);
    settings.SetNumber("volume", 0.3);
    settings.SetNumber("volume", std::nan(""));  // not kept: a file must read back
  }
  SettingsFile file(path);
  StoredSettings again(file, told.Report());
  EXPECT_FALSE(again.GetFlag("sound", true));
  // This is exact equality, so the number must be written with enough digits to read back as the
  // same double.
  EXPECT_EQ(again.GetNumber("volume", 1), 0.3);
  // A name read with the other type is the fallback, not a converted value.
  EXPECT_EQ(again.GetNumber("sound", 7), 7);
  // Silence also covers the first run, where the file was missing: that is a normal start and not
  // a problem to tell.
  EXPECT_TRUE(told.lines.empty());
  EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), fs::directory_iterator()), 1);
}

TEST(SettingsStoreTest, BrokenFileIsToldWithItsPlaceLeftAloneAndKeptAsideOnTheFirstChange) {
  struct Case {
    const char* text;
    const char* told;  // part of the message
    bool sound_after;  // what a good value beside a bad one still gives
  };
  const Case cases[] = {
      {"{\"sound\": fal", "settings.json:", true},
      {"[true]", "settings.json: expected an object, got an array", true},
      {"{\"sound\": false, \"volume\": \"loud\"}",
       "settings.json: /volume: expected true, false or a number, got a string", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    testing::TempFolder folder;
    const fs::path path = folder / "settings.json";
    WriteBytes(path, c.text);
    // With the first name for a kept copy already taken, the broken file has to go to the next
    // free one, broken-2, and leave the older copy alone.
    WriteBytes(folder / "settings.json.broken", "an older copy");
    SettingsFile file(path);
    Told told;
    StoredSettings settings(file, told.Report());
    // Stops the test if there is no message, since the lines below index the first one.
    ASSERT_EQ(told.lines.size(), 1u);
    EXPECT_NE(told.lines[0].find(c.told), std::string::npos) << told.lines[0];
    EXPECT_NE(told.lines[0].find("defaults"), std::string::npos) << told.lines[0];
    EXPECT_EQ(settings.GetFlag("sound", true), c.sound_after);
    // The bad value is dropped and not converted, so the caller's fallback is returned in all
    // three cases, even where sound was read.
    EXPECT_EQ(settings.GetNumber("volume", 0.5), 0.5);
    EXPECT_EQ(ReadBytes(path), c.text);  // reading takes nothing away

    // The first change moves the broken text aside before writing, since otherwise the new file
    // would destroy the only copy of it.
    settings.SetNumber("volume", 0.25);
    EXPECT_EQ(ReadBytes(folder / "settings.json.broken"), "an older copy");
    EXPECT_EQ(ReadBytes(folder / "settings.json.broken-2"), c.text);
    std::vector<Problem> problems;
    const SettingValues written = DecodeSettings(ReadBytes(path), "", problems);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(written.at("volume"), SettingValue(0.25));
    settings.SetNumber("volume", 0.5);  // kept aside once, not at every change
    EXPECT_FALSE(fs::exists(folder / "settings.json.broken-3"));
  }
}

TEST(SettingsStoreTest, UnreadableFileAndUnwritableFolderAreToldOnceAndTheGamePlaysOn) {
  testing::TempFolder folder;
  {
    // Something that is not a file where the settings go: moved aside, not removed.
    const fs::path path = folder / "settings.json";
    // The folder has something in it, so finding that file again under the new name proves the
    // whole folder was moved.
    fs::create_directory(path);
    WriteBytes(path / "inside", "kept");
    SettingsFile file(path);
    Told told;
    StoredSettings settings(file, told.Report());
    ASSERT_EQ(told.lines.size(), 1u);
    EXPECT_NE(told.lines[0].find("not a regular file"), std::string::npos) << told.lines[0];
    settings.SetFlag("sound", false);
    EXPECT_EQ(ReadBytes(folder / "settings.json.broken" / "inside"), "kept");
    EXPECT_TRUE(fs::is_regular_file(path));
  }
  {
    // A file where the folder should be fails every write, whoever runs the test.
    WriteBytes(folder / "not-a-folder", "");
    SettingsFile file(folder / "not-a-folder" / "settings.json");
    Told told;
    StoredSettings settings(file, told.Report());
    settings.SetFlag("sound", false);
    settings.SetNumber("volume", 0.1);
    // One message for two failed writes, and none from loading. The values set are still held in
    // memory, so the getters below return them for the rest of the run.
    ASSERT_EQ(told.lines.size(), 1u);
    EXPECT_NE(told.lines[0].find("cannot write the settings"), std::string::npos);
    EXPECT_FALSE(settings.GetFlag("sound", true));
    EXPECT_EQ(settings.GetNumber("volume", 1), 0.1);
  }
}

TEST(SettingsStoreTest, BrowserItemIsKeptAsideBeforeItIsWrittenOver) {
  testing::FakeMedium medium;
  // The text is cut off before its closing brace, so it can't be parsed and nothing in it is used.
  medium.items["outpost.settings"] = "{\"sound\": 3";
  SettingsItem item(medium, "outpost.settings");
  Told told;
  StoredSettings settings(item, told.Report());
  ASSERT_EQ(told.lines.size(), 1u);
  EXPECT_NE(told.lines[0].find("outpost.settings:"), std::string::npos) << told.lines[0];
  settings.SetFlag("sound", false);
  EXPECT_EQ(medium.items["outpost.settings.broken"], "{\"sound\": 3");

  // Both changes below fail to be stored. With the message from loading and the one from keeping
  // the old text aside, the run of failures adds a third.
  medium.full = true;
  settings.SetFlag("sound", true);
  settings.SetFlag("sound", false);
  EXPECT_EQ(told.lines.size(), 3u);  // the keeping aside, then one failure for the run of them
  medium.full = false;
  // Both settings share one item, so this write must carry sound along with volume. The new
  // StoredSettings then reads both from the medium.
  settings.SetNumber("volume", 0.75);
  StoredSettings again(item, told.Report());
  EXPECT_FALSE(again.GetFlag("sound", true));
  EXPECT_EQ(again.GetNumber("volume", 1), 0.75);
}

}  // namespace
}  // namespace outpost::engine
