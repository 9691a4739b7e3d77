/*
 * Runs the hole-author tool on a private copy of the shipped assets and checks its exit code, its
 * output and the files it leaves behind. Most tests follow one path: Edit puts a known slip into a
 * template, Author runs a command on it, and the file is read back and compared byte for byte.
 * Simulating also needs setting.txt in the data folder, so tests that expect it to succeed call
 * write-setting first. The tool answers 0 for success, 1 for content it refuses and 2 for a bad
 * command line.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "app/wiring/Product.h"
#include "engine/core/Template.h"
#include "stage/StageForecast.h"
#include "stage/StageSimulator.h"
#include "support/SceneFixture.h"

namespace {

namespace fs = std::filesystem;
using eng::Json;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

// Sets the range of the per-stage tests and the least number of files a full lint must cover, so
// it has to follow the number of stages in the assets.
constexpr int kShippedStages = 50;
// Compared with setting.txt as a whole, so spacing, number format and the missing line break at
// the end all count.
constexpr const char* kGameTuning = "8 2\n1 1.6 1.25\n1 1.1 0.6\n0 0.4 0.35\n0.55 0.5 0.45";

struct RunResult {
  int exitCode;
  std::string out;
  std::string err;
};

// Each test works on its own copy of the shipped assets and its own data folder.
class HoleAuthorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy(std::string(HOLE_TEST_SOURCE_DIR) + "/assets", assets.path(),
             fs::copy_options::recursive);
  }

  // Appends the test's own folders after `args`, which therefore starts with the command's name.
  // The line goes through the shell, so blanks in `args` separate arguments. Both output files are
  // overwritten by the next call; the result holds their text.
  RunResult Author(const std::string& args) const {
    const auto outFile = scratch / "stdout.txt";
    const auto errFile = scratch / "stderr.txt";
    const std::string cmd = std::string(HOLE_TEST_BIN_DIR) + "/hole-author " + args + " --assets " +
                            assets.path().string() + " --data " + data.path().string() + " >" +
                            outFile.string() + " 2>" + errFile.string();
    const int status = std::system(cmd.c_str());
    // -1 stands for a command that did not exit normally and cannot be mistaken for a code a test
    // expects.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(outFile), ReadFile(errFile)};
  }
  std::string Stage(int n) const { return ReadFile(StagePath(n)); }
  fs::path StagePath(int n) const { return assets / ("Stages/" + std::to_string(n) + ".json"); }
  // Edits a template in place, keeping the engine's canonical form.
  void Edit(const fs::path& file, const std::function<void(Json&)>& change) const {
    // Writing through TemplateText means that only the change itself alters the bytes, not the
    // layout, which the byte comparisons of the tests depend on.
    Json j = Json::parse(ReadFile(file));
    change(j);
    WriteFile(file, eng::TemplateText(j));
  }
  // Looks at direct children only and returns the first with that name, or null. Most callers
  // dereference the result at once, so they must name an object the template has. The pointer
  // leads into the tree and is good until the surrounding array changes.
  static Json* Child(Json& object, const std::string& name) {
    for (Json& c : object["children"])
      if (c["name"] == name) return &c;
    return nullptr;
  }
  // Works like Child, but on the object's component list and by type.
  static Json* Component(Json& object, const std::string& type) {
    for (Json& c : object["components"])
      if (c["type"] == type) return &c;
    return nullptr;
  }

  TempDir assets;
  TempDir data;
  TempDir scratch;
};

// One case per stage, so the fifty stages are simulated side by side.
class HoleAuthorStageTest : public HoleAuthorTest, public ::testing::WithParamInterface<int> {};

TEST_P(HoleAuthorStageTest, CommandsThatChangeNothingLeaveTheStageByteForByte) {
  const int n = GetParam();
  // Simulate fails without the settings file, and the data folder is new for each stage.
  ASSERT_EQ(Author("write-setting").exitCode, 0);
  // Simulating sorts the obstacles and sets their gravity first, so it covers those
  // two commands on every stage; the others run on a spread of stages. The generator
  // labels the end points with the command's own code, so the command finds every
  // shipped stage already labelled.
  std::vector<std::string> commands{"simulate", "change-end-canvas"};
  if (n == 1 || n == 17 || n == 33 || n == kShippedStages)
    commands.insert(commands.end(), {"sort-z", "auto-gravity", "match", "change-theme"});
  for (const std::string& command : commands) {
    // Read anew for each command, so a rewrite is blamed on the command that made it.
    const std::string before = Stage(n);
    const RunResult r = Author(command + " --stage " + std::to_string(n));
    EXPECT_EQ(r.exitCode, 0) << command << " " << n << ": " << r.err;
    EXPECT_NE(r.out.find("unchanged"), std::string::npos) << command << " " << n << r.out;
    // Compares inside EXPECT_TRUE, so a failure names the command and stage instead of printing
    // two whole stage files.
    EXPECT_TRUE(Stage(n) == before) << command << " rewrote stage " << n;
  }
}

// Range leaves out its upper end, hence the + 1 to include stage 50. The last argument names the
// cases Stage1 to Stage50.
INSTANTIATE_TEST_SUITE_P(Shipped, HoleAuthorStageTest, ::testing::Range(1, kShippedStages + 1),
                         [](const auto& param) { return "Stage" + std::to_string(param.param); });

// A designer's slip in each field a command owns is put right, and the file ends up
// exactly as the course generator made it.
TEST_F(HoleAuthorTest, EachCommandPutsRightWhatItOwnsAndShowsTheChangeFirst) {
  const fs::path castle = assets / "Prefabs/Obstacles/Castle.json";
  // A row names the file to spoil, the command that mends it, the slip, and the text a dry run
  // must show for it.
  struct Case {
    const char* name;
    fs::path file;
    std::string target;
    std::function<void(Json&)> slip;
    const char* shows;
    // Obstacles at the same Z may end in another order than generated, and the
    // shipped obstacles keep their hand-tuned gravity (no automatic values).
    bool restores;
  };
  const std::vector<Case> cases{
      {"obstacles out of order", StagePath(2), "sort-z --stage 2",
       [](Json& stage) {
         Json& list = (*Child(stage, "Obstacles"))["children"];
         std::reverse(list.begin(), list.end());
       },
       "children reordered", false},
      {"a hand-set gravity", StagePath(3), "auto-gravity --stage 3",
       [](Json& stage) {
         // The first obstacle is switched to automatic scaling with a wrong value of 42. The
         // command is expected to compute 5, which need not be what the shipped file had, so this
         // row does not ask for the original bytes.
         Json& first = (*Child(stage, "Obstacles"))["children"][0];
         first["components"] =
             Json::array({{{"type", "Obstacle"}, {"autoScale", true}, {"gravityScale", 42}}});
       },
       "Obstacle.gravityScale: 42 -> 5", false},
      {"a piece hung on no base", castle, "match " + castle.string(),
       [](Json& holder) {
         // Only the first piece that has a partitionParent loses it, so there is one change to
         // find.
         for (Json& piece : holder["children"])
           if (Json* o = Component(piece, "Obstacle"); o && o->contains("partitionParent")) {
             o->erase("partitionParent");
             break;
           }
       },
       "Obstacle.partitionParent: (default) -> \"Base", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string shipped = ReadFile(c.file);
    Edit(c.file, c.slip);
    const std::string slipped = ReadFile(c.file);
    // Makes sure the slip reached the file; without one the command would rightly have nothing to
    // do.
    ASSERT_NE(slipped, shipped);

    // First as a dry run: the change must be announced while the spoiled file stays as it is.
    const RunResult dry = Author(c.target + " --dry-run");
    ASSERT_EQ(dry.exitCode, 0) << dry.err;
    EXPECT_NE(dry.out.find(c.shows), std::string::npos) << dry.out;
    EXPECT_NE(dry.out.find("not written"), std::string::npos) << dry.out;
    EXPECT_EQ(ReadFile(c.file), slipped);

    // The same dry run as JSON, which must also leave `written` false so that scripts can tell it
    // from a real one.
    const RunResult json = Author(c.target + " --dry-run --json");
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const Json report = Json::parse(json.out);
    EXPECT_EQ(report["ok"], true);
    EXPECT_EQ(report["written"], false);
    EXPECT_FALSE(report["changes"].empty());

    const RunResult done = Author(c.target);
    ASSERT_EQ(done.exitCode, 0) << done.err;
    if (c.restores) {
      EXPECT_TRUE(ReadFile(c.file) == shipped) << "the file is not as generated";
    }
    // Running the command on its own result must find nothing left to do.
    EXPECT_NE(Author(c.target).out.find("unchanged"), std::string::npos) << "a second run";
    // No temporary file may stay beside the template after a successful write.
    EXPECT_FALSE(fs::exists(c.file.string() + ".tmp"));
  }
}

TEST_F(HoleAuthorTest, EndPointsAreLabelledWithTheGrowingLevelTwoSizesOnce) {
  const std::string shipped = Stage(4);
  // A stage whose labels were wiped, as before any labelling.
  std::function<void(Json&)> wipe = [&wipe](Json& object) {
    if (object.contains("components"))
      for (Json& c : object["components"])
        if (c["type"] == "Text") c.erase("text");
    if (object.contains("children"))
      for (Json& child : object["children"]) wipe(child);
  };
  Edit(StagePath(4), wipe);
  ASSERT_NE(Stage(4), shipped);

  const RunResult r = Author("change-end-canvas --stage 4 --json");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Json report = Json::parse(r.out);
  EXPECT_EQ(report["written"], true);
  // One change for each of the 13 end points, the number lint demands too.
  ASSERT_EQ(report["changes"].size(), 13u);
  const int gauge = report["levelTwoGauge"];
  EXPECT_GT(gauge, 0);
  // Read back from the file: 13 labels of one decimal, rising from the level-2 start size.
  std::vector<float> sizes;
  for (const Json& change : report["changes"]) {
    EXPECT_EQ(change["what"], "Text.text");
    const std::string label = change["to"];
    // One decimal followed by m, as in 5.0m; stof below stops at the letter and yields 5.0.
    EXPECT_TRUE(std::regex_match(label, std::regex(R"(\d+\.\dm)"))) << label;
    sizes.push_back(std::stof(label));
  }
  // Level 2 starts at 2 × 1.25 × 2 for the game's tuning.
  EXPECT_FLOAT_EQ(sizes.front(), 5.0f);
  // Neighbours may round to the same decimal, so equality is allowed here; the line after the loop
  // demands that the sizes grow over the whole row.
  for (size_t i = 1; i < sizes.size(); ++i) EXPECT_GE(sizes[i], sizes[i - 1]);
  EXPECT_GT(sizes.back(), sizes.front());
  // Index 12 is the last of the 13 labels. Finding it in the file shows that the report tells what
  // was really written.
  EXPECT_NE(Stage(4).find("\"text\": \"" + report["changes"][12]["to"].get<std::string>()),
            std::string::npos);

  const std::string labelled = Stage(4);
  EXPECT_TRUE(labelled == shipped) << "the command labels otherwise than the generator";
  const RunResult again = Author("change-end-canvas --stage 4");
  EXPECT_EQ(again.exitCode, 0);
  EXPECT_NE(again.out.find("unchanged"), std::string::npos);
  EXPECT_TRUE(Stage(4) == labelled);
}

TEST_F(HoleAuthorTest, WriteSettingWritesTheGameTuningInItsExactFormat) {
  // The dry run comes first, while the data folder is still empty, so a setting.txt found
  // afterwards could come only from it.
  const RunResult dry = Author("write-setting --dry-run");
  ASSERT_EQ(dry.exitCode, 0) << dry.err;
  EXPECT_NE(dry.out.find(kGameTuning), std::string::npos);
  EXPECT_FALSE(fs::exists(data / "setting.txt"));

  const RunResult r = Author("write-setting --json");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadFile(data / "setting.txt"), kGameTuning);
  EXPECT_EQ(Json::parse(r.out)["written"], true);
  EXPECT_NE(Author("write-setting").out.find("unchanged"), std::string::npos);
}

// Without --data the tool works in the game's own data folder under the user's data home,
// not in a folder of its own.
TEST_F(HoleAuthorTest, WithoutADataFolderTheSettingGoesToTheGamesDataFolder) {
  // Does not go through Author, which would add --data. The variable is set for this one command,
  // so the test process and the user's own data home are not touched.
  const std::string cmd = "XDG_DATA_HOME=" + data.path().string() + " " +
                          std::string(HOLE_TEST_BIN_DIR) + "/hole-author write-setting --assets " +
                          assets.path().string() + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  EXPECT_EQ(ReadFile(data / (std::string(product::kDataFolder) + "/setting.txt")), kGameTuning);
}

TEST_F(HoleAuthorTest, SimulatePrintsThePredictionAndDrawsIt) {
  ASSERT_EQ(Author("write-setting").exitCode, 0);
  // The text output, with the picture drawn on the side; the JSON form is fetched by a separate
  // run below and must agree on the rank.
  const RunResult text = Author("simulate --stage 1 --png " + (scratch / "s1.png").string());
  ASSERT_EQ(text.exitCode, 0) << text.err;
  for (const char* part : {"pass records (", "too big (", "clusters (", "rank: ", "share "})
    EXPECT_NE(text.out.find(part), std::string::npos) << part;
  const std::string png = ReadFile(scratch / "s1.png");
  ASSERT_GT(png.size(), 2000u);
  // A PNG file starts with one non-text byte, followed by these three letters.
  EXPECT_EQ(png.substr(1, 3), "PNG");

  const Json report = Json::parse(Author("simulate --stage 1 --json").out);
  const int score = report["endScore"];
  // 0 to 12 gives 13 possible scores, as many as there are end points.
  EXPECT_TRUE(score >= 0 && score <= 12);
  EXPECT_EQ(report["rank"], StageForecast::RankText(score));
  EXPECT_NE(text.out.find("rank: " + StageForecast::RankText(score)), std::string::npos);
  ASSERT_FALSE(report["passObs"].empty());
  // Lower than any real position, so the first record passes. Records at the same Z are allowed to
  // follow each other.
  float previousZ = -1e9f;
  for (const Json& p : report["passObs"]) {
    EXPECT_GE(p["position"][2].get<float>(), previousZ) << "records in course order";
    previousZ = p["position"][2];
    EXPECT_GT(p["radius"].get<float>(), 0);
  }
  float shares = 0;
  for (const Json& a : report["obsArea"]) shares += a["share"].get<float>();
  EXPECT_GT(shares, 0);
}

TEST_F(HoleAuthorTest, SimulateSaysWhatIsMissingAndLeavesTheResultsEmpty) {
  // A stage that can be simulated in form but has no ObstacleControl, which the last row below
  // relies on.
  WriteFile(assets / "Stages/Bare.json",
            R"({"name": "Bare", "components": [{"type": "StageSimulator"}]})"
            "\n");
  struct Case {
    const char* name;
    const char* setting;  // null: no file
    std::string target;
    const char* says;
  };
  // The second row has three lines where the game's tuning has five. The third has a word in the
  // middle of its second line, and the message counts lines and values from 1.
  const std::vector<Case> cases{
      {"no settings file", nullptr, "--stage 2", "setting.txt: the settings file is missing"},
      {"three lines", "8 2\n1 1 1\n1 1 1", "--stage 2", "3 line(s)"},
      {"a word", "8 2\n1 x 1\n1 1 1\n1 1 1\n1 1 1", "--stage 2", "line 2, value 2: \"x\""},
      {"no registry", kGameTuning, (assets / "Stages/Bare.json").string(), "no ObstacleControl"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the previous row wrote, so that the first row and a row without a file really
    // find none. Removing a file that is not there is no error.
    fs::remove(data / "setting.txt");
    if (c.setting) WriteFile(data / "setting.txt", c.setting);
    const RunResult r = Author("simulate --json " + c.target);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    // A report is printed even on failure, and the results must be absent from it, not present and
    // empty.
    const Json report = Json::parse(r.out);
    EXPECT_EQ(report["ok"], false);
    EXPECT_FALSE(report.contains("passObs"));
  }
}

TEST_F(HoleAuthorTest, ABrokenTemplateIsRefusedByEveryCommandAndNeverWritten) {
  // With the settings in place, simulate has to fail because of the template and not for want of
  // setting.txt.
  ASSERT_EQ(Author("write-setting").exitCode, 0);
  Edit(StagePath(3), [](Json& stage) {
    (*Component(*Child(*Child(stage, "Hole Parent"), "Hole"), "Hole"))["moveParent"] = 5;
  });
  const std::string broken = Stage(3);
  for (const char* command :
       {"sort-z", "auto-gravity", "match", "change-theme", "change-end-canvas", "simulate"}) {
    SCOPED_TRACE(command);
    const RunResult r = Author(std::string(command) + " --stage 3");
    EXPECT_EQ(r.exitCode, 1);
    for (const char* part : {"Stages/3.json", "Hole Parent/Hole", "Hole", "moveParent"})
      EXPECT_NE(r.err.find(part), std::string::npos) << part << " in " << r.err;
    EXPECT_EQ(Stage(3), broken);
  }
  TempDir elsewhere;
  // A sound copy of a shipped stage, so its place outside the asset folder is the one reason to
  // refuse it.
  fs::copy(StagePath(2), elsewhere / "2.json");
  const RunResult outside = Author("sort-z " + (elsewhere / "2.json").string());
  EXPECT_EQ(outside.exitCode, 1);
  EXPECT_NE(outside.err.find("outside the asset root"), std::string::npos) << outside.err;
  // This path starts inside the asset folder and climbs out of it: Stages/../../ leads to the
  // parent, where the other temporary folder lies. It must be judged by where it ends.
  const RunResult sneaky = Author(
      "sort-z " + (assets / "Stages/../../" / elsewhere.path().filename() / "2.json").string());
  EXPECT_EQ(sneaky.exitCode, 1);
}

TEST_F(HoleAuthorTest, BadCommandLinesPrintTheUsageAndExitTwo) {
  struct Case {
    const char* args;
    const char* says;
  };
  // The first row is empty, so the tool gets nothing but --assets and --data. The others cover an
  // unknown command, a missing or doubled target, bad numbers and options the command does not
  // know.
  for (const Case& c : std::initializer_list<Case>{
           {"", "A subcommand is required"},
           {"fly",
            "unknown command \"fly\"; the commands are write-setting, sort-z, "
            "auto-gravity, match, change-theme, change-end-canvas, simulate, lint"},
           {"sort-z", "give --stage N or a template file"},
           {"sort-z --stage 0", "--stage: expected a whole number from 1 to 2147483647, got 0"},
           {"sort-z --stage x", "got x"},
           {"sort-z --stage 2 Stages/2.json", "excludes"},
           {"change-theme --stage 2 --theme T9", "T9"},
           {"simulate --stage 2 --bogus", "--bogus"},
           {"write-setting --stage 2", "--stage"},
       }) {
    const RunResult r = Author(c.args);
    EXPECT_EQ(r.exitCode, 2) << c.args;
    EXPECT_NE(r.err.find("Usage"), std::string::npos) << c.args << ": " << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << ": " << r.err;
  }
  // Asking for help is no mistake: it exits with 0 and prints to standard output, where the usage
  // after an error goes to the error stream.
  const RunResult help = Author("simulate --help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("--png"), std::string::npos);
}

TEST_F(HoleAuthorTest, LintReportsEveryProblemOfAStageInOneRun) {
  // Plants one slip for each message looked up below, so that a lint which stops at the first
  // problem would fail the test.
  Edit(StagePath(2), [](Json& stage) {
    Json& end = *Child(*Child(stage, "Check Point"), "End");
    (*Component(end, "StageCheckPoint"))["endPoints"].erase(12);
    Json& first = (*Child(*Child(end, "Points"), "Point 0"));
    // Rebuilds the child list without the object called Rank and leaves the others in their order.
    Json kept = Json::array();
    for (Json& c : first["children"])
      if (c["name"] != "Rank") kept.push_back(c);
    first["children"] = kept;
    // Obstacles 0 and 1 get a misspelt field and an unknown component type. The cut at the end
    // keeps the first ten, so both are still there to be reported.
    Json& obstacles = (*Child(stage, "Obstacles"))["children"];
    obstacles[0]["components"] = Json::array({{{"type", "Obstacle"}, {"gravitySclae", 2}}});
    obstacles[1]["components"] = Json::array({{{"type", "Wobbler"}}});
    stage["colour"] = "red";
    (*Component(*Child(*Child(stage, "Check Point"), "Gate 1"), "StageCheckPoint"))
        .erase("stoneAnimation");
    // Only the first few, all of level 0, stay: levels 1 and 2 have nothing to fill them.
    obstacles.erase(obstacles.begin() + 10, obstacles.end());
  });
  const RunResult r = Author("lint --stage 2");
  EXPECT_EQ(r.exitCode, 1);
  for (const char* part :
       {"unknown key \"colour\"", "field \"gravitySclae\": no such field",
        "unknown component type \"Wobbler\"", "endPoints has 12 end points, needs 13",
        "(endPoints[0]) has no child \"Rank\"",
        "Gate 1\": component StageCheckPoint, field \"stoneAnimation\"",
        "level 1 has no safe obstacles", "level 2 has no safe obstacles"})
    EXPECT_NE(r.out.find(part), std::string::npos) << part << "\n" << r.out;

  const Json report = Json::parse(Author("lint --stage 2 --json").out);
  EXPECT_EQ(report["ok"], false);
  // Eight slips are planted; more may be counted, since one slip can lead to further problems.
  EXPECT_GE(report["problems"].get<int>(), 8);
}

TEST_F(HoleAuthorTest, LintReportsANameThatIsNotATextInsteadOfAborting) {
  Edit(StagePath(2), [](Json& stage) { (*Child(stage, "Obstacles"))["children"][2]["name"] = 7; });
  const RunResult r = Author("lint --stage 2");
  EXPECT_EQ(r.exitCode, 1) << r.err;
  // The object has no usable name, so its place in the path is marked with a question mark and the
  // wrong value is quoted.
  EXPECT_NE(r.out.find("Stages/2.json: object \"Stage 2/Obstacles/?\", field \"name\": expected a "
                       "text, got 7"),
            std::string::npos)
      << r.out;
}

// The overlay's gauges live in the game scene: each level needs its cells.
TEST_F(HoleAuthorTest, LintCountsTheGaugeCellsOfTheGameScene) {
  const fs::path game = assets / "Scenes/Game.json";
  Edit(game, [](Json& scene) {
    // Walks the whole tree and shortens each levelGauge3Image list to its first five cells.
    // Objects without components or children are passed over unchanged.
    std::function<void(Json&)> cut = [&](Json& object) {
      if (auto cs = object.find("components"); cs != object.end())
        for (Json& c : *cs)
          if (auto cells = c.find("levelGauge3Image"); cells != c.end())
            cells->erase(cells->begin() + 5, cells->end());
      if (auto ch = object.find("children"); ch != object.end())
        for (Json& child : *ch) cut(child);
    };
    // A scene keeps its top objects under `objects`, where a stage has `children`, so the walk is
    // started once for each of them.
    for (Json& root : scene["objects"]) cut(root);
  });
  const RunResult r = Author("lint Scenes/Game.json");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.out.find("field \"levelGauge3Image\": 5 gauge cell(s), the gauge needs at least 9"),
            std::string::npos)
      << r.out;
  // The gauge that was left alone must not be reported along with the shortened one.
  EXPECT_EQ(r.out.find("levelGauge2Image"), std::string::npos) << r.out;
}

// Every shipped stage and the game scene are what the game can play.
TEST_F(HoleAuthorTest, LintPassesEveryShippedStageAndTheGameScene) {
  const RunResult r = Author("lint --json");
  EXPECT_EQ(r.exitCode, 0) << r.out;
  const Json report = Json::parse(r.out);
  // Without a target, lint goes through the stages and the scene: at least 50 + 1 = 51 files.
  ASSERT_GE(report["files"].size(), static_cast<size_t>(kShippedStages + 1));
  // Stages come first, starting with 1, and the scene closes the list.
  EXPECT_EQ(report["files"].front()["file"], "Stages/1.json");
  EXPECT_EQ(report["files"].back()["file"], "Scenes/Game.json");
  for (const Json& file : report["files"]) EXPECT_TRUE(file["problems"].empty()) << file;
  EXPECT_EQ(report["problems"], 0);
}

}  // namespace
