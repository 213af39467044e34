// Animations on entities: controls (speed, looping, position, finish,
// restart), events sent once when playback passes them, the pose that skins
// the model, bone proxies riding on nodes, and the world's update step that
// drives all of it with the game timer.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "SceneTestSupport.h"
#include "engine/core/VTypeManager.h"
#include "engine/scene/VAnimationComponent.h"
#include "engine/scene/VDynamicMesh.h"
#include "engine/scene/VSkeletalBoneProxyObject.h"
#include "engine/scene/VisAnimConfig_cl.h"
#include "engine/testing/VGltfTestModel.h"
#include "engine/time/IVTimer.h"
#include "engine/time/VClock.h"
#include "engine/world/VisBaseEntity_cl.h"

using nlohmann::json;

namespace {
// Hears animation events.
class EventListener : public VisTypedEngineObject_cl {
public:
  std::vector<int> ids;
  std::function<void(int)> onEvent;
  void MessageFunction(int id, intptr_t a, intptr_t) override {
    if (id != VIS_MSG_EVENT)
      return;
    ids.push_back(int(a));
    if (onEvent)
      onEvent(int(a));
  }
};

// A model whose node "arm" (glTF: at y 1) rises by 2 over "raise" (two
// seconds); one vertex rides on it. "wave" has no keys for "arm".
class Animation : public SceneFixture {
protected:
  void SetUp() override {
    SceneFixture::SetUp();
    VGltfTestModel g;
    int m = g.mesh(json::array({g.triangle(0, 0, 0, -1)}));
    int arm = g.node({{"name", "arm"}, {"mesh", m}, {"translation", {0.0, 1.0, 0.0}}});
    int root = g.node({{"name", "root"}, {"children", {arm}}});
    int t = g.floats({0, 2}, "SCALAR");
    int v = g.floats({0, 1, 0, 0, 3, 0}, "VEC3");
    g.doc["animations"].push_back(
        {{"name", "raise"},
         {"samplers", {{{"input", t}, {"output", v}}}},
         {"channels", {{{"sampler", 0}, {"target", {{"node", arm}, {"path", "translation"}}}}}}});
    int t2 = g.floats({0, 1}, "SCALAR");
    int r2 = g.floats({0, 0, 0, 1, 0, 0, 0, 1}, "VEC4");
    g.doc["animations"].push_back(
        {{"name", "wave"},
         {"samplers", {{{"input", t2}, {"output", r2}}}},
         {"channels", {{{"sampler", 0}, {"target", {{"node", root}, {"path", "rotation"}}}}}}});
    g.scene({root});
    std::string text = g.text();
    writeFile(name, std::vector<unsigned char>(text.begin(), text.end()));
    entity = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3(10, 0, 0));
    ASSERT_TRUE(entity->SetMeshFile(name.c_str()));
  }
  // Height of the arm's vertex in the drawn mesh (engine z is glTF y).
  float armHeight() {
    VBaseMesh* drawn = entity->GetAnimConfig() ? entity->GetAnimConfig()->GetMeshToDraw() : entity->GetMesh();
    return drawn->GetPositions()[0].z;
  }
  std::string name =
      "models/anim/" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".gltf";
  VisBaseEntity_cl* entity = nullptr;
};
} // namespace

TEST_F(Animation, ControlsPlayWithSpeedLoopingAndPositions) {
  EXPECT_EQ(VisAnimConfig_cl::StartSkeletalAnimation(nullptr, "raise"), nullptr);
  EXPECT_EQ(VisAnimConfig_cl::StartSkeletalAnimation(entity, "missing"), nullptr);
  EXPECT_FLOAT_EQ(armHeight(), 1.0f);
  VSmartPtr<VisSkeletalAnimControl_cl> c = VisAnimConfig_cl::StartSkeletalAnimation(entity, "RAISE", 0, 2.0f);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->GetEntity(), entity);
  EXPECT_FLOAT_EQ(c->GetLength(), 2.0f);
  struct Step {
    float dt;
    float height;
    bool playing;
    bool finished;
  };
  // Speed 2: a second of game time plays the whole sequence.
  const Step steps[] = {{0.25f, 1.5f, true, false},
                        {0.5f, 2.5f, true, false},
                        {0.5f, 3.0f, false, true},
                        {1.0f, 3.0f, false, true}};
  for (const Step& s : steps) {
    VisAnimConfig_cl::UpdateAll(s.dt);
    EXPECT_NEAR(armHeight(), s.height, 1e-4f);
    EXPECT_EQ(c->IsPlaying(), s.playing);
    EXPECT_EQ(c->IsFinished(), s.finished);
  }
  // Played again from the start; backwards from the end; looping wraps.
  c->Play();
  EXPECT_NEAR(armHeight(), 1.0f, 1e-4f);
  c->SetSpeed(-1.0f);
  c->SetCurrentSequencePosition(1.0f);
  VisAnimConfig_cl::UpdateAll(0.5f);
  EXPECT_NEAR(armHeight(), 2.5f, 1e-4f);
  EXPECT_FLOAT_EQ(c->GetCurrentSequencePosition(), 0.75f);
  c->SetSpeed(1.0f);
  c->SetLooping(true);
  VisAnimConfig_cl::UpdateAll(1.0f); // 1.5 -> 2.0 wraps to 0 -> 0.5
  EXPECT_NEAR(c->GetCurrentSequenceTime(), 0.5f, 1e-5f);
  EXPECT_TRUE(c->IsPlaying());
  // Paused controls stay; a new animation replaces the shown one, which
  // keeps its own state.
  c->Pause();
  VisAnimConfig_cl::UpdateAll(1.0f);
  EXPECT_NEAR(c->GetCurrentSequenceTime(), 0.5f, 1e-5f);
  VSmartPtr<VisSkeletalAnimControl_cl> wave = VisAnimConfig_cl::StartSkeletalAnimation(entity, "wave");
  EXPECT_EQ(entity->GetAnimConfig()->GetCurrentControl(), wave.GetPtr());
  EXPECT_NEAR(armHeight(), 1.0f, 1e-4f); // the arm is not animated by "wave"
  c->Play();
  EXPECT_EQ(entity->GetAnimConfig()->GetCurrentControl(), c.GetPtr());
  // A new model drops the animation state; old controls play nothing.
  entity->SetMeshFile("#box 1 1 1");
  EXPECT_EQ(entity->GetAnimConfig(), nullptr);
  EXPECT_EQ(c->GetEntity(), nullptr);
  VisAnimConfig_cl::UpdateAll(1.0f);
}

TEST_F(Animation, EventsFireOnceWhenPlaybackPassesThem) {
  EventListener listener, other;
  struct Case {
    const char* what;
    float speed;
    bool loop;
    float start; // position 0..1
    std::vector<float> steps;
    std::vector<int> expected;
  };
  // Events: id 1 at 0, id 2 at 1 s, id 3 at the end (2 s).
  const Case cases[] = {
      {"forward in small steps", 1, false, 0, {0.4f, 0.4f, 0.4f, 0.4f, 0.4f, 0.4f}, {2, 3}},
      {"forward in one big step", 1, false, 0, {5.0f}, {2, 3}},
      {"backward from the end", -1, false, 1, {0.5f, 0.5f, 0.5f, 0.5f, 0.5f}, {2, 1}},
      {"looping over two passes", 1, true, 0, {1.5f, 1.5f, 1.5f}, {2, 3, 2, 3}},
      {"starting on an event's time", 1, false, 0.5f, {2.0f}, {3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    listener.ids.clear();
    VSmartPtr<VisSkeletalAnimControl_cl> ctl =
        VisAnimConfig_cl::StartSkeletalAnimation(entity, "raise", c.loop ? VANIMCTRL_LOOP : 0, c.speed);
    ctl->SetCurrentSequencePosition(c.start);
    for (float t : {0.0f, 1.0f, 2.0f})
      ctl->GetEventList()->AddEvent(t, int(t) + 1);
    ctl->AddEventListener(&listener);
    ctl->AddEventListener(&listener);
    for (float dt : c.steps)
      VisAnimConfig_cl::UpdateAll(dt);
    EXPECT_EQ(listener.ids, c.expected);
    ctl->RemoveEventListener(&listener);
  }
  // Every listener hears an event; a listener that plays the control again
  // from inside the event stops that frame's playback there.
  VSmartPtr<VisSkeletalAnimControl_cl> ctl = VisAnimConfig_cl::StartSkeletalAnimation(entity, "raise");
  ctl->GetEventList()->AddEvent(1.0f, 7);
  ctl->GetEventList()->AddEvent(1.5f, 8);
  listener.ids.clear();
  listener.onEvent = [&](int) { ctl->Play(); };
  ctl->AddEventListener(&listener);
  ctl->AddEventListener(&other);
  VisAnimConfig_cl::UpdateAll(1.8f);
  EXPECT_EQ(listener.ids, (std::vector<int>{7}));
  EXPECT_EQ(other.ids, (std::vector<int>{7}));
  EXPECT_FLOAT_EQ(ctl->GetCurrentSequenceTime(), 0.0f);
  ctl->RemoveEventListener(&listener);
  ctl->RemoveEventListener(&other);
}

TEST_F(Animation, BoneProxiesRideOnTheirNodes) {
  VSmartPtr<VSkeletalBoneProxyObject> proxy = new VSkeletalBoneProxyObject();
  {
    WarningCatcher warnings;
    EXPECT_FALSE(proxy->AttachToEntityBone(entity, "no such bone"));
    EXPECT_FALSE(proxy->AttachToEntityBone(nullptr, "arm"));
    EXPECT_EQ(warnings.warnings.size(), 2u);
  }
  ASSERT_TRUE(proxy->AttachToEntityBone(entity, "Arm"));
  VSmartPtr<VisObject3D_cl> rider = new VisObject3D_cl();
  rider->AttachToParent(proxy);
  rider->ResetLocalTransformation();
  // The entity stands at (10, 0, 0); the arm at glTF y 1 is engine z 1.
  auto near = [](const hkvVec3& a, const hkvVec3& b) { return (a - b).getLength() < 1e-4f; };
  EXPECT_TRUE(near(rider->GetPosition(), hkvVec3(10, 0, 1)));
  VSmartPtr<VisSkeletalAnimControl_cl> c = VisAnimConfig_cl::StartSkeletalAnimation(entity, "raise");
  VisAnimConfig_cl::UpdateAll(1.0f);
  EXPECT_TRUE(near(rider->GetPosition(), hkvVec3(10, 0, 2)));
  entity->SetPosition(hkvVec3(0, 5, 0));
  EXPECT_TRUE(near(rider->GetPosition(), hkvVec3(0, 5, 2)));
  // The world's update step drives animations by the game timer.
  VManualClock clock;
  clock.install();
  Vision::GetTimer()->Update();
  clock.advance(0.1);
  Vision::GetTimer()->Update();
  Vision::Game.RunUpdateLoop();
  VManualClock::uninstall();
  EXPECT_NEAR(c->GetCurrentSequenceTime(), 1.1f, 1e-4f);
  EXPECT_TRUE(near(rider->GetPosition(), hkvVec3(0, 5, 2.1f)));
  proxy->DetachFromEntity();
  EXPECT_EQ(proxy->GetEntity(), nullptr);
  EXPECT_EQ(proxy->GetParent(), nullptr);
}

// The animation as a component: it plays its sequence while on an entity,
// looped or once, and Stop (or leaving the entity) halts it where it is.
TEST_F(Animation, ComponentPlaysItsSequenceUntilStopped) {
  auto* animation = static_cast<VAnimationComponent*>(
      Vision::GetTypeManager()->findType("VAnimationComponent")->CreateObject());
  ASSERT_NE(animation, nullptr);
  animation->AnimationName = "raise";
  animation->Looped = FALSE;
  ASSERT_EQ(entity->AddComponent(animation), 1);
  ASSERT_NE(animation->GetControl(), nullptr);
  EXPECT_TRUE(animation->IsPlaying());
  VisAnimConfig_cl::UpdateAll(1.0f);
  EXPECT_NEAR(armHeight(), 2.0f, 1e-4f);
  animation->Stop();
  EXPECT_FALSE(animation->IsPlaying());
  EXPECT_EQ(entity->GetAnimConfig()->GetCurrentControl(), nullptr);
  VisAnimConfig_cl::UpdateAll(1.0f);
  EXPECT_NEAR(armHeight(), 2.0f, 1e-4f) << "the pose stays";

  EXPECT_TRUE(animation->Play("wave", true));
  EXPECT_FALSE(animation->Play("missing", true));
  VSmartPtr<VisSkeletalAnimControl_cl> waving = animation->GetControl();
  entity->RemoveComponent(animation);
  EXPECT_FALSE(waving->IsPlaying());

  // Only entities take it.
  VSmartPtr<VAnimationComponent> refused = new VAnimationComponent();
  VSmartPtr<VisObject3D_cl> object = new VisObject3D_cl();
  EXPECT_EQ(object->AddComponent(refused), 0);
}
