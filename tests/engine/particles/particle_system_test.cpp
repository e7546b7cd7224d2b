/*
 * Checks particle systems by running an engine at 60 frames per second and reading back counts,
 * flags, positions, sizes and colours. A test configures a system while its object is inactive,
 * lets activation start it, steps the engine for a span of time and then looks at the live
 * particles. The fixture starts from no speed, no steady emission and a lifetime of 100 s, so a
 * test adds just the behaviour it measures. The module is also asked for totals over its systems,
 * and the last test fills a system from JSON.
 */
#include "engine/particles/particle_system.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "engine/assets/json_fields.h"
#include "engine/core/engine.h"
#include "engine/particles/particles.h"

namespace engine {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

class ParticlesTest : public ::testing::Test {
 protected:
  // Members are built before a constructor body runs, so the engine and the installed module
  // declared below already exist here.
  ParticlesTest() {
    RegisterParticleComponents(engine.Registry());
    engine.Scenes().CreateScene("Test");
  }

  // A system configured before its object activates (so playOnAwake sees the
  // configuration). Defaults here: still particles that live long.
  ParticleSystem& MakeSystem(const std::function<void(ParticleSystem&)>& configure,
                             std::string name = "Effect") {
    GameObject& object = engine.CreateGameObject(std::move(name));
    object.SetActive(false);
    auto& system = object.AddComponent<ParticleSystem>();
    system.startSpeed = {0.0f, 0.0f};
    system.startLifetime = {100.0f, 100.0f};
    system.rateOverTime = 0.0f;
    // Runs after the quiet defaults, so a test can override them.
    configure(system);
    object.SetActive(true);
    return system;
  }
  void Run(float seconds) {
    // Rounds to the nearest frame: the float quotient may fall just under a whole number, and a
    // plain cast would then lose a frame. 0.25 s is 15 frames.
    const int frames = static_cast<int>(std::lround(seconds / kFrame));
    for (int i = 0; i < frames; ++i) engine.Step(kFrame);
  }

  Engine engine{EngineDef{.logToConsole = false}};
  Particles& particles = InstallParticles(engine);
};

TEST_F(ParticlesTest, RateAndBurstsEmitTheirCountsOverTime) {
  struct Case {
    const char* name;
    std::function<void(ParticleSystem&)> configure;
    std::vector<std::pair<float, int>> countAfter;  // seconds since start, live particles
  };
  const Case cases[] = {
      {"rate 10 per second",
       [](ParticleSystem& s) { s.rateOverTime = 10.0f; },
       {{0.5f, 5}, {1.0f, 10}, {2.0f, 20}}},
      {"one burst",
       [](ParticleSystem& s) {
         // The four values are start time, particle count, number of cycles and seconds between
         // cycles.
         s.bursts = {{0.0f, 25, 1, 0.0f}};
       },
       {{kFrame, 25}, {3.0f, 25}}},
      {"a burst of three cycles",
       [](ParticleSystem& s) {
         // The cycles fire at 0, 0.5 and 1.0 s. Samples at 0.25, 0.75 and 1.25 s fall between
         // them, so a frame of rounding does not matter, and the one at 3.0 s shows there is no
         // fourth.
         s.bursts = {{0.0f, 10, 3, 0.5f}};
       },
       {{0.25f, 10}, {0.75f, 20}, {1.25f, 30}, {3.0f, 30}}},
      {"a burst repeats every loop",
       [](ParticleSystem& s) {
         // Loops begin at 0, 1 and 2 s and each fires the burst anew, giving 5, 10 and 15.
         s.duration = 1.0f;
         s.bursts = {{0.0f, 5, 1, 0.0f}};
       },
       {{0.5f, 5}, {1.5f, 10}, {2.5f, 15}}},
      {"a single cycle ends emission",
       [](ParticleSystem& s) {
         s.duration = 1.0f;
         s.looping = false;
         s.rateOverTime = 10.0f;
       },
       {{1.0f, 10}, {3.0f, 10}}},
      {"the start delay holds everything back",
       [](ParticleSystem& s) {
         // Rate and burst both count from the end of the delay. Just after 1 s only the burst of 3
         // is there; by 2 s the rate has added 10, making 13.
         s.startDelay = 1.0f;
         s.rateOverTime = 10.0f;
         s.bursts = {{0.0f, 3, 1, 0.0f}};
       },
       {{0.5f, 0}, {1.0f + kFrame, 3}, {2.0f, 13}}},
      {"maxParticles caps the count",
       [](ParticleSystem& s) {
         s.rateOverTime = 1000.0f;
         s.maxParticles = 50;
       },
       {{1.0f, 50}}},
  };
  for (const Case& c : cases) {
    ParticleSystem& system = MakeSystem(c.configure, c.name);
    float elapsed = 0.0f;
    for (const auto& [at, count] : c.countAfter) {
      // The sample times count from the start, so only the gap since the last sample is run.
      Run(at - elapsed);
      elapsed = at;
      EXPECT_EQ(system.ParticleCount(), count) << c.name << " after " << at << " s";
    }
    engine.Destroy(system.Owner());
    // A step of no length gives the engine a frame after the destroy without adding time, before
    // the next case makes its system.
    engine.Step(0.0f);
  }
}

TEST_F(ParticlesTest, ParticlesDieAtTheEndOfTheirLifetime) {
  ParticleSystem& system = MakeSystem([](ParticleSystem& s) {
    s.bursts = {{0.0f, 10, 1, 0.0f}};
    s.startLifetime = {0.5f, 0.5f};
  });
  // The samples lie at 0.4 and 0.6 s, on either side of the 0.5 s lifetime and clear of the exact
  // frame of death.
  Run(0.4f);
  EXPECT_EQ(system.ParticleCount(), 10);
  Run(0.2f);
  EXPECT_EQ(system.ParticleCount(), 0);
  EXPECT_EQ(particles.LiveParticleCount(), 0);
}

TEST_F(ParticlesTest, SingleCycleReadsAsPlayingUntilItsLastParticleDies) {
  ParticleSystem& system = MakeSystem([](ParticleSystem& s) {
    s.looping = false;
    s.duration = 0.2f;
    s.bursts = {{0.0f, 4, 1, 0.0f}};
    s.startLifetime = {1.0f, 1.0f};
  });
  // At 0.5 s the 0.2 s cycle is over, but the particles born at its start live for 1 s; at 1.1 s
  // they are gone. IsEmitting follows the cycle, while IsPlaying waits for the last particle.
  Run(0.5f);
  EXPECT_FALSE(system.IsEmitting());
  EXPECT_TRUE(system.IsPlaying()) << "its particles still fly";
  Run(0.6f);
  EXPECT_EQ(system.ParticleCount(), 0);
  EXPECT_FALSE(system.IsPlaying());
  EXPECT_FALSE(system.IsAlive());
  system.Play();  // plays again from the start
  Run(kFrame);
  EXPECT_EQ(system.ParticleCount(), 4);
}

TEST_F(ParticlesTest, StopLetsParticlesFinishWhileClearingStopsRemoveThem) {
  auto looping = [](ParticleSystem& s) {
    s.rateOverTime = 20.0f;
    s.startLifetime = {0.5f, 0.5f};
  };
  ParticleSystem& stopped = MakeSystem(looping, "Stopped");
  ParticleSystem& cleared = MakeSystem(looping, "Cleared");
  ParticleSystem& wiped = MakeSystem(looping, "Wiped");
  // At 20 births per second and 0.5 s of life, births and deaths balance at 20 * 0.5 = 10.
  Run(1.0f);
  const int live = stopped.ParticleCount();
  ASSERT_EQ(live, 10);

  stopped.Stop();
  cleared.Stop(ParticleStopBehavior::StopEmittingAndClear);
  wiped.Clear();
  EXPECT_FALSE(stopped.IsPlaying());
  EXPECT_TRUE(stopped.IsAlive());
  EXPECT_EQ(stopped.ParticleCount(), live);
  EXPECT_FALSE(cleared.IsPlaying());
  EXPECT_EQ(cleared.ParticleCount(), 0);
  EXPECT_TRUE(wiped.IsPlaying()) << "Clear removes particles, not the emission";
  EXPECT_EQ(wiped.ParticleCount(), 0);

  // The wiped system starts again from zero and gains 20 * 0.25 = 5, all still too young to die.
  Run(0.25f);
  EXPECT_LT(stopped.ParticleCount(), live) << "old ones die, none are born";
  EXPECT_EQ(cleared.ParticleCount(), 0);
  EXPECT_EQ(wiped.ParticleCount(), 5);
  // This makes 0.55 s since the stop, longer than a lifetime, so even the youngest particle is
  // dead.
  Run(0.3f);
  EXPECT_EQ(stopped.ParticleCount(), 0);
  EXPECT_FALSE(stopped.IsAlive());
}

TEST_F(ParticlesTest, DeactivatingStopsAndClearsAndActivatingPlaysAgain) {
  ParticleSystem& system = MakeSystem([](ParticleSystem& s) { s.rateOverTime = 10.0f; });
  Run(1.0f);
  system.Owner().SetActive(false);
  EXPECT_FALSE(system.IsAlive());
  EXPECT_EQ(system.ParticleCount(), 0);
  // A second passes while the object is inactive and nothing is emitted. After activation 0.5 s
  // gives 5 particles, so the lost second is not made up.
  Run(1.0f);
  EXPECT_EQ(particles.LiveParticleCount(), 0);
  system.Owner().SetActive(true);
  EXPECT_TRUE(system.IsPlaying());
  Run(0.5f);
  EXPECT_EQ(system.ParticleCount(), 5);
}

// The same seed gives the same particles, run after run, and the game's own
// random source is never drawn from (effects must not change level layouts).
TEST_F(ParticlesTest, SameSeedGivesTheSameParticlesAndLeavesTheGameRandomAlone) {
  auto configure = [](int seed) {
    // The inner lambda copies the seed, since the parameter is gone once the outer one has
    // returned.
    return [seed](ParticleSystem& s) {
      s.randomSeed = seed;
      s.rateOverTime = 30.0f;
      s.bursts = {{0.0f, 20, 1, 0.0f}};
      s.startSpeed = {1.0f, 4.0f};
      s.startLifetime = {0.5f, 2.0f};
      s.startSize = {0.1f, 0.3f};
      s.startColors = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
      s.gravityModifier = 0.5f;
      s.shape.type = EmitterShapeType::Cone;
    };
  };
  // Flattens each particle to eight floats, so two systems compare exactly and in particle order.
  auto snapshot = [](const ParticleSystem& s) {
    std::vector<float> out;
    for (const LiveParticle& p : s.Particles()) {
      out.insert(out.end(), {p.position.x, p.position.y, p.position.z, p.size});
      out.insert(out.end(), {p.color.r, p.color.g, p.color.b, p.color.a});
    }
    return out;
  };
  // Taken before the systems exist, so a draw at their creation would show up as well as one
  // during the run.
  const auto randomBefore = engine.GetRandom().GetState();
  ParticleSystem& a = MakeSystem(configure(7), "A");
  ParticleSystem& b = MakeSystem(configure(7), "B");
  ParticleSystem& c = MakeSystem(configure(8), "C");
  Run(1.5f);
  ASSERT_GT(a.ParticleCount(), 20);
  EXPECT_EQ(snapshot(a), snapshot(b));
  EXPECT_NE(snapshot(a), snapshot(c));
  EXPECT_EQ(engine.GetRandom().GetState(), randomBefore);

  const auto firstRun = snapshot(a);
  // Restart must also rewind the system's own random sequence; carrying on from where it stood
  // would give other particles.
  a.Restart();
  Run(1.5f);
  EXPECT_EQ(snapshot(a), firstRun) << "a restart replays the same effect";
}

TEST_F(ParticlesTest, SizeAndColourFollowTheirCurvesOverLife) {
  ParticleSystem& system = MakeSystem([](ParticleSystem& s) {
    s.bursts = {{0.0f, 1, 1, 0.0f}};
    s.startLifetime = {1.0f, 1.0f};
    s.startSize = {2.0f, 2.0f};
    s.startColor = {1.0f, 0.5f, 1.0f, 1.0f};
    // Curve values multiply the start values rather than replace them, which the start size of 2
    // and green of 0.5 bring out.
    s.sizeOverLifetime = {{0.0f, 1.0f}, {1.0f, 0.0f}};
    s.colorOverLifetime = {{0.0f, {1, 1, 1, 1}}, {0.5f, {1, 1, 0, 1}}, {1.0f, {1, 1, 0, 0}}};
  });
  Run(kFrame);
  ASSERT_EQ(system.ParticleCount(), 1);
  EXPECT_FLOAT_EQ(system.Particles()[0].size, 2.0f) << "born this frame at full size";
  // The birth frame leaves the particle at age 0, so this brings it to 0.5. Size is 2 * 0.5 = 1;
  // the colour key at 0.5 gives green 0.5 * 1 and blue 1 * 0.
  Run(0.5f);
  const LiveParticle& p = system.Particles()[0];
  EXPECT_NEAR(p.size, 1.0f, 1e-3f);
  EXPECT_NEAR(p.color.r, 1.0f, 1e-3f);
  EXPECT_NEAR(p.color.g, 0.5f, 1e-3f);
  EXPECT_NEAR(p.color.b, 0.0f, 1e-3f);
  EXPECT_NEAR(p.color.a, 1.0f, 1e-3f);
  // At age 0.75 alpha is halfway between its keys at 0.5 and 1, so 0.5, and size is 2 * 0.25 =
  // 0.5.
  Run(0.25f);
  EXPECT_NEAR(system.Particles()[0].color.a, 0.5f, 1e-3f);
  EXPECT_NEAR(system.Particles()[0].size, 0.5f, 1e-3f);
}

TEST_F(ParticlesTest, GravityPullsAndUnscaledSystemsRunWhileTimeStandsStill) {
  auto falling = [](bool unscaled) {
    return [unscaled](ParticleSystem& s) {
      s.bursts = {{0.0f, 1, 1, 0.0f}};
      s.gravityModifier = 1.0f;
      // With no radius the particle is born exactly at the origin, so its position is the distance
      // it has moved.
      s.shape.radius = 0.0f;
      s.useUnscaledTime = unscaled;
    };
  };
  ParticleSystem& scaled = MakeSystem(falling(false), "Scaled");
  ParticleSystem& unscaled = MakeSystem(falling(true), "Unscaled");
  // One frame at normal speed gives both systems their particle before scaled time is stopped.
  Run(kFrame);
  engine.GetTime().SetTimeScale(0.0f);
  // Sixty steps miss the exact fall of 4.905 by about 9.81 / 120 = 0.08, hence the margin of 0.1
  // below.
  Run(1.0f);
  EXPECT_EQ(scaled.Particles()[0].position, glm::vec3(0.0f)) << "scaled time stands still";
  // Fallen for one second under 9.81: about 4.9 units with a per-frame step.
  EXPECT_NEAR(unscaled.Particles()[0].position.y, -0.5f * 9.81f, 0.1f);
  EXPECT_NEAR(unscaled.Particles()[0].position.x, 0.0f, 1e-6f);
}

TEST_F(ParticlesTest, ShapesPlaceAndAimParticlesInTheObjectsFrame) {
  struct Case {
    const char* name;
    EmitterShape shape;
    // start is relative to the object's position but in world axes. direction is the velocity
    // measured over one frame, with length 1 because the speed is 1.
    std::function<void(const glm::vec3& start, const glm::vec3& direction)> check;
  };
  const glm::vec3 origin(10.0f, 0.0f, 0.0f);
  const Case cases[] = {
      {"sphere shell",
       {EmitterShapeType::Sphere, 2.0f, 0.0f, {}, true},
       [](const glm::vec3& start, const glm::vec3& dir) {
         // The shape's last field confines births to the surface, so the distance equals the
         // radius instead of being at most that.
         EXPECT_NEAR(glm::length(start), 2.0f, 1e-4f);
         EXPECT_GT(glm::dot(start, dir), 0.0f) << "outwards";
       }},
      {"hemisphere",
       {EmitterShapeType::Hemisphere, 1.0f, 0.0f, {}, false},
       [](const glm::vec3& start, const glm::vec3& dir) {
         EXPECT_LE(glm::length(start), 1.0f + 1e-4f);
         EXPECT_GE(dir.y, 0.0f);
       }},
      // The object is turned 90 degrees about Y: its forward is world +X.
      {"narrow cone",
       {EmitterShapeType::Cone, 0.0f, 0.0f, {}, false},
       [](const glm::vec3& start, const glm::vec3& dir) {
         EXPECT_NEAR(glm::length(start), 0.0f, 1e-4f);
         EXPECT_NEAR(dir.x, 1.0f, 1e-4f);
       }},
      {"box",
       {EmitterShapeType::Box, 0.0f, 0.0f, {2.0f, 4.0f, 6.0f}, false},
       [](const glm::vec3& start, const glm::vec3& dir) {
         // Local (x, y, z) lands on world (z, y, -x).
         EXPECT_LE(std::abs(start.z), 1.0f + 1e-4f);
         // The bounds are half the sides: local y is 4 long, giving 2, and local z is 6 long and
         // lies on world x, giving 3.
         EXPECT_LE(std::abs(start.y), 2.0f + 1e-4f);
         EXPECT_LE(std::abs(start.x), 3.0f + 1e-4f);
         EXPECT_NEAR(dir.x, 1.0f, 1e-4f);
       }},
  };
  for (const Case& c : cases) {
    ParticleSystem& system = MakeSystem(
        [&c](ParticleSystem& s) {
          s.shape = c.shape;
          s.startSpeed = {1.0f, 1.0f};
        },
        c.name);
    Transform& t = system.Owner().GetTransform();
    // The object is moved after activation but before Emit, so births must use the transform as it
    // stands at that call.
    t.SetLocalPosition(origin);
    t.SetLocalEuler({0.0f, 90.0f, 0.0f});
    // Emit adds the 50 at once, so their birth places can be copied before a step moves them.
    system.Emit(50);
    std::vector<glm::vec3> starts;
    for (const LiveParticle& p : system.Particles()) starts.push_back(p.position);
    Run(kFrame);  // one frame at speed 1 shows the direction
    ASSERT_EQ(system.ParticleCount(), 50) << c.name;
    // Particles are paired by index, which holds only while none dies or is added; the asserted
    // count and the 100 s lifetime see to that.
    for (std::size_t i = 0; i < starts.size(); ++i) {
      SCOPED_TRACE(c.name);
      // Dividing by kFrame enlarges rounding 60 times: floats near 10 lie about 1e-6 apart, so the
      // direction is good to about 6e-5, inside the 1e-4 margins.
      c.check(starts[i] - origin, (system.Particles()[i].position - starts[i]) / kFrame);
    }
    engine.Destroy(system.Owner());
    engine.Step(0.0f);
  }
}

TEST_F(ParticlesTest, LocalSpaceParticlesMoveWithTheirObject) {
  ParticleSystem& world = MakeSystem(
      [](ParticleSystem& s) {
        s.bursts = {{0.0f, 1, 1, 0.0f}};
        s.shape.radius = 0.0f;
      },
      "World");
  ParticleSystem& local = MakeSystem(
      [](ParticleSystem& s) {
        s.bursts = {{0.0f, 1, 1, 0.0f}};
        s.shape.radius = 0.0f;
        s.simulationSpace = ParticleSpace::Local;
      },
      "Local");
  Run(kFrame);
  // Both particles are already born and have no speed, so a change of position can only come from
  // the object.
  world.Owner().GetTransform().SetLocalPosition({0, 5, 0});
  local.Owner().GetTransform().SetLocalPosition({0, 5, 0});
  Run(kFrame);
  EXPECT_EQ(world.Particles()[0].position, glm::vec3(0, 0, 0));
  EXPECT_EQ(local.Particles()[0].position, glm::vec3(0, 5, 0));
}

TEST_F(ParticlesTest, DestroyedSystemsLeaveTheModule) {
  ParticleSystem& system = MakeSystem([](ParticleSystem& s) { s.rateOverTime = 10.0f; });
  Run(1.0f);
  EXPECT_EQ(particles.SystemCount(), 1);
  EXPECT_EQ(particles.LiveParticleCount(), 10);
  int visible = 0;
  particles.ForEachVisible([&visible](const ParticleSystem&) { ++visible; });
  EXPECT_EQ(visible, 1);
  // After the next frame the module must no longer count the system, nor add its ten particles to
  // the total.
  engine.Destroy(system.Owner());
  Run(kFrame);
  EXPECT_EQ(particles.SystemCount(), 0);
  EXPECT_EQ(particles.LiveParticleCount(), 0);
}

TEST_F(ParticlesTest, AuthoredFieldsReadFromJson) {
  const auto json = nlohmann::json::parse(R"({
    "duration": 2, "looping": false, "rateOverTime": 0, "randomSeed": 3,
    "startLifetime": {"min": 0.5, "max": 1}, "startColor": "#ff8000",
    "bursts": [{"time": 0, "count": 12}],
    "shape": {"type": "Cone", "angle": 10, "radius": 0},
    "sizeOverLifetime": [{"time": 0, "value": 1}, {"time": 1, "value": 0}],
    "colorOverLifetime": [{"time": 1, "color": [1, 1, 1, 0]}],
    "simulationSpace": "Local", "blending": "Additive", "sprite": "Square"
  })");
  AssetErrors errors;
  JsonReadContext ctx{"templates/effects/test.json", &errors, nullptr, nullptr};
  // The JSON is read inside configure, so the fields are set before activation starts the system.
  ParticleSystem& system = MakeSystem([&](ParticleSystem& s) {
    JsonFieldReader reader(json, "", ctx);
    s.Fields(reader);
    // Keys that Fields did not ask for become errors too, so the empty list below also shows that
    // each key was known.
    reader.ReportUnknownKeys();
  });
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(errors.empty()) << errors.front().ToString();
  EXPECT_FALSE(system.looping);
  EXPECT_EQ(system.shape.type, EmitterShapeType::Cone);
  EXPECT_EQ(system.blending, ParticleBlending::Additive);
  EXPECT_EQ(system.sprite, ParticleSprite::Square);
  // In #ff8000 green is 0x80, or 128, scaled to the range 0 to 1 by 255.
  EXPECT_FLOAT_EQ(system.startColor.g, 128.0f / 255.0f);
  Run(kFrame);
  EXPECT_EQ(system.ParticleCount(), 12);

  const auto bad = nlohmann::json::parse(R"({"shape": {"type": "Torus"}, "bursts": 3})");
  AssetErrors badErrors;
  JsonReadContext badCtx{"templates/effects/bad.json", &badErrors, nullptr, nullptr};
  JsonFieldReader reader(bad, "", badCtx);
  system.Fields(reader);
  // A bad field adds an error and reading goes on, so one pass reports both mistakes. The size is
  // asserted because the list is indexed next.
  ASSERT_EQ(badErrors.size(), 2u);
  EXPECT_EQ(badErrors[0].jsonPath, "bursts");
  // A mistake inside a nested object is reported with the dotted path down to the field.
  EXPECT_EQ(badErrors[1].jsonPath, "shape.type");
}

}  // namespace
}  // namespace engine
