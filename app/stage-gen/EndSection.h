#pragma once

#include "app/stage-gen/TemplateNode.h"

// The end of every stage, under "Check Point/End": the floor the hole glides onto,
// the 13 rank marks in course order (each a coloured mark on the road, its "Rank"
// sign for the overlay's rank row, and a canvas whose "Size" text the authoring
// tool labels with hole sizes), one confetti effect per mark, switched off until
// the hole reaches it, and the three end decorations that the stage's end theme
// chooses between.
class EndSection {
 public:
  static constexpr int kEndPointCount = 13;
  // From the end line: where the first mark lies and how far apart the marks are.
  static constexpr float kFirstEndPoint = 10;
  static constexpr float kEndPointStep = 5;

  // The end check point with its line at lineZ; floorWidth is the end floor's width.
  static TemplateNode Build(float lineZ, float floorWidth, float floorLength);
};
