#pragma once

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace physics_test {

// A scene with the helpers the physics tests share: a ground slab whose top is at
// y = 0, boxes, and stepping by whole physics steps.
struct PhysicsScene {
  eng::Scene scene;

  eng::PhysicsWorld& world() { return scene.System<eng::PhysicsWorld>(); }

  void Step(int steps = 1) {
    for (int i = 0; i < steps; ++i) scene.Frame(scene.time().fixedDeltaTime);
  }
  void Seconds(float s) { Step(static_cast<int>(s / scene.time().fixedDeltaTime + 0.5f)); }

  eng::BoxCollider* Ground(const eng::Vec3& size = {20, 1, 20}, int layer = 0) {
    eng::GameObject* g = scene.CreateObject("Ground");
    g->SetLayer(layer);
    g->transform().SetPosition({0, -size.y * 0.5f, 0});
    auto* box = g->AddComponent<eng::BoxCollider>();
    box->SetSize(size);
    return box;
  }

  eng::Rigidbody* Box(const eng::Vec3& position, const std::string& name = "Box",
                      const eng::Vec3& size = {1, 1, 1}) {
    eng::GameObject* o = scene.CreateObject(name);
    o->transform().SetPosition(position);
    o->AddComponent<eng::BoxCollider>()->SetSize(size);
    return o->AddComponent<eng::Rigidbody>();
  }
};

}  // namespace physics_test
