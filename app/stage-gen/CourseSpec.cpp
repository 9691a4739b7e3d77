/*
 * Reads a hand-written JSON course file into a CourseSpec, checking values on the way in. Load
 * fetches the text and Parse turns it into JSON, then walks from the top-level record through the
 * sections to their items with the help of one Reader. Problems in the file surface as a
 * CourseError, and the first one ends the read, so a caller gets either a complete spec or an
 * exception. The path of the value is built up during the descent, so a message can point at
 * something like sections[2].items[0].z.
 */
#include "app/stage-gen/CourseSpec.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "engine/core/JsonValue.h"

namespace {

using Json = nlohmann::json;

// Keeps the source name for error messages and otherwise has no state. Its readers return a
// checked value or throw through Fail.
class Reader {
 public:
  explicit Reader(std::string source) : source_(std::move(source)) {}

  // Being noreturn lets callers use a value straight after the check that guards it, and lets Name
  // end without a return.
  [[noreturn]] void Fail(const std::string& where, const std::string& what) const {
    throw CourseError(source_ + ": " + where + ": expected " + what);
  }

  // The two messages separate a value of the wrong type from a number that JsonFloat would not
  // take as a float.
  float Number(const Json& j, const std::string& where) const {
    const std::optional<float> v = eng::JsonFloat(j);
    if (!v) Fail(where, j.is_number() ? eng::kExpectedFloat : "a number");
    return *v;
  }

  // The library's own conversion would wrap 2^32 + 1 to 1, a valid stage number.
  int Whole(const Json& j, const std::string& where, int lo, int hi) const {
    // A number written as 3.0 is stored as floating point, so it is refused here even though its
    // value is whole.
    const std::optional<std::int32_t> v =
        j.is_number_integer() ? eng::JsonInt32(j) : std::optional<std::int32_t>();
    if (!v || *v < lo || *v > hi)
      Fail(where, "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
    return *v;
  }

  // Returns the position of the match, so HARD in the difficulty list gives 2. The list of names
  // grows as the loop passes them and is complete by the time the failure message needs it.
  template <size_t N>
  int Name(const Json& j, const std::string& where, const std::array<const char*, N>& names) const {
    std::string all;
    for (size_t i = 0; i < N; ++i) {
      if (j.is_string() && j.get<std::string>() == names[i]) return static_cast<int>(i);
      all += std::string(i ? ", " : "") + names[i];
    }
    Fail(where, "one of " + all);
  }

  // Both counts are inclusive; passing the same number twice demands an exact length, as the
  // grid's 2, 2 does.
  std::vector<float> Numbers(const Json& j, const std::string& where, size_t minCount,
                             size_t maxCount) const {
    // One number stands for a list of one; where more are read it is refused, never read
    // past its end.
    if (j.is_number() && minCount <= 1) return {Number(j, where)};
    if (!j.is_array() || j.size() < minCount || j.size() > maxCount)
      Fail(where, "a list of " + std::to_string(minCount) + " to " + std::to_string(maxCount) +
                      " numbers");
    std::vector<float> out;
    for (size_t i = 0; i < j.size(); ++i)
      out.push_back(Number(j[i], where + "[" + std::to_string(i) + "]"));
    return out;
  }

  // Optional keys that are absent leave the defaults of CourseSpec::Item untouched.
  CourseSpec::Item ItemOf(const Json& j, const std::string& where) const {
    if (!j.is_object()) Fail(where, "a record");
    OnlyKeys(j, where,
             {"prefab", "z", "x", "grid", "step", "turn", "path", "slide", "drop", "divider",
              "trail", "every", "note"});
    CourseSpec::Item item;
    // Looking up a missing key on a const Json is undefined, so presence is tested before each
    // lookup. The check comes ahead of the divider branch because a divider needs its z as well.
    if (!j.contains("z")) Fail(where + ".z", "the distance from the section's start");
    item.z = Number(j["z"], where + ".z");
    if (j.contains("divider")) {
      item.divider = Number(j["divider"], where + ".divider");
      if (item.divider <= 0) Fail(where + ".divider", "a length above 0");
      // A divider is complete with z and its length: it needs no prefab, and the values of other
      // allowed keys beside it are not read.
      return item;
    }
    if (!j.contains("prefab") || !j["prefab"].is_string())
      Fail(where + ".prefab", "the name of an obstacle template");
    item.prefab = j["prefab"].get<std::string>();
    if (j.contains("x")) item.xs = Numbers(j["x"], where + ".x", 1, 16);
    if (j.contains("grid")) {
      const auto g = Numbers(j["grid"], where + ".grid", 2, 2);
      if (g[0] < 1 || g[1] < 1 || g[0] > 12 || g[1] > 40) Fail(where + ".grid", "[columns, rows]");
      item.columns = static_cast<int>(g[0]);
      item.rows = static_cast<int>(g[1]);
    }
    if (j.contains("step")) {
      const auto s = Numbers(j["step"], where + ".step", 2, 2);
      item.step = {s[0], s[1]};
    }
    if (j.contains("turn")) item.yaw = Number(j["turn"], where + ".turn");
    if (j.contains("slide")) item.slide = Number(j["slide"], where + ".slide");
    if (j.contains("drop")) {
      item.drop = Number(j["drop"], where + ".drop");
      if (item.drop <= 0 || item.drop > 30) Fail(where + ".drop", "a height from above 0 to 30");
    }
    if (j.contains("trail")) {
      const Json& t = j["trail"];
      if (!t.is_array() || t.size() < 2) Fail(where + ".trail", "at least two [x, z] points");
      for (size_t i = 0; i < t.size(); ++i) {
        const auto p = Numbers(t[i], where + ".trail[" + std::to_string(i) + "]", 2, 2);
        // The second number of a point is z, kept in y. It must strictly increase, so [0, 5]
        // followed by [1, 5] is refused.
        if (i > 0 && p[1] <= item.trail.back().y)
          Fail(where + ".trail[" + std::to_string(i) + "]", "points further along the course");
        item.trail.push_back({p[0], p[1]});
      }
      if (j.contains("every")) item.every = Number(j["every"], where + ".every");
      // Tested whether or not the file gave a spacing, so the default has to meet the limit too.
      if (item.every < 0.5f) Fail(where + ".every", "a spacing of at least 0.5");
    }
    if (j.contains("path")) {
      const Json& p = j["path"];
      if (!p.is_array() || p.size() < 2) Fail(where + ".path", "at least two waypoints");
      for (size_t i = 0; i < p.size(); ++i) {
        // A waypoint is exactly four numbers, kept in file order; unlike trail points, they are
        // not compared with one another.
        const auto w = Numbers(p[i], where + ".path[" + std::to_string(i) + "]", 4, 4);
        item.path.push_back({w[0], w[1], w[2], w[3]});
      }
    }
    return item;
  }

  // Without this check a misspelt optional key would pass unnoticed and leave its default in
  // force. The key note is allowed in records but its value is never read, which leaves room for
  // remarks.
  void OnlyKeys(const Json& j, const std::string& where,
                std::initializer_list<const char*> keys) const {
    for (auto it = j.begin(); it != j.end(); ++it)
      if (std::find_if(keys.begin(), keys.end(), [&](const char* k) { return it.key() == k; }) ==
          keys.end()) {
        std::string all;
        for (const char* k : keys) all += std::string(all.empty() ? "" : ", ") + k;
        // At the top level where is empty, so the dot is dropped and the message names just the
        // key.
        Fail(where + (where.empty() ? "" : ".") + it.key(), "one of the keys " + all);
      }
  }

  CourseSpec::Section SectionOf(const Json& j, const std::string& where) const {
    if (!j.is_object()) Fail(where, "a record with level, length and items");
    OnlyKeys(j, where, {"level", "length", "items", "note"});
    CourseSpec::Section s;
    if (!j.contains("level")) Fail(where + ".level", "the hole level 0, 1 or 2");
    s.level = Whole(j["level"], where + ".level", 0, 2);
    if (!j.contains("length")) Fail(where + ".length", "the section's length");
    s.length = Number(j["length"], where + ".length");
    if (s.length <= 0) Fail(where + ".length", "a length above 0");
    // A section without items is valid and simply stays empty.
    if (j.contains("items")) {
      if (!j["items"].is_array()) Fail(where + ".items", "a list");
      for (size_t i = 0; i < j["items"].size(); ++i)
        s.items.push_back(ItemOf(j["items"][i], where + ".items[" + std::to_string(i) + "]"));
    }
    return s;
  }

 private:
  std::string source_;
};

}  // namespace

CourseSpec CourseSpec::Load(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw CourseError(file.string() + ": cannot be read");
  std::stringstream text;
  // An empty file leaves text empty, and Parse then reports it as invalid JSON.
  text << in.rdbuf();
  return Parse(text.str(), file.string());
}

// The source is used only to label errors, so text that never came from a file can be parsed too.
CourseSpec CourseSpec::Parse(const std::string& text, const std::string& source) {
  Json root;
  try {
    // The last two arguments turn on exceptions, which the handler below relies on, and let the
    // file contain comments.
    root = Json::parse(text, nullptr, true, true);
  } catch (const Json::exception& e) {
    // Bad syntax, and also a number too large for a double (out of range, not a parse error).
    throw CourseError(source + ": invalid JSON: " + e.what());
  }
  Reader r(source);
  if (!root.is_object()) r.Fail("top level", "a record");
  r.OnlyKeys(root, "",
             {"stage", "note", "difficulty", "theme", "endTheme", "levelTimes", "sections"});
  CourseSpec c;
  if (!root.contains("stage")) r.Fail("stage", "the stage number");
  c.stage = r.Whole(root["stage"], "stage", 1, 50);
  // Name returns an index that is cast straight to the enum, so the names here must stand in the
  // order of the enum's values. The same holds for the two themes below.
  if (root.contains("difficulty"))
    c.difficulty = static_cast<StageDifficulty>(
        r.Name(root["difficulty"], "difficulty", std::array{"EASY", "NORMAL", "HARD", "CHEAT"}));
  if (root.contains("theme"))
    c.theme = static_cast<StageTheme>(r.Name(root["theme"], "theme", std::array{"T1", "T2", "T3"}));
  if (root.contains("endTheme"))
    c.endTheme = static_cast<EndTheme>(
        r.Name(root["endTheme"], "endTheme", std::array{"ANIMAL", "AIRPLANE", "VEHICLE"}));
  if (root.contains("levelTimes")) {
    // All three times must be given together; a list of two is refused rather than filled up with
    // a default.
    const auto t = r.Numbers(root["levelTimes"], "levelTimes", 3, 3);
    c.level1Time = t[0];
    c.level2Time = t[1];
    c.level3Time = t[2];
  }
  if (!root.contains("sections") || !root["sections"].is_array() || root["sections"].empty())
    r.Fail("sections", "a list of at least one section");
  // Starts below the lowest level, so the first section may have any level from 0 to 2.
  int previous = -1;
  for (size_t i = 0; i < root["sections"].size(); ++i) {
    const std::string where = "sections[" + std::to_string(i) + "]";
    c.sections.push_back(r.SectionOf(root["sections"][i], where));
    // Equal levels may follow each other: 0, 1, 1, 2 passes, while 1, 0 fails at
    // sections[1].level.
    if (c.sections.back().level < previous) r.Fail(where + ".level", "levels that never go down");
    previous = c.sections.back().level;
  }
  return c;
}
