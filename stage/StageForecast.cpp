/*
 * Predicts how a stage goes for a hole that swallows each safe obstacle it fits. Run drives it
 * all: it drops the old results, reads the tuning into the StageSimulator, puts the obstacles in
 * order, then calls CountGauges, Walk and Cluster. These pass data on through the StageSimulator's
 * fields, so their order is fixed: Walk needs the gauge maxima and growth steps from CountGauges,
 * and Cluster needs the pass records from Walk. Errors travel up as text, with empty meaning
 * success.
 */
#include "stage/StageForecast.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <glm/geometric.hpp>
#include <sstream>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/NumberText.h"
#include "engine/physics/Collider.h"
#include "game/Definition.h"
#include "hole/Hole.h"
#include "obstacles/Obstacle.h"
#include "obstacles/ObstacleControl.h"
#include "stage/StageSimulator.h"

namespace {

constexpr int kSettingLines = 5;
constexpr size_t kLevelCount = 3;
constexpr float kFitFactor = 0.45f;
constexpr float kFailBoxGrowth = 1.2f;
// The score is an index into these 13 letters: 0 to 3 is NOOB, 4 to 6 PRO, 7 to 12 HACKER.
constexpr std::string_view kRankScale = "NOOBPROHACKER";
constexpr int kRanks = static_cast<int>(kRankScale.size());

std::vector<std::string_view> SplitAt(std::string_view text, char sep) {
  std::vector<std::string_view> out;
  size_t start = 0;
  // The loop runs one past the end so that the last piece is stored too. Two separators in a row
  // give an empty piece, and an empty text gives one empty piece. The pieces are views, so the
  // text must outlive them.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == sep) {
      out.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

// A cluster member: where a pass record lies, the hole's radius there, its level.
struct Member {
  eng::Vec3 position;
  float radius;
  int level;
};

}  // namespace

std::string StageForecast::RankText(int score) {
  std::string out;
  for (int i = 0; i < kRanks; ++i) {
    const char letter = kRankScale[static_cast<size_t>(i)];
    if (i == score)
      out += fmt::format(" [{}] ", letter);
    else
      out += letter;
  }
  return out;
}

std::string StageForecast::Run(const std::filesystem::path& settingFile) {
  // CountGauges divides the sub-level factors in place, so each run has to start from freshly read
  // values, not from those of the run before.
  stage_.holeLevelScaleFactor.clear();
  stage_.holeLevelSpeedFactor.clear();
  stage_.holeLevelMapFactor.clear();
  stage_.holeSubLevelScaleFactor.clear();
  stage_.holeSubLevelMaxValue = {1, 1, 1};
  ClearResults();
  if (std::string error = ReadSetting(settingFile); !error.empty()) return error;

  eng::GameObject& root = stage_.gameObject();
  stage_.holeObject.Reset(root.GetComponentInChildren<Hole>());
  stage_.obsControl.Reset(root.GetComponentInChildren<ObstacleControl>());
  ObstacleControl* registry = stage_.obsControl.Get();
  if (!registry) return root.Path() + ": the stage has no ObstacleControl to simulate";
  // Walk takes the obstacles in child order and times the z distance between neighbours, and it
  // measures their boxes, so sorting and scaling both come before it. The first command that
  // reports problems ends the run.
  for (auto command : {&ObstacleControl::SortZ, &ObstacleControl::SetAllAutoGravityScale}) {
    const std::vector<std::string> problems = (registry->*command)();
    if (!problems.empty()) return fmt::format("{}", fmt::join(problems, "; "));
  }
  CountGauges(*registry);
  Walk(*registry);
  if (stage_.passObs.empty()) {
    // Obstacles that were too big may have left fail boxes and a score behind; a failed run must
    // not show them.
    ClearResults();
    return root.Path() + ": the walk met no obstacle to score";
  }
  Cluster();
  stage_.rank = RankText(stage_.endScore);
  return {};
}

// The size is a diameter. With start size 2, level 2, scale factor 1.5, sub-level 4 and sub-level
// factor 0.1 it is 2 * (1.5 * 2) * (1 + 0.1 * 4) = 8.4. Level 0 always has scale 1, so the first
// scale factor in the file has no effect.
float StageForecast::CalcHoleSize(int holeLevel, int holeSubLevel) const {
  const auto l = static_cast<size_t>(holeLevel);
  const float scale =
      holeLevel >= 1 ? stage_.holeLevelScaleFactor[l] * static_cast<float>(holeLevel) : 1;
  return stage_.holeStartSize * scale *
         (1 + stage_.holeSubLevelScaleFactor[l] * static_cast<float>(holeSubLevel));
}

// Follows the same rule as the size: speed 10 with factor 0.75 at level 2 gives 15, and level 0
// runs at the plain hole speed.
float StageForecast::GetHoleSpeed(int holeLevel) const {
  const auto l = static_cast<size_t>(holeLevel);
  const float s =
      holeLevel >= 1 ? stage_.holeLevelSpeedFactor[l] * static_cast<float>(holeLevel) : 1;
  return stage_.holeSpeed * s;
}

void StageForecast::ClearResults() {
  stage_.passObs.clear();
  stage_.failObs.clear();
  stage_.obsArea.clear();
  stage_.rank.clear();
  stage_.endScore = 0;
}

std::string StageForecast::ReadSetting(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in)
    return file.string() +
           ": the settings file is missing; the game manager's WriteSetting "
           "writes it";
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();
  std::vector<std::string_view> lines = SplitAt(text, '\n');
  if (lines.size() < kSettingLines)
    return fmt::format("{}: {} line(s), the settings file needs {}", file.string(), lines.size(),
                       kSettingLines);
  // Rows are collected here and copied to the stage only after all five lines have passed, so a
  // bad file leaves no half-read tuning. Lines after the fifth are ignored.
  std::vector<std::vector<float>> values;
  for (int n = 0; n < kSettingLines; ++n) {
    std::string_view line = lines[static_cast<size_t>(n)];
    // A file saved by an editor on another system may end its lines with CR LF.
    if (line.ends_with('\r')) line.remove_suffix(1);
    std::vector<float> row;
    const auto pieces = SplitAt(line, ' ');
    for (size_t p = 0; p < pieces.size(); ++p) {
      float v = 0;
      if (!eng::ParseFloat(pieces[p], v) || !std::isfinite(v))
        return fmt::format("{}: line {}, value {}: \"{}\" is not a number", file.string(), n + 1,
                           p + 1, pieces[p]);
      row.push_back(v);
    }
    // The first line holds speed and start size; each of the others holds one value per hole
    // level, because the levels index them directly.
    const size_t needed = n == 0 ? 2 : kLevelCount;
    if (row.size() < needed)
      return fmt::format("{}: line {} has {} value(s), it needs {}", file.string(), n + 1,
                         row.size(), needed);
    values.push_back(std::move(row));
  }
  // Walk divides distances by the speed.
  if (values[0][0] <= 0)
    return fmt::format("{}: line 1: the hole speed {} must be above 0", file.string(),
                       values[0][0]);
  stage_.holeSpeed = values[0][0];
  stage_.holeStartSize = values[0][1];
  stage_.holeLevelScaleFactor = values[1];
  stage_.holeLevelSpeedFactor = values[2];
  stage_.holeLevelMapFactor = values[3];
  stage_.holeSubLevelScaleFactor = values[4];
  return {};
}

void StageForecast::CountGauges(ObstacleControl& registry) {
  const auto all = registry.gameObject().GetComponentsInChildren<Obstacle>();
  for (size_t c = 0; c < kLevelCount; ++c) {
    const auto n = std::count_if(all.begin(), all.end(), [c](const Obstacle* o) {
      return o->Level() == static_cast<int>(c) && o->ObstacleType() == ObstacleScoreType::SAFE;
    });
    // The gauge maximum is cut to a whole number, but the growth step uses the uncut value. With
    // ratio 0.8 and 12 safe obstacles x is 9.6: the maximum becomes 9 and a factor of 0.48 becomes
    // 0.05 per swallowed obstacle.
    const float x = Definition::GetSubLevelRatio(static_cast<int>(c), stage_.difficulty) *
                    static_cast<float>(n);
    stage_.holeSubLevelMaxValue[c] = static_cast<int>(x);
    // A level without safe obstacles keeps its step, as the game does: dividing by
    // zero would make the predicted hole endless.
    if (x > 0) stage_.holeSubLevelScaleFactor[c] /= x;
  }
}

void StageForecast::Walk(ObstacleControl& registry) {
  // g is the hole's current level, s the obstacles swallowed since it entered that level, and
  // endCount those swallowed at level 2, which alone decide the rank.
  int g = 0;
  int s = 0;
  int endCount = 0;
  float previousZ = 0;
  auto pass = [&](const Obstacle& o) {
    const eng::Vec3 p = o.transform().position();
    // The time is the z distance from the previous record over the speed: from 10 to 30 at speed
    // 10 takes 2 seconds. The first record counts from z 0. Obstacles that did not fit leave
    // previousZ alone, so the next record covers the whole stretch.
    stage_.passObs.push_back({{p.x, 0, p.z},
                              CalcHoleSize(g, s) * 0.5f,
                              (p.z - previousZ) / GetHoleSpeed(g),
                              s >= stage_.holeSubLevelMaxValue[static_cast<size_t>(g)],
                              o.Level(),
                              o.ObstacleType() == ObstacleScoreType::SAFE});
    previousZ = p.z;
  };
  for (const Obstacle* o : registry.gameObject().GetComponentsInChildren<Obstacle>()) {
    if (o->ObstacleType() == ObstacleScoreType::NONE) continue;
    // Other scoring kinds are recorded without a fit test and do not make the hole grow.
    if (o->ObstacleType() != ObstacleScoreType::SAFE) {
      pass(*o);
      continue;
    }
    const int level = o->Level();
    if (level != g) s = 0;
    // Without a collider the obstacle is judged by where it stands.
    const eng::Collider* collider = o->gameObject().GetComponentInChildren<eng::Collider>();
    const eng::Bounds box =
        collider ? collider->bounds() : eng::Bounds(o->transform().position(), {});
    g = level;
    // The fit is judged with the size before this swallow. The record is made after s has gone up,
    // so its radius already includes the growth.
    if (box.min().y <= kFitFactor * CalcHoleSize(level, s)) {
      ++s;
      if (level == 2) ++endCount;
      pass(*o);
    } else {
      stage_.failObs.push_back({box.center, box.size() * kFailBoxGrowth});
    }
  }
  // Picks the highest rank whose threshold was reached. A maximum of 26 gives steps of 2, so 15
  // swallowed obstacles reach 7 * 2 but not 8 * 2 and score 7, the H. Rank 0 needs nothing, so the
  // loop always finds one.
  const float step = static_cast<float>(stage_.holeSubLevelMaxValue[2]) / kRanks;
  stage_.endScore = 0;
  for (int n = kRanks - 1; n >= 0; --n) {
    if (static_cast<float>(n) * step <= static_cast<float>(endCount)) {
      stage_.endScore = n;
      break;
    }
  }
}

void StageForecast::Cluster() {
  const std::vector<StageSimulator::PassRecord>& passObs = stage_.passObs;
  std::vector<std::vector<Member>> clusters;
  // The first record opens the first cluster whatever its kind; later ones join only if safe. Run
  // makes sure that there is a first record.
  const StageSimulator::PassRecord& first = passObs.front();
  clusters.push_back({{first.position, first.radius, first.level}});
  for (size_t i = 1; i < passObs.size(); ++i) {
    const StageSimulator::PassRecord& r = passObs[i];
    if (!r.safe) continue;
    std::vector<Member>* home = nullptr;
    for (auto& cluster : clusters) {
      for (const Member& m : cluster) {
        // One near member is enough: a record with radius 1.5 joins when a member lies less than 3
        // away. The first matching cluster takes it, and clusters are never merged, so the result
        // depends on the order of the records.
        if (glm::distance(m.position, r.position) < 2 * r.radius) {
          home = &cluster;
          break;
        }
      }
      if (home) break;
    }
    if (home)
      home->push_back({r.position, r.radius, r.level});
    else
      clusters.push_back({{r.position, r.radius, r.level}});
  }
  for (const auto& cluster : clusters) {
    // The box spans the members' positions, widened by the largest radius on each side: x
    // positions 2 and 6 with radius 1 give centre 4 and width 6.
    eng::Vec3 lo = cluster.front().position;
    eng::Vec3 hi = lo;
    float radius = 0;
    int level = 0;
    for (const Member& m : cluster) {
      lo = glm::min(lo, m.position);
      hi = glm::max(hi, m.position);
      radius = std::max(radius, m.radius);
      level = std::max(level, m.level);
    }
    const float y = cluster.front().position.y;
    // The share is taken of the safe records at the cluster's highest level: 3 members against 12
    // such records make 25 percent.
    const auto ofLevel = std::count_if(
        passObs.begin(), passObs.end(),
        [level](const StageSimulator::PassRecord& r) { return r.safe && r.level == level; });
    // A cluster of one bomb at a level without safe records has no share to take.
    const float share =
        ofLevel > 0 ? static_cast<float>(cluster.size()) / static_cast<float>(ofLevel) * 100.0f
                    : 0.0f;
    stage_.obsArea.push_back({{lo.x + (hi.x - lo.x) / 2, y, lo.z + (hi.z - lo.z) / 2},
                              {hi.x - lo.x + 2 * radius, 2 * radius, hi.z - lo.z + 2 * radius},
                              share});
  }
}
