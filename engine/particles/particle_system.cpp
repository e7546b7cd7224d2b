/*
 * Emits, moves and retires particles on the CPU, leaving a flat array ready to draw. Simulate
 * drives a step: Advance ages and moves what is alive, then EmitDue turns elapsed time into
 * windows of the cycle, EmitWindow counts what falls in each, and Spawn creates it. Two parallel
 * arrays hold the particles: motion_ for the simulation and particles_ for the renderer, with one
 * index meaning one particle in both. The state decides whether time emits; live particles keep
 * moving in any state.
 */
#include "engine/particles/particle_system.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/particles/particles.h"

namespace engine {

namespace {

// The names stand in the order of the enumerators in the header; keep the two in step when adding
// a value.
constexpr std::array<std::string_view, 4> kShapeNames = {"Sphere", "Hemisphere", "Cone", "Box"};
constexpr std::array<std::string_view, 2> kSpaceNames = {"World", "Local"};
constexpr std::array<std::string_view, 2> kBlendingNames = {"Alpha", "Additive"};
constexpr std::array<std::string_view, 2> kSpriteNames = {"SoftDisc", "Square"};

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
// Float time steps add up with a little error; a count this close to the
// next whole particle is that particle.
constexpr double kCountSlack = 1e-4;
// A huge step (a stall) runs at most this many looping cycles.
constexpr int kMaxCyclesPerStep = 1000;

// Reads a curve by scanning for the first key at or after t, so the keys must be in time order.
// With keys (0, 1) and (0.5, 0), t = 0.25 gives 0.5 and anything past 0.5 gives 0.
template <class Key, class Value, class Get>
Value Evaluate(const std::vector<Key>& keys, float t, Value fallback, Get get) {
  if (keys.empty()) return fallback;
  if (t <= keys.front().time) return get(keys.front());
  for (std::size_t i = 1; i < keys.size(); ++i) {
    const Key& b = keys[i];
    if (t > b.time) continue;
    const Key& a = keys[i - 1];
    const float span = b.time - a.time;
    const float f = span > 0.0f ? (t - a.time) / span : 1.0f;
    return get(a) + (get(b) - get(a)) * f;
  }
  return get(keys.back());
}

}  // namespace

std::span<const std::string_view> EnumNames(EmitterShapeType) {
  return kShapeNames;
}
std::span<const std::string_view> EnumNames(ParticleSpace) {
  return kSpaceNames;
}
std::span<const std::string_view> EnumNames(ParticleBlending) {
  return kBlendingNames;
}
std::span<const std::string_view> EnumNames(ParticleSprite) {
  return kSpriteNames;
}

void FloatRange::Fields(FieldVisitor& v) {
  v("min", min);
  v("max", max);
}

void EmitterShape::Fields(FieldVisitor& v) {
  v("type", type);
  v("radius", radius);
  v("angle", angle);
  v("boxSize", boxSize);
  v("emitFromShell", emitFromShell);
}

void ParticleBurst::Fields(FieldVisitor& v) {
  v("time", time);
  v("count", count, IntRange(0, kMaxParticleCount));
  v("cycles", cycles);
  v("interval", interval);
}

void ParticleSizeKey::Fields(FieldVisitor& v) {
  v("time", time);
  v("value", value);
}

void ParticleColorKey::Fields(FieldVisitor& v) {
  v("time", time);
  v("color", color);
}

void ParticleSystem::Fields(FieldVisitor& v) {
  v("duration", duration);
  v("looping", looping);
  v("startDelay", startDelay);
  v("playOnAwake", playOnAwake);
  v("useUnscaledTime", useUnscaledTime);
  v("simulationSpace", simulationSpace);
  v("maxParticles", maxParticles, IntRange(0, kMaxParticleCount));
  v("randomSeed", randomSeed);
  v("startLifetime", startLifetime);
  v("startSpeed", startSpeed);
  v("startSize", startSize);
  v("startColor", startColor);
  v("startColors", startColors);
  v("gravityModifier", gravityModifier);
  v("drag", drag);
  v("rateOverTime", rateOverTime);
  v("bursts", bursts);
  v("shape", shape);
  v("sizeOverLifetime", sizeOverLifetime);
  v("colorOverLifetime", colorOverLifetime);
  v("blending", blending);
  v("sprite", sprite);
}

// ---------------------------------------------------------------- control

void ParticleSystem::Play() {
  // Finishing counts as playing, so this does nothing until the last particles of a single cycle
  // are gone. From Stopping it starts afresh, and the particles still in flight stay.
  if (IsPlaying()) return;
  random_.InitState(randomSeed);
  Rewind();
  state_ = State::Playing;
}

void ParticleSystem::Stop(ParticleStopBehavior behavior) {
  if (behavior == ParticleStopBehavior::StopEmittingAndClear) {
    motion_.clear();
    particles_.clear();
  }
  // Particles from Emit may be alive on a stopped system; the state stays Stopped and Simulate
  // still flies them out.
  if (state_ == State::Stopped) return;
  state_ = particles_.empty() ? State::Stopped : State::Stopping;
}

void ParticleSystem::Clear() {
  motion_.clear();
  particles_.clear();
  // Both states wait just for the last particle to die, so with none left the wait is over. A
  // Playing system keeps its state and its place in the cycle.
  if (state_ == State::Finishing || state_ == State::Stopping) state_ = State::Stopped;
}

void ParticleSystem::Restart() {
  Clear();
  // Clear leaves a Playing system playing, and Play would then return early without rewinding or
  // reseeding.
  state_ = State::Stopped;
  Play();
}

void ParticleSystem::Emit(int count) {
  // Draws from the same generator as timed emission, so a call in mid-cycle shifts the random
  // values of later particles.
  Spawn(count, CurrentFrame());
}

void ParticleSystem::Rewind() {
  // The delay is stored as negative time: a startDelay of 2 begins at -2, and emission starts when
  // time_ reaches 0. A negative delay counts as none.
  time_ = -static_cast<double>(std::max(startDelay, 0.0f));
  rateAccumulator_ = 0.0;
}

void ParticleSystem::OnEnable() {
  // The module is optional; without it the system still plays but needs its Simulate called by
  // other code.
  if (auto* module = GetEngine().GetModule<engine::Particles>()) module->Add(*this);
  if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
  if (auto* module = GetEngine().GetModule<engine::Particles>()) module->Remove(*this);
  Stop(ParticleStopBehavior::StopEmittingAndClear);
}

// ---------------------------------------------------------------- simulation

ParticleSystem::EmitFrame ParticleSystem::CurrentFrame() const {
  const Transform& t = GetTransform();
  return {t.LocalToWorld(), t.Rotation()};
}

void ParticleSystem::Simulate(float dt, const glm::vec3& gravity) {
  if (state_ == State::Stopped && particles_.empty()) return;
  // Written as a negated test so that NaN becomes 0 along with negative steps. A zero step still
  // refreshes world positions, sizes and colours.
  if (!(dt > 0.0f)) dt = 0.0f;
  const EmitFrame frame = CurrentFrame();
  // Moving before emitting means a new particle is shown at its birth position and is not aged by
  // the step that created it.
  Advance(dt, gravity, frame);
  EmitDue(dt, frame);
  // Checked after emission, so a single-cycle system that ends with nothing alive stops within the
  // same step.
  if ((state_ == State::Finishing || state_ == State::Stopping) && particles_.empty())
    state_ = State::Stopped;
}

void ParticleSystem::Advance(float dt, const glm::vec3& gravity, const EmitFrame& frame) {
  const bool local = simulationSpace == ParticleSpace::Local;
  glm::vec3 pull = gravity * gravityModifier;
  // Local velocities live in the object's frame, so world gravity is turned by the inverse
  // rotation to keep pulling the same way in the world.
  if (local) pull = glm::conjugate(frame.rotation) * pull;
  // Drag 2 with dt 0.1 keeps 0.8 of the velocity. The clamp at 0 makes a large step halt the
  // particle instead of reversing it.
  const float keep = drag > 0.0f ? std::max(0.0f, 1.0f - drag * dt) : 1.0f;
  for (std::size_t i = 0; i < motion_.size();) {
    Motion& m = motion_[i];
    m.age += dt;
    if (m.age >= m.lifetime) {
      // Removes by moving the last particle into the gap, in both arrays alike. The index stays
      // put so that the moved particle is processed too; array order is not kept.
      motion_[i] = motion_.back();
      motion_.pop_back();
      particles_[i] = particles_.back();
      particles_.pop_back();
      continue;
    }
    m.velocity = (m.velocity + pull * dt) * keep;
    m.position += m.velocity * dt;
    const float t = m.age / m.lifetime;
    LiveParticle& p = particles_[i];
    // Local particles go through the current transform again on each step, so they follow the
    // object; world particles ignore its later moves.
    p.position = local ? glm::vec3(frame.toWorld * glm::vec4(m.position, 1.0f)) : m.position;
    p.size = m.startSize * SizeAt(t);
    p.color = m.startColor * ColorAt(t);
    ++i;
  }
}

void ParticleSystem::EmitDue(float dt, const EmitFrame& frame) {
  if (state_ != State::Playing) return;
  double remaining = dt;
  if (time_ < 0.0) {  // the start delay
    // With 0.5 s of delay left, a 0.6 s step uses up the delay and passes the other 0.1 s on to
    // the first cycle.
    if (remaining < -time_) {
      time_ += remaining;
      return;
    }
    remaining += time_;
    time_ = 0.0;
  }
  // A floor on the cycle length, so a zero or negative duration cannot keep the loop below from
  // making progress.
  const double cycle = std::max(static_cast<double>(duration), 1e-3);
  for (int cycles = 0; cycles < kMaxCyclesPerStep; ++cycles) {
    const double end = time_ + remaining;
    if (end < cycle) {
      EmitWindow(time_, end, frame);
      time_ = end;
      return;
    }
    // Splits a step that crosses the cycle's end. With duration 5, time 4.9 and a step of 0.3, it
    // emits [4.9, 5) and then [0, 0.2), so a burst at time 0 fires once per cycle. Time left after
    // the cycle cap is dropped.
    EmitWindow(time_, cycle, frame);
    remaining = end - cycle;
    if (!looping) {
      time_ = cycle;
      state_ = State::Finishing;
      return;
    }
    time_ = 0.0;
  }
}

// Emits what falls in [from, to) of the current cycle.
void ParticleSystem::EmitWindow(double from, double to, const EmitFrame& frame) {
  if (!(to > from)) return;
  if (rateOverTime > 0.0f) {
    rateAccumulator_ += static_cast<double>(rateOverTime) * (to - from);
    // The fraction carries over between steps. An accumulated 0.99995 counts as one particle and
    // leaves -0.00005, which later steps pay back, so the slack adds no particles over time.
    const double whole = std::floor(rateAccumulator_ + kCountSlack);
    rateAccumulator_ -= whole;
    // Capped before the cast, since converting a double too large for int is undefined.
    Spawn(static_cast<int>(std::min(whole, 1e6)), frame);
  }
  const double cycle = std::max(static_cast<double>(duration), 1e-3);
  for (const ParticleBurst& burst : bursts) {
    // cycles < 1: repeat for the whole cycle.
    const int repeats = burst.interval > 0.0f ? (burst.cycles >= 1 ? burst.cycles : 1 << 20) : 1;
    for (int k = 0; k < repeats; ++k) {
      const double at = burst.time + static_cast<double>(k) * burst.interval;
      // Burst times rise with k, so the first one past the window ends the search. Time 1 with
      // three cycles 0.5 apart gives 1, 1.5 and 2; the window [1.4, 1.6) fires just the second.
      if (at >= to || at >= cycle) break;
      if (at >= from) Spawn(burst.count, frame);
    }
  }
}

void ParticleSystem::Spawn(int count, const EmitFrame& frame) {
  const bool local = simulationSpace == ParticleSpace::Local;
  const auto capacity = static_cast<std::size_t>(std::max(maxParticles, 0));
  for (int n = 0; n < count && motion_.size() < capacity; ++n) {
    glm::vec3 position, direction;
    // The order of the random draws here is part of the effect's look: reordering them changes
    // what a given seed produces.
    ShapePoint(position, direction);
    Motion m;
    m.lifetime = startLifetime.Sample(random_);
    const float speed = startSpeed.Sample(random_);
    m.startSize = startSize.Sample(random_);
    m.startColor = startColors.empty() ? startColor
                                       : startColors[static_cast<std::size_t>(random_.Range(
                                             0, static_cast<int>(startColors.size())))];
    // Such a particle still uses up one of `count` and its random draws, but takes no room.
    if (!(m.lifetime > 0.0f)) continue;  // born dead
    if (local) {
      m.position = position;
      m.velocity = direction * speed;
    } else {
      m.position = glm::vec3(frame.toWorld * glm::vec4(position, 1.0f));
      m.velocity = frame.rotation * (direction * speed);
    }
    LiveParticle p;
    p.position = local ? glm::vec3(frame.toWorld * glm::vec4(position, 1.0f)) : m.position;
    p.size = m.startSize * SizeAt(0.0f);
    p.color = m.startColor * ColorAt(0.0f);
    motion_.push_back(m);
    particles_.push_back(p);
  }
}

void ParticleSystem::ShapePoint(glm::vec3& position, glm::vec3& direction) {
  switch (shape.type) {
    case EmitterShapeType::Sphere:
    case EmitterShapeType::Hemisphere: {
      // A uniform z with a uniform angle around it spreads directions evenly over the sphere; two
      // uniform angles would crowd the poles.
      const float z = random_.Range(-1.0f, 1.0f);
      const float phi = random_.Range(0.0f, kTwoPi);
      const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
      direction = {r * std::cos(phi), r * std::sin(phi), z};
      if (shape.type == EmitterShapeType::Hemisphere) direction.y = std::abs(direction.y);
      // The cube root spreads starts evenly through the volume.
      const float distance =
          shape.emitFromShell ? shape.radius : shape.radius * std::cbrt(random_.Value());
      position = direction * distance;
      return;
    }
    case EmitterShapeType::Cone: {
      const float theta = random_.Range(0.0f, kTwoPi);
      // One draw sets both the distance from the axis and the tilt. A value of 0.25 gives f = 0.5:
      // half the radius and, for a 25 degree cone, a 12.5 degree tilt.
      const float f = std::sqrt(random_.Value());  // even over the base disc
      const float tilt = glm::radians(shape.angle) * f;
      position = glm::vec3(std::cos(theta), std::sin(theta), 0.0f) * (shape.radius * f);
      direction = {std::cos(theta) * std::sin(tilt), std::sin(theta) * std::sin(tilt),
                   std::cos(tilt)};
      return;
    }
    case EmitterShapeType::Box: {
      const glm::vec3 half = shape.boxSize * 0.5f;
      position = {random_.Range(-half.x, half.x), random_.Range(-half.y, half.y),
                  random_.Range(-half.z, half.z)};
      direction = {0.0f, 0.0f, 1.0f};
      return;
    }
  }
  // Reached when the type holds none of the listed values; both outputs still get set.
  position = glm::vec3(0.0f);
  direction = {0.0f, 0.0f, 1.0f};
}

float ParticleSystem::SizeAt(float t) const {
  return Evaluate(sizeOverLifetime, t, 1.0f, [](const ParticleSizeKey& k) { return k.value; });
}

glm::vec4 ParticleSystem::ColorAt(float t) const {
  return Evaluate(colorOverLifetime, t, glm::vec4(1.0f),
                  [](const ParticleColorKey& k) { return k.color; });
}

}  // namespace engine
