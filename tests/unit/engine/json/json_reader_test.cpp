// Input a user can break: every game JSON file (a scene, its parts, the ad settings) goes
// through one reader, which refuses what it cannot take with the file, the place and the fault,
// and never crashes, hangs or reads without end.
#include "engine/json/json_reader.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apps/sim/runner.h"
#include "engine/ads/ad_settings.h"
#include "engine/registry.h"
#include "engine/scene_loader.h"
#include "tests/support/temp_folder.h"

namespace outpost::engine {
namespace {

namespace fs = std::filesystem;

// Builds the text by repetition, so 100,000 levels need no recursion here. Nested(2, "[", "", "]")
// gives [[]].
std::string Nested(std::size_t depth, std::string_view open, std::string_view inner,
                   std::string_view close) {
  std::string out;
  for (std::size_t i = 0; i < depth; ++i) out += open;
  out += inner;
  for (std::size_t i = 0; i < depth; ++i) out += close;
  return out;
}

std::string Repeat(std::string_view s, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += s;
  return out;
}

/// Templates T0 ... T(n-1), each an instance of the next, the last a plain object.
std::string TemplateChain(std::size_t n) {
  // Needs n of at least 1. The loop writes all but the last template, each followed by a comma,
  // and the last is added without one so that the JSON stays valid. For n = 2, T0 uses T1 and T1
  // is an empty object.
  std::string out = R"({ "objects": [ { "use": "T0" } ], "templates": {)";
  for (std::size_t i = 0; i + 1 < n; ++i) {
    out += "\"T" + std::to_string(i) + "\": { \"object\": { \"use\": \"T" + std::to_string(i + 1) +
           "\" } }, ";
  }
  return out + "\"T" + std::to_string(n - 1) + "\": { \"object\": {} } } }";
}

// Which file holds the bad text, and so which loader meets it: the scene itself, a part the scene
// includes, or the ad settings.
enum class Where { kScene, kPart, kAds };

struct Refused {
  const char* what;
  Where where;
  std::string text;
  std::vector<std::string> problems;  // as printed, the folder left out
};

class RefusedInputTest : public ::testing::Test {
 protected:
  // Opening a file for writing does not create its folder, so parts must exist before a case
  // writes part.json.
  void SetUp() override { fs::create_directories(dir_ / "parts"); }

  /// Loads the file the case writes (a part through a scene that includes it) and returns
  /// the problems with the folder left out.
  std::vector<std::string> Load(Where where) {
    std::vector<Problem> problems;
    // The ad settings have a loader of their own. The two other kinds both start at scene.json,
    // since a part is reached only through the scene that includes it.
    if (where == Where::kAds) {
      problems = LoadAdConfig(dir_ / "ads.json", nullptr).problems;
    } else {
      Registry registry;
      problems = LoadScene(dir_ / "scene.json", registry).problems;
    }
    std::vector<std::string> out;
    for (const Problem& p : problems) {
      std::string s = p.ToString();
      const std::string folder = dir_.string() + "/";
      // Takes out every mention of the folder, as one message may name more than one path. Each
      // pass shortens the string, so the loop ends.
      for (std::size_t at; (at = s.find(folder)) != std::string::npos;) s.erase(at, folder.size());
      out.push_back(s);
    }
    return out;
  }
  void Write(Where where, const std::string& text) {
    const char* kIncluding = R"({ "objects": [ { "include": "parts/part.json" } ] })";
    // The scene is rewritten for every case, so nothing is left over from the case before. Each
    // stream is a temporary that closes at the end of its statement, so the text is on disk before
    // Load runs.
    std::ofstream(dir_ / "scene.json") << (where == Where::kPart ? kIncluding : text);
    if (where == Where::kPart) std::ofstream(dir_ / "parts" / "part.json") << text;
    if (where == Where::kAds) std::ofstream(dir_ / "ads.json") << text;
  }

  // Must stay above dir_, which is initialised from it; members are initialised in the order they
  // are declared.
  testing::TempFolder folder_{"outpost-input"};
  const fs::path dir_ = folder_.path();
};

TEST_F(RefusedInputTest, EachBadFileIsRefusedWithItsPlace) {
  const std::string kRange = "is out of range (the largest is about 1.8e308)";
  const std::string kDeep = "nested more than 100 deep";
  const std::string kNested =
      "objects are nested more than 50 deep (template instances and "
      "parts count too)";
  std::string chain_place = "/objects/0";
  // A template instance adds its own place to the path. The chain in the case is 60 long, but the
  // path ends at T49, where the limit of 50 is passed; T50 to T59 are not reached.
  for (int i = 0; i < 50; ++i) {
    chain_place +=
        " (template T" + std::to_string(i) + ": /templates/T" + std::to_string(i) + "/object)";
  }
  // Columns count from 1 and point at the first character of the fault. In the deep objects case
  // the outer object is level 1 and each repeat adds a list and an object, so level 101 is the
  // brace of the 50th repeat. With 13 characters before the repeats and 16 in each, that is 13 +
  // 49 * 16 + 3 = 800.
  const Refused cases[] = {
      // numbers beyond a double
      {"1e400 in a scene",
       Where::kScene,
       R"({ "objects": [], "canvas": { "width": 1e400 } })",
       {"scene.json: /canvas/width: line 1, column 39: the number 1e400 " + kRange}},
      {"-1e400 in a part",
       Where::kPart,
       "{ \"objects\": [\n  { \"rect\": [0, -1e400, 1, 1] } ] }",
       {"parts/part.json: /objects/0/rect/1: line 2, column 17: the number -1e400 " + kRange}},
      {"1e400 in the ad settings",
       Where::kAds,
       R"({ "app_key": "00ff00ff0", "rewarded": { "seconds": 1e400 } })",
       {"ads.json: /rewarded/seconds: line 1, column 52: the number 1e400 " + kRange}},
      {"a whole number past 64 bits is a double, and fine until it is past a double too",
       Where::kScene,
       "{ \"objects\": [], \"x\": 1" + Repeat("0", 400) + " }",
       {"scene.json: /x: line 1, column 23: the number 1" + Repeat("0", 400) + " " + kRange}},
      // nesting, refused while parsing, before anything recursive sees it
      {"objects 10,000 deep",
       Where::kScene,
       R"({ "objects": )" + Nested(10000, R"([ { "children": )", "[]", "} ]") + " }",
       {"scene.json: /objects/0" + Repeat("/children/0", 49) + ": line 1, column 800: " + kDeep}},
      {"a value 100,000 deep in a part",
       Where::kPart,
       R"({ "objects": [ { "scale": )" + Nested(100000, "[", "", "]") + " } ] }",
       {"parts/part.json: /objects/0/scale" + Repeat("/0", 97) + ": line 1, column 124: " + kDeep}},
      {"a value 100,000 deep in the ad settings",
       Where::kAds,
       R"({ "app_key": )" + Nested(100000, "[", "", "]") + " }",
       {"ads.json: /app_key" + Repeat("/0", 99) + ": line 1, column 113: " + kDeep}},
      {"templates that stand for each other 60 deep",
       Where::kScene,
       TemplateChain(60),
       {"scene.json: " + chain_place + ": " + kNested}},
      // keys written twice
      {"a key twice at the top",
       Where::kScene,
       "{ \"objects\": [],\n  \"objects\": [] }",
       {"scene.json: /objects: key \"objects\" is written twice in one object: at line 1, "
        "column 3 and at line 2, column 3"}},
      {"a key twice inside a part, after a key with a quote in it",
       Where::kPart,
       R"({ "objects": [ { "name": "A", "na\"me": 1, "name": "B" } ] })",
       {"parts/part.json: /objects/0/name: key \"name\" is written twice in one object: at line "
        "1, column 18 and at line 1, column 44"}},
      {"every repeated key at once, in a large object",
       Where::kAds,
       "{ \"app_key\": \"00ff00ff0\", " +
           [] {
             // The filler fixes the columns expected below. 26 characters come before it, k0 to k9
             // take 9 each and k10 to k19 take 10 each, so the first k3 is at 26 + 27 + 1 = 54 and
             // the second at 26 + 190 + 1 = 217.
             std::string keys;
             for (int i = 0; i < 20; ++i) keys += "\"k" + std::to_string(i) + "\": 0, ";
             return keys;
           }() +
           "\"k3\": 1, \"app_key\": \"00ff00ff1\" }",
       {"ads.json: /k3: key \"k3\" is written twice in one object: at line 1, column 54 and at "
        "line 1, column 217",
        "ads.json: /app_key: key \"app_key\" is written twice in one object: at line 1, column 3 "
        "and at line 1, column 226"}},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.what);
    Write(c.where, c.text);
    // The whole list is compared, so a second message about the same fault fails the case as well
    // as a wrong place does.
    EXPECT_EQ(Load(c.where), c.problems);
  }
}

TEST_F(RefusedInputTest, OnlyARegularFileOfAtMost16MegabytesIsRead) {
  const std::string including = R"({ "objects": [ { "include": "parts/part.json" } ] })";
  const fs::path part = dir_ / "parts" / "part.json";
  const std::string kRefusedPart =
      "scene.json: /objects/0/include: cannot read the part "
      "parts/part.json: ";
  // make puts the odd file at the path it is given, so one case can be tried in three places; why
  // is the end that the three messages share.
  struct FileCase {
    const char* what;
    std::function<void(const fs::path&)> make;
    std::string why;
  };
  // The kind of file has to be settled before any reading: opening a pipe that has no writer would
  // block, and /dev/zero never comes to an end.
  const FileCase cases[] = {
      {"a named pipe", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
       "not a regular file"},
      {"an endless device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
       "not a regular file"},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }, "not a regular file"},
      {"a file past 16 MB",
       [](const fs::path& p) {
         std::ofstream(p) << "{}";
         // 16 << 20 is 16,777,216 bytes, so this is the smallest size that is refused. Growing the
         // file this way fills it with zero bytes.
         fs::resize_file(p, (std::uintmax_t{16} << 20) + 1);
       },
       "larger than 16 MB"},
      {"nothing there", [](const fs::path&) {}, "no such file"},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.what);
    // As a part, as the scene itself, and as the ad settings.
    std::ofstream(dir_ / "scene.json") << including;
    c.make(part);
    EXPECT_EQ(Load(Where::kScene), std::vector<std::string>{kRefusedPart + c.why});
    // remove_all takes a folder as well as a file, does not mind when nothing is there, and
    // removes a symlink itself rather than what it points to.
    fs::remove_all(part);

    // The path must be free first, as a pipe, a link or a folder cannot be made over the scene
    // written above.
    fs::remove(dir_ / "scene.json");
    c.make(dir_ / "scene.json");
    // The scene has nothing that includes it, so its message carries the bare reason, while a
    // part's is placed at the include that names it.
    EXPECT_EQ(Load(Where::kScene), std::vector<std::string>{"scene.json: " + c.why});
    fs::remove_all(dir_ / "scene.json");

    c.make(dir_ / "ads.json");
    EXPECT_EQ(Load(Where::kAds),
              std::vector<std::string>{"ads.json: cannot read the ad settings: " + c.why});
    fs::remove_all(dir_ / "ads.json");
  }
  // 16 MB itself is read.
  std::ofstream(part) << R"({ "objects": [] })";
  // The JSON text is 17 characters long, so the first NUL is at column 18. That the parser
  // complains there, and not the reader about the size, shows that the file was let through.
  fs::resize_file(part, std::uintmax_t{16} << 20);  // the rest is NUL bytes: not JSON
  std::ofstream(dir_ / "scene.json") << including;
  const std::vector<std::string> problems = Load(Where::kScene);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0], "parts/part.json: not valid JSON: line 1, column 18: a NUL byte");
}

TEST(JsonReaderTest, SoundFilesReadAsTheLibraryReadsThem) {
  const fs::path assets = fs::path(OUTPOST_SOURCE_DIR) / "assets";
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(assets)) {
    if (entry.path().extension() != ".json") continue;
    SCOPED_TRACE(entry.path().string());
    std::string why;
    auto text = json::ReadFile(entry.path(), why);
    ASSERT_TRUE(text) << why;
    std::vector<Problem> problems;
    auto parsed = json::Parse(*text, "f", problems);
    ASSERT_TRUE(parsed) << (problems.empty() ? "" : problems[0].ToString());
    // The reference parse runs with no callback, with exceptions on and with comments skipped, so
    // both sides accept the same commented files.
    EXPECT_EQ(*parsed, json::Json::parse(*text, nullptr, true, true));
    ++files;
  }
  // Without this a wrong folder, or one with no JSON in it, would pass with nothing compared.
  EXPECT_GE(files, 10);
  // Every kind of value, escapes and comments, the same way.
  const std::string mixed = R"(/* c */ {"a": [1, -2, 3.5, 1e300, 18446744073709551615, true,
      false, null, "x\"\\\u00e9", {}, []], "b/~": {"c": {"d": [[{}]]}}} // end)";
  std::vector<Problem> problems;
  auto parsed = json::Parse(mixed, "f", problems);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(*parsed, json::Json::parse(mixed, nullptr, true, true));
  // The list still holds nothing from the sound text above, which the count of one also proves.
  // The input is 5 characters long, so its end is reported at column 6.
  EXPECT_EQ(json::Parse("[1, 2", "f", problems), std::nullopt);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].ToString(),
            "f: not valid JSON: line 1, column 6: syntax error while parsing array - unexpected "
            "end of input; expected ']'");
}

// The game itself, not only the loader: a broken part stops outpost-sim with exit 2 and the
// message, where it used to abort.
TEST_F(RefusedInputTest, TheRunnerRefusesABrokenPartAndStartsNothing) {
  // The edits are made on a copy, so the real assets stay as they are.
  fs::copy(fs::path(OUTPOST_SOURCE_DIR) / "assets", dir_,
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  // A comment after the JSON is allowed, so it must not be what the runner refuses.
  std::ofstream(dir_ / "parts" / "home.json", std::ios::app) << "\n// a comment\n";
  {
    std::ifstream in(dir_ / "parts" / "home.json");
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    // Put right after the first brace and ending in a comma, the new key leaves the rest of the
    // object well formed; the number is then the fault to be found.
    s.insert(s.find('{') + 1, "\"templates\": { \"X\": { \"object\": { \"scale\": 1e400 } } },");
    std::ofstream(dir_ / "parts" / "home.json") << s;
  }
  sim::RunnerOptions options;
  options.scene = dir_ / "scene.json";
  std::ostringstream out, err;
  sim::Runner runner(options, out, err);
  EXPECT_EQ(runner.Start(), sim::kBadInput);
  // The match stops at "line " because the line and column depend on how the real home.json is
  // laid out. The folder stays in the path here, unlike in Load.
  EXPECT_NE(err.str().find((dir_ / "parts" / "home.json").string() +
                           ": /templates/X/object/scale: line "),
            std::string::npos)
      << err.str();
  EXPECT_NE(err.str().find("the number 1e400 is out of range"), std::string::npos) << err.str();
}

}  // namespace
}  // namespace outpost::engine
