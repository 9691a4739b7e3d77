/*
 * Draws a simulated stage as a map seen from above, cut into rows, with a graph of the hole's
 * radius under each row and the predicted rank at the bottom. The constructor gathers the geometry
 * and the extent of the course; Save turns the extent into a scale and a row count, then paints
 * back to front, so later marks cover earlier ones. The simulator must have run before, because
 * pass records, failures, clusters and rank are read from its results.
 */
#include "app/hole-author/SimulationPicture.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "app/hole-author/Raster.h"
#include "course/StageCheckPoint.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "obstacles/Obstacle.h"
#include "obstacles/ObstacleControl.h"
#include "stage/StageSimulator.h"

namespace {

using Rgb = Raster::Rgb;

constexpr Rgb kBackground{32, 35, 42};
constexpr Rgb kGround{59, 66, 82};
constexpr Rgb kGraphBack{43, 47, 56};
constexpr Rgb kText{229, 233, 240};
constexpr Rgb kDim{140, 148, 160};
constexpr Rgb kLevelColours[] = {{143, 209, 106}, {242, 193, 78}, {226, 109, 214}};
constexpr Rgb kBomb{15, 15, 15};
constexpr Rgb kBombEdge{235, 235, 235};
constexpr Rgb kNotScored{107, 114, 128};
constexpr Rgb kTooBig{255, 59, 48};
constexpr Rgb kCluster{255, 255, 255};
constexpr Rgb kGate{255, 159, 28};
constexpr Rgb kEnd{255, 255, 255};
constexpr Rgb kTiers[] = {{176, 120, 72}, {170, 178, 189}, {232, 190, 60}};

constexpr int kLeft = 70;
constexpr int kRight = 30;
constexpr int kHeader = 70;
constexpr int kRowLabel = 26;
constexpr int kGraphGap = 10;
constexpr int kGraphHeight = 70;
constexpr int kRowGap = 30;
constexpr int kFooter = 130;
constexpr int kRowPixels = 1800;
// A target height for the map, not a strict minimum: the unit size derived from it is clamped, so
// a narrow course with a half view of 5 gets 10 pixels a unit and a map of 100.
constexpr float kMinMapPixels = 170;
constexpr float kMaxUnitPixels = 10;
constexpr float kMinUnitPixels = 3;
constexpr int kRankCell = 40;
constexpr std::string_view kRankScale = "NOOBPROHACKER";

// Levels outside 0 to 2 take the nearest colour, which keeps the index within the table.
Rgb LevelColour(int level) {
  return kLevelColours[std::clamp(level, 0, 2)];
}

// The colour's dark tone, for the area under the radius line.
Rgb Shade(Rgb c) {
  return {static_cast<uint8_t>(c.r / 3), static_cast<uint8_t>(c.g / 3),
          static_cast<uint8_t>(c.b / 3)};
}

// Follows the words in kRankScale: indices 0 to 3 are the first word, 4 to 6 the second and the
// rest the third.
int TierOf(int rank) {
  return rank <= 3 ? 0 : (rank <= 6 ? 1 : 2);
}

// A tick spacing that leaves at least 70 pixels between labels.
float TickStep(float unitPixels) {
  // At 5 pixels a unit, 10 gives 50 pixels and is too tight, while 20 gives 100 and is chosen.
  for (float step : {5.0f, 10.0f, 20.0f, 25.0f, 50.0f, 100.0f, 200.0f})
    if (step * unitPixels >= 70) return step;
  return 500;
}

}  // namespace

SimulationPicture::SimulationPicture(const StageSimulator& sim, std::string title)
    : sim_(sim), title_(std::move(title)) {
  eng::GameObject& stage = sim.gameObject();
  float xMax = 1;
  bool any = false;
  // The first call replaces both limits instead of merging, so the starting values of the members
  // don't stretch the range.
  auto widen = [&](float z0, float z1) {
    zMin_ = any ? std::min(zMin_, z0) : z0;
    zMax_ = any ? std::max(zMax_, z1) : z1;
    any = true;
  };
  if (eng::GameObject* ground = stage.Find("Ground/Ground")) {
    if (auto* c = ground->GetComponentInChildren<eng::Collider>()) {
      const eng::Bounds b = c->bounds();
      // The view is symmetric about x = 0, so the farther side counts: a ground from -8 to 10
      // gives 10.
      groundHalfWidth_ = std::max(std::abs(b.min().x), std::abs(b.max().x));
      xMax = std::max(xMax, groundHalfWidth_);
      widen(b.min().z, b.max().z);
    }
  }
  if (const ObstacleControl* registry = sim.obsControl.Get()) {
    for (const Obstacle* o : registry->gameObject().GetComponentsInChildren<Obstacle>()) {
      const eng::Collider* c = o->gameObject().GetComponentInChildren<eng::Collider>();
      const eng::Vec3 p = o->transform().position();
      // An obstacle without a collider still gets a small box around its position, so it shows on
      // the map.
      const eng::Bounds b = c ? c->bounds() : eng::Bounds(p, {1, 1, 1});
      obstacles_.push_back({b.min().x, b.max().x, b.min().z, b.max().z, o->Level(),
                            static_cast<int>(o->ObstacleType())});
      xMax = std::max({xMax, std::abs(b.min().x), std::abs(b.max().x)});
      widen(b.min().z, b.max().z);
    }
  }
  for (const StageCheckPoint* cp : stage.GetComponentsInChildren<StageCheckPoint>()) {
    const float z = cp->transform().position().z;
    checkPoints_.push_back(
        {z, cp->GetCheckType() == StageCheckPoint::CheckType::END, cp->GetPassLevel()});
    widen(z, z);
  }
  for (const auto& a : sim.obsArea) xMax = std::max(xMax, std::abs(a.centre.x) + a.size.x / 2);
  // Without a usable ground collider, the ground strip is drawn as wide as the widest thing found.
  if (groundHalfWidth_ <= 0) groundHalfWidth_ = xMax;
  halfView_ = xMax + 1;
  // The course always includes z = 0, and both ends get a margin of 2 units.
  zMin_ = std::min(zMin_, 0.0f) - 2;
  zMax_ += 2;
}

bool SimulationPicture::Save(const std::filesystem::path& file, std::string& error) const {
  // A half view of 17 gives 170 / 34 = 5 pixels a unit, so a row holds 360 units and a course of
  // 800 needs three rows. Each block is then 26 + 170 + 10 + 70 + 30 = 306 pixels high, and the
  // picture 70 + 3 * 306 + 130 = 1118.
  const float unit = std::clamp(kMinMapPixels / (2 * halfView_), kMinUnitPixels, kMaxUnitPixels);
  const float rowLength = std::floor(static_cast<float>(kRowPixels) / unit);
  const int rows = std::max(1, static_cast<int>(std::ceil((zMax_ - zMin_) / rowLength)));
  const int mapHeight = static_cast<int>(std::ceil(2 * halfView_ * unit));
  const int block = kRowLabel + mapHeight + kGraphGap + kGraphHeight + kRowGap;
  Raster img(kLeft + kRowPixels + kRight, kHeader + rows * block + kFooter, kBackground);

  auto rowStart = [&](int r) { return zMin_ + static_cast<float>(r) * rowLength; };
  auto mapTop = [&](int r) { return kHeader + r * block + kRowLabel; };
  auto graphTop = [&](int r) { return mapTop(r) + mapHeight + kGraphGap; };
  auto px = [&](int r, float z) {
    return kLeft + static_cast<int>(std::lround((z - rowStart(r)) * unit));
  };
  // +X is the hole's right when it faces along the course: down the picture.
  auto py = [&](int r, float x) {
    return mapTop(r) + static_cast<int>(std::lround((x + halfView_) * unit));
  };
  // Calls draw(row, left, right) for each row a stretch of course [z0, z1] reaches.
  auto eachRow = [&](float z0, float z1, auto draw) {
    for (int r = 0; r < rows; ++r) {
      const float a = std::max(z0, rowStart(r));
      const float b = std::min(z1, rowStart(r) + rowLength);
      // Equality counts, so a stretch of zero length is drawn too, which the check points and
      // cluster labels rely on. One that lies exactly on a row boundary appears at the end of one
      // row and the start of the next.
      if (a <= b) draw(r, px(r, a), px(r, b));
    }
  };
  auto box = [&](float x0, float x1, float z0, float z1, Rgb c, bool filled, int thickness) {
    // A box that crosses a row boundary is split: each row paints its own part, and an outline
    // gets a closing edge at the cut.
    eachRow(z0, z1, [&](int r, int left, int right) {
      if (filled)
        img.Fill(left, py(r, x0), right, py(r, x1), c);
      else
        img.Outline(left, py(r, x0), right, py(r, x1), c, thickness);
    });
  };

  // Header.
  const auto difficulty = static_cast<int>(sim_.Difficulty());
  img.Text(kLeft, 12,
           fmt::format("{}   difficulty {}   theme T{}   gauge maxima {} {} {}", title_,
                       std::array{"EASY", "NORMAL", "HARD",
                                  "CHEAT"}[static_cast<size_t>(std::clamp(difficulty, 0, 3))],
                       static_cast<int>(sim_.Theme()) + 1, sim_.holeSubLevelMaxValue[0],
                       sim_.holeSubLevelMaxValue[1], sim_.holeSubLevelMaxValue[2]),
           kText, 3);
  img.Text(
      kLeft, 44,
      fmt::format(
          "{} scored   {} too big   {} clusters   seen from above, the course runs left to right",
          sim_.passObs.size(), sim_.failObs.size(), sim_.obsArea.size()),
      kDim, 2);

  // Starts above zero so that the division in the graph below is valid with no records or with
  // radii of 0.
  float radiusMax = 0.1f;
  for (const auto& p : sim_.passObs) radiusMax = std::max(radiusMax, p.radius);
  const float tick = TickStep(unit);
  for (int r = 0; r < rows; ++r) {
    const float z0 = rowStart(r);
    const float z1 = std::min(zMax_, z0 + rowLength);
    // The course, the z scale and the radius graph's frame.
    img.Fill(px(r, z0), py(r, -groundHalfWidth_), px(r, z1), py(r, groundHalfWidth_), kGround);
    // Begins at the first multiple of the tick inside the row: a row starting at 358 with a tick
    // of 20 begins at 360.
    for (float z = std::ceil(z0 / tick) * tick; z <= z1; z += tick) {
      img.Line(px(r, z), mapTop(r) - 6, px(r, z), mapTop(r) - 1, kDim);
      img.Text(px(r, z) + 3, mapTop(r) - kRowLabel + 4, fmt::format("z {:.0f}", z), kDim, 2);
    }
    img.Fill(px(r, z0), graphTop(r), px(r, z1), graphTop(r) + kGraphHeight, kGraphBack);
    img.Text(6, graphTop(r) + 4, "radius", kDim, 2);
    img.Text(6, graphTop(r) + 24, fmt::format("{:.1f}", radiusMax), kDim, 2);
  }

  for (const Box& o : obstacles_) {
    // Kind 2 is a bomb and gets a light edge to stand out from the dark background. Kind 1 takes
    // the colour of its level, and other kinds are drawn as not scored.
    if (o.kind == 2) {
      box(o.x0, o.x1, o.z0, o.z1, kBomb, true, 1);
      box(o.x0, o.x1, o.z0, o.z1, kBombEdge, false, 1);
    } else {
      box(o.x0, o.x1, o.z0, o.z1, o.kind == 1 ? LevelColour(o.level) : kNotScored, true, 1);
    }
  }
  for (const auto& a : sim_.obsArea) {
    const float x0 = a.centre.x - a.size.x / 2, x1 = a.centre.x + a.size.x / 2;
    const float z0 = a.centre.z - a.size.z / 2, z1 = a.centre.z + a.size.z / 2;
    box(x0, x1, z0, z1, kCluster, false, 1);
    // Passing z0 twice places the label once, at the cluster's left edge, instead of in each row
    // the cluster reaches.
    eachRow(z0, z0, [&](int r, int left, int) {
      img.Text(left + 2, py(r, x0) + 2, fmt::format("{:.0f}%", a.share), kCluster, 1);
    });
  }
  for (const auto& f : sim_.failObs)
    box(f.centre.x - f.size.x / 2, f.centre.x + f.size.x / 2, f.centre.z - f.size.z / 2,
        f.centre.z + f.size.z / 2, kTooBig, false, 3);
  for (const Line& cp : checkPoints_) {
    eachRow(cp.z, cp.z, [&](int r, int left, int) {
      const Rgb c = cp.end ? kEnd : kGate;
      img.Fill(left - 1, mapTop(r), left + 1, mapTop(r) + mapHeight, c);
      img.Text(left + 4, mapTop(r) + 4, cp.end ? "END" : fmt::format("gate: level {}", cp.level), c,
               2);
    });
  }

  // The hole's predicted radius: a step from each pass record to the next.
  for (size_t i = 0; i < sim_.passObs.size(); ++i) {
    const auto& p = sim_.passObs[i];
    // The last record has no successor and ends at its own position, so it shows as a thin mark. A
    // next record that lies further back on the course makes an empty stretch and draws nothing.
    const float zNext = i + 1 < sim_.passObs.size() ? sim_.passObs[i + 1].position.z : p.position.z;
    const Rgb c = LevelColour(p.level);
    eachRow(p.position.z, zNext, [&](int r, int left, int right) {
      // The largest radius reaches 64 of the 70 pixels, which leaves a gap at the top of the
      // frame. Half of it gives 32, so its line lies 38 pixels below the frame's top.
      const int y = graphTop(r) + kGraphHeight -
                    static_cast<int>(std::lround(p.radius / radiusMax * (kGraphHeight - 6)));
      img.Fill(left, y - 1, right, y + 1, c);
      img.Fill(left, y + 2, right, graphTop(r) + kGraphHeight, Shade(c));
      if (p.gaugeFull)
        img.Fill(left, graphTop(r) + kGraphHeight - 3, left + 1, graphTop(r) + kGraphHeight,
                 kTooBig);
    });
  }

  // The rank scale, its three tiers and the predicted rank.
  const int footTop = kHeader + rows * block;
  const int score = sim_.EndScore();
  for (int i = 0; i < static_cast<int>(kRankScale.size()); ++i) {
    const int x = kLeft + i * kRankCell;
    const Rgb tier = kTiers[TierOf(i)];
    // An end score outside 0 to 12 highlights no cell, and the text beside the scale still gives
    // the number.
    const bool chosen = i == score;
    img.Fill(x, footTop, x + kRankCell - 4, footTop + kRankCell, chosen ? tier : kGraphBack);
    img.Outline(x, footTop, x + kRankCell - 4, footTop + kRankCell, tier, chosen ? 3 : 1);
    const std::string letter(1, kRankScale[static_cast<size_t>(i)]);
    // Centres the letter in the visible cell, which is 36 pixels wide because 4 of the 40 are the
    // gap to the next one.
    img.Text(x + (kRankCell - 4 - Raster::TextWidth(letter, 3)) / 2, footTop + 10, letter,
             chosen ? kBackground : tier, 3);
  }
  img.Text(kLeft + 13 * kRankCell + 20, footTop + 12,
           fmt::format("predicted rank: {}  (end score {})", sim_.rank, score), kText, 2);

  int lx = kLeft;
  const int ly = footTop + kRankCell + 30;
  // Draws one entry and moves lx past it by the measured text width, so the entries must be called
  // in the order they should appear.
  auto legend = [&](Rgb c, bool filled, const std::string& text) {
    if (filled)
      img.Fill(lx, ly, lx + 14, ly + 14, c);
    else
      img.Outline(lx, ly, lx + 14, ly + 14, c, 2);
    img.Text(lx + 22, ly + 1, text, kText, 2);
    lx += 22 + Raster::TextWidth(text, 2) + 30;
  };
  legend(kLevelColours[0], true, "level 0");
  legend(kLevelColours[1], true, "level 1");
  legend(kLevelColours[2], true, "level 2");
  legend(kBomb, true, "bomb");
  legend(kNotScored, true, "not scored");
  legend(kTooBig, false, "too big");
  legend(kCluster, false, "cluster, share of its level");
  legend(kGate, true, "gate");
  legend(kGround, true, "ground");
  img.Text(kLeft, ly + 28,
           "under each row: the hole's predicted radius, coloured by level; red ticks: gauge full",
           kDim, 2);
  return img.SavePng(file, error);
}
