/*
 * Builds and animates the row of rank signs, the tier banner and the gem burst at the end of a
 * stage. Each sign enters through AddRankSprite, which files it under its tier in the canvas's
 * rankSprite map and has EndSpriteMove lay out that tier's row again. FailRankSequence feeds the
 * same path with signs made from a template until the tier is full. The class holds no state but
 * the canvas reference, so the lists in rankSprite decide both how many signs a row has and where
 * they sit.
 */
#include "hud/EndScreen.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <exception>
#include <iterator>

#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "game/GameManager.h"
#include "game/SaveManager.h"
#include "hud/CanvasRefs.h"
#include "hud/GameCanvas.h"
#include "obstacles/ObjectPool.h"

using canvas_refs::Game;
using canvas_refs::ScreenPoint;
using canvas_refs::TransformOf;

namespace {

// The last value of each tier: the row is full there and nothing more is greyed in.
constexpr int kTierEnds[] = {3, 6, 12};

}  // namespace

int EndScreen::RankTier(int value) {
  return value <= 3 ? 0 : value <= 6 ? 1 : 2;
}

// Emptying the lists matters as much as destroying the signs, since the layout is chosen by list
// length and leftovers would push the next row off centre.
void EndScreen::ClearRankSprite() {
  for (auto& [tier, signs] : c_.rankSprite) {
    for (const auto& sign : signs)
      if (eng::RectTransform* r = sign.Get()) c_.scene().Destroy(&r->gameObject());
    signs.clear();
  }
}

// Takes over worldSprite by moving it under the row's root; with null it makes a greyed sign
// instead. A value outside 0 to 12, or an unset root, returns before the sign is touched.
void EndScreen::AddRankSprite(int value, eng::GameObject* worldSprite, float time) {
  eng::Transform* root = TransformOf(c_.rankSpriteRoot);
  if (!root || value < 0 || value > 12) return;
  eng::GameObject* sign = worldSprite;
  if (sign) {
    // The row stays at this reduced size until EndRankSprite grows it back to 1.
    root->SetLocalScale({0.8f, 0.8f, 0.8f});
    eng::Vec3 p = TransformOf(c_.rankBackImage) ? TransformOf(c_.rankBackImage)->position()
                                                : root->position();
    // The sign starts half a screen to the right of the banner, 540 on a screen 1080 wide, and
    // EndSpriteMove then slides it into place.
    p.x += static_cast<float>(eng::Screen::width()) * 0.5f;
    sign->transform().SetParent(root, true);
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
  // 4 and 7 are the first values of the second and third tier, so their arrival shrinks the
  // finished row before them.
  if (value == 4) Disappear(0, time);
  if (value == 7) Disappear(1, time);
  // The sign must be in the list before EndSpriteMove runs, because the slot layout depends on the
  // new count.
  c_.rankSprite[tier].push_back(element);
  EndSpriteMove(tier, time);
}

// Returns null, after logging, when the template is missing or cannot be instantiated. It relies
// on AddRankSprite having checked the root and the range of value.
eng::GameObject* EndScreen::MakeFailSign(int value) {
  auto tmpl = eng::Resources::Load<eng::Template>(kRankImagePath);
  if (!tmpl) {
    spdlog::error("EndScreen: UI template \"{}\" is missing", kRankImagePath);
    return nullptr;
  }
  eng::GameObject* sign = nullptr;
  try {
    sign = eng::Instantiate(c_.scene(), *tmpl, TransformOf(c_.rankSpriteRoot));
  } catch (const std::exception& e) {
    spdlog::error("EndScreen: cannot make \"{}\": {}", kRankImagePath, e.what());
    return nullptr;
  }
  auto* image = sign->GetComponent<eng::Image>();
  if (image && static_cast<size_t>(value) < c_.rankFailSprite.size()) {
    image->sprite = c_.rankFailSprite[static_cast<size_t>(value)];
    auto* rect = sign->GetComponent<eng::RectTransform>();
    if (!rect) rect = sign->AddComponent<eng::RectTransform>();
    // Sets the width that EndSpriteMove later reads for spacing: a picture 100 wide takes up 140.
    rect->SetSize(image->spriteSize() * 1.4f);
  }
  // The highlight is an overlay element already, so its position is a screen point.
  const eng::Vec3 spot = TransformOf(c_.endHighlight) ? TransformOf(c_.endHighlight)->position()
                                                      : TransformOf(c_.rankSpriteRoot)->position();
  sign->transform().SetPosition({spot.x, spot.y, 0});
  return sign;
}

// Only scales the signs to nothing. They stay in their tier's list until ClearRankSprite destroys
// them.
void EndScreen::Disappear(int level, float time) {
  for (const auto& sign : c_.rankSprite[level])
    if (eng::RectTransform* r = sign.Get())
      eng::DOScale(r->transform(), eng::Vec3(0, 0, 0), time).SetEase(eng::Ease::InBack);
}

// Walks from the row's centre outwards, to the right from start or to the left from end, adding up
// centre-to-centre steps. For three signs of width 100, the leftmost slot covers signs 0 to 1 with
// both halves set: 50 for sign 1, then 50 for sign 0, each times 1.1, which puts it 110 left of
// centre. An empty range gives 0.
float EndScreen::CalcPos(const std::vector<float>& w, int start, int end, bool right,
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
      // The first step has no neighbour and uses the sign's own width. Both flags halve the full
      // value rather than each other's result, so a single sign with both set counts half, not a
      // quarter.
      c = wi;
      if (i == end && endHalf) c = wi * 0.5f;
      if (i == start && startHalf) c = wi * 0.5f;
    } else {
      const float d = (w[static_cast<size_t>(prev)] + wi) * 0.5f;
      c = d;
      if (i == end && endHalf) c = d * 0.5f;
      if (i == start && startHalf) c = d * 0.5f;
    }
    // The factor leaves a gap of a tenth of the width between neighbours.
    sum += c * 1.1f;
    prev = i;
  }
  return sum;
}

namespace {

struct Slot {
  int dir;  // -1 left, +1 right, 0 the row's centre
  // The range of signs, both ends included, whose widths CalcPos adds up for this slot.
  int start, end;
  bool startHalf, endHalf;
};

// Where each sign of a row of n sits, sign 0 leftmost.
const std::vector<Slot>& SlotsFor(size_t n) {
  // Indexed by the number of signs. Six is the longest row needed, for values 7 to 12. Rows of
  // even length have no sign in the centre, so their inner slots start half a width out.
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
  // A longer row gets no slots, and EndSpriteMove then leaves its signs where they are.
  return n < kSlots.size() ? kSlots[n] : kNone;
}

}  // namespace

// Lays out the whole row again for its current count, so earlier signs make room while the new one
// slides in. All tweens are inserted at 0 and run together.
void EndScreen::EndSpriteMove(int level, float time) {
  eng::Transform* root = TransformOf(c_.rankSpriteRoot);
  if (!root) return;
  const auto& signs = c_.rankSprite[level];
  const size_t n = signs.size();
  // A sign's width is taken at its resting size in the row: the signs before it are
  // still shaking or punching from the last arrival, and their momentary scale
  // would space the row unevenly.
  const float rowScale = root->lossyScale().x;
  // A sign that no longer exists keeps width 0 and its index, so the others still match their
  // slots.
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
    seq.Insert(0, eng::DOMove(r->transform(), target, time).SetEase(eng::Ease::OutBounce));
  }
  // Stops one short of the end: the last sign is the newcomer, and only those already in the row
  // shake.
  for (size_t k = 0; k + 1 < n && !slots.empty(); ++k) {
    if (eng::RectTransform* r = signs[k].Get())
      seq.Insert(0, eng::DOShakeScale(r->transform(), time * 0.5f, eng::Vec3(1.0f))
                        .SetEase(eng::Ease::OutCirc));
  }
}

void EndScreen::EndRankSprite(float time) {
  eng::Transform* root = TransformOf(c_.rankSpriteRoot);
  GameManager* gm = Game();
  if (!root || !gm) return;
  eng::TweenSequence seq = eng::NewTweenSequence();
  seq.AppendInterval(time).Append(
      eng::DOScale(*root, eng::Vec3(1, 1, 1), time).SetEase(eng::Ease::OutBack));
  // The wave begins when the growth ends: with a time of 0.5 the row waits until 0.5, grows until
  // 1.0 and punches from there.
  Wave(RankTier(gm->GetHoleEndScore()), time, 2.0f * time, seq);
}

// The row's signs punch one after another, from `at` on.
void EndScreen::Wave(int level, float time, float at, eng::TweenSequence& seq) {
  const auto& signs = c_.rankSprite[level];
  for (size_t k = 0; k < signs.size(); ++k) {
    eng::RectTransform* r = signs[k].Get();
    if (!r) continue;
    // Neighbours start a fifth of the punch time apart, so the punches overlap: 0.1 s apart for a
    // time of 0.5.
    const float delay = time * static_cast<float>(k) * 0.2f;
    seq.Insert(at + delay, eng::DOPunchScale(r->transform(), {0.3f, 0.3f, 0.3f}, time, 10, 1.0f));
  }
}

// Fills the row up to the end of the tier reached: a score of 4 adds 5 and 6 and stops, while a
// score of 6 adds nothing. The score is read once, at the start.
eng::Sequence EndScreen::FailRankSequence() {
  GameManager* gm = Game();
  if (!gm) co_return;
  int s = gm->GetHoleEndScore();
  eng::WaitSeconds step{0.25f};
  for (;;) {
    co_await step;
    if (std::find(std::begin(kTierEnds), std::end(kTierEnds), s) != std::end(kTierEnds) || s >= 12)
      co_return;
    // The 0.15 s move is shorter than the 0.25 s step, so the row has settled before the next sign
    // arrives.
    AddRankSprite(s + 1, nullptr, 0.15f);
    ++s;
  }
}

void EndScreen::ShowEndBanner() {
  eng::Image* banner = c_.rankBackImage.Get();
  GameManager* gm = Game();
  if (!banner || !gm) return;
  banner->gameObject().SetActive(true);
  const int score = gm->GetHoleEndScore();
  // The same limits as RankTier, so the banner matches the row: a score of 5 picks picture 1.
  const size_t pick = score > 6 ? 2 : score > 3 ? 1 : 0;
  if (pick < c_.rankBackSprite.size()) banner->sprite = c_.rankBackSprite[pick];
  eng::Transform& t = banner->transform();
  t.SetLocalPosition({-static_cast<float>(eng::Screen::width()), 0, 0});
  eng::DOLocalMove(t, {0, 0, 0}, 0.3f).SetEase(eng::Ease::OutCirc);
}

void EndScreen::CreateClearGem(eng::Vec3 worldPos) {
  GameManager* gm = Game();
  ObjectPool* pool = ObjectPool::Instance;
  const eng::Vec2 s = ScreenPoint(worldPos);
  const eng::Vec3 start{s.x, s.y, 0};
  eng::Transform* icon = TransformOf(c_.gemIcon);
  // Without a counter icon the gems fly back to the point they burst from.
  const eng::Vec3 g = icon ? icon->position() : start;
  const int n = gm ? gm->holePoint : 0;
  const float r = static_cast<float>(eng::Screen::width()) * 0.2f;
  eng::RandomStream& random = c_.scene().random().Stream("gem burst");
  for (int i = 0; i < n && pool; ++i) {
    eng::GameObject* gem = pool->GetPool(kChestGemPath, TransformOf(c_.endPopup));
    if (!gem) break;
    eng::Transform& t = gem->transform();
    t.SetLocalScale({0, 0, 0});
    t.SetPosition(start);
    const float x = random.Range(-r, r);
    const float y = random.Range(-r, r);
    eng::Vec3 scatter{x, y, 0};
    // Pulls the corners of the square onto the circle: with r 200, an offset of (200, 200) becomes
    // about (141, 141). A zero offset never reaches the division in normalize.
    if (glm::length(scatter) > r) scatter = glm::normalize(scatter) * r;
    const float duration = random.Range(0.3f, 0.6f);
    eng::Ref<eng::GameObject> ref(gem);
    eng::NewTweenSequence()
        .Append(eng::DOMove(t, start + scatter, duration).SetEase(eng::Ease::OutCubic))
        .Join(eng::DOScale(t, eng::Vec3(1, 1, 1), duration).SetEase(eng::Ease::OutBounce))
        .Append(eng::DOMove(t, {g.x, g.y, 0}, 0.5f).SetEase(eng::Ease::InCirc))
        .AppendCallback([ref] {
          // Each gem is returned to the pool and credited on landing, so the counter climbs one by
          // one.
          if (ObjectPool* p = ObjectPool::Instance) p->AddPool(ref.Get(), 0);
          if (SaveManager* save = SaveManager::Instance) save->AddGem(1);
        });
  }
  c_.StartSequence(ClearButtonSequence());
}

eng::Sequence EndScreen::ClearButtonSequence() {
  // Waits out the slowest gem, 0.6 s of scatter plus 0.5 s of flight, so that the save includes
  // them all.
  co_await eng::WaitSeconds{1.3f};
  if (SaveManager* save = SaveManager::Instance) save->Save();
}
