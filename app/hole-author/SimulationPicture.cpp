/*
 * Turns a finished stage simulation into one PNG. The constructor measures the live stage, copying
 * obstacle boxes and checkpoint positions and working out how much of the course must fit. Save
 * then derives a Frame, which maps course x and z to pixels in rows, and paints layer by layer
 * onto one Raster. The simulator is held by reference and read again while painting, so it must
 * outlive the picture and must have its clusters, records and rank filled in before the picture is
 * built.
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
// The scale aims for a map this many pixels high, but the two unit limits below win. A narrow
// course therefore gets a lower map and a very wide one a higher map.
constexpr float kMinMapPixels = 170;
constexpr float kMaxUnitPixels = 10;
constexpr float kMinUnitPixels = 3;
constexpr int kRankCell = 40;
constexpr std::string_view kRankScale = "NOOBPROHACKER";

// Levels outside 0 to 2 take the nearest colour instead of reading past the table.
Rgb LevelColour(int level) {
  return kLevelColours[std::clamp(level, 0, 2)];
}

// The colour's dark tone, for the area under the radius line.
Rgb Shade(Rgb c) {
  return {static_cast<uint8_t>(c.r / 3), static_cast<uint8_t>(c.g / 3),
          static_cast<uint8_t>(c.b / 3)};
}

// Splits the 13 letters of kRankScale by index: 0 to 3 is NOOB, 4 to 6 is PRO and 7 to 12 is
// HACKER. The limits must move with the text if it changes.
int TierOf(int rank) {
  return rank <= 3 ? 0 : (rank <= 6 ? 1 : 2);
}

// A tick spacing that leaves at least 70 pixels between labels.
float TickStep(float unitPixels) {
  // At 10 pixels a unit, 5 gives 50 pixels and is too tight, so 10 is taken; at 3 pixels a unit,
  // 20 gives 60 and 25 gives 75, so 25 is taken. Frame keeps the unit at 3 or more, so its ticks
  // do not reach the fallback of 500.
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
  // The first stretch replaces the zero defaults instead of being merged with them, so the range
  // starts from real content. Later stretches can only extend it.
  auto widen = [&](float z0, float z1) {
    zMin_ = any ? std::min(zMin_, z0) : z0;
    zMax_ = any ? std::max(zMax_, z1) : z1;
    any = true;
  };
  if (eng::GameObject* ground = stage.Find("Ground/Ground")) {
    if (auto* c = ground->GetComponentInChildren<eng::Collider>()) {
      const eng::Bounds b = c->bounds();
      // The map is symmetric about x = 0, so the side reaching further from the centre decides the
      // half width. Ground from -4 to 6 is drawn as -6 to 6.
      groundHalfWidth_ = std::max(std::abs(b.min().x), std::abs(b.max().x));
      xMax = std::max(xMax, groundHalfWidth_);
      widen(b.min().z, b.max().z);
    }
  }
  if (const ObstacleControl* registry = sim.obsControl.Get()) {
    for (const Obstacle* o : registry->gameObject().GetComponentsInChildren<Obstacle>()) {
      const eng::Collider* c = o->gameObject().GetComponentInChildren<eng::Collider>();
      const eng::Vec3 p = o->transform().position();
      // An obstacle without a collider still gets a small box at its position, so it stays visible
      // on the map.
      const eng::Bounds b = c ? c->bounds() : eng::Bounds(p, {1, 1, 1});
      // The obstacle type is stored as its number, and DrawObstacles compares it with 1 and 2.
      // Reordering that enum would change the colours.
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
  // Clusters widen the view sideways only; their z range does not extend the course.
  for (const auto& a : sim.obsArea) xMax = std::max(xMax, std::abs(a.centre.x) + a.size.x / 2);
  // Without a measurable ground, the ground strip covers everything found, before the margin is
  // added.
  if (groundHalfWidth_ <= 0) groundHalfWidth_ = xMax;
  halfView_ = xMax + 1;
  // z = 0 is kept in view even when the content starts later, and two units are added at each end.
  // A stage with nothing in it still gets a range of -2 to 2, so Frame has a length to divide into
  // rows.
  zMin_ = std::min(zMin_, 0.0f) - 2;
  zMax_ += 2;
}

// Where things go on the picture: the course cut into rows, each row a map of the
// course seen from above with the radius graph under it, the rank scale at the foot.
struct SimulationPicture::Frame {
  // With a half view of 6, 170 / 12 is about 14 and is clamped to 10 pixels a unit. A row then
  // holds 180 units, the map is 120 pixels high and a block takes 256. A course from -2 to 302
  // needs 304 / 180, rounded up to 2 rows.
  Frame(float halfViewWidth, float zFirst, float zLast)
      : halfView(halfViewWidth),
        zMin(zFirst),
        unit(std::clamp(kMinMapPixels / (2 * halfView), kMinUnitPixels, kMaxUnitPixels)),
        rowLength(std::floor(static_cast<float>(kRowPixels) / unit)),
        rows(std::max(1, static_cast<int>(std::ceil((zLast - zMin) / rowLength)))),
        mapHeight(static_cast<int>(std::ceil(2 * halfView * unit))),
        block(kRowLabel + mapHeight + kGraphGap + kGraphHeight + kRowGap) {}

  int Width() const { return kLeft + kRowPixels + kRight; }
  int FootTop() const { return kHeader + rows * block; }
  float RowStart(int r) const { return zMin + static_cast<float>(r) * rowLength; }
  int MapTop(int r) const { return kHeader + r * block + kRowLabel; }
  int GraphTop(int r) const { return MapTop(r) + mapHeight + kGraphGap; }
  // Positions count from the start of the row, not of the course. With 10 pixels a unit and row 1
  // starting at z = 178, z = 200 lands at 70 + 220 = 290.
  int Px(int r, float z) const {
    return kLeft + static_cast<int>(std::lround((z - RowStart(r)) * unit));
  }
  // +X is the hole's right when it faces along the course: down the picture.
  int Py(int r, float x) const {
    return MapTop(r) + static_cast<int>(std::lround((x + halfView) * unit));
  }
  // Calls draw(row, left, right) for each row a stretch of course [z0, z1] reaches.
  template <class Draw>
  void EachRow(float z0, float z1, Draw draw) const {
    // The stretch is cut to each row's range, so something crossing a row end is continued in the
    // next row. Equal ends are allowed, which lets callers place a single z; a point exactly on a
    // row boundary is drawn in both rows. A stretch with z1 below z0 draws nothing.
    for (int r = 0; r < rows; ++r) {
      const float a = std::max(z0, RowStart(r));
      const float b = std::min(z1, RowStart(r) + rowLength);
      if (a <= b) draw(r, Px(r, a), Px(r, b));
    }
  }
  void Box(Raster& img, float x0, float x1, float z0, float z1, Rgb c, bool filled,
           int thickness) const {
    EachRow(z0, z1, [&](int r, int left, int right) {
      if (filled)
        img.Fill(left, Py(r, x0), right, Py(r, x1), c);
      else
        img.Outline(left, Py(r, x0), right, Py(r, x1), c, thickness);
    });
  }

  // Members are initialised in this declaration order, and unit, rowLength, rows, mapHeight and
  // block each use earlier ones. Moving a declaration could make the constructor read an unset
  // value.
  float halfView;
  float zMin;
  float unit;
  float rowLength;
  int rows;
  int mapHeight;
  int block;
};

bool SimulationPicture::Save(const std::filesystem::path& file, std::string& error) const {
  const Frame frame(halfView_, zMin_, zMax_);
  Raster img(frame.Width(), frame.FootTop() + kFooter, kBackground);
  // The floor of 0.1 keeps the graph's division valid when there are no pass records or their
  // radii are all zero.
  float radiusMax = 0.1f;
  for (const auto& p : sim_.passObs) radiusMax = std::max(radiusMax, p.radius);
  DrawHeader(img);
  // The rows fill the ground and graph backgrounds, so they must come before the obstacles, gates
  // and radius line, which would otherwise be painted over.
  DrawRows(img, frame, radiusMax);
  DrawObstacles(img, frame);
  DrawCheckPoints(img, frame);
  DrawRadius(img, frame, radiusMax);
  DrawRankScale(img, frame.FootTop());
  DrawLegend(img, frame.FootTop() + kRankCell + 30);
  return img.SavePng(file, error);
}

void SimulationPicture::DrawHeader(Raster& img) const {
  // The number is clamped below because it indexes the four names; a value past the last one is
  // shown as CHEAT.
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
}

// Each row's course, its z scale and the radius graph's frame.
void SimulationPicture::DrawRows(Raster& img, const Frame& f, float radiusMax) const {
  const float tick = TickStep(f.unit);
  for (int r = 0; r < f.rows; ++r) {
    const float z0 = f.RowStart(r);
    const float z1 = std::min(zMax_, z0 + f.rowLength);
    img.Fill(f.Px(r, z0), f.Py(r, -groundHalfWidth_), f.Px(r, z1), f.Py(r, groundHalfWidth_),
             kGround);
    // Ticks sit on multiples of the step in course units, not at the row's start. A row starting
    // at 178 with a step of 10 gets its first tick at ceil(17.8) * 10 = 180.
    for (float z = std::ceil(z0 / tick) * tick; z <= z1; z += tick) {
      img.Line(f.Px(r, z), f.MapTop(r) - 6, f.Px(r, z), f.MapTop(r) - 1, kDim);
      img.Text(f.Px(r, z) + 3, f.MapTop(r) - kRowLabel + 4, fmt::format("z {:.0f}", z), kDim, 2);
    }
    img.Fill(f.Px(r, z0), f.GraphTop(r), f.Px(r, z1), f.GraphTop(r) + kGraphHeight, kGraphBack);
    img.Text(6, f.GraphTop(r) + 4, "radius", kDim, 2);
    img.Text(6, f.GraphTop(r) + 24, fmt::format("{:.1f}", radiusMax), kDim, 2);
  }
}

// The obstacles, then the clusters with their shares, then the too-big boxes on top.
void SimulationPicture::DrawObstacles(Raster& img, const Frame& f) const {
  for (const Box& o : obstacles_) {
    if (o.kind == 2) {
      f.Box(img, o.x0, o.x1, o.z0, o.z1, kBomb, true, 1);
      f.Box(img, o.x0, o.x1, o.z0, o.z1, kBombEdge, false, 1);
    } else {
      f.Box(img, o.x0, o.x1, o.z0, o.z1, o.kind == 1 ? LevelColour(o.level) : kNotScored, true, 1);
    }
  }
  for (const auto& a : sim_.obsArea) {
    const float x0 = a.centre.x - a.size.x / 2, x1 = a.centre.x + a.size.x / 2;
    const float z0 = a.centre.z - a.size.z / 2, z1 = a.centre.z + a.size.z / 2;
    f.Box(img, x0, x1, z0, z1, kCluster, false, 1);
    // Passing z0 twice asks for the row holding the cluster's near edge, so a cluster that spans
    // two rows is not labelled again where it continues.
    f.EachRow(z0, z0, [&](int r, int left, int) {
      img.Text(left + 2, f.Py(r, x0) + 2, fmt::format("{:.0f}%", a.share), kCluster, 1);
    });
  }
  for (const auto& b : sim_.failObs)
    f.Box(img, b.centre.x - b.size.x / 2, b.centre.x + b.size.x / 2, b.centre.z - b.size.z / 2,
          b.centre.z + b.size.z / 2, kTooBig, false, 3);
}

void SimulationPicture::DrawCheckPoints(Raster& img, const Frame& f) const {
  for (const Line& cp : checkPoints_) {
    f.EachRow(cp.z, cp.z, [&](int r, int left, int) {
      const Rgb c = cp.end ? kEnd : kGate;
      img.Fill(left - 1, f.MapTop(r), left + 1, f.MapTop(r) + f.mapHeight, c);
      img.Text(left + 4, f.MapTop(r) + 4, cp.end ? "END" : fmt::format("gate: level {}", cp.level),
               c, 2);
    });
  }
}

// The hole's predicted radius: a step from each pass record to the next.
void SimulationPicture::DrawRadius(Raster& img, const Frame& f, float radiusMax) const {
  for (size_t i = 0; i < sim_.passObs.size(); ++i) {
    const auto& p = sim_.passObs[i];
    // The radius holds until the next record's z. The last record has no successor, so its stretch
    // starts and ends at its own position.
    const float zNext = i + 1 < sim_.passObs.size() ? sim_.passObs[i + 1].position.z : p.position.z;
    const Rgb c = LevelColour(p.level);
    f.EachRow(p.position.z, zNext, [&](int r, int left, int right) {
      const int bottom = f.GraphTop(r) + kGraphHeight;
      // The tallest radius rises 64 of the 70 pixels, leaving room above the line. With a maximum
      // of 2, a radius of 0.5 rises 16.
      const int y =
          bottom - static_cast<int>(std::lround(p.radius / radiusMax * (kGraphHeight - 6)));
      img.Fill(left, y - 1, right, y + 1, c);
      img.Fill(left, y + 2, right, bottom, Shade(c));
      if (p.gaugeFull) img.Fill(left, bottom - 3, left + 1, bottom, kTooBig);
    });
  }
}

// The rank scale, its three tiers and the predicted rank.
void SimulationPicture::DrawRankScale(Raster& img, int top) const {
  const int score = sim_.EndScore();
  for (int i = 0; i < static_cast<int>(kRankScale.size()); ++i) {
    const int x = kLeft + i * kRankCell;
    const Rgb tier = kTiers[TierOf(i)];
    // A score outside 0 to 12 matches no cell, so none is highlighted, while the text beside the
    // scale still prints it.
    const bool chosen = i == score;
    img.Fill(x, top, x + kRankCell - 4, top + kRankCell, chosen ? tier : kGraphBack);
    img.Outline(x, top, x + kRankCell - 4, top + kRankCell, tier, chosen ? 3 : 1);
    const std::string letter(1, kRankScale[static_cast<size_t>(i)]);
    img.Text(x + (kRankCell - 4 - Raster::TextWidth(letter, 3)) / 2, top + 10, letter,
             chosen ? kBackground : tier, 3);
  }
  img.Text(kLeft + 13 * kRankCell + 20, top + 12,
           fmt::format("predicted rank: {}  (end score {})", sim_.rank, score), kText, 2);
}

// The swatches use the same colour constants as the drawing code, so recolouring a constant keeps
// both in step. A new kind of mark needs its own entry here.
void SimulationPicture::DrawLegend(Raster& img, int top) {
  int x = kLeft;
  auto legend = [&](Rgb c, bool filled, const std::string& text) {
    if (filled)
      img.Fill(x, top, x + 14, top + 14, c);
    else
      img.Outline(x, top, x + 14, top + 14, c, 2);
    img.Text(x + 22, top + 1, text, kText, 2);
    // Each entry starts after the measured width of the previous text, with a gap of 30 pixels, so
    // labels can change length without overlapping.
    x += 22 + Raster::TextWidth(text, 2) + 30;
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
  img.Text(kLeft, top + 28,
           "under each row: the hole's predicted radius, coloured by level; red ticks: gauge full",
           kDim, 2);
}
