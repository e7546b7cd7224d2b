// The motion work of a busy bridge frame, each also as a fraction of the
// 16.7 ms frame budget ("budget" counter):
//   - 20 balls and missiles projected onto a 40-point runner path and moved
//     along it (project, travel, evaluate each);
//   - 50 animators of a three-layer-deep monster controller advanced and
//     posed (cross-fades, a blend state, clip events).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/animation/animation_json.h"
#include "engine/animation/animator_player.h"
#include "engine/spline/spline_path.h"

namespace {

constexpr double kFrameBudgetSeconds = 1.0 / 60.0;

// An inverted rate is elapsed time divided by the value given. The value is the time budget of all
// iterations, so the counter is the share of one frame that an iteration takes: 1000 iterations in
// one second give 1 / (1000 / 60) = 0.06. Call it after the loop, when the iteration count is
// final.
void ReportBudget(benchmark::State& state) {
  state.counters["budget"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kFrameBudgetSeconds,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Points lie 5 apart along z, from 0 to 195. The two sines have different periods, so the path
// bends sideways and up and down without the bends lining up.
engine::SplinePath RunnerPath() {
  engine::SplinePathDef def;
  for (int i = 0; i < 40; ++i) {
    const float z = 5.0f * static_cast<float>(i);
    def.points.emplace_back(3.0f * std::sin(z * 0.05f), 0.5f * std::sin(z * 0.11f), z);
  }
  return engine::SplinePath(def);
}

void BM_BridgeFrameOf20Rollers(benchmark::State& state) {
  const engine::SplinePath path = RunnerPath();
  // Five lanes from x = -2 to 2, spread over z = 0 to 180.5, so the rollers start within the
  // path's length. Their positions carry over from one iteration to the next.
  std::vector<glm::vec3> rollers;
  for (int i = 0; i < 20; ++i)
    rollers.emplace_back(static_cast<float>(i % 5) - 2.0f, 1.0f, 9.5f * static_cast<float>(i));
  for (auto _ : state) {
    for (glm::vec3& p : rollers) {
      const engine::SplineSample s = path.Project(p);
      // The signed distance to the side of the path, added back at the new spot so a roller keeps
      // its lane. Height above the path is not kept: after its first move a roller sits level with
      // the path.
      const float offset = glm::dot(s.right, p - s.position);
      const double next = path.Travel(s.percent, 0.2, engine::SplineDirection::Backward);
      const engine::SplineSample at = path.Evaluate(next);
      p = at.position + at.right * offset;
      // Keeps the compiler from dropping work whose result nobody reads.
      benchmark::DoNotOptimize(p);
    }
  }
  ReportBudget(state);
}
BENCHMARK(BM_BridgeFrameOf20Rollers);

// Speed rests at 0.4, between the thresholds of idle and run, so the Move state has two clips to
// mix. Attack leads to Punch, which returns to Move by exit time without another trigger.
constexpr const char* kController = R"({
  "parameters": [{"name": "Speed", "type": "float", "default": 0.4},
                 {"name": "Attack", "type": "trigger"}],
  "clips": [
    {"name": "idle", "length": 1, "loop": true, "parts": [
      {"path": "Body", "position": {"y": [[0, 0], [0.5, 0.1], [1, 0]]}},
      {"path": "Body/Head", "rotation": {"x": [[0, 0], [0.5, 5], [1, 0]]}}]},
    {"name": "run", "length": 0.5, "loop": true,
     "events": [{"time": 0.1, "method": "OnLeftFootstep"}, {"time": 0.35, "method": "OnRightFootstep"}],
     "parts": [
      {"path": "Body", "position": {"y": [[0, 0], [0.25, 0.3], [0.5, 0]]}},
      {"path": "Body/ArmL", "rotation": {"x": [[0, -40], [0.25, 40], [0.5, -40]]}},
      {"path": "Body/ArmR", "rotation": {"x": [[0, 40], [0.25, -40], [0.5, 40]]}},
      {"path": "LegL", "rotation": {"x": [[0, 30], [0.25, -30], [0.5, 30]]}},
      {"path": "LegR", "rotation": {"x": [[0, -30], [0.25, 30], [0.5, -30]]}}]},
    {"name": "punch", "length": 0.4, "events": [{"time": 0.2, "method": "OnAttack"}], "parts": [
      {"path": "Body/ArmR", "position": {"z": [[0, 0], [0.2, 0.6], [0.4, 0]]},
                            "rotation": {"x": [[0, 0], [0.2, -90], [0.4, 0]]}}]}
  ],
  "layers": [
    {"name": "Base", "states": [
      {"name": "Move", "blend": {"parameter": "Speed", "motions": [
        {"clip": "idle", "threshold": 0}, {"clip": "run", "threshold": 1}]},
       "transitions": [{"to": "Punch", "conditions": [{"parameter": "Attack", "mode": "If"}],
                        "duration": 0.1}]},
      {"name": "Punch", "clip": "punch",
       "transitions": [{"to": "Move", "hasExitTime": true, "exitTime": 0.9, "duration": 0.1}]}]},
    {"name": "Upper", "weight": 0.5, "states": [{"name": "Wave", "clip": "idle"}]}
  ]
})";

void BM_FiftyAnimators(benchmark::State& state) {
  const engine::AnimatorControllerLoad load =
      engine::ParseAnimatorController(nlohmann::json::parse(kController), "bench.json");
  std::vector<engine::AnimatorPlayer> players;
  // The players share one controller but each keeps its own playback state.
  for (int i = 0; i < 50; ++i) players.emplace_back(load.controller, nullptr, "monster");
  std::vector<engine::PartPose> pose(load.controller->partPaths.size());
  std::vector<engine::AnimatorNotice> notices;
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    for (std::size_t i = 0; i < players.size(); ++i) {
      // Staggers the attacks: player 0 is triggered on frames 30 and 60, player 1 on 29 and 59.
      // With 50 players that makes one or two triggers every frame instead of a burst.
      if ((frame + static_cast<int>(i)) % 30 == 0) players[i].SetTrigger("Attack");
      notices.clear();
      players[i].Update(1.0f / 60.0f, notices);
      // The pose buffer is shared, so a part this player does not write would otherwise show the
      // previous player's value.
      std::fill(pose.begin(), pose.end(), engine::PartPose{});
      players[i].EvaluatePose(pose);
      benchmark::DoNotOptimize(pose.data());
    }
  }
  ReportBudget(state);
}
BENCHMARK(BM_FiftyAnimators);

}  // namespace

BENCHMARK_MAIN();
