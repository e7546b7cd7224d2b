// Contact and trigger events: which pairs report, to whom, and when they end.
#include <algorithm>

#include <gtest/gtest.h>

#include "tests/engine/physics/physics_test_support.h"

namespace physics_test {
namespace {

using engine::BoxCollider;
using engine::Rigidbody;
using engine::SphereCollider;
using Lines = std::vector<std::string>;

// Events of one step come in a fixed order (by when the colliders were
// enabled); most tests only care which arrived.
Lines Sorted(Lines lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

struct PairCase {
  const char* name;
  BodyKind ballKind;
  bool ballTrigger;
  const char* ballLayer;
  BodyKind boxKind;
  bool boxTrigger;
  const char* boxLayer;
  const char* expected;  // "collision", "trigger" or "" (no events)
};

// A ball is dropped onto (dynamic) or placed into (kinematic, static) a box,
// then taken far away: both sides hear the enter, then the exit.
const PairCase kPairCases[] = {
    {"dynamic ball on static box", BodyKind::Dynamic, false, "Default", BodyKind::Static, false,
     "Ground", "collision"},
    {"ignored layers pass through", BodyKind::Dynamic, false, "Coins", BodyKind::Static, false,
     "Ground", ""},
    {"dynamic ball through static trigger", BodyKind::Dynamic, false, "Default", BodyKind::Static,
     true, "Default", "trigger"},
    {"trigger ball through static box", BodyKind::Dynamic, true, "Player", BodyKind::Static, false,
     "Ground", "trigger"},
    {"ignored layers skip triggers too", BodyKind::Dynamic, false, "Coins", BodyKind::Static, true,
     "Ground", ""},
    {"kinematic ball in static box", BodyKind::Kinematic, false, "Default", BodyKind::Static, false,
     "Default", ""},
    {"kinematic ball in static trigger", BodyKind::Kinematic, false, "Boss", BodyKind::Static, true,
     "Coins", "trigger"},
    {"static ball in static trigger", BodyKind::Static, false, "Default", BodyKind::Static, true,
     "Default", ""},
    {"dynamic ball on kinematic box", BodyKind::Dynamic, false, "Default", BodyKind::Kinematic,
     false, "Default", "collision"},
    {"kinematic ball in kinematic trigger", BodyKind::Kinematic, false, "Default",
     BodyKind::Kinematic, true, "Default", "trigger"},
};

class PairTable : public PhysicsScene {};

TEST_F(PairTable, EnterAndExitReachBothSidesOnlyForPairsThatReport) {
  for (const PairCase& c : kPairCases) {
    SCOPED_TRACE(c.name);
    events.clear();
    bool dropped = c.ballKind == BodyKind::Dynamic;
    GameObject& ball = Ball("Ball", {0, dropped ? 3.0f : 0.9f, 0}, c.ballKind);
    ball.GetComponent<SphereCollider>()->isTrigger = c.ballTrigger;
    ball.layer = Layer(c.ballLayer);
    GameObject& box = Box("Box", {0, 0, 0}, {2, 1, 2}, c.boxKind);
    box.GetComponent<BoxCollider>()->isTrigger = c.boxTrigger;
    box.layer = Layer(c.boxLayer);
    if (auto* rb = box.GetComponent<Rigidbody>()) rb->useGravity = false;
    Listen(ball, "ball");
    Listen(box, "box");

    Steps(50);
    std::string kind = c.expected;
    if (kind == "collision") {
      EXPECT_NEAR(ball.GetTransform().Position().y, 1.0f, 0.05f);  // resting on the box
    } else if (dropped) {
      EXPECT_LT(ball.GetTransform().Position().y, -0.5f);  // passed through
    }
    ball.GetTransform().SetPosition({0, 100, 0});
    Steps(2);
    Lines expected;
    if (!kind.empty())
      expected = {"ball " + kind + "-enter Box", "box " + kind + "-enter Ball",
                  "ball " + kind + "-exit Box", "box " + kind + "-exit Ball"};
    EXPECT_EQ(Sorted(events), Sorted(expected));
    engine.Destroy(ball);
    engine.Destroy(box);
    Steps(1);
  }
}

TEST_F(PairTable, ChangingTheMatrixAtRunTimeEndsAndRestartsContacts) {
  Ground();
  GameObject& ball = Ball("Ball", {0, 0.5f, 0});
  ball.layer = Layer("Player");
  Listen(ball, "ball");
  Steps(5);
  ASSERT_EQ(events, (Lines{"ball collision-enter Ground"}));
  events.clear();
  physics->IgnoreLayerCollision(Layer("Player"), Layer("Ground"));
  Steps(10);
  EXPECT_EQ(events, (Lines{"ball collision-exit Ground"}));
  EXPECT_LT(ball.GetTransform().Position().y, 0.4f);  // falling through
  events.clear();
  physics->IgnoreLayerCollision(Layer("Player"), Layer("Ground"), false);
  ball.GetTransform().SetPosition({0, 0.5f, 0});
  Steps(2);
  EXPECT_EQ(events, (Lines{"ball collision-enter Ground"}));
}

// ---------------------------------------------------------------- removal

struct RemovalCase {
  const char* name;
  void (*remove)(engine::Engine&, GameObject& ball, GameObject& ground);
  Lines expected;
};

const RemovalCase kRemovals[] = {
    {"ball collider disabled",
     [](engine::Engine&, GameObject& ball, GameObject&) {
       ball.GetComponent<SphereCollider>()->SetEnabled(false);
     },
     {"ball collision-exit Ground", "ground collision-exit Ball"}},
    {"ball object deactivated",
     [](engine::Engine&, GameObject& ball, GameObject&) { ball.SetActive(false); },
     {"ball collision-exit Ground", "ground collision-exit Ball"}},
    {"ball object destroyed",
     [](engine::Engine& e, GameObject& ball, GameObject&) { e.Destroy(ball); },
     {"ground collision-exit <destroyed>"}},
    {"ground collider destroyed",
     [](engine::Engine& e, GameObject&, GameObject& ground) {
       e.Destroy(*ground.GetComponent<BoxCollider>());
     },
     {"ball collision-exit Ground", "ground collision-exit Ball"}},
    {"ball rigidbody destroyed (two static colliders never report)",
     [](engine::Engine& e, GameObject& ball, GameObject&) {
       e.Destroy(*ball.GetComponent<Rigidbody>());
     },
     {"ball collision-exit Ground", "ground collision-exit Ball"}},
};

class Removal : public PhysicsScene {};

TEST_F(Removal, RemovingEitherSideEndsTheContactWithExitsToWhatIsLeft) {
  for (const RemovalCase& c : kRemovals) {
    SCOPED_TRACE(c.name);
    GameObject& ground = Ground();
    GameObject& ball = Ball("Ball", {0, 0.5f, 0});
    engine::Ref<GameObject> ballRef(ball);
    Listen(ground, "ground");
    Listen(ball, "ball");
    Steps(3);
    ASSERT_EQ(Sorted(events),
              Sorted({"ground collision-enter Ball", "ball collision-enter Ground"}));
    events.clear();
    c.remove(engine, ball, ground);
    Steps(2);
    EXPECT_EQ(Sorted(events), Sorted(c.expected));
    events.clear();
    Steps(2);
    EXPECT_TRUE(events.empty()) << "no further events";
    engine.Destroy(ground);
    if (ballRef) engine.Destroy(*ballRef);
    Steps(1);
    events.clear();
  }
}

TEST_F(Removal, DisablingAColliderDeliversItsExitsAtOnce) {
  GameObject& ground = Ground();
  GameObject& ball = Ball("Ball", {0, 0.5f, 0});
  Listen(ground, "ground");
  Steps(3);
  events.clear();
  ball.GetComponent<SphereCollider>()->SetEnabled(false);
  EXPECT_EQ(events, (Lines{"ground collision-exit Ball"}));
}

// ---------------------------------------------------------------- recipients

TEST_F(PhysicsScene, TriggerEventsReachDisabledComponentsOnBothObjects) {
  GameObject& volume = Box("Volume", {0, 0, 0}, {4, 1, 4});
  volume.GetComponent<BoxCollider>()->isTrigger = true;
  GameObject& ball = Ball("Ball", {0, 2, 0});
  Listen(volume, "volume").SetEnabled(false);
  Listen(ball, "ball").SetEnabled(false);
  Steps(60);
  // Enters in one step, exits in a later one; within a step the collider
  // enabled first (the volume) hears first.
  EXPECT_EQ(events, (Lines{"volume trigger-enter Ball", "ball trigger-enter Volume",
                           "volume trigger-exit Ball", "ball trigger-exit Volume"}));
}

// Records which of its own colliders each collision was about.
class ThisColliderLog : public engine::Component {
 public:
  std::vector<std::string> seen;
  void OnCollisionEnter(const Collision& c) override {
    seen.push_back(c.thisCollider->Owner().Name() + " hit " + c.collider->Owner().Name());
  }
};

TEST_F(PhysicsScene, ChildCollidersFormOneBodyAndTellWhichChildWasHit) {
  Ground();
  GameObject& body = Object("Body", {0, 1.5f, 0});
  auto& rb = body.AddComponent<Rigidbody>();
  rb.constraints = engine::RigidbodyConstraints::FreezeRotation();
  GameObject& foot = Object("Foot", {-1, 0.5f, 0}, &body);
  foot.AddComponent<SphereCollider>().radius = 0.5f;
  GameObject& head = Object("Head", {1, 2.5f, 0}, &body);
  head.AddComponent<BoxCollider>().size = {1, 1, 1};
  Box("Post", {1, 5.5f, 0}, {0.5f, 1, 0.5f});  // above the head, which rises into it later
  auto& log = body.AddComponent<ThisColliderLog>();
  Listen(foot, "foot");
  Listen(body, "body");

  Steps(40);
  // The foot lands; the body (not the foot's own object) also hears it.
  EXPECT_EQ(events, (Lines{"foot collision-enter Ground", "body collision-enter Ground"}));
  ASSERT_EQ(log.seen, (Lines{"Foot hit Ground"}));
  // The body rests on the foot; the head, two units above it, stays up.
  EXPECT_NEAR(head.GetTransform().Position().y, 2.5f, 0.05f);

  rb.SetVelocity({0, 8, 0});
  Steps(25);
  EXPECT_EQ(log.seen.back(), "Head hit Post");
}

TEST_F(PhysicsScene, TriggerChildOfABodyFollowsItAndNeverTouchesItsOwnBody) {
  GameObject& body = Ball("Body", {0, 3, 0});
  GameObject& sensor = Object("Sensor", {0, 3, 0}, &body);
  auto& sphere = sensor.AddComponent<SphereCollider>();
  sphere.radius = 1.0f;
  sphere.isTrigger = true;
  GameObject& zone = Box("Zone", {0, -3, 0}, {3, 0.5f, 3});
  zone.GetComponent<BoxCollider>()->isTrigger = true;
  Listen(body, "body");
  Steps(90);
  // Only the sensor and the ball enter the zone; the sensor never reports its own ball.
  EXPECT_EQ(events, (Lines{"body trigger-enter Zone", "body trigger-enter Zone",
                           "body trigger-exit Zone", "body trigger-exit Zone"}));
  EXPECT_EQ(sphere.AttachedRigidbody(), body.GetComponent<Rigidbody>());
}

// ---------------------------------------------------------------- destruction in callbacks

// Eats whatever enters it, like a mouth: destroys the other object at once.
class Eater : public engine::Component {
 public:
  int eaten = 0;
  void OnTriggerEnter(Collider& other) override {
    if (other.Owner().IsDestroyed()) return;
    ++eaten;
    GetEngine().Destroy(other.Owner());
  }
};

TEST_F(PhysicsScene, DestroyingInsideACallbackIsSafeAndEndsWithExits) {
  GameObject& mouth = Box("Mouth", {0, 0, 0}, {6, 1, 6});
  mouth.GetComponent<BoxCollider>()->isTrigger = true;
  auto& eater = mouth.AddComponent<Eater>();
  Listen(mouth, "mouth");
  // Two balls reach the mouth in the same step.
  engine::Ref<GameObject> a(Ball("A", {-1, 1.0f, 0}));
  engine::Ref<GameObject> b(Ball("B", {1, 1.0f, 0}));
  Listen(*a, "a");
  Steps(1);
  EXPECT_EQ(eater.eaten, 2);
  EXPECT_FALSE(a);
  EXPECT_FALSE(b);
  // The mouth's log heard both enters; the eaten ball's own log did not (its
  // components read as destroyed at once). After the frame the destroyed
  // balls are removed, with exits to the mouth.
  EXPECT_EQ(events, (Lines{"mouth trigger-enter A", "mouth trigger-enter B", "mouth trigger-exit A",
                           "mouth trigger-exit B"}));
  events.clear();
  Steps(5);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(physics->ContactPairCount(), 0);
}

// Turns its own object off when it is hit, inside the enter.
class HideOnHit : public engine::Component {
 public:
  void OnCollisionEnter(const Collision&) override { Owner().SetActive(false); }
};

TEST_F(PhysicsScene, AnObjectTurnedOffInsideItsEnterCutsTheEnterShort) {
  GameObject& ground = Ground();
  Listen(ground, "ground");
  GameObject& ball = Ball("Ball", {0, 0.5f, 0});
  Listen(ball, "ball-before");
  ball.AddComponent<HideOnHit>();
  Listen(ball, "ball-after");
  Steps(3);
  // The ground comes first and hears both; the ball's first log hears the
  // enter, then the ball turns itself off: the exit goes to those who heard
  // the enter, and the log after the hider never hears either.
  EXPECT_EQ(events, (Lines{"ground collision-enter Ball", "ball-before collision-enter Ground",
                           "ground collision-exit Ball", "ball-before collision-exit Ground"}));
  events.clear();
  Steps(3);
  EXPECT_TRUE(events.empty());
}

TEST_F(PhysicsScene, ADestroyedColliderGetsNoNewEntersInTheSameStep) {
  // Both coins overlap the sweeper; the first enter destroys the second coin.
  class Sweeper : public engine::Component {
   public:
    GameObject* victim = nullptr;
    void OnTriggerEnter(Collider&) override {
      if (victim && !victim->IsDestroyed()) GetEngine().Destroy(*victim);
    }
  };
  GameObject& sweeper = Ball("Sweeper", {0, 0, 0}, BodyKind::Kinematic, 2.0f);
  GameObject& first = Box("First", {1, 0, 0}, {0.5f, 0.5f, 0.5f});
  GameObject& second = Box("Second", {-1, 0, 0}, {0.5f, 0.5f, 0.5f});
  first.GetComponent<BoxCollider>()->isTrigger = true;
  second.GetComponent<BoxCollider>()->isTrigger = true;
  sweeper.AddComponent<Sweeper>().victim = &second;
  Listen(sweeper, "sweeper");
  Steps(2);
  EXPECT_EQ(events, (Lines{"sweeper trigger-enter First"}));
}

// Counts frames; hears no contacts.
class QuietCounter : public engine::Component {
 public:
  void OnUpdate() override { ++frames; }
  int frames = 0;
};

// Contacts are kept only for pairs someone hears of. However the listening
// component arrives (its type known or not, on the collider's object or on
// the body's, before the touch or during it), it hears the enter and the exit;
// a pair of quiet objects is not kept at all.
TEST_F(PhysicsScene, ContactsAreHeardWhereverTheirListenerComesFrom) {
  enum class Way { ByType, ByRegisteredName, TypeUnknown, Quiet };
  enum class Where { Ball, Ground, BodyAboveTheCollider };
  struct Case {
    const char* name;
    Way way;
    Where where;
    bool whileTouching;  // added only after the ball came to rest
  };
  const Case cases[] = {
      {"by type, on the ball", Way::ByType, Where::Ball, false},
      {"by type, on the ground", Way::ByType, Where::Ground, false},
      {"on the body's object above the collider", Way::ByType, Where::BodyAboveTheCollider, false},
      {"by registered name", Way::ByRegisteredName, Where::Ball, false},
      {"made without its type known", Way::TypeUnknown, Where::Ball, false},
      {"added while touching", Way::ByType, Where::Ball, true},
      {"quiet components only", Way::Quiet, Where::Ball, false},
  };
  engine.Registry().Register<EventLog>("EventLog");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    events.clear();
    GameObject& ground = Ground();
    GameObject& ball = Object("Ball", {0, 1.0f, 0});
    GameObject* colliderObject = &ball;
    if (c.where == Where::BodyAboveTheCollider)
      colliderObject = &Object("Shape", {0, 1.0f, 0}, &ball);
    colliderObject->AddComponent<SphereCollider>().radius = 0.5f;
    ball.AddComponent<Rigidbody>();
    GameObject& host = c.where == Where::Ground ? ground : ball;
    auto listen = [&] {
      EventLog* log = nullptr;
      switch (c.way) {
        case Way::ByType:
          log = &host.AddComponent<EventLog>();
          break;
        case Way::ByRegisteredName:
          log = static_cast<EventLog*>(&host.AttachComponent(engine.Registry().Create("EventLog")));
          break;
        case Way::TypeUnknown:
          log = static_cast<EventLog*>(
              &host.AttachComponent(std::unique_ptr<engine::Component>(new EventLog())));
          break;
        case Way::Quiet:
          host.AddComponent<QuietCounter>();
          return;
      }
      log->lines = &events;
      log->label = "heard";
    };
    if (!c.whileTouching) listen();
    Steps(40);  // dropped half a metre, at rest
    if (c.whileTouching) {
      EXPECT_TRUE(events.empty());
      EXPECT_EQ(physics->ContactPairCount(), 0);
      listen();
      Steps(1);
    }
    const bool heard = c.way != Way::Quiet;
    const std::string other = c.where == Where::Ground ? colliderObject->Name() : "Ground";
    EXPECT_EQ(events, heard ? Lines{"heard collision-enter " + other} : Lines{});
    EXPECT_EQ(physics->ContactPairCount(), heard ? 1 : 0);
    ball.GetTransform().SetPosition({0, 50, 0});
    Steps(1);
    EXPECT_EQ(events,
              heard ? (Lines{"heard collision-enter " + other, "heard collision-exit " + other})
                    : Lines{});
    EXPECT_EQ(physics->ContactPairCount(), 0);
    engine.Destroy(ball);
    engine.Destroy(ground);
    Steps(1);
  }
}

}  // namespace
}  // namespace physics_test
