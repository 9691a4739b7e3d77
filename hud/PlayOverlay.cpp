/*
 * Runs the level display during play by writing to the canvas's fields. InitLevelStage comes
 * first: it picks the gauge for the stage's start level, resets the display and stores in
 * levelProgressEndZ where each level's obstacles end. The two sequences then poll the hole, one
 * easing the progress bar and the other moving the marker. The sub-level handler refills the
 * gauge, while the level handler pulses its finished cells and pops up the cue. Both rely on the
 * levelGaugeImage list that InitLevelStage chose.
 */
#include "hud/PlayOverlay.h"

#include "engine/core/Scene.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/GameManager.h"
#include "game/Util.h"
#include "hole/Hole.h"
#include "hud/CanvasRefs.h"
#include "hud/GameCanvas.h"
#include "obstacles/Obstacle.h"
#include "obstacles/ObstacleControl.h"

using canvas_refs::Cell;
using canvas_refs::Game;
using canvas_refs::ScreenPoint;
using canvas_refs::SetActive;
using canvas_refs::TransformOf;

namespace {

// The exact single-precision thirds the progress bar and the gauge cells use.
constexpr float kThird = 1.0f / 3.0f;
constexpr float kTwoThirds = 2.0f / 3.0f;
// Colours of the next stage's number before and after the hole has passed the last level's end.
constexpr const char* kNextColourAhead = "#F37200";
constexpr const char* kNextColourPassed = "#2B2B28";
constexpr const char* kReadyStagePrefix = "STAGE ";
// The level-up cue pops up, stays a little over a second and shrinks away, about as
// long as the camera takes to pull back.
constexpr float kCuePopSeconds = 0.3f;
constexpr float kCueHoldSeconds = 1.0f;
constexpr float kCueHideSeconds = 0.25f;

}  // namespace

void PlayOverlay::InitLevelStage() {
  GameManager* gm = Game();
  if (!gm) return;
  // Three entries, indexed by hole level. In a two-level stage entry 0 stays 0 and the progress
  // step does not read it.
  c_.levelProgressEndZ.assign(3, 0.0f);
  // A stage starting at level 1 plays levels 1 and 2 on four cells each, so its one boundary lies
  // between cells 3 and 4. Otherwise levels 0 to 2 have three cells each, with boundaries after
  // cells 2 and 5.
  const bool twoLevels = gm->GetStageStartLevel() == 1;
  SetActive(c_.levelGauge2, twoLevels);
  SetActive(c_.levelGauge3, !twoLevels);
  if (twoLevels) {
    c_.levelGaugeImage = c_.levelGauge2Image;
    if (c_.levelPointSprite.size() > 1) SetActive(c_.levelPointSprite[1], false);
    PlaceMarker(0, 3);
  } else {
    c_.levelGaugeImage = c_.levelGauge3Image;
    if (c_.levelPointSprite.size() > 1) SetActive(c_.levelPointSprite[1], true);
    PlaceMarker(0, 2);
    PlaceMarker(1, 5);
    c_.levelProgressEndZ[0] = LastObstacleZ(0);
  }
  c_.levelProgressEndZ[1] = LastObstacleZ(1);
  c_.levelProgressEndZ[2] = LastObstacleZ(2);

  // The badge was switched off if the previous play reached level 2, so it is brought back and put
  // over the first boundary.
  SetActive(c_.levelUpRoot, true);
  MoveBadgeOver(0);
  // A cue still running from before is stopped first, or its tween would go on scaling the hidden
  // object.
  cue_.Kill();
  SetActive(c_.levelUpCue, false);
  for (const auto& cell : c_.levelGaugeImage)
    if (eng::Image* c = cell.Get()) c->SetFillAmount(0);

  if (eng::Text* t = c_.levelCurrentText.Get()) t->text = std::to_string(gm->stageLevel);
  if (eng::Text* t = c_.readyStageText.Get())
    t->text = kReadyStagePrefix + std::to_string(gm->stageLevel);
  if (eng::Text* t = c_.levelNextText.Get()) {
    t->text = std::to_string(GameManager::NextStageNumber(gm->stageLevel));
    t->color = Util::ToColor(kNextColourAhead);
  }
  if (eng::Image* bar = c_.levelProgressImage.Get()) bar->SetFillAmount(0);
  if (eng::Image* next = c_.levelNextImage.Get(); next && !c_.levelNextSprite.empty())
    next->sprite = c_.levelNextSprite[0];
}

// A boundary marker's parent goes half-way between the last cell of one level and
// the first of the next, keeping its own height.
void PlayOverlay::PlaceMarker(size_t marker, size_t leftCell) {
  if (marker >= c_.levelPointSprite.size()) return;
  eng::GameObject* m = c_.levelPointSprite[marker].Get();
  eng::Image* a = Cell(c_.levelGaugeImage, leftCell);
  eng::Image* b = Cell(c_.levelGaugeImage, leftCell + 1);
  if (!m || !a || !b) return;
  eng::Transform* parent = m->transform().parent();
  if (!parent) return;
  const float ax = a->transform().position().x;
  const float bx = b->transform().position().x;
  // Works in world positions, so the cells and the marker may have different parents. Cells at x
  // 100 and 140 put the marker's parent at 120.
  eng::Vec3 p = parent->position();
  p.x = ax + (bx - ax) * 0.5f;
  parent->SetPosition(p);
}

void PlayOverlay::MoveBadgeOver(size_t marker) {
  eng::Transform* badge = TransformOf(c_.levelUpRoot);
  if (!badge || marker >= c_.levelPointSprite.size()) return;
  eng::GameObject* m = c_.levelPointSprite[marker].Get();
  eng::Transform* parent = m ? m->transform().parent() : nullptr;
  if (!parent) return;
  badge->SetPosition({parent->position().x, badge->position().y, 0});
}

// Finds where a level ends on the course: the Z of its furthest obstacle, or 0 when there is no
// stage, no registry or no obstacle of that level.
float PlayOverlay::LastObstacleZ(int level) const {
  GameManager* gm = Game();
  eng::GameObject* stage = gm ? gm->GetStageObject() : nullptr;
  if (!stage) return 0;
  auto* registry = stage->GetComponentInChildren<ObstacleControl>();
  if (!registry) return 0;
  // Obstacles less than 0.1 apart in Z count as level with each other; the first
  // of the furthest found wins.
  const Obstacle* last = nullptr;
  for (const Obstacle* o : registry->gameObject().GetComponentsInChildren<Obstacle>()) {
    if (o->unitLevel != level) continue;
    if (!last) {
      last = o;
      continue;
    }
    const float za = last->transform().position().z;
    const float zb = o->transform().position().z;
    // The cast drops the fraction: a lead of 0.05 gives 0.5 and then 0, so the earlier find stays,
    // while a lead of 0.25 gives 2 and takes over.
    if (static_cast<int>(10.0f * zb - 10.0f * za) > 0) last = o;
  }
  return last ? last->transform().position().z : 0.0f;
}

// Has no exit of its own. Outside PLAY each step returns early, so the bar holds its fill until
// play goes on.
eng::Sequence PlayOverlay::LevelProgressSequence() {
  eng::WaitSeconds step{0.05f};
  for (;;) {
    co_await step;
    LevelProgressStep();
  }
}

void PlayOverlay::LevelProgressStep() {
  GameManager* gm = Game();
  if (!gm || gm->State() != GameState::PLAY) return;
  Hole* hole = gm->GetHoleObject();
  if (!hole || c_.levelProgressEndZ.size() < 3) return;
  const float z = hole->transform().position().z;
  const int level = gm->holeLevel;
  const std::vector<float>& e = c_.levelProgressEndZ;
  // Each level owns an equal share of the bar, and t is the hole's place within its level's share.
  // With two levels ending at Z 100 and 300, a level 2 hole at Z 200 gives 0.5 + 100 / 200 * 0.5 =
  // 0.75. A hole that reaches level 2 early, at Z 80, gives 0.45, slightly below its share.
  float t = 0;
  if (gm->GetStageStartLevel() == 1) {
    if (level == 1) t = z / e[1] * 0.5f;
    if (level == 2) t = 0.5f + (z - e[1]) / (e[2] - e[1]) * 0.5f;
  } else {
    if (level == 0) t = z / e[0] * kThird;
    if (level == 1) t = kThird + (z - e[0]) / (e[1] - e[0]) * kThird;
    if (level == 2) t = kTwoThirds + (z - e[1]) / (e[2] - e[1]) * kThird;
  }
  if (eng::Image* bar = c_.levelProgressImage.Get()) {
    const float fill = bar->fillAmount();
    // Closes a tenth of the gap per step, so a jump in t at a level change shows as a glide. From
    // 0 towards 1 the fill goes 0.1, 0.19 and so on; its speed therefore depends on the sequence's
    // 0.05 second wait.
    bar->SetFillAmount(fill + (t - fill) * 0.1f);
  }
  eng::Image* next = c_.levelNextImage.Get();
  // Comparing the sprite makes the change happen once per stage; InitLevelStage puts the first
  // sprite and colour back.
  if (z >= e[2] && next && c_.levelNextSprite.size() > 1 && next->sprite != c_.levelNextSprite[1]) {
    next->sprite = c_.levelNextSprite[1];
    if (eng::Text* text = c_.levelNextText.Get()) text->color = Util::ToColor(kNextColourPassed);
  }
}

eng::Sequence PlayOverlay::HoleFollowSequence() {
  for (;;) {
    co_await eng::NextFrame{};
    HoleFollowStep();
  }
}

void PlayOverlay::HoleFollowStep() {
  GameManager* gm = Game();
  Hole* hole = gm ? gm->GetHoleObject() : nullptr;
  eng::Transform* marker = TransformOf(c_.levelHoleTarget);
  if (!hole || !marker) return;
  const eng::Vec3 h = hole->transform().position();
  const float s = gm->CalcHoleSize(gm->holeLevel, gm->holeSubLevel);
  // Projects a point half the hole's size back in Z from its centre, so the marker keeps clear of
  // the hole as it grows.
  const eng::Vec2 screen = ScreenPoint({h.x, h.y, h.z - s * 0.5f});
  const eng::Vec3 m = marker->position();
  // X follows at once, while Y closes a fifth of its gap each frame. With the marker at 400 and
  // the point at 650, the target is 500 and the new Y is 420.
  marker->SetPosition({screen.x, m.y + ((screen.y - 150.0f) - m.y) * 0.2f, m.z});
}

// Redraws the whole gauge from the current level and sub-level, so no cell depends on what an
// earlier call left.
void PlayOverlay::OnChangeHoleSubLevel() {
  GameManager* gm = Game();
  if (!gm || gm->State() != GameState::PLAY) return;
  const int max = gm->GetCurrentSubLevelMax();
  const float ratio = static_cast<float>(gm->holeSubLevel) / static_cast<float>(max);
  const bool threeLevels = gm->GetStageStartLevel() == 0;
  const int cellsPerLevel = threeLevels ? 3 : 4;
  const float c = threeLevels ? kThird : 0.25f;
  // First cell of the current level. The two-level gauge starts at level 1, hence the 4 taken off:
  // level 1 begins at cell 0 and level 2 at cell 4.
  const int base = threeLevels ? 3 * gm->holeLevel : 4 * gm->holeLevel - 4;
  // Strictly below each step: a ratio of exactly one cell starts the next one empty.
  int k = 0;
  while (k < cellsPerLevel - 1 && !(ratio < static_cast<float>(k + 1) * c)) ++k;
  // In a three-level stage at level 1 with sub-level 3 of 6, the ratio is 0.5, so k is 1, the
  // current cell is 4 and its fill is 0.5. Cells 0 to 3 are full and 5 to 8 empty. Since k stops
  // at the level's last cell, a ratio of 1 fills that cell instead of running into the next level.
  const int current = base + k;
  const float fill = (ratio - static_cast<float>(k) * c) / c;
  for (size_t i = 0; i < c_.levelGaugeImage.size(); ++i) {
    eng::Image* cell = c_.levelGaugeImage[i].Get();
    if (!cell) continue;
    const int index = static_cast<int>(i);
    cell->SetFillAmount(index < current ? 1.0f : index > current ? 0.0f : fill);
  }
  // The badge sits over the next boundary to reach. Level 2 is the last, with no boundary ahead,
  // so the badge goes away.
  if (threeLevels && gm->holeLevel == 1) MoveBadgeOver(1);
  if (gm->holeLevel == 2) SetActive(c_.levelUpRoot, false);
}

void PlayOverlay::OnChangeHoleLevel() {
  GameManager* gm = Game();
  if (!gm || gm->State() != GameState::PLAY) return;
  const int start = gm->GetStageStartLevel();
  // Picks the cells of the level just finished, not the one entered: reaching level 2 in a
  // three-level stage pulses cells 3 to 5.
  int first = 0, last = 0;
  if (start == 0 && gm->holeLevel == 1) {
    first = 0;
    last = 2;
  } else if (start == 0 && gm->holeLevel == 2) {
    first = 3;
    last = 5;
  } else if (start == 1 && gm->holeLevel == 2) {
    first = 0;
    last = 3;
  }
  // The offset within the range staggers the pulses, so they run along the gauge from left to
  // right.
  for (int cell = first; cell <= last; ++cell) PulseCell(static_cast<size_t>(cell), cell - first);
  ShowLevelUpCue(gm->holeLevel);
}

// A level-up pulls the camera back to show the wider road, and against the wider
// view a hole that grew looks smaller: the words and the new level's badge pop up
// over the road so the moment reads as growth.
void PlayOverlay::ShowLevelUpCue(int level) {
  eng::GameObject* cue = c_.levelUpCue.Get();
  // Levels below 1 must stop here, as the subtraction below would wrap to a huge index.
  if (!cue || level < 1) return;
  const size_t pick = static_cast<size_t>(level - 1);
  if (eng::Image* badge = c_.levelUpCueBadge.Get(); badge && pick < c_.levelUpCueSprite.size())
    badge->sprite = c_.levelUpCueSprite[pick];
  // A cue still playing would fight over the same scale, and its closing callback could hide the
  // new one.
  cue_.Kill();
  eng::Transform& t = cue->transform();
  // Shrunk before it is switched on, so it never shows at full size ahead of the pop.
  t.SetLocalScale({0, 0, 0});
  cue->SetActive(true);
  // The callback runs about 1.55 seconds later, when the object may be gone, so it holds a handle
  // and not the raw pointer.
  eng::Ref<eng::GameObject> ref(cue);
  cue_ = eng::NewTweenSequence()
             .Append(eng::DOScale(t, 1.0f, kCuePopSeconds).SetEase(eng::Ease::OutBack))
             .AppendInterval(kCueHoldSeconds)
             .Append(eng::DOScale(t, 0.0f, kCueHideSeconds).SetEase(eng::Ease::InBack))
             .AppendCallback([ref] {
               if (eng::GameObject* o = ref.Get()) o->SetActive(false);
             })
             .SetLink(*cue);
}

void PlayOverlay::PulseCell(size_t cell, int k) {
  eng::Image* image = Cell(c_.levelGaugeImage, cell);
  if (!image) return;
  eng::Transform& t = image->transform();
  // Starts from normal size even if an earlier pulse was cut short.
  t.SetLocalScale({1, 1, 1});
  // Four yoyo loops go up, down, up and down, so the cell ends at its normal height; an odd count
  // would leave it stretched.
  eng::DOScale(t, eng::Vec3(1, 1.3f, 1), 0.5f)
      .SetEase(eng::Ease::OutBounce)
      .SetDelay(static_cast<float>(k) * 0.15f)
      .SetLoops(4, eng::LoopType::Yoyo);
}
