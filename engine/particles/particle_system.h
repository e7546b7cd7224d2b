#pragma once
// ParticleSystem: one emitter of billboard particles on a GameObject.
//
// Offers: rate and burst emission, a start lifetime, speed, size and colour
// (each random within an authored range, or picked from a colour list), size
// and colour over each particle's life, a gravity modifier and drag, an
// emitter shape (sphere, hemisphere, cone, box) placed by the object's
// transform, looping or a single cycle of `duration` seconds after an
// optional delay, Play / Stop / Restart / Clear / Emit, simulation in scaled
// or unscaled time, in world or local space. Every random draw comes from the
// system's own generator, reseeded from `randomSeed` on each Play, so an
// effect looks the same on every run and never moves the game's random
// source. The renderer reads Particles(): a flat array of live particles
// (world position, size, colour) and the blend and sprite it asks for.
//
// Does not offer: collisions, sub-emitters, trails, noise, velocity curves or
// texture sheets; it draws nothing itself.
//
// The particles module (particles.h) steps every active system after
// OnLateUpdate; without it, call Simulate yourself.
//
// Playing state: Play starts a cycle. A single-cycle system stops emitting
// at the end of its duration and reads as playing until its last particle
// has died, then stops by itself. Stop ends emission at once and reads as not
// playing from then on; live particles fly out their lives unless the stop
// also clears them. Deactivating the object stops and clears the system;
// activating it plays it again when `playOnAwake` is set.
#include <span>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/base/random.h"
#include "engine/core/component.h"

namespace engine {

inline constexpr glm::vec3 kDefaultParticleGravity{0.0f, -9.81f, 0.0f};

// A value drawn uniformly in [min, max] per particle; a max below min reads
// as the constant min. Authored as {"min": 1, "max": 2}.
struct FloatRange {
  float min = 1.0f;
  float max = 1.0f;
  float Sample(Random& random) const { return max > min ? random.Range(min, max) : min; }
  void Fields(FieldVisitor& v);
};

enum class EmitterShapeType { Sphere, Hemisphere, Cone, Box };
std::span<const std::string_view> EnumNames(EmitterShapeType);

// Where particles start and which way they leave, in the object's frame.
// Sphere and hemisphere (the +Y half) throw particles outwards from the
// centre; cone and box throw them along +Z (the object's forward).
struct EmitterShape {
  EmitterShapeType type = EmitterShapeType::Sphere;
  float radius = 0.5f;         // sphere, hemisphere, cone base
  float angle = 25.0f;         // cone: degrees from +Z at the rim
  glm::vec3 boxSize{1.0f};     // box: full size
  bool emitFromShell = false;  // sphere, hemisphere: start on the surface
  void Fields(FieldVisitor& v);
};

// The most particles one system may hold, or one burst may emit.
inline constexpr int kMaxParticleCount = 20000;

// `count` particles at `time` seconds into each cycle, repeated `cycles`
// times `interval` seconds apart.
struct ParticleBurst {
  float time = 0.0f;
  int count = 10;
  int cycles = 1;
  float interval = 0.01f;
  void Fields(FieldVisitor& v);
};

// Keys of a curve over a particle's life (time 0 at birth, 1 at death), in
// time order; linear between keys, flat beyond the ends. No keys means 1.
struct ParticleSizeKey {
  float time = 0.0f;
  float value = 1.0f;
  void Fields(FieldVisitor& v);
};
struct ParticleColorKey {
  float time = 0.0f;
  glm::vec4 color{1.0f};
  void Fields(FieldVisitor& v);
};

enum class ParticleSpace { World, Local };
enum class ParticleBlending { Alpha, Additive };
enum class ParticleSprite { SoftDisc, Square };
enum class ParticleStopBehavior { StopEmitting, StopEmittingAndClear };
std::span<const std::string_view> EnumNames(ParticleSpace);
std::span<const std::string_view> EnumNames(ParticleBlending);
std::span<const std::string_view> EnumNames(ParticleSprite);

// One live particle as the renderer draws it.
struct LiveParticle {
  glm::vec3 position{0.0f};  // world
  float size = 1.0f;         // world units across
  glm::vec4 color{1.0f};
};

class ParticleSystem : public Component {
 public:
  // --- Authored ---
  float duration = 5.0f;  // seconds of one cycle
  bool looping = true;
  float startDelay = 0.0f;  // seconds before the first cycle
  bool playOnAwake = true;
  bool useUnscaledTime = false;
  ParticleSpace simulationSpace = ParticleSpace::World;
  int maxParticles = 1000;
  int randomSeed = 1;

  FloatRange startLifetime{5.0f, 5.0f};  // seconds
  FloatRange startSpeed{5.0f, 5.0f};     // units per second
  FloatRange startSize{1.0f, 1.0f};      // world units across
  glm::vec4 startColor{1.0f};
  std::vector<glm::vec4> startColors;  // when set, each particle picks one
  float gravityModifier = 0.0f;        // times the module's gravity
  float drag = 0.0f;                   // speed lost per second, as a fraction

  float rateOverTime = 10.0f;  // particles per second while emitting
  std::vector<ParticleBurst> bursts;
  EmitterShape shape;

  std::vector<ParticleSizeKey> sizeOverLifetime;
  std::vector<ParticleColorKey> colorOverLifetime;  // multiplies the start colour

  ParticleBlending blending = ParticleBlending::Alpha;
  ParticleSprite sprite = ParticleSprite::SoftDisc;

  // --- Control ---
  // Starts a cycle, unless already playing.
  void Play();
  void Stop(ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
  // Removes every live particle; emission goes on.
  void Clear();
  // Clears, rewinds to time 0 and plays.
  void Restart();
  // Emits `count` particles now, playing or not (up to maxParticles).
  void Emit(int count);

  bool IsPlaying() const { return state_ == State::Playing || state_ == State::Finishing; }
  bool IsEmitting() const { return state_ == State::Playing; }
  // Playing, or particles still alive.
  bool IsAlive() const { return IsPlaying() || !particles_.empty(); }
  // Seconds into the current cycle (negative during the start delay).
  float PlaybackTime() const { return static_cast<float>(time_); }

  int ParticleCount() const { return static_cast<int>(particles_.size()); }
  std::span<const LiveParticle> Particles() const { return particles_; }

  // Advances by `dt` seconds: ages and moves live particles, then emits.
  void Simulate(float dt, const glm::vec3& gravity = kDefaultParticleGravity);

  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  enum class State { Stopped, Playing, Finishing, Stopping };
  struct Motion {
    glm::vec3 position{0.0f};  // in the simulation space
    glm::vec3 velocity{0.0f};
    float age = 0.0f;
    float lifetime = 1.0f;
    float startSize = 1.0f;
    glm::vec4 startColor{1.0f};
  };
  struct EmitFrame {
    glm::mat4 toWorld{1.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  };

  void Rewind();
  void Advance(float dt, const glm::vec3& gravity, const EmitFrame& frame);
  void EmitDue(float dt, const EmitFrame& frame);
  void EmitWindow(double from, double to, const EmitFrame& frame);
  void Spawn(int count, const EmitFrame& frame);
  void ShapePoint(glm::vec3& position, glm::vec3& direction);
  float SizeAt(float t) const;
  glm::vec4 ColorAt(float t) const;
  EmitFrame CurrentFrame() const;

  State state_ = State::Stopped;
  double time_ = 0.0;  // seconds into the cycle; double so long runs keep exact counts
  double rateAccumulator_ = 0.0;
  Random random_;
  std::vector<Motion> motion_;
  std::vector<LiveParticle> particles_;
};

}  // namespace engine
