#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

#include "engine/core/JsonValue.h"
#include "support/SceneFixture.h"

namespace {

namespace fs = std::filesystem;

struct BadCourse {
  const char* name;
  const char* pointer;  // JSON pointer of the value replaced in the first shipped course
  const char* value;
  const char* expected;  // what stage-gen's refusal must say
};

void PrintTo(const BadCourse& c, std::ostream* os) {
  *os << c.name;
}

class CourseFileTest : public ::testing::TestWithParam<BadCourse> {};

// A course value that the reader would have turned into a different, valid one (2^32 + 1 into
// stage 1), into an infinity, or into a list too short for what reads it, is refused naming
// the file and the field (or the number, when it is too large to read), before anything is
// generated.
TEST_P(CourseFileTest, AValueTheCourseCannotHoldIsRefusedNamingTheField) {
  const BadCourse& c = GetParam();
  std::ifstream in(fs::path(HOLE_TEST_SOURCE_DIR) / "tools/courses/1.json");
  eng::Json course = eng::Json::parse(in);
  // Put in as text: a number beyond a double cannot be held by a parsed tree.
  course[eng::Json::json_pointer(c.pointer)] = "@value@";
  std::string text = course.dump();
  text.replace(text.find("\"@value@\""), 9, c.value);
  testing_support::TempDir courses;
  std::ofstream(courses / "1.json") << text;
  const fs::path err = courses / "stderr.txt";
  const std::string command = std::string(HOLE_TEST_BIN_DIR) + "/stage-gen --check --courses " +
                              courses.path().string() + " >/dev/null 2>" + err.string();
  EXPECT_NE(std::system(command.c_str()), 0);
  std::stringstream said;
  said << std::ifstream(err).rdbuf();
  EXPECT_NE(said.str().find("1.json: " + std::string(c.expected)), std::string::npos) << said.str();
}

INSTANTIATE_TEST_SUITE_P(
    Refused, CourseFileTest,
    ::testing::Values(BadCourse{"StageBeyond32Bits", "/stage", "4294967297",
                                "stage: expected a whole number from 1 to 50"},
                      BadCourse{"LevelBeyond32Bits", "/sections/0/level", "4294967296",
                                "sections[0].level: expected a whole number from 0 to 2"},
                      BadCourse{"DistanceBeyondFloat", "/sections/0/items/0/z", "1e39",
                                "sections[0].items[0].z: expected a number within the float range"},
                      BadCourse{"DistanceBeyondDouble", "/sections/0/items/0/z", "1e400",
                                "invalid JSON: [json.exception.out_of_range.406] number overflow "
                                "parsing '1e400'"},
                      BadCourse{"OneNumberForThreeLevelTimes", "/levelTimes", "14",
                                "levelTimes: expected a list of 3 to 3 numbers"},
                      BadCourse{
                          "OneNumberForATrailPoint", "/sections/0/items/0/trail/1", "16.7",
                          "sections[0].items[0].trail[1]: expected a list of 2 to 2 numbers"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
