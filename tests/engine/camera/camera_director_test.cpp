/*
 * Drives the camera director and the virtual camera rig directly, without an engine. The director
 * tests pass a candidate list and a time step to each update, then check the notices, which
 * cameras are live and the blended output. State carries over between updates, so the steps in a
 * test form one timeline and cannot be reordered. The rig tests check how targets and settings
 * become a pose, including what is kept from one update to the next.
 */
#include "engine/camera/camera_director.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "engine/camera/virtual_camera_rig.h"
#include "engine/core/transform.h"

namespace engine {
namespace {

using Kind = CameraDirectorNotice::Kind;

// Position and field of view both follow x, so the output's x shows how far a blend has come.
CameraCandidate Cam(CameraId id, const char* name, int priority, float x, std::uint64_t order = 0) {
  CameraCandidate c;
  c.id = id;
  c.name = name;
  c.priority = priority;
  c.activationOrder = order;
  c.pose.position = glm::vec3(x, 0.0f, 0.0f);
  c.pose.fieldOfView = 40.0f + x;
  return c;
}

std::string Describe(const std::vector<CameraDirectorNotice>& notices) {
  std::string out;
  for (const CameraDirectorNotice& n : notices) {
    out += n.kind == Kind::Activated ? "activated " : "completed ";
    out += std::to_string(n.from) + "->" + std::to_string(n.to) + ";";
  }
  return out;
}

// The director lives for the whole test while each step gets a fresh notice list, so Step returns
// just what that update raised. The three cameras sit 100 units apart with rising priority: adding
// B or C to the list is enough to trigger a switch.
class CameraDirectorTest : public testing::Test {
 protected:
  std::string Step(float dt, std::vector<CameraCandidate> candidates) {
    std::vector<CameraDirectorNotice> notices;
    director_.Update(dt, candidates, notices);
    return Describe(notices);
  }
  float X() const { return director_.Output().position.x; }

  CameraDirector director_;
  const CameraCandidate a_ = Cam(1, "A", 10, 0.0f);
  const CameraCandidate b_ = Cam(2, "B", 20, 100.0f);
  const CameraCandidate c_ = Cam(3, "C", 30, 200.0f);
};

TEST_F(CameraDirectorTest, FirstCameraCutsInAndIsLive) {
  EXPECT_EQ(Step(0.1f, {a_}), "activated 0->1;completed 0->1;");
  EXPECT_TRUE(director_.IsLive(1));
  EXPECT_FALSE(director_.IsLive(2));
  EXPECT_FALSE(director_.IsLive(0));
  EXPECT_EQ(director_.ActiveCamera(), 1u);
  EXPECT_EQ(X(), 0.0f);
  EXPECT_EQ(director_.Output().fieldOfView, 40.0f);
  EXPECT_EQ(Step(0.1f, {a_}), "");  // the same camera again: nothing happens
}

TEST_F(CameraDirectorTest, HighestPriorityIsLiveAndTiesGoToTheLatestActivated) {
  Step(0.1f, {a_, b_});
  EXPECT_EQ(director_.ActiveCamera(), 2u);
  CameraCandidate early = Cam(4, "Early", 50, 0.0f, 1);
  CameraCandidate late = Cam(5, "Late", 50, 0.0f, 2);
  Step(0.1f, {late, a_, early});
  EXPECT_EQ(director_.ActiveCamera(), 5u);
  Step(0.1f, {early, a_});
  EXPECT_EQ(director_.ActiveCamera(), 4u);
}

TEST_F(CameraDirectorTest, BlendTakesItsAuthoredTimeAndKeepsBothCamerasLive) {
  struct Case {
    CameraBlendStyle style;
    float quarterWeight;  // incoming weight a quarter of the way
  };
  // At a quarter of the time the eased weights are (1 - cos 45 degrees) / 2 = 0.1464466 and 1 -
  // 0.75 * 0.75 = 0.4375.
  const Case cases[] = {{CameraBlendStyle::Linear, 0.25f},
                        {CameraBlendStyle::EaseInOut, 0.1464466f},
                        {CameraBlendStyle::EaseOut, 0.4375f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(EnumNames(c.style)[static_cast<std::size_t>(c.style)]);
    // A new director has no live camera, so A cuts in again for each style. It also drops the old
    // blend settings, which is why they are set after this line.
    director_ = CameraDirector();
    director_.blends.defaultBlend = {c.style, 1.0f};
    Step(0.25f, {a_});
    // The time step of the switching update does not count towards the new blend, so a one-second
    // blend needs four more steps of 0.25.
    EXPECT_EQ(Step(0.25f, {a_, b_}), "activated 1->2;");
    EXPECT_EQ(X(), 0.0f);  // the blend starts from what was on screen
    EXPECT_TRUE(director_.IsBlending());
    EXPECT_EQ(Step(0.25f, {a_, b_}), "");
    EXPECT_NEAR(X(), 100.0f * c.quarterWeight, 1e-3f);
    EXPECT_EQ(Step(0.25f, {a_, b_}), "");
    EXPECT_EQ(Step(0.25f, {a_, b_}), "");
    EXPECT_TRUE(director_.IsLive(1));
    EXPECT_TRUE(director_.IsLive(2));
    EXPECT_NEAR(director_.ActiveBlend().elapsed, 0.75f, 1e-6f);
    EXPECT_EQ(director_.ActiveBlend().from, 1u);
    // One second after the switch the blend is over and A is no longer live.
    EXPECT_EQ(Step(0.25f, {a_, b_}), "completed 1->2;");
    EXPECT_FALSE(director_.IsLive(1));
    EXPECT_TRUE(director_.IsLive(2));
    EXPECT_FALSE(director_.IsBlending());
    EXPECT_EQ(X(), 100.0f);
  }
}

TEST_F(CameraDirectorTest, OutgoingCameraThatLeavesStaysLiveWithItsLastPose) {
  director_.blends.defaultBlend = {CameraBlendStyle::Linear, 0.5f};
  Step(0.1f, {a_});
  // The usual switch: the old camera's object goes off as the new one comes on.
  EXPECT_EQ(Step(0.1f, {b_}), "activated 1->2;");
  EXPECT_TRUE(director_.IsLive(1));
  Step(0.25f, {b_});
  // A is gone from the list, yet the blend still runs from its held x of 0: 0.25 s of 0.5 s gives
  // half of 100.
  EXPECT_NEAR(X(), 50.0f, 1e-3f);
  EXPECT_EQ(Step(0.25f, {b_}), "completed 1->2;");
  EXPECT_FALSE(director_.IsLive(1));
}

TEST_F(CameraDirectorTest, BlendRulesPickTheBlendPerPair) {
  director_.blends.defaultBlend = {CameraBlendStyle::Linear, 4.0f};
  director_.blends.rules = {
      {"A", "", {CameraBlendStyle::Linear, 3.0f}},
      {"", "C", {CameraBlendStyle::Linear, 2.0f}},
      {"A", "B", {CameraBlendStyle::Linear, 1.0f}},
      {"B", "A", {CameraBlendStyle::Cut, 5.0f}},
  };
  struct Case {
    const char* from;
    const char* to;
    float time;
    bool cut;
  };
  // The exact pair wins over the from-only rule listed before it, so A to B takes 1 s. A to C fits
  // two rules and gets the from-only one with 3 s, and C to B fits none and falls back to the
  // default. B to A stays a cut although its rule has a time.
  const Case cases[] = {{"A", "B", 1.0f, false},
                        {"A", "C", 3.0f, false},
                        {"B", "C", 2.0f, false},
                        {"C", "B", 4.0f, false},
                        {"B", "A", 5.0f, true}};
  for (const Case& c : cases) {
    const CameraBlendDefinition d = director_.blends.Find(c.from, c.to);
    EXPECT_EQ(d.time, c.time) << c.from << "->" << c.to;
    EXPECT_EQ(d.IsCut(), c.cut) << c.from << "->" << c.to;
  }
  Step(0.1f, {a_});
  Step(0.1f, {a_, b_});
  EXPECT_NEAR(director_.ActiveBlend().duration, 1.0f, 1e-6f);
  // A cut completes in the same update and leaves only the new camera live.
  Step(1.0f, {a_, b_});
  CameraCandidate aTop = a_;
  aTop.priority = 99;
  EXPECT_EQ(Step(0.1f, {aTop, b_}), "activated 2->1;completed 2->1;");
  EXPECT_FALSE(director_.IsLive(2));
  EXPECT_EQ(X(), 0.0f);
}

TEST_F(CameraDirectorTest, SwitchInTheMiddleOfABlendBlendsFromWhatIsOnScreen) {
  director_.blends.defaultBlend = {CameraBlendStyle::Linear, 1.0f};
  Step(0.1f, {a_});
  Step(0.1f, {a_, b_});
  Step(0.5f, {a_, b_});
  EXPECT_NEAR(X(), 50.0f, 1e-3f);
  EXPECT_EQ(Step(0.0f, {a_, b_, c_}), "activated 2->3;");
  EXPECT_NEAR(X(), 50.0f, 1e-3f);  // no jump
  EXPECT_TRUE(director_.IsLive(1) && director_.IsLive(2) && director_.IsLive(3));
  EXPECT_EQ(director_.ActiveBlend().from, 0u);  // from a blend, not a camera
  // The first blend ends under the second: no notice, A stops being live.
  EXPECT_EQ(Step(0.5f, {a_, b_, c_}), "");
  EXPECT_FALSE(director_.IsLive(1));
  EXPECT_NEAR(X(), 150.0f, 1e-3f);  // halfway from B (first blend done) to C
  // The notice names the camera that was active before, 2, although the blend itself reports 0 as
  // its start.
  EXPECT_EQ(Step(0.5f, {a_, b_, c_}), "completed 2->3;");
  EXPECT_FALSE(director_.IsLive(2));
  EXPECT_EQ(X(), 200.0f);
}

TEST_F(CameraDirectorTest, GoingBackToTheCameraABlendStartedFromTakesAsLongAsItRan) {
  director_.blends.defaultBlend = {CameraBlendStyle::Linear, 2.0f};
  Step(0.1f, {a_});
  Step(0.1f, {a_, b_});
  Step(0.5f, {a_, b_});  // a quarter of the way to B
  CameraCandidate aTop = a_;
  aTop.priority = 99;
  EXPECT_EQ(Step(0.0f, {aTop, b_}), "activated 2->1;");
  EXPECT_NEAR(director_.ActiveBlend().duration, 0.5f, 1e-6f);
  EXPECT_TRUE(director_.IsLive(2));
  EXPECT_EQ(Step(0.5f, {aTop, b_}), "completed 2->1;");
  EXPECT_FALSE(director_.IsLive(2));
  EXPECT_EQ(X(), 0.0f);
}

TEST_F(CameraDirectorTest, WithoutCandidatesTheViewHoldsAndTheNextCameraCutsIn) {
  director_.blends.defaultBlend = {CameraBlendStyle::Linear, 1.0f};
  Step(0.1f, {b_});
  EXPECT_EQ(Step(0.1f, {}), "");
  EXPECT_EQ(director_.ActiveCamera(), 0u);
  EXPECT_FALSE(director_.IsLive(2));
  EXPECT_EQ(X(), 100.0f);
  // No camera was active, so the notice says 0 and the one-second default blend is not used, even
  // though the view still stood at B.
  EXPECT_EQ(Step(0.1f, {a_}), "activated 0->1;completed 0->1;");
  EXPECT_EQ(X(), 0.0f);
}

TEST_F(CameraDirectorTest, SwitchingEveryFrameNeverGrowsWithoutBound) {
  director_.blends.defaultBlend = {CameraBlendStyle::Linear, 10.0f};
  for (int i = 0; i < 200; ++i) {
    // Ids start at 1 because 0 means no camera. Priority rises with i, so each step brings a
    // switch, and 200 steps of 0.01 s end long before a ten-second blend could.
    CameraCandidate c = Cam(static_cast<CameraId>(i + 1), "X", i, static_cast<float>(i));
    Step(0.01f, {c});
    EXPECT_TRUE(director_.IsLive(static_cast<CameraId>(i + 1)));
  }
  EXPECT_FALSE(director_.IsLive(1));  // long frozen into the oldest pose
  EXPECT_GE(X(), 0.0f);
  EXPECT_LE(X(), 199.0f);
}

TEST(VirtualCameraRigTest, FollowsWithTheOffsetInTheChosenSpace) {
  CameraTargets targets;
  targets.followPosition = glm::vec3(10, 0, 0);
  targets.followRotation = EulerDegrees({0, 90, 0});  // facing +X
  struct Case {
    FollowSpace space;
    glm::vec3 expected;
  };
  // World adds the offset (0, 5, -10) as it is. In the other two spaces the yaw of 90 degrees
  // turns the 10 units behind into -X, so x is 10 - 10 = 0.
  const Case cases[] = {{FollowSpace::World, {10, 5, -10}},
                        {FollowSpace::Target, {0, 5, 0}},
                        {FollowSpace::TargetHeading, {0, 5, 0}}};
  for (const Case& c : cases) {
    VirtualCameraDef def;
    def.followSpace = c.space;
    VirtualCameraRig rig;
    const CameraPose pose = rig.Update(def, targets, 0.1f);
    EXPECT_NEAR(glm::distance(pose.position, c.expected), 0.0f, 1e-4f);
  }
  // The heading space ignores the target's pitch and roll.
  targets.followRotation = EulerDegrees({40, 90, 30});
  VirtualCameraDef def;
  def.followSpace = FollowSpace::TargetHeading;
  VirtualCameraRig rig;
  EXPECT_NEAR(glm::distance(rig.Update(def, targets, 0.1f).position, glm::vec3(0, 5, 0)), 0.0f,
              1e-4f);
}

TEST(VirtualCameraRigTest, DampingClosesAllButOnePercentInItsTimeAtAnyFrameRate) {
  for (int fps : {10, 60, 144}) {
    VirtualCameraDef def;
    def.followOffset = glm::vec3(0.0f);
    def.positionDamping = glm::vec3(0.5f, 0.0f, 0.5f);
    VirtualCameraRig rig;
    CameraTargets targets;
    targets.followPosition = glm::vec3(0.0f);
    rig.Update(def, targets, 0.0f);  // snaps to the start
    targets.followPosition = glm::vec3(100, 100, 0);
    CameraPose pose;
    // Each rate adds up to half a second, the damping time. At 10 fps five steps each keep 0.01 to
    // the power 0.2, about 40 percent, of the gap, which leaves 1 of 100 units.
    for (int i = 0; i < fps / 2; ++i) pose = rig.Update(def, targets, 1.0f / fps);
    EXPECT_NEAR(pose.position.x, 99.0f, 1e-2f) << fps;  // damped axis
    EXPECT_EQ(pose.position.y, 100.0f) << fps;          // undamped axis
    // Without the reset the damped x axis would ease from 99 towards -5 instead of snapping.
    rig.Reset();
    targets.followPosition = glm::vec3(-5, 0, 0);
    EXPECT_EQ(rig.Update(def, targets, 0.01f).position, glm::vec3(-5, 0, 0)) << fps;
  }
}

TEST(VirtualCameraRigTest, LooksAtItsTargetOrKeepsItsOwnPose) {
  VirtualCameraRig rig;
  VirtualCameraDef def;
  def.fieldOfView = 35.0f;
  CameraTargets targets;
  targets.ownPosition = glm::vec3(1, 2, 3);
  targets.ownRotation = EulerDegrees({0, 180, 0});
  CameraPose pose = rig.Update(def, targets, 0.1f);
  EXPECT_EQ(pose.position, glm::vec3(1, 2, 3));
  EXPECT_EQ(pose.rotation, targets.ownRotation);
  EXPECT_EQ(pose.fieldOfView, 35.0f);

  targets.lookAtPosition = glm::vec3(1, 2, 10);
  def.lookAtOffset = glm::vec3(0, 0, 1);
  pose = rig.Update(def, targets, 0.1f);
  const glm::vec3 forward = pose.rotation * glm::vec3(0, 0, 1);
  // Point plus offset is (1, 2, 11), straight along +Z from the eye at (1, 2, 3). The undamped rig
  // turns there in one update from facing -Z.
  EXPECT_NEAR(forward.z, 1.0f, 1e-5f);
  // With rotation damping the turn is gradual.
  def.rotationDamping = 1.0f;
  targets.lookAtPosition = glm::vec3(100, 2, 3);
  pose = rig.Update(def, targets, 0.1f);
  const glm::vec3 turned = pose.rotation * glm::vec3(0, 0, 1);
  EXPECT_GT(turned.x, 0.0f);
  // A finished turn would give an x of nearly 1, so staying below 0.9 shows that 0.1 s has not
  // completed it.
  EXPECT_LT(turned.x, 0.9f);
}

}  // namespace
}  // namespace engine
