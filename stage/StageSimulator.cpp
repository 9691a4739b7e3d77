/*
 * Connects a stage's settings with the code that acts on them. Awake paints the theme, Simulate
 * runs a StageForecast that writes its tuning and results back into this component's fields, and
 * ChangeEndCanvas turns the running game's hole sizes into labels. The painter and the forecast
 * are built for one call and keep nothing between calls. Simulate and ChangeEndCanvas return their
 * problems as text for the caller to show.
 */
#include "stage/StageSimulator.h"

#include <fmt/format.h>

#include "course/StageCheckPoint.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Field.h"
#include "engine/platform/AppPaths.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/GameManager.h"
#include "stage/StageForecast.h"
#include "stage/ThemePainter.h"

namespace {
constexpr float kStartAtSecondLevelTime = 1.0f;
constexpr const char* kSettingFile = "/setting.txt";
constexpr const char* kEndCheckPointPath = "Check Point/End";
constexpr const char* kSizeLabel = "Size";
// Levels count from 0, so this is the third and last.
constexpr int kLabelLevel = 2;
}  // namespace

void StageSimulator::Visit(eng::FieldVisitor& v) {
  // The forecast's tuning and results are left out on purpose: each run fills them anew.
  v.Field("difficulty", difficulty);
  v.Field("theme", theme);
  v.Field("endTheme", endTheme);
  v.Field("level1Time", level1Time);
  v.Field("level2Time", level2Time);
  v.Field("level3Time", level3Time);
}

void StageSimulator::Awake() {
  ChangeTheme();
}

int StageSimulator::StartLevel() const {
  return level1Time <= kStartAtSecondLevelTime ? 1 : 0;
}

void StageSimulator::ChangeTheme() {
  ThemePainter(gameObject()).Paint(theme);
}

std::string StageSimulator::Simulate() {
  return Simulate(eng::AppPaths::PersistentDataPath() + kSettingFile);
}

std::string StageSimulator::Simulate(const std::filesystem::path& settingFile) {
  return StageForecast(*this).Run(settingFile);
}

std::vector<std::string> StageSimulator::ChangeEndCanvas() {
  const GameManager* gm = GameManager::Instance;
  if (!gm) return {"no game manager is running, so the end sizes are unknown"};
  eng::GameObject* end = gameObject().Find(kEndCheckPointPath);
  const StageCheckPoint* cp = end ? end->GetComponent<StageCheckPoint>() : nullptr;
  if (!cp)
    return {fmt::format("{}/{}: no StageCheckPoint to take the end points from",
                        gameObject().Path(), kEndCheckPointPath)};
  const auto& points = cp->GetEndPoints();
  // Has to return before the division by the number of points below.
  if (points.empty()) return {end->Path() + ": StageCheckPoint.endPoints is empty"};
  // Whole-number division: a maximum of 50 over 4 points gives a step of 12, so the labels show
  // the sizes at sub-levels 0, 12, 24 and 36. The first point thus shows the size at which the
  // level begins.
  const int step = gm->GetSubLevelMax(kLabelLevel) / static_cast<int>(points.size());
  std::vector<std::string> problems;
  for (size_t i = 0; i < points.size(); ++i) {
    eng::GameObject* point = points[i].Get();
    if (!point) {
      problems.push_back(
          fmt::format("{}: StageCheckPoint.endPoints[{}] names no object", end->Path(), i));
      continue;
    }
    const eng::Canvas* canvas = point->GetComponentInChildren<eng::Canvas>(true);
    eng::GameObject* label = canvas ? canvas->gameObject().Find(kSizeLabel) : nullptr;
    eng::Text* text = label ? label->GetComponent<eng::Text>() : nullptr;
    if (!text) {
      problems.push_back(point->Path() + (canvas ? ": its canvas has no \"Size\" child with a Text"
                                                 : ": has no canvas for its size label"));
      continue;
    }
    text->text = fmt::format("{:.1f}m", gm->CalcHoleSize(kLabelLevel, static_cast<int>(i) * step));
  }
  return problems;
}

ENG_REGISTER_COMPONENT(StageSimulator)
