#pragma once

namespace eng {

// How Rigidbody::AddForce reads its vector.
enum class ForceMode {
  Force,           // newtons, spread over the next step: dv = F / m * dt
  Acceleration,    // metres per second squared over the next step, whatever the mass
  Impulse,         // newton seconds, at once: dv = J / m
  VelocityChange,  // metres per second, at once, whatever the mass
};

}  // namespace eng
