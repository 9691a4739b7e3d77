/*
 * Turns calls on a transform, or on a getter and setter, into tweens and hands them to a
 * TweenSystem. A transform call wraps one property in a reader and a writer, builds a
 * ValueTweener, PathTweener or JumpTweener around them and goes through PlayOn, which picks the
 * system of the object's scene and ties the tween to the object. To and ToAlpha go through
 * PlayValue into the current scene, with no target. Both ways meet in Play, and nothing is kept
 * here between calls.
 */
#include "engine/tween/Tweens.h"

#include <memory>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/tween/JumpTweener.h"
#include "engine/tween/KeyframePath.h"
#include "engine/tween/PathTweener.h"
#include "engine/tween/TweenSystem.h"
#include "engine/tween/ValueTweener.h"

namespace eng {

namespace {
using Vec3Getter = std::function<Vec3()>;
using Vec3Setter = std::function<void(Vec3)>;
using QuatGetter = std::function<Quat()>;
using QuatSetter = std::function<void(Quat)>;

// Null when no scene is current; callers then answer with an empty Tween, an empty sequence or a
// count of 0.
TweenSystem* CurrentSystem() {
  Scene* scene = Scene::Current();
  return scene ? &scene->System<TweenSystem>() : nullptr;
}

// Goes by the scene the object is in, which need not be the current one.
TweenSystem& SystemOf(Transform& t) {
  return t.gameObject().scene().System<TweenSystem>();
}

// The accessors reach the transform through a Ref; the tween checks that the
// object still exists before it calls them.
template <class T>
std::function<T()> Reader(Transform& t, T (*read)(const Transform&)) {
  // The Ref is captured and not t, so the function holds no bare reference to a transform that may
  // be gone before the tween ends. read is a plain function pointer: the lambdas passed in cannot
  // capture anything, and T must be spelled out at the call because it cannot be deduced from a
  // lambda.
  Ref<GameObject> go(&t.gameObject());
  return [go, read] { return read(go->transform()); };
}

template <class T>
std::function<void(T)> Writer(Transform& t, void (*write)(Transform&, const T&)) {
  Ref<GameObject> go(&t.gameObject());
  return [go, write](T v) { write(go->transform(), v); };
}

Vec3Getter PositionOf(Transform& t) {
  return Reader<Vec3>(t, [](const Transform& x) { return x.position(); });
}
Vec3Setter SetPosition(Transform& t) {
  return Writer<Vec3>(t, [](Transform& x, const Vec3& v) { x.SetPosition(v); });
}
Vec3Getter LocalPositionOf(Transform& t) {
  return Reader<Vec3>(t, [](const Transform& x) { return x.localPosition(); });
}
Vec3Setter SetLocalPosition(Transform& t) {
  return Writer<Vec3>(t, [](Transform& x, const Vec3& v) { x.SetLocalPosition(v); });
}
Vec3Getter ScaleOf(Transform& t) {
  return Reader<Vec3>(t, [](const Transform& x) { return x.localScale(); });
}
Vec3Setter SetScale(Transform& t) {
  return Writer<Vec3>(t, [](Transform& x, const Vec3& v) { x.SetLocalScale(v); });
}
// Three separate angles rather than a quaternion; shared by FastBeyond360, the rotation punch and
// the rotation shake.
Vec3Getter LocalEulerOf(Transform& t) {
  return Reader<Vec3>(t, [](const Transform& x) { return x.localEulerAngles(); });
}
Vec3Setter SetLocalEuler(Transform& t) {
  return Writer<Vec3>(t, [](Transform& x, const Vec3& v) { x.SetLocalEulerAngles(v); });
}

Tween Play(TweenSystem& system, std::unique_ptr<TweenCore> core, const Object* target) {
  // The target has to be set before Add, since core is moved away there. With a null target the
  // tween stays untied until it is linked.
  if (target) core->target.Reset(target);
  return system.Add(std::move(core));
}

// Scene and target come from the same object, so the Transform form of KillTweensOf, which looks
// in that scene for that object, matches these tweens.
Tween PlayOn(Transform& t, std::unique_ptr<TweenCore> core) {
  return Play(SystemOf(t), std::move(core), &t.gameObject());
}

template <class T>
Tween PlayValue(std::function<T()> getter, std::function<void(T)> setter, const T& end,
                float duration) {
  TweenSystem* system = CurrentSystem();
  // Without a system the getter and setter are dropped uncalled.
  if (!system) return {};
  return Play(
      *system,
      std::make_unique<ValueTweener<T>>(std::move(getter), std::move(setter), end, duration),
      nullptr);
}

Tween Rotate(Transform& t, const Vec3& endEuler, float duration, RotateMode mode, bool local) {
  // Interpolates the Euler numbers one by one, so whole turns count: from 0 to 720 about one axis
  // the setter gets 360 at the halfway share and the object goes round twice.
  if (mode == RotateMode::FastBeyond360) {
    Vec3Getter get = local ? LocalEulerOf(t)
                           : Reader<Vec3>(t, [](const Transform& x) { return x.eulerAngles(); });
    Vec3Setter set =
        local ? SetLocalEuler(t)
              : Writer<Vec3>(t, [](Transform& x, const Vec3& v) { x.SetEulerAngles(v); });
    return PlayOn(t, std::make_unique<ValueTweener<Vec3>>(get, set, endEuler, duration));
  }
  // Interpolates quaternions by the shorter way, so from 0 an end of 270 turns 90 degrees the
  // other way, and an end of 720 does not turn at all. A relative end is multiplied onto the start
  // rotation here, while the Euler branch adds the angles.
  QuatGetter get = local ? Reader<Quat>(t, [](const Transform& x) { return x.localRotation(); })
                         : Reader<Quat>(t, [](const Transform& x) { return x.rotation(); });
  QuatSetter set = local
                       ? Writer<Quat>(t, [](Transform& x, const Quat& q) { x.SetLocalRotation(q); })
                       : Writer<Quat>(t, [](Transform& x, const Quat& q) { x.SetRotation(q); });
  return PlayOn(t,
                std::make_unique<ValueTweener<Quat>>(get, set, QuatFromEuler(endEuler), duration));
}

// Callers give the same duration to the path's builder and to this call; change the two together.
Tween Path(Transform& t, Vec3Getter get, Vec3Setter set, KeyframePath path, float duration) {
  return PlayOn(
      t, std::make_unique<PathTweener>(std::move(get), std::move(set), std::move(path), duration));
}

KeyframePath ShakePath(Transform& t, float duration, const Vec3& strength,
                       const ShakeStyle& style) {
  // Tests whether a seed is present, not its value, so an explicit 0 counts as a seed. The scene's
  // stream is asked only when there is none, and at the moment the shake is made, so the order of
  // the DOShake calls decides which one gets which seed.
  const uint64_t seed = style.seed ? *style.seed : SystemOf(t).NextSeed();
  return KeyframePath::Shake(strength, duration, style.vibrato, style.randomness, style.fadeOut,
                             seed);
}
}  // namespace

Tween To(std::function<float()> getter, std::function<void(float)> setter, float end,
         float duration) {
  return PlayValue<float>(std::move(getter), std::move(setter), end, duration);
}

Tween To(std::function<Vec3()> getter, std::function<void(Vec3)> setter, const Vec3& end,
         float duration) {
  return PlayValue<Vec3>(std::move(getter), std::move(setter), end, duration);
}

Tween To(std::function<Color()> getter, std::function<void(Color)> setter, const Color& end,
         float duration) {
  return PlayValue<Color>(std::move(getter), std::move(setter), end, duration);
}

Tween ToAlpha(std::function<Color()> getter, std::function<void(Color)> setter, float endAlpha,
              float duration) {
  // The tween itself sees only a float; the colour is taken apart and put together in these two
  // lambdas, each holding its own copy of the getter.
  auto alpha = [getter] { return getter().a; };
  auto setAlpha = [getter, setter](float a) {
    // Read afresh at each write: if the game turns a red picture blue during the fade, it stays
    // blue. A colour captured once would put the red back every frame.
    Color c = getter();
    c.a = a;
    setter(c);
  };
  return PlayValue<float>(alpha, setAlpha, endAlpha, duration);
}

// Writes the world position, so the end stays put while a parent moves; DOLocalMove's end moves
// along with the parent.
Tween DOMove(Transform& t, const Vec3& end, float duration) {
  return PlayOn(t,
                std::make_unique<ValueTweener<Vec3>>(PositionOf(t), SetPosition(t), end, duration));
}

Tween DOLocalMove(Transform& t, const Vec3& end, float duration) {
  return PlayOn(t, std::make_unique<ValueTweener<Vec3>>(LocalPositionOf(t), SetLocalPosition(t),
                                                        end, duration));
}

Tween DOScale(Transform& t, const Vec3& end, float duration) {
  return PlayOn(t, std::make_unique<ValueTweener<Vec3>>(ScaleOf(t), SetScale(t), end, duration));
}

Tween DOScale(Transform& t, float end, float duration) {
  return DOScale(t, Vec3(end), duration);
}

Tween DORotate(Transform& t, const Vec3& endEuler, float duration, RotateMode mode) {
  return Rotate(t, endEuler, duration, mode, false);
}

Tween DOLocalRotate(Transform& t, const Vec3& endEuler, float duration, RotateMode mode) {
  return Rotate(t, endEuler, duration, mode, true);
}

Tween DOPunchPosition(Transform& t, const Vec3& punch, float duration, int vibrato,
                      float elasticity) {
  return Path(t, LocalPositionOf(t), SetLocalPosition(t),
              KeyframePath::Punch(punch, duration, vibrato, elasticity), duration);
}

Tween DOPunchScale(Transform& t, const Vec3& punch, float duration, int vibrato, float elasticity) {
  return Path(t, ScaleOf(t), SetScale(t), KeyframePath::Punch(punch, duration, vibrato, elasticity),
              duration);
}

Tween DOPunchRotation(Transform& t, const Vec3& punch, float duration, int vibrato,
                      float elasticity) {
  return Path(t, LocalEulerOf(t), SetLocalEuler(t),
              KeyframePath::Punch(punch, duration, vibrato, elasticity), duration);
}

Tween DOShakePosition(Transform& t, float duration, const Vec3& strength, const ShakeStyle& style) {
  return Path(t, LocalPositionOf(t), SetLocalPosition(t), ShakePath(t, duration, strength, style),
              duration);
}

Tween DOShakeRotation(Transform& t, float duration, const Vec3& strength, const ShakeStyle& style) {
  return Path(t, LocalEulerOf(t), SetLocalEuler(t), ShakePath(t, duration, strength, style),
              duration);
}

Tween DOShakeScale(Transform& t, float duration, const Vec3& strength, const ShakeStyle& style) {
  return Path(t, ScaleOf(t), SetScale(t), ShakePath(t, duration, strength, style), duration);
}

Tween DOJump(Transform& t, const Vec3& end, float jumpPower, int numJumps, float duration) {
  return PlayOn(t, std::make_unique<JumpTweener>(PositionOf(t), SetPosition(t), end, jumpPower,
                                                 numJumps, duration));
}

// Takes the current scene because there is no object yet to take one from.
TweenSequence NewTweenSequence() {
  TweenSystem* system = CurrentSystem();
  return system ? system->NewSequence() : TweenSequence();
}

// Looks in the current scene only; tweens of an object in another scene are reached through the
// Transform form.
int KillTweensOf(const Object& target, bool complete) {
  TweenSystem* system = CurrentSystem();
  return system ? system->KillTweensOf(target, complete) : 0;
}

// Passes on the object, not the transform, because that is what PlayOn set as the target.
int KillTweensOf(Transform& target, bool complete) {
  return SystemOf(target).KillTweensOf(target.gameObject(), complete);
}

}  // namespace eng
