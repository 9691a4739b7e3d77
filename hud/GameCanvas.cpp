/*
 * Runs the overlay for each game state: popups, the stage progress bar and level gauge, the marker
 * that follows the hole, and the closing row of rank signs with its gem burst. Signals from
 * GameManager and SaveManager drive the switches, while two endless sequences started in Awake
 * poll the hole for the bar and the marker. READY runs InitLevelStage, which picks the gauge cells
 * and measures the stage's obstacles; the bar and gauge methods read those results during PLAY. At
 * the end, signs gather in rankSprite by tier, and a tier's row is laid out again after each
 * arrival.
 */
#include "hud/GameCanvas.h"

#include <spdlog/spdlog.h>

#include <cmath>
#include <cstdio>

#include "engine/camera/Camera.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Field.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/platform/Platform.h"
#include "engine/platform/UrlOpener.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiActions.h"
#include "game/CameraControl.h"
#include "game/GameManager.h"
#include "game/SaveManager.h"
#include "game/Util.h"
#include "hole/Hole.h"
#include "obstacles/ObjectPool.h"
#include "obstacles/Obstacle.h"
#include "obstacles/ObstacleControl.h"

namespace {

// The exact single-precision thirds the progress bar and the gauge cells use.
constexpr float kThird = 1.0f / 3.0f;
constexpr float kTwoThirds = 2.0f / 3.0f;
constexpr const char* kNextColourAhead = "#F37200";
constexpr const char* kNextColourPassed = "#2B2B28";
constexpr const char* kDeathMessage = "You reached %.0fm";
// The last value of each tier: the row is full there and nothing more is greyed in.
constexpr int kTierEnds[] = {3, 6, 12};

GameManager* Game() {
  return GameManager::Instance;
}

eng::Transform* TransformOf(const eng::Ref<eng::GameObject>& obj) {
  eng::GameObject* o = obj.Get();
  return o ? &o->transform() : nullptr;
}

template <class T>
eng::Transform* TransformOf(const eng::Ref<T>& c) {
  T* t = c.Get();
  return t ? &t->transform() : nullptr;
}

template <class T>
void SetActive(const eng::Ref<T>& ref, bool on) {
  // A game object is switched directly, a component through the object that owns it. An unset
  // reference is ignored, so callers need not test first.
  if constexpr (std::is_same_v<T, eng::GameObject>) {
    if (eng::GameObject* o = ref.Get()) o->SetActive(on);
  } else {
    if (T* c = ref.Get()) c->gameObject().SetActive(on);
  }
}

// An index past the end gives null just like an unset cell, so callers need a single check for
// both.
eng::Image* Cell(const std::vector<eng::Ref<eng::Image>>& cells, size_t i) {
  return i < cells.size() ? cells[i].Get() : nullptr;
}

// A forever-repeating idle punch of a button's scale, with a rest between punches.
void PulseButton(const eng::Ref<eng::Button>& button) {
  eng::Transform* t = TransformOf(button);
  if (!t) return;
  eng::NewTweenSequence()
      .Append(eng::DOPunchScale(*t, {0.1f, 0.1f, 0.1f}, 0.5f, 10, 1.0f))
      .AppendInterval(1.0f)
      .SetLoops(-1, eng::LoopType::Restart)
      .SetLink(t->gameObject());
}

}  // namespace

void GameCanvas::Visit(eng::FieldVisitor& v) {
  v.Field("levelObject", levelObject);
  v.Field("levelHoleTarget", levelHoleTarget);
  v.Field("levelCurrentText", levelCurrentText);
  v.Field("levelNextText", levelNextText);
  v.Field("levelNextImage", levelNextImage);
  v.Field("levelNextSprite", levelNextSprite);
  v.Field("levelProgressImage", levelProgressImage);
  v.Field("levelGauge2", levelGauge2);
  v.Field("levelGauge2Image", levelGauge2Image);
  v.Field("levelGauge3", levelGauge3);
  v.Field("levelGauge3Image", levelGauge3Image);
  v.Field("levelPointSprite", levelPointSprite);
  v.Field("levelUpRoot", levelUpRoot);
  v.Field("levelUpSprite", levelUpSprite);
  v.Field("levelUpBackSprite", levelUpBackSprite);
  v.Field("readyGuideHand", readyGuideHand);
  v.Field("deathValueText", deathValueText);
  v.Field("deathImage", deathImage);
  v.Field("againButton", againButton);
  v.Field("rankSpriteRoot", rankSpriteRoot);
  v.Field("endHighlight", endHighlight);
  v.Field("rankBackImage", rankBackImage);
  v.Field("rankBackSprite", rankBackSprite);
  v.Field("rankFailSprite", rankFailSprite);
  v.Field("clearButton", clearButton);
  v.Field("gemIcon", gemIcon);
  v.Field("gemText", gemText);
  v.Field("readyPopup", readyPopup);
  v.Field("deathPopup", deathPopup);
  v.Field("clearPopup", clearPopup);
  v.Field("endPopup", endPopup);
  v.Field("gemPopup", gemPopup);
}

// Reports the first picture list that is shorter than the indices used in this class need, or
// nothing when all are long enough. Only lengths are tested; longer lists pass, and unset gauge
// cells or markers are skipped where they are used.
std::optional<eng::FieldProblem> GameCanvas::CheckLoadedFields() const {
  struct Table {
    const char* field;
    size_t size;
    size_t need;
    const char* what;
  };
  const Table tables[] = {
      {"levelNextSprite", levelNextSprite.size(), 2,
       "next-stage icons (end ahead, last obstacle passed)"},
      {"levelGauge2Image", levelGauge2Image.size(), 8, "gauge cells, four per level"},
      {"levelGauge3Image", levelGauge3Image.size(), 9, "gauge cells, three per level"},
      {"levelPointSprite", levelPointSprite.size(), 2, "level-boundary markers"},
      {"rankBackSprite", rankBackSprite.size(), 3, "banner pictures, one per rank tier"},
      {"rankFailSprite", rankFailSprite.size(), 13, "sign pictures, one per rank 0 to 12"},
  };
  for (const Table& t : tables)
    if (t.size < t.need)
      return eng::FieldProblem{t.field, "a list of at least " + std::to_string(t.need) + " " +
                                            t.what + ", got " + std::to_string(t.size)};
  return std::nullopt;
}

void GameCanvas::Awake() {
  Subscribe();
  StartSequence(HoleFollowSequence());
  StartSequence(LevelProgressSequence());
  // The bare index expression does the work: it creates an empty sign list for the tier.
  for (int tier = 0; tier < 3; ++tier) rankSprite[tier];
  StartIdleAnimations();
  // A missing template would only show when the first sign or gem is due.
  for (const char* path : {kRankImagePath, kChestGemPath})
    if (!eng::Resources::Load<eng::Template>(path))
      spdlog::error("GameCanvas: UI template \"{}\" is missing: {}", path,
                    eng::Resources::LastError());
}

void GameCanvas::Start() {
  // The managers may come after the overlay in a scene; they exist by now.
  Subscribe();
}

void GameCanvas::OnDestroy() {
  // The callbacks capture this component, so their subscriptions must not outlive it.
  subscriptions_.clear();
}

// Called from both Awake and Start. Each manager has its own flag, so one that is found early is
// not subscribed to twice, and one that is missing in Awake is still picked up in Start.
void GameCanvas::Subscribe() {
  if (GameManager* gm = Game(); gm && !subscribedToGame_) {
    subscribedToGame_ = true;
    subscriptions_.push_back(
        gm->OnChangeHoleSubLevel.Subscribe([this] { OnChangeHoleSubLevel(); }));
    subscriptions_.push_back(gm->OnChangeHoleLevel.Subscribe([this] { OnChangeHoleLevel(); }));
    subscriptions_.push_back(gm->OnChangeState.Subscribe([this] { OnChangeState(); }));
    // OnChangeHoleSubLevel ignores calls outside PLAY, so it also has to run on the change into
    // PLAY; otherwise the gauge would keep its reset look until the next sub-level change.
    subscriptions_.push_back(gm->OnChangeState.Subscribe([this] { OnChangeHoleSubLevel(); }));
  }
  if (SaveManager* save = SaveManager::Instance; save && !subscribedToSave_) {
    subscribedToSave_ = true;
    subscriptions_.push_back(save->OnChangeGem.Subscribe([this] { OnChangeGem(); }));
  }
}

void GameCanvas::StartIdleAnimations() {
  if (eng::Transform* hand = TransformOf(readyGuideHand)) {
    eng::NewTweenSequence()
        .Append(eng::DOLocalMove(*hand, {260, 49, 0}, 1.5f).SetEase(eng::Ease::OutSine))
        .Append(eng::DOLocalMove(*hand, {-160, 49, 0}, 1.5f).SetEase(eng::Ease::OutSine))
        .SetLoops(-1, eng::LoopType::Restart)
        .SetLink(hand->gameObject());
  }
  for (const auto& marker : levelPointSprite) {
    eng::Transform* t = TransformOf(marker);
    if (!t) continue;
    // The target is relative to the marker's authored place, so each marker bobs by 30 around its
    // own spot. Only the marker moves; its parent, which PlaceMarker positions, stays put.
    eng::DOLocalMove(*t, t->localPosition() + eng::Vec3(0, 30, 0), 0.5f)
        .SetEase(eng::Ease::InOutQuad)
        .SetLoops(-1, eng::LoopType::Yoyo);
  }
  if (eng::Transform* badge = TransformOf(levelUpSprite)) {
    // Read before any tween runs: the two legs end 30 below and 30 above this authored position.
    const eng::Vec3 p = badge->localPosition();
    eng::NewTweenSequence()
        .Append(
            eng::DOLocalMove(*badge, p - eng::Vec3(0, 30, 0), 0.5f).SetEase(eng::Ease::OutQuart))
        .Append(eng::DOLocalMove(*badge, p + eng::Vec3(0, 30, 0), 0.5f).SetEase(eng::Ease::InCirc))
        .SetLoops(-1, eng::LoopType::Restart)
        .SetLink(badge->gameObject());
  }
  if (eng::Transform* back = TransformOf(levelUpBackSprite)) {
    eng::DORotate(*back, {0, 0, 360}, 1.5f, eng::RotateMode::FastBeyond360)
        .SetEase(eng::Ease::Linear)
        .SetLoops(-1, eng::LoopType::Restart);
  }
  if (eng::Transform* spot = TransformOf(endHighlight)) {
    eng::DOLocalRotate(*spot, {0, 0, 360}, 5.0f, eng::RotateMode::FastBeyond360)
        .SetEase(eng::Ease::Linear)
        .SetLoops(-1, eng::LoopType::Restart);
  }
  PulseButton(clearButton);
  PulseButton(againButton);
}

// ---- State popups ----

void GameCanvas::OnChangeState() {
  GameManager* gm = Game();
  if (!gm) return;
  switch (gm->State()) {
    case GameState::NONE:
      break;
    case GameState::READY:
      SetActive(readyPopup, true);
      SetActive(levelObject, false);
      SetActive(deathPopup, false);
      SetActive(clearPopup, false);
      SetActive(endPopup, false);
      SetActive(gemPopup, true);
      // Rebuilds levelGaugeImage and levelProgressEndZ before PLAY, the state in which the
      // progress and gauge methods begin to read them.
      InitLevelStage();
      OnChangeGem();
      break;
    case GameState::PLAY:
      SetActive(readyPopup, false);
      SetActive(levelObject, true);
      SetActive(deathPopup, false);
      SetActive(clearPopup, false);
      SetActive(endPopup, false);
      SetActive(gemPopup, false);
      break;
    case GameState::END:
      SetActive(levelObject, false);
      SetActive(endPopup, true);
      SetActive(clearButton, false);
      SetActive(rankBackImage, false);
      // The row is emptied here and not in END_SCENE, because FailRankSequence then continues the
      // row from the signs that are already in it.
      ClearRankSprite();
      break;
    case GameState::END_SCENE:
      SetActive(clearPopup, true);
      OnChangeGem();
      SetActive(endPopup, true);
      SetActive(gemPopup, true);
      SetActive(clearButton, true);
      SetActive(rankBackImage, true);
      // A sequence left from an earlier ending is stopped first, so that two of them never add
      // signs side by side.
      StopSequence(failRank_);
      failRank_ = StartSequence(FailRankSequence());
      break;
    case GameState::DEATH: {
      SetActive(deathPopup, true);
      SetActive(levelObject, false);
      // Half-way sizes round away from zero, as players read "12.5" as 13.
      const float size = std::round(gm->CalcHoleSize(gm->holeLevel, gm->holeSubLevel));
      char message[64];
      // The value is rounded beforehand because %.0f on its own rounds a tie to the even number
      // and would print 12.5 as 12.
      std::snprintf(message, sizeof message, kDeathMessage, static_cast<double>(size));
      if (eng::Text* t = deathValueText.Get()) {
        t->text = message;
        eng::DOShakeScale(t->transform(), 0.7f, 0.2f, 5, 90.0f, true);
      }
      if (eng::Image* image = deathImage.Get())
        eng::DOShakeScale(image->transform(), 0.7f, 0.2f, 5, 90.0f, true);
      break;
    }
  }
}

void GameCanvas::OnChangeGem() {
  eng::Text* t = gemText.Get();
  SaveManager* save = SaveManager::Instance;
  if (!t || !save) return;
  // The cap limits only the text; the saved count is left as it is.
  t->text = std::to_string(std::min(save->GetGem(), kMaxShownGems));
}

void GameCanvas::LinkSite(const std::string& url) {
  if (auto opener = eng::Platform::Find<eng::UrlOpener>()) opener->Open(url);
}

// ---- Level display ----

void GameCanvas::InitLevelStage() {
  GameManager* gm = Game();
  if (!gm) return;
  // One entry for each of the levels 0 to 2, holding the z of that level's last obstacle. Entry 0
  // stays 0 in a two-level stage, where LevelProgressStep does not read it.
  levelProgressEndZ.assign(3, 0.0f);
  // A stage that starts at level 1 has two levels of four cells each; otherwise there are three
  // levels of three cells. OnChangeHoleSubLevel and OnChangeHoleLevel count cells by the same
  // split, so all three must change together.
  const bool twoLevels = gm->GetStageStartLevel() == 1;
  SetActive(levelGauge2, twoLevels);
  SetActive(levelGauge3, !twoLevels);
  if (twoLevels) {
    levelGaugeImage = levelGauge2Image;
    if (levelPointSprite.size() > 1) SetActive(levelPointSprite[1], false);
    // Needs levelGaugeImage to be set already, since PlaceMarker looks the cells up there. With
    // four cells per level the boundary follows cell 3; with three it follows cells 2 and 5.
    PlaceMarker(0, 3);
  } else {
    levelGaugeImage = levelGauge3Image;
    if (levelPointSprite.size() > 1) SetActive(levelPointSprite[1], true);
    PlaceMarker(0, 2);
    PlaceMarker(1, 5);
    levelProgressEndZ[0] = LastObstacleZ(0);
  }
  levelProgressEndZ[1] = LastObstacleZ(1);
  levelProgressEndZ[2] = LastObstacleZ(2);

  SetActive(levelUpRoot, true);
  // Comes after the markers are placed, because the badge copies the x that the marker's parent
  // has just been given.
  MoveBadgeOver(0);
  for (const auto& cell : levelGaugeImage)
    if (eng::Image* c = cell.Get()) c->SetFillAmount(0);

  if (eng::Text* t = levelCurrentText.Get()) t->text = std::to_string(gm->stageLevel);
  if (eng::Text* t = levelNextText.Get()) {
    t->text = std::to_string(gm->stageLevel + 1);
    t->color = Util::ToColor(kNextColourAhead);
  }
  if (eng::Image* bar = levelProgressImage.Get()) bar->SetFillAmount(0);
  if (eng::Image* next = levelNextImage.Get(); next && !levelNextSprite.empty())
    next->sprite = levelNextSprite[0];
}

// A boundary marker's parent goes half-way between the last cell of one level and
// the first of the next, keeping its own height.
void GameCanvas::PlaceMarker(size_t marker, size_t leftCell) {
  if (marker >= levelPointSprite.size()) return;
  eng::GameObject* m = levelPointSprite[marker].Get();
  eng::Image* a = Cell(levelGaugeImage, leftCell);
  eng::Image* b = Cell(levelGaugeImage, leftCell + 1);
  if (!m || !a || !b) return;
  eng::Transform* parent = m->transform().parent();
  if (!parent) return;
  const float ax = a->transform().position().x;
  const float bx = b->transform().position().x;
  eng::Vec3 p = parent->position();
  p.x = ax + (bx - ax) * 0.5f;
  parent->SetPosition(p);
}

void GameCanvas::MoveBadgeOver(size_t marker) {
  eng::Transform* badge = TransformOf(levelUpRoot);
  if (!badge || marker >= levelPointSprite.size()) return;
  eng::GameObject* m = levelPointSprite[marker].Get();
  eng::Transform* parent = m ? m->transform().parent() : nullptr;
  if (!parent) return;
  // The x comes from the parent and not from the marker itself, as the parent is what PlaceMarker
  // moves. The badge root keeps its own height.
  badge->SetPosition({parent->position().x, badge->position().y, 0});
}

// Searches the stage for the furthest obstacle of one level. The result is 0 when there is no
// stage, no ObstacleControl in it, or no obstacle of that level.
float GameCanvas::LastObstacleZ(int level) const {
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
    // The cast cuts ten times the gap to a whole number. With the current last at z = 50, one at
    // 50.05 gives 0 and is passed over, while one at 50.25 gives 2 and takes its place.
    if (static_cast<int>(10.0f * zb - 10.0f * za) > 0) last = o;
  }
  return last ? last->transform().position().z : 0.0f;
}

// Ticks every 0.05 seconds for as long as it runs, whatever the state. LevelProgressStep does the
// check for PLAY, so the sequence need not be restarted for each stage.
eng::Sequence GameCanvas::LevelProgressSequence() {
  eng::WaitSeconds step{0.05f};
  for (;;) {
    co_await step;
    LevelProgressStep();
  }
}

void GameCanvas::LevelProgressStep() {
  GameManager* gm = Game();
  if (!gm || gm->State() != GameState::PLAY) return;
  Hole* hole = gm->GetHoleObject();
  if (!hole || levelProgressEndZ.size() < 3) return;
  const float z = hole->transform().position().z;
  const int level = gm->holeLevel;
  const std::vector<float>& e = levelProgressEndZ;
  // The share of the bar to fill, with an equal slice for each level. In a three-level stage with
  // ends at 100, 250 and 400, z = 175 on level 1 gives 1/3 + 75/150 * 1/3 = 0.5. In a two-level
  // stage with ends at 200 and 400, z = 300 on level 2 gives 0.5 + 100/200 * 0.5 = 0.75.
  float t = 0;
  if (gm->GetStageStartLevel() == 1) {
    if (level == 1) t = z / e[1] * 0.5f;
    if (level == 2) t = 0.5f + (z - e[1]) / (e[2] - e[1]) * 0.5f;
  } else {
    if (level == 0) t = z / e[0] * kThird;
    if (level == 1) t = kThird + (z - e[0]) / (e[1] - e[0]) * kThird;
    if (level == 2) t = kTwoThirds + (z - e[1]) / (e[2] - e[1]) * kThird;
  }
  if (eng::Image* bar = levelProgressImage.Get()) {
    const float fill = bar->fillAmount();
    // Each tick closes a tenth of the gap: from 0.2 towards 0.5 the bar goes to 0.23. A jump in t
    // when the hole changes level therefore shows as a glide.
    bar->SetFillAmount(fill + (t - fill) * 0.1f);
  }
  eng::Image* next = levelNextImage.Get();
  // Comparing the sprite makes the swap happen once and not on every tick. InitLevelStage puts the
  // first icon and its colour back for the next stage.
  if (z >= e[2] && next && levelNextSprite.size() > 1 && next->sprite != levelNextSprite[1]) {
    next->sprite = levelNextSprite[1];
    if (eng::Text* text = levelNextText.Get()) text->color = Util::ToColor(kNextColourPassed);
  }
}

eng::Sequence GameCanvas::HoleFollowSequence() {
  for (;;) {
    co_await eng::NextFrame{};
    HoleFollowStep();
  }
}

void GameCanvas::HoleFollowStep() {
  GameManager* gm = Game();
  Hole* hole = gm ? gm->GetHoleObject() : nullptr;
  eng::Transform* marker = TransformOf(levelHoleTarget);
  if (!hole || !marker) return;
  const eng::Vec3 h = hole->transform().position();
  const float s = gm->CalcHoleSize(gm->holeLevel, gm->holeSubLevel);
  // Projects the point half the hole's current size below its centre in z, so the marker keeps to
  // the rim as the hole grows.
  const eng::Vec2 screen = ScreenPoint({h.x, h.y, h.z - s * 0.5f});
  const eng::Vec3 m = marker->position();
  // The x follows at once, while y closes a fifth of its gap per frame towards 150 below the
  // projected point. With that point at 650 and the marker at 400, the goal is 500 and the marker
  // moves to 420.
  marker->SetPosition({screen.x, m.y + ((screen.y - 150.0f) - m.y) * 0.2f, m.z});
}

eng::Vec2 GameCanvas::ScreenPoint(const eng::Vec3& worldPos) const {
  GameManager* gm = Game();
  CameraControl* cams = gm ? gm->GetCameraControl() : nullptr;
  return eng::RectTransform::WorldToScreenPoint(cams ? cams->GetMainCamera() : nullptr, worldPos);
}

void GameCanvas::OnChangeHoleSubLevel() {
  GameManager* gm = Game();
  if (!gm || gm->State() != GameState::PLAY) return;
  const int max = gm->GetCurrentSubLevelMax();
  const float ratio = static_cast<float>(gm->holeSubLevel) / static_cast<float>(max);
  const bool threeLevels = gm->GetStageStartLevel() == 0;
  const int cellsPerLevel = threeLevels ? 3 : 4;
  const float c = threeLevels ? kThird : 0.25f;
  // Index of the level's first cell: 0, 3 and 6 for levels 0 to 2 in a three-level stage, 0 and 4
  // for levels 1 and 2 in a two-level one.
  const int base = threeLevels ? 3 * gm->holeLevel : 4 * gm->holeLevel - 4;
  // Strictly below each step: a ratio of exactly one cell starts the next one empty.
  int k = 0;
  while (k < cellsPerLevel - 1 && !(ratio < static_cast<float>(k + 1) * c)) ++k;
  // The loop above stops at the level's last cell, so a ratio of 1 fills that cell instead of
  // running into the next level's cells.
  const int current = base + k;
  // What is left of the ratio, as a share of one cell. With four cells, level 2 and sub-level 6 of
  // 10, k is 2 and current is 6: cells 0 to 5 are full, cell 6 is filled to (0.6 - 0.5) / 0.25 =
  // 0.4, and cell 7 is empty.
  const float fill = (ratio - static_cast<float>(k) * c) / c;
  for (size_t i = 0; i < levelGaugeImage.size(); ++i) {
    eng::Image* cell = levelGaugeImage[i].Get();
    if (!cell) continue;
    const int index = static_cast<int>(i);
    cell->SetFillAmount(index < current ? 1.0f : index > current ? 0.0f : fill);
  }
  // The badge marks the boundary the hole has yet to reach. It moves to the second marker on level
  // 1 of a three-level stage and is hidden on level 2, after which no boundary follows.
  if (threeLevels && gm->holeLevel == 1) MoveBadgeOver(1);
  if (gm->holeLevel == 2) SetActive(levelUpRoot, false);
}

void GameCanvas::OnChangeHoleLevel() {
  GameManager* gm = Game();
  if (!gm || gm->State() != GameState::PLAY) return;
  const int start = gm->GetStageStartLevel();
  // The range of cells that belong to the level just completed: three cells for each level when
  // the stage starts at 0, four when it starts at 1.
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
  // The second argument counts from the start of the range, so the pulses begin 0, 0.15, 0.3
  // seconds and so on apart from the first and run along the gauge.
  for (int cell = first; cell <= last; ++cell) PulseCell(static_cast<size_t>(cell), cell - first);
}

void GameCanvas::PulseCell(size_t cell, int k) {
  eng::Image* image = Cell(levelGaugeImage, cell);
  if (!image) return;
  eng::Transform& t = image->transform();
  // Brings the cell back to full size first, so the pulse starts from 1 even if an earlier tween
  // left it stretched.
  t.SetLocalScale({1, 1, 1});
  // Four yoyo loops go up, down, up and down, so the cell ends at its normal height. An odd number
  // would leave it stretched.
  eng::DOScale(t, eng::Vec3(1, 1.3f, 1), 0.5f)
      .SetEase(eng::Ease::OutBounce)
      .SetDelay(static_cast<float>(k) * 0.15f)
      .SetLoops(4, eng::LoopType::Yoyo);
}

// ---- End of stage ----

int GameCanvas::RankTier(int value) {
  // The limits have to agree with kTierEnds and with the ranks 4 and 7 in AddRankSprite, which
  // open tiers 1 and 2.
  return value <= 3 ? 0 : value <= 6 ? 1 : 2;
}

void GameCanvas::ClearRankSprite() {
  for (auto& [tier, signs] : rankSprite) {
    // Destroys the sign objects and empties the lists, but keeps the tier entries themselves for
    // the next ending.
    for (const auto& sign : signs)
      if (eng::RectTransform* r = sign.Get()) scene().Destroy(&r->gameObject());
    signs.clear();
  }
}

void GameCanvas::AddRankSprite(int value, eng::GameObject* worldSprite, float time) {
  eng::Transform* root = TransformOf(rankSpriteRoot);
  // Ranks run from 0 to 12, and a value outside that range adds no sign.
  if (!root || value < 0 || value > 12) return;
  eng::GameObject* sign = worldSprite;
  if (sign) {
    // The row is shown at 0.8 while signs arrive; EndRankSprite brings it back to full size.
    root->SetLocalScale({0.8f, 0.8f, 0.8f});
    eng::Vec3 p =
        TransformOf(rankBackImage) ? TransformOf(rankBackImage)->position() : root->position();
    // The sign starts half a screen width to the right of the banner, or of the row when there is
    // no banner, and EndSpriteMove carries it in from there.
    p.x += static_cast<float>(eng::Screen::width()) * 0.5f;
    sign->transform().SetParent(root, true);
    // Position, scale and rotation are set after the change of parent, so that values for the row
    // replace whatever the sign brought along from the road.
    sign->transform().SetPosition({p.x, p.y, 0});
    sign->transform().SetLocalScale({1, 1, 1});
    sign->transform().SetRotation(eng::Quat(1, 0, 0, 0));
    sign->SetActive(true);
  } else {
    sign = MakeFailSign(value);
    if (!sign) return;
  }
  auto* element = sign->GetComponent<eng::RectTransform>();
  // A road sign must be an overlay element to sit in the row; one authored without
  // a rectangle still gets a place rather than vanishing from the count.
  if (!element) element = sign->AddComponent<eng::RectTransform>();

  const int tier = RankTier(value);
  // Rank 4 is the first of tier 1 and rank 7 the first of tier 2, so the arrival of either shrinks
  // the finished row before it, and the new tier starts on a cleared spot.
  if (value == 4) Disappear(0, time);
  if (value == 7) Disappear(1, time);
  // Must come before EndSpriteMove, which spaces the row by its current count, the new sign
  // included.
  rankSprite[tier].push_back(element);
  EndSpriteMove(tier, time);
}

eng::GameObject* GameCanvas::MakeFailSign(int value) {
  auto tmpl = eng::Resources::Load<eng::Template>(kRankImagePath);
  if (!tmpl) {
    spdlog::error("GameCanvas: UI template \"{}\" is missing", kRankImagePath);
    return nullptr;
  }
  eng::GameObject* sign = nullptr;
  // A template that cannot be built is logged and costs one sign: AddRankSprite returns on null,
  // and the ending goes on.
  try {
    sign = eng::Instantiate(scene(), *tmpl, TransformOf(rankSpriteRoot));
  } catch (const std::exception& e) {
    spdlog::error("GameCanvas: cannot make \"{}\": {}", kRankImagePath, e.what());
    return nullptr;
  }
  auto* image = sign->GetComponent<eng::Image>();
  if (image && static_cast<size_t>(value) < rankFailSprite.size()) {
    image->sprite = rankFailSprite[static_cast<size_t>(value)];
    auto* rect = sign->GetComponent<eng::RectTransform>();
    if (!rect) rect = sign->AddComponent<eng::RectTransform>();
    // Sized from its own picture, enlarged by 1.4. EndSpriteMove later reads this width to space
    // the row.
    rect->SetSize(image->spriteSize() * 1.4f);
  }
  // The highlight is an overlay element already, so its position is a screen point.
  const eng::Vec3 spot = TransformOf(endHighlight) ? TransformOf(endHighlight)->position()
                                                   : TransformOf(rankSpriteRoot)->position();
  sign->transform().SetPosition({spot.x, spot.y, 0});
  return sign;
}

// Shrinks a tier's signs to nothing without removing them. They stay listed until ClearRankSprite
// destroys them.
void GameCanvas::Disappear(int level, float time) {
  for (const auto& sign : rankSprite[level])
    if (eng::RectTransform* r = sign.Get())
      eng::DOScale(r->transform(), eng::Vec3(0, 0, 0), time).SetEase(eng::Ease::InBack);
}

// Distance from the row's middle to one sign. It walks outward over the widths, upwards for the
// right side and downwards for the left, adding the gap between neighbouring centres plus a tenth.
// The two flags halve the step at the start or end index, which is how a row whose middle falls
// between two signs is handled. An empty range gives 0.
float GameCanvas::CalcPos(const std::vector<float>& w, int start, int end, bool right,
                          bool startHalf, bool endHalf) {
  if (end < start) return 0;
  float sum = 0;
  const int step = right ? 1 : -1;
  const int first = right ? start : end;
  const int stop = (right ? end : start) + step;
  int prev = -1;
  for (int i = first; i != stop; i += step) {
    const float wi = w[static_cast<size_t>(i)];
    float c;
    if (prev < 0) {
      c = wi;
      // Both halvings start from wi and not from c, so a range of one sign with both flags set is
      // halved once: a width of 100 gives 50, and 55 with the extra tenth.
      if (i == end && endHalf) c = wi * 0.5f;
      if (i == start && startHalf) c = wi * 0.5f;
    } else {
      const float d = (w[static_cast<size_t>(prev)] + wi) * 0.5f;
      c = d;
      if (i == end && endHalf) c = d * 0.5f;
      if (i == start && startHalf) c = d * 0.5f;
    }
    sum += c * 1.1f;
    prev = i;
  }
  return sum;
}

namespace {

// The recipe for one sign's offset: dir picks the side, and the other fields are handed to CalcPos
// as they are.
struct Slot {
  int dir;  // -1 left, +1 right, 0 the row's centre
  int start, end;
  bool startHalf, endHalf;
};

// Where each sign of a row of n sits, sign 0 leftmost.
const std::vector<Slot>& SlotsFor(size_t n) {
  // Indexed by the number of signs. Six is the longest row, for ranks 7 to 12. Odd rows have a
  // sign in the middle, even rows straddle it: with widths of 100, four signs land at -165, -55,
  // 55 and 165, each 110 from the next.
  static const std::vector<std::vector<Slot>> kSlots = {
      {},
      {{0, 0, 0, false, false}},
      {{-1, 0, 0, true, true}, {1, 1, 1, true, true}},
      {{-1, 0, 1, true, true}, {0, 0, 0, false, false}, {1, 1, 2, true, true}},
      {{-1, 0, 1, false, true},
       {-1, 1, 1, true, true},
       {1, 2, 2, true, true},
       {1, 2, 3, true, false}},
      {{-1, 0, 2, true, true},
       {-1, 1, 2, true, true},
       {0, 0, 0, false, false},
       {1, 2, 3, true, true},
       {1, 2, 4, true, true}},
      {{-1, 0, 2, false, true},
       {-1, 1, 2, false, true},
       {-1, 2, 2, true, true},
       {1, 3, 3, true, true},
       {1, 3, 4, true, false},
       {1, 3, 5, true, false}},
  };
  static const std::vector<Slot> kNone;
  // A longer row gets an empty table, and EndSpriteMove then moves and shakes nothing.
  return n < kSlots.size() ? kSlots[n] : kNone;
}

}  // namespace

void GameCanvas::EndSpriteMove(int level, float time) {
  eng::Transform* root = TransformOf(rankSpriteRoot);
  if (!root) return;
  const auto& signs = rankSprite[level];
  const size_t n = signs.size();
  // A sign's width is taken at its resting size in the row: the signs before it are
  // still shaking or punching from the last arrival, and their momentary scale
  // would space the row unevenly.
  const float rowScale = root->lossyScale().x;
  // Multiplied by the row's scale because the targets below are world positions. A sign that no
  // longer exists keeps width 0 and its slot.
  std::vector<float> widths(n, 0.0f);
  for (size_t i = 0; i < n; ++i)
    if (eng::RectTransform* r = signs[i].Get()) widths[i] = r->width() * rowScale;
  const eng::Vec3 centre = root->position();
  const std::vector<Slot>& slots = SlotsFor(n);
  eng::TweenSequence seq = eng::NewTweenSequence();
  for (size_t k = 0; k < slots.size(); ++k) {
    eng::RectTransform* r = signs[k].Get();
    if (!r) continue;
    const Slot& s = slots[k];
    const float offset =
        s.dir == 0 ? 0.0f : CalcPos(widths, s.start, s.end, s.dir > 0, s.startHalf, s.endHalf);
    const eng::Vec3 target = centre + eng::Vec3(static_cast<float>(s.dir) * offset, 0, 0);
    // Inserting at 0 makes all the signs slide together. The whole row moves, since one more sign
    // shifts every place in it.
    seq.Insert(0, eng::DOMove(r->transform(), target, time).SetEase(eng::Ease::OutBounce));
  }
  // The newest sign is last in the list and is left out; the ones before it shake for half of the
  // slide's duration.
  for (size_t k = 0; k + 1 < n && !slots.empty(); ++k) {
    if (eng::RectTransform* r = signs[k].Get())
      seq.Insert(0, eng::DOShakeScale(r->transform(), time * 0.5f, 1.0f, 10, 90.0f, true)
                        .SetEase(eng::Ease::OutCirc));
  }
}

void GameCanvas::EndRankSprite(float time) {
  eng::Transform* root = TransformOf(rankSpriteRoot);
  GameManager* gm = Game();
  if (!root || !gm) return;
  eng::TweenSequence seq = eng::NewTweenSequence();
  // Waits for one time, then grows the row from its arrival size to 1 during the next. The wave
  // starts at twice the time, just as the growth ends: with 0.5, the growth runs from 0.5 to 1
  // second and the wave begins at 1.
  seq.AppendInterval(time).Append(
      eng::DOScale(*root, eng::Vec3(1, 1, 1), time).SetEase(eng::Ease::OutBack));
  Wave(RankTier(gm->GetHoleEndScore()), time, 2.0f * time, seq);
}

// The row's signs punch one after another, from `at` on.
void GameCanvas::Wave(int level, float time, float at, eng::TweenSequence& seq) {
  const auto& signs = rankSprite[level];
  for (size_t k = 0; k < signs.size(); ++k) {
    eng::RectTransform* r = signs[k].Get();
    if (!r) continue;
    // Each punch starts a fifth of its own duration after the one before, so neighbours overlap.
    // With a time of 0.5 they begin 0.1 seconds apart.
    const float delay = time * static_cast<float>(k) * 0.2f;
    seq.Insert(at + delay, eng::DOPunchScale(r->transform(), {0.3f, 0.3f, 0.3f}, time, 10, 1.0f));
  }
}

eng::Sequence GameCanvas::FailRankSequence() {
  GameManager* gm = Game();
  if (!gm) co_return;
  int s = gm->GetHoleEndScore();
  eng::WaitSeconds step{0.25f};
  for (;;) {
    co_await step;
    // Fills the row up to the end of the tier reached and no further: a score of 4 adds signs 5
    // and 6 and stops, while a score of 3 adds none.
    if (std::find(std::begin(kTierEnds), std::end(kTierEnds), s) != std::end(kTierEnds) || s >= 12)
      co_return;
    // The slide takes 0.15 seconds and the next sign comes after 0.25, so each one settles before
    // the following one moves the row again.
    AddRankSprite(s + 1, nullptr, 0.15f);
    ++s;
  }
}

void GameCanvas::StartEnding() {
  OnChangeGem();
}

void GameCanvas::ShowEndBanner() {
  eng::Image* banner = rankBackImage.Get();
  GameManager* gm = Game();
  if (!banner || !gm) return;
  banner->gameObject().SetActive(true);
  const int score = gm->GetHoleEndScore();
  // The same limits as in RankTier, so the banner picture matches the tier of the sign row.
  const size_t pick = score > 6 ? 2 : score > 3 ? 1 : 0;
  if (pick < rankBackSprite.size()) banner->sprite = rankBackSprite[pick];
  eng::Transform& t = banner->transform();
  // Starts one screen width to the left of its resting place and slides in to the centre.
  t.SetLocalPosition({-static_cast<float>(eng::Screen::width()), 0, 0});
  eng::DOLocalMove(t, {0, 0, 0}, 0.3f).SetEase(eng::Ease::OutCirc);
}

void GameCanvas::CreateClearGem(eng::Vec3 worldPos) {
  GameManager* gm = Game();
  ObjectPool* pool = ObjectPool::Instance;
  const eng::Vec2 s = ScreenPoint(worldPos);
  const eng::Vec3 start{s.x, s.y, 0};
  eng::Transform* icon = TransformOf(gemIcon);
  // Without an icon the gems fly back to the point they burst from.
  const eng::Vec3 g = icon ? icon->position() : start;
  const int n = gm ? gm->holePoint : 0;
  const float r = static_cast<float>(eng::Screen::width()) * 0.2f;
  eng::RandomStream& random = scene().random().Stream("gem burst");
  for (int i = 0; i < n && pool; ++i) {
    eng::GameObject* gem = pool->GetPool(kChestGemPath, TransformOf(endPopup));
    if (!gem) break;
    eng::Transform& t = gem->transform();
    t.SetLocalScale({0, 0, 0});
    t.SetPosition(start);
    const float x = random.Range(-r, r);
    const float y = random.Range(-r, r);
    eng::Vec3 scatter{x, y, 0};
    // The random point comes from a square; points outside the circle of radius r are pulled back
    // onto its edge. With r = 200, the point (150, 200) is 250 away and becomes (120, 160).
    if (glm::length(scatter) > r) scatter = glm::normalize(scatter) * r;
    const float duration = random.Range(0.3f, 0.6f);
    eng::Ref<eng::GameObject> ref(gem);
    eng::NewTweenSequence()
        .Append(eng::DOMove(t, start + scatter, duration).SetEase(eng::Ease::OutCubic))
        .Join(eng::DOScale(t, eng::Vec3(1, 1, 1), duration).SetEase(eng::Ease::OutBounce))
        .Append(eng::DOMove(t, {g.x, g.y, 0}, 0.5f).SetEase(eng::Ease::InCirc))
        .AppendCallback([ref] {
          // Runs long after the loop has ended, so it holds a reference to the gem and looks the
          // pool and the save manager up afresh. Each gem is credited when it reaches the icon,
          // one at a time.
          if (ObjectPool* p = ObjectPool::Instance) p->AddPool(ref.Get(), 0);
          if (SaveManager* save = SaveManager::Instance) save->AddGem(1);
        });
  }
  StartSequence(ClearButtonSequence());
}

eng::Sequence GameCanvas::ClearButtonSequence() {
  // The longest flight takes 0.6 + 0.5 = 1.1 seconds, so saving after 1.3 comes once the last gem
  // has been credited. Shorten this only together with the flight times.
  co_await eng::WaitSeconds{1.3f};
  if (SaveManager* save = SaveManager::Instance) save->Save();
}

ENG_REGISTER_COMPONENT(GameCanvas)
ENG_REGISTER_UI_ACTION(GameManager, StartStage)
ENG_REGISTER_UI_ACTION(GameManager, NextPrepareStage)
ENG_REGISTER_UI_ACTION(GameManager, RePrepareStage)
ENG_REGISTER_UI_ACTION(GameManager, PrevPrepareStage)
namespace {
// Initialising this constant is what registers the action, which passes its text on to LinkSite.
// Nothing reads the value, hence the attribute.
[[maybe_unused]] const bool kLinkSiteAction = eng::UiActions::Add<GameCanvas>(
    "LinkSite", [](GameCanvas& c, const std::string& url) { c.LinkSite(url); });
}  // namespace
