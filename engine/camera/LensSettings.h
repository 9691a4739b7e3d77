#pragma once

namespace eng {

class FieldVisitor;

// What a camera set-up asks of the lens.
struct LensSettings {
  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  void Visit(FieldVisitor& v);
};

}  // namespace eng
