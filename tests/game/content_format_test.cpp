/*
 * Checks the content reader from both ends: good levels and vehicles parse without errors, and
 * faulty ones are refused with the file, the place, what was expected and what was found. Most
 * tests start from a good JSON document, change one thing, feed the text to ParseContent and look
 * through the ErrorList it fills. The folder tests go through Validate and LoadContent instead,
 * with files written to a temporary directory, and show how the player's content is combined with
 * the shipped content. The last test reads the example out of the format's documentation, so a
 * format change that leaves the document behind fails here.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "game/content/content_library.h"
#include "game/content/content_parse.h"

using namespace game::content;

namespace {

// A small level that passes every check; the broken samples below each change one thing.
Json GoodLevel() {
  // The broken samples point into this level by position: pieces[0] is the box, pieces[1] the ramp
  // and triggers[0] the booster, so reordering the entries breaks them. The water is needed too,
  // since the level has no "Fall" volume and is refused as open ground without either. Medals are
  // left out on purpose, which shows that they are optional.
  return Json::parse(R"({
    "kind": "level", "version": 1, "name": "Sample", "timeLimit": 60,
    "start": {"position": [0, 1, 2]},
    "finish": {"position": [0, 0, 90]},
    "materials": {"road": {"color": [1, 1, 1], "texture": "asphalt"}, "glass": {"color": [1, 1, 1, 0.3], "transparent": true}},
    "pieces": [
      {"type": "box", "name": "Road", "position": [0, -0.5, 50], "size": [8, 1, 100], "material": "road"},
      {"type": "ramp", "name": "Kick", "position": [0, 0, 40], "width": 8, "length": 10, "height": 1}
    ],
    "water": [{"position": [0, -6, 50], "size": [200, 300]}],
    "triggers": [{"name": "Boost", "position": [0, 1, 30], "size": [8, 2, 3],
                  "ambiance": {"booster": true, "endPointDistance": 100}}]
  })");
}

// Goes through text, as a file would, so the parser's checks on the raw text run along with those
// on the values. The parsed content is dropped; an empty result means the document was accepted.
std::vector<ContentError> Errors(const Json& json) {
  ErrorList errors;
  errors.file = "sample.json";
  ParseContent(json.dump(), errors);
  return errors.errors;
}

TEST(ContentFormat, TheSampleLevelIsGood) {
  const auto errors = Errors(GoodLevel());
  // errors[0] is evaluated only when the expectation fails, and then the list has at least one
  // entry.
  EXPECT_TRUE(errors.empty()) << errors[0].Message();
  Json withMedals = GoodLevel();
  withMedals["medals"] = Json::parse(R"({"gold": 20, "silver": 25.5, "bronze": 31})");
  EXPECT_TRUE(Errors(withMedals).empty());
}

// One row of the suite below: a single change to GoodLevel() and the error it must cause. The path
// is compared whole, while expected and found need only occur within the error's texts, so
// rewording a message around those parts does not break a row.
struct Broken {
  const char* what;
  const char* pointer;  // JSON pointer of the field changed
  Json value;           // null: the field is removed
  // Written as the errors write it, such as pieces[0].size, where the pointer has /pieces/0/size.
  // It can name another field than the one changed.
  const char* path;
  const char* expected;  // part of the expectation
  const char* found;     // part of what was found
};

class BrokenLevel : public ::testing::TestWithParam<Broken> {};

// Applies the row's change to a fresh copy of the sample and searches the errors for the one
// described.
TEST_P(BrokenLevel, IsRefusedNamingTheField) {
  const Broken& b = GetParam();
  Json json = GoodLevel();
  const Json::json_pointer at(b.pointer);
  // A null row erases the key from its parent, because assigning null would leave the field
  // present. The erase goes by key, so such a row must point at a field of an object, not at an
  // array entry. The other branch also creates a field that is not there yet, which is how the
  // misspelt "heigth" and the medals get in.
  if (b.value.is_null()) json[at.parent_pointer()].erase(at.back());
  else json[at] = b.value;
  const std::vector<ContentError> errors = Errors(json);
  ASSERT_FALSE(errors.empty()) << b.what;
  // One error must match in file, path and both texts at once; parts spread over several errors do
  // not count. Further errors are allowed, as a single change may upset more than one check. All
  // messages are gathered for the failure output.
  bool matched = false;
  std::string all;
  for (const ContentError& e : errors) {
    all += e.Message() + "\n";
    matched = matched || (e.file == "sample.json" && e.path == b.path &&
                          e.expected.find(b.expected) != std::string::npos && e.found.find(b.found) != std::string::npos);
  }
  EXPECT_TRUE(matched) << b.what << ":\n" << all;
}

// Some rows are reported away from the change: emptying /water is reported at triggers, because a
// "Fall" volume would also close the course, and switching on changeShader is reported at the
// empty objToChangeShader. Medal times must rise strictly, so silver 40 with bronze 40 is refused.
// The name with a NUL is built with an explicit length of 5, since a plain literal would end at
// "Ro". The value nested 20 deep must come back shortened to [[[[...]]]], which keeps messages
// readable.
INSTANTIATE_TEST_SUITE_P(
    Samples, BrokenLevel,
    ::testing::Values(
        Broken{"negative radius", "/pieces/0",
               Json::parse(R"({"type": "cylinder", "position": [0, 0, 0], "radius": -2, "height": 1})"),
               "pieces[0].radius", "above 0", "-2"},
        Broken{"unknown tag", "/triggers/0/tag", "Booster", "triggers[0].tag", "\"Fall\"", "\"Booster\""},
        Broken{"missing finish", "/finish", nullptr, "finish", "an object", "nothing"},
        Broken{"course left open", "/water", Json::array(), "triggers", "\"Fall\" volume", "open ground"},
        Broken{"misspelt field", "/pieces/1/heigth", 1, "pieces[1].heigth", "a field this format knows", "heigth"},
        Broken{"size not three numbers", "/pieces/0/size", Json::parse("[8, 1]"), "pieces[0].size", "three numbers",
               "[8,1]"},
        Broken{"unknown piece type", "/pieces/0/type", "loop", "pieces[0].type", "\"curve\"", "\"loop\""},
        Broken{"unknown material", "/pieces/0/material", "lava", "pieces[0].material", "material", "\"lava\""},
        Broken{"booster without speed", "/triggers/0/ambiance/endPointDistance", nullptr,
               "triggers[0].ambiance.endPointDistance", "booster", "0"},
        Broken{"flag not a bool", "/triggers/0/ambiance/booster", "yes", "triggers[0].ambiance.booster", "true or false",
               "\"yes\""},
        Broken{"see-through without pieces", "/triggers/0/ambiance/changeShader", true,
               "triggers[0].ambiance.objToChangeShader", "pieces", "empty"},
        Broken{"see-through naming nothing", "/triggers/0/ambiance/objToChangeShader", Json::array({"Tunnel"}),
               "triggers[0].ambiance.objToChangeShader[0]", "piece", "\"Tunnel\""},
        Broken{"path switch to no path", "/triggers/0/ambiance/splinePath", true, "triggers[0].ambiance.splineComputer",
               "path", "nothing"},
        Broken{"time limit zero", "/timeLimit", 0, "timeLimit", "above 0", "0"},
        Broken{"wrong version", "/version", 2, "version", "from 1 to 1", "2"},
        Broken{"far away start", "/start/position", Json::parse("[0, 1, 90000]"), "start.position", "within", "90000"},
        Broken{"unknown kind", "/kind", "track", "kind", "\"level\"", "\"track\""},
        Broken{"no pieces", "/pieces", Json::array(), "pieces", "at least 1", "[]"},
        Broken{"gold slower than silver", "/medals", Json::parse(R"({"gold": 30, "silver": 25, "bronze": 40})"),
               "medals.gold", "below silver (25)", "30"},
        Broken{"silver as slow as bronze", "/medals", Json::parse(R"({"gold": 20, "silver": 40, "bronze": 40})"),
               "medals.silver", "below bronze (40)", "40"},
        Broken{"medal time not positive", "/medals", Json::parse(R"({"gold": 0, "silver": 25, "bronze": 40})"),
               "medals.gold", "above 0", "0"},
        Broken{"a medal left out", "/medals", Json::parse(R"({"gold": 20, "silver": 25})"), "medals.bronze",
               "above 0", "nothing"},
        Broken{"unknown medal", "/medals", Json::parse(R"({"gold": 20, "silver": 25, "bronze": 30, "platinum": 9})"),
               "medals.platinum", "a field this format knows", "platinum"},
        // The level objects, generators, cameras and figures.
        Broken{"negative hiding delay", "/pieces/0/autoDisable", Json::parse(R"({"delay": -1})"),
               "pieces[0].autoDisable.delay", "above 0", "-1"},
        Broken{"hiding delay missing", "/pieces/0/autoDisable", Json::object(), "pieces[0].autoDisable.delay",
               "above 0", "nothing"},
        Broken{"blink counter out of range", "/pieces/0/blink", Json::parse(R"({"id": 40})"), "pieces[0].blink.id",
               "from 0 to 12", "40"},
        Broken{"scroll speed not a number", "/pieces/0/moveChain", Json::parse(R"({"scrollSpeed": "fast"})"),
               "pieces[0].moveChain.scrollSpeed", "number", "\"fast\""},
        Broken{"random paint naming nothing", "/pieces/0/changeMaterial", Json::parse(R"([{"mats": ["lava"]}])"),
               "pieces[0].changeMaterial[0].mats[0]", "material", "\"lava\""},
        Broken{"random paint with an empty set", "/pieces/0/changeMaterial", Json::parse(R"([{"mats": []}])"),
               "pieces[0].changeMaterial[0].mats", "at least one", "empty"},
        Broken{"generator with no objects", "/generators",
               Json::parse(R"([{"name": "Crates", "position": [0, 0, 20], "objects": []}])"), "generators[0].objects",
               "at least 1", "[]"},
        Broken{"camera target that does not exist", "/cameras",
               Json::parse(R"([{"name": "Cam", "kind": "lookAt", "position": [5, 3, 40], "target": "Tower"}])"),
               "cameras[0].target", "piece", "\"Tower\""},
        Broken{"orbit that does not turn", "/cameras",
               Json::parse(R"([{"name": "Cam", "kind": "orbit", "position": [5, 3, 40], "speed": 0}])"),
               "cameras[0].speed", "other than 0", "0"},
        Broken{"camera kind unknown", "/cameras",
               Json::parse(R"([{"name": "Cam", "kind": "crane", "position": [5, 3, 40]}])"), "cameras[0].kind",
               "\"orbit\"", "\"crane\""},
        Broken{"camera shown for no time", "/cameras",
               Json::parse(R"([{"name": "Cam", "kind": "zoom", "position": [5, 3, 40], "seconds": 0}])"),
               "cameras[0].seconds", "above 0", "0"},
        Broken{"volume calling a camera that does not exist", "/triggers/0/ambiance/startAction",
               Json::parse(R"(["ShowCamera Crane"])"), "triggers[0].ambiance.startAction[0]", "ShowCamera NAME",
               "\"ShowCamera Crane\""},
        Broken{"volume showing a generator that does not exist", "/triggers/0/ambiance/startAction",
               Json::parse(R"(["ShowGenerated Crates"])"), "triggers[0].ambiance.startAction[0]",
               "ShowGenerated NAME", "\"ShowGenerated Crates\""},
        Broken{"figure without a place", "/characters", Json::parse(R"([{"name": "Marshal"}])"),
               "characters[0].position", "three numbers", "nothing"},
        Broken{"path with one point", "/path", Json::parse(R"({"points": [[0, 1, 0]]})"), "path.points",
               "at least 2", "1"},
        // Numbers a float cannot hold, or that make no sense where they stand.
        Broken{"rotation of 1e30", "/pieces/0/rotation", Json::parse("[1e30, 0, 0]"), "pieces[0].rotation",
               "angles", "1e+30"},
        Broken{"rotation of -1e30", "/triggers/0/rotation", Json::parse("[0, -1e30, 0]"), "triggers[0].rotation",
               "angles", "-1e+30"},
        Broken{"time limit of 1e300", "/timeLimit", 1e300, "timeLimit", "above 0", "1e+300"},
        Broken{"time limit of a day", "/timeLimit", 86400, "timeLimit", "at most 3600", "86400"},
        Broken{"box size 5e-324", "/pieces/0/size", Json::parse("[8, 5e-324, 100]"), "pieces[0].size", "above 0",
               "e-324"},
        Broken{"box size of a hair", "/pieces/0/size", Json::parse("[8, 1e-6, 100]"), "pieces[0].size",
               "from 0.001", "1e-06"},
        Broken{"ramp height 1e-40", "/pieces/1/height", 1e-40, "pieces[1].height", "above 0", "1e-40"},
        Broken{"NUL in a name", "/pieces/0/name", std::string("Ro\0ad", 5), "pieces[0].name",
               "without control characters", "\\u0000"},
        Broken{"a value nested deep", "/timeLimit", Json::parse("[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]"),
               "timeLimit", "above 0", "[[[[...]]]]"}));

// Faults found before the values are read: each names the file and where in it.
TEST(ContentFormat, StructureIsCheckedBeforeTheValuesAreRead) {
  const std::string deep = std::string(70000, '[') + std::string(70000, ']');
  // The outer object is the first level, so 63 arrays inside it make 64, the deepest nesting
  // allowed; the next string has one more array and makes 65.
  const std::string ok64 = "{\"kind\": \"level\", \"x\": " + std::string(63, '[') + std::string(63, ']') + "}";
  const std::string deep65 = "{\"kind\": \"level\", \"x\": " + std::string(64, '[') + std::string(64, ']') + "}";
  std::string manyPieces = GoodLevel().dump();
  {
    Json j = GoodLevel();
    // The sample already has two pieces, so 10001 copies make 10003, just over the limit of 10000.
    for (int i = 0; i < 10001; ++i) j["pieces"].push_back(j["pieces"][0]);
    manyPieces = j.dump();
  }
  struct Case {
    const char* what;
    std::string text;
    const char* path;
    const char* expected;
    const char* found;
  };
  const Case cases[] = {
      {"70 000 levels of nesting", deep, "[0][0][0]", "at most 64 levels of nesting", "deeper nesting"},
      {"65 levels in a field", deep65, "x[0][0]", "at most 64 levels", "deeper"},
      {"a field twice", R"({"kind": "level", "timeLimit": 60, "timeLimit": 90})", "timeLimit", "each field once",
       "\"timeLimit\" again"},
      {"a field twice, deeper", R"({"kind": "level", "pieces": [{"type": "box"}, {"type": "box", "type": "ramp"}]})",
       "pieces[1].type", "each field once", "\"type\" again"},
      {"a control byte in a field name", std::string("{\"kind\": \"level\", \"na\\u0000me\": 1}"), "na\\x00me",
       "without control characters", "\\u0000"},
      {"a file over 16 MB", std::string(kMaxFileBytes + 1, ' '), "", "at most 16 MB", "bytes"},
      {"10 003 pieces", manyPieces, "pieces", "at most 10000 entries", "10003 entries"},
  };
  for (const Case& c : cases) {
    ErrorList errors;
    errors.file = "hostile.json";
    ParseContent(c.text, errors);
    ASSERT_FALSE(errors.ok()) << c.what;
    bool matched = false;
    // Finding a string from position 0 with rfind tests for a prefix: the message must open with
    // the file's name, and the path with the row's path.
    for (const ContentError& e : errors.errors)
      matched = matched || (e.Message().rfind("hostile.json: ", 0) == 0 && e.path.rfind(c.path, 0) == 0 &&
                            e.expected.find(c.expected) != std::string::npos &&
                            e.found.find(c.found) != std::string::npos);
    EXPECT_TRUE(matched) << c.what << ":\n" << errors.Text().substr(0, 2000);
    // The length is bounded for every error, so that input nested 70 000 deep or holding thousands
    // of entries cannot blow up the messages that describe it.
    for (const ContentError& e : errors.errors) EXPECT_LT(e.Message().size(), 1000u) << c.what;
  }
  // 64 levels are allowed: only the unknown field is reported.
  ErrorList errors;
  ParseContent(ok64, errors);
  for (const ContentError& e : errors.errors) EXPECT_EQ(e.expected.find("nesting"), std::string::npos) << e.Message();
}

TEST(ContentFormat, MalformedJsonIsReportedWithItsPlace) {
  ErrorList errors;
  errors.file = "bad.json";
  ParseContent("{\"kind\": \"level\",\n \"name\": }", errors);
  ASSERT_EQ(errors.errors.size(), 1u);
  EXPECT_EQ(errors.errors[0].expected, "well-formed JSON");
  EXPECT_NE(errors.errors[0].found.find("line 2"), std::string::npos) << errors.errors[0].found;
}

TEST(ContentFormat, BrokenVehicleValuesAreNamed) {
  // The shipped vehicle serves as the good sample, so the values below are wrong in relation to
  // its other values. If the file cannot be read, the parse throws and the test fails there.
  std::ifstream in(ShippedContentDir() / "vehicles" / "vehicle0.json");
  const Json good = Json::parse(in);
  struct Case {
    const char* pointer;
    Json value;
    const char* path;
  };
  // A fault inside an array is reported here under the array's own path: 1.5 as the second entry
  // of details gives "details", without an index.
  const Case cases[] = {
      {"/index", 7, "index"},  // the garage has seven places
      {"/bikeSetting/gears", Json::parse("[9, 6, 4]"), "bikeSetting.gears"},  // no reverse first
      {"/bikeSetting/shiftDownRPM", 4500, "bikeSetting.shiftDownRPM"},
      {"/wheelSetting/Radius", 0, "wheelSetting.Radius"},
      {"/details", Json::parse("[0.5, 1.5, 0.2, 0.1]"), "details"},
      {"/price", -10, "price"},
  };
  for (const Case& c : cases) {
    Json json = good;
    json[Json::json_pointer(c.pointer)] = c.value;
    ErrorList errors;
    errors.file = "vehicle.json";
    ParseContent(json.dump(), errors);
    ASSERT_FALSE(errors.ok()) << c.pointer;
    // Stricter than the level samples: the first error, not just one among several, must name the
    // changed field.
    EXPECT_EQ(errors.errors[0].path, c.path) << errors.Text();
  }
}

// Gives each test an empty directory of its own and removes it afterwards.
class ContentFolder : public ::testing::Test {
protected:
  void SetUp() override {
    // The test's name and the process id together keep tests that run at the same time in separate
    // processes out of each other's files.
    dir = std::filesystem::temp_directory_path() /
          (std::string("stuntbike_content_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
           std::to_string(::getpid()));
    // Clears what an interrupted run may have left under the same name; a stray file would change
    // the counts that the tests compare.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  // The temporary stream closes at the end of the statement, so the file is complete before a
  // loader opens it.
  void Write(const std::string& name, const Json& json) { std::ofstream(dir / name) << json.dump(2); }
  std::filesystem::path dir;
};

TEST_F(ContentFolder, EveryShippedFileValidates) {
  std::ostringstream out;
  EXPECT_EQ(Validate(ShippedContentDir(), out), 0) << out.str();
  const ContentSet set = LoadContent({});
  EXPECT_TRUE(set.complete());
  // Lower bounds, so that adding a shipped level does not break the test.
  EXPECT_GE(set.levels.size(), 12u);
  EXPECT_GE(set.totalLevels(), 11);
  for (const LevelData& l : set.levels) EXPECT_TRUE(l.medals.any()) << l.file << " has no medal times";
}

TEST_F(ContentFolder, ValidatorPrintsEachErrorAndCountsBadFiles) {
  Write("a_good.json", GoodLevel());
  Json bad = GoodLevel();
  // The two faults sit in one file: both must be printed in the same run, yet the file counts
  // once, which gives "1 of 2" good.
  bad["pieces"][0]["size"] = Json::parse("[8, -1, 100]");
  bad["timeLimit"] = "soon";
  Write("b_bad.json", bad);
  std::ostringstream out;
  EXPECT_EQ(Validate(dir, out), 1);
  const std::string text = out.str();
  EXPECT_NE(text.find("b_bad.json: pieces[0].size: expected three numbers above 0"), std::string::npos) << text;
  EXPECT_NE(text.find("b_bad.json: timeLimit: expected a number above 0, found \"soon\""), std::string::npos) << text;
  EXPECT_NE(text.find("1 of 2 content files good"), std::string::npos) << text;
  std::ostringstream none;
  // A folder that does not exist is a failure, not an empty set in which nothing is wrong.
  EXPECT_EQ(Validate(dir / "missing", none), 1);
}

TEST_F(ContentFolder, AFileOverTheCapIsRefusedUnreadAndNamed) {
  const auto huge = dir / "huge.json";
  // A lone brace is malformed JSON as well, so the message about the size shows that the cap is
  // checked before the text is parsed.
  std::ofstream(huge) << "{";
  std::filesystem::resize_file(huge, kMaxFileBytes + 1);  // sparse: costs no disk
  std::ostringstream out;
  // Validate takes a single file as well as a folder. The cap is 16 × 1024 × 1024 = 16777216
  // bytes, and the file is one byte over it.
  EXPECT_EQ(Validate(huge, out), 1);
  EXPECT_NE(out.str().find("huge.json: expected a file of at most 16 MB, found 16777217 bytes"), std::string::npos)
      << out.str();
}

TEST_F(ContentFolder, OwnLevelsJoinTheShippedOnesAndBadOnesAreDropped) {
  // Loaded first as the yardstick: the counts below are compared with it, so they hold however
  // many levels are shipped.
  const ContentSet shipped = LoadContent({});
  Json mine = GoodLevel();
  mine["name"] = "Mine";
  Write("mine.json", mine);
  Json broken = GoodLevel();
  broken.erase("finish");
  Write("broken.json", broken);
  std::ifstream in(ShippedContentDir() / "vehicles" / "vehicle0.json");
  Json vehicle = Json::parse(in);
  // The index inside the file, not the file's name, decides which vehicle is replaced.
  vehicle["index"] = 2;
  vehicle["name"] = "My Bike";
  Write("my_bike.json", vehicle);

  // With false as the last value the folder is added to the shipped content. The broken level
  // costs only itself: the good level and the vehicle from the same folder are still taken, and
  // its errors are kept in refused.
  const ContentSet beside = LoadContent({{}, dir, false});
  ASSERT_EQ(beside.levels.size(), shipped.levels.size() + 1);
  EXPECT_EQ(beside.levels.back().name, "Mine");
  EXPECT_EQ(beside.totalLevels(), shipped.totalLevels() + 1);
  ASSERT_EQ(beside.refused.size(), 1u);
  EXPECT_NE(beside.refused[0].Text().find("broken.json: finish: expected an object { ... }, found nothing"),
            std::string::npos)
      << beside.refused[0].Text();
  EXPECT_EQ(beside.vehicles[2]->name, "My Bike");  // in place of the shipped vehicle 2
  EXPECT_EQ(beside.vehicles[1]->name, shipped.vehicles[1]->name);

  // With true the folder stands in for the shipped levels, so only "Mine" is left.
  const ContentSet instead = LoadContent({{}, dir, true});
  ASSERT_EQ(instead.levels.size(), 1u);
  // One level gives a total of 0, so totalLevels() is not simply the size of the list.
  EXPECT_EQ(instead.totalLevels(), 0);
}

}  // namespace

namespace {

// The annotated example in docs/content-format.md stays a valid level.
TEST(ContentFormat, TheDocumentedExampleIsAGoodLevel) {
  std::ifstream in(ShippedContentDir().parent_path() / "docs" / "content-format.md");
  ASSERT_TRUE(in) << "docs/content-format.md";
  std::stringstream text;
  text << in.rdbuf();
  const std::string doc = text.str();
  // The first jsonc block in the document is taken as the example, so another one placed before it
  // would be tested instead. The 9 used below is the length of this opening fence with its line
  // break.
  const auto start = doc.find("```jsonc\n");
  ASSERT_NE(start, std::string::npos);
  const auto end = doc.find("```", start + 9);
  std::string example = doc.substr(start + 9, end - start - 9);
  // Drop the // comments (none of the example's texts holds one).
  std::string plain;
  std::istringstream lines(example);
  for (std::string line; std::getline(lines, line);) plain += line.substr(0, line.find("//")) + "\n";
  // On a line without a comment find returns npos, and substr then keeps the whole line. The line
  // breaks are put back, so an error's line number still matches the example.
  ErrorList errors;
  errors.file = "content-format.md";
  const ContentFile file = ParseContent(plain, errors);
  EXPECT_TRUE(errors.ok()) << errors.Text();
  // Parsing without errors is not enough, since a vehicle could do that too; the result must hold
  // a level.
  EXPECT_TRUE(std::holds_alternative<LevelData>(file));
}

}  // namespace
