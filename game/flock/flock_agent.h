#pragma once
#include <vector>

#include "game/level/records/flock_agent_type.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/math/color.h"
#include "platform/math/math_types.h"

class Flock;
class FlockAgentAnimator;
class NavigationAgent;
class PhysicsBody;
class Routine;
class SkinnedMeshRenderer;
class TextLabel;
struct Material;

// One sheep, wolf or person of a flock. The flock hands it a move every frame; the agent turns
// smoothly towards it and walks along it, and reacts to what touches it: the dog, pens and
// counting zones, and (for a wolf) sheep.
class FlockAgent : public Component {
    // First, beside the component's own fields, so that a big flock's step reads one or two
    // cache lines of each agent: what Run and Move change.
    Vec3 _currentVelocity{0, 0, 0};
    float _stopTimer = 0;
    Ref<FlockAgentAnimator> _flockAgentAnimator;

public:
    COMPONENT_CLONE(FlockAgent)

    float AgentSmoothTime = 0.75f;
    // The current walking speed; the authored value is the cruising speed, taken at creation.
    float AgentSpeed = 0;
    float EscapeSpeed = 0;
    Ref<SceneNode> ColorMesh;
    Ref<TextLabel> NumberText;
    bool IsClone = false;
    ColorRGBA FlockAgentColor{0, 0, 0, 0};
    Ref<::NavigationAgent> NavigationAgent;
    ::FlockAgentType FlockAgentType = ::FlockAgentType::Sheep;
    Ref<::Flock> Flock;

    const Material* ColorMeshMaterial() const;

    void Move(const Vec3& velocity);
    void Run(bool status);
    // Asks the memory for what the agent's step (Run and Move) reads, so that a flock stepping
    // many agents overlaps their cache misses. Round 0 follows no pointer; each later round
    // follows what the one before fetched, so they should come some agents apart, in order.
    static constexpr int kPrefetchRounds = 3;
    void PrefetchStep(int round) const;
    SkinnedMeshRenderer* SetPeopleAgent(int no);
    void SetColor(const ColorRGBA& color, const Material* material, SkinnedMeshRenderer* skinnedMeshRenderer);
    void EnableRigidBody();

    void onCreate() override;
    void onActivate() override;
    void tick() override;
    void onZoneEnter(Collider& other) override;
    void onZoneExit(Collider& other) override;
    void visitReferences(ReferenceVisitor& v) override;

    // Wiring of the authored template parts.
    void SetFaces(SceneNode* angryFace, SceneNode* veryAngryFace);
    void SetPeoples(const std::vector<SceneNode*>& peoples) {
        _peoples.assign(peoples.begin(), peoples.end());
    }
    void SetPhysicsBody(PhysicsBody* body);
    void SetAnimator(FlockAgentAnimator* animator);
    float StartSpeed() const { return _startSpeed; }
    const Vec3& FacingVelocity() const { return _currentVelocity; }
    float StopTimer() const { return _stopTimer; }
    bool DestinationEnabled() const { return _destinationEnabled; }
    SceneNode* AngryFace() const { return _angryFace; }
    SceneNode* VeryAngryFace() const { return _veryAngryFace; }
    PhysicsBody* Body() const { return _physicsBody; }

    // Undoes EnableRigidBody, so that a node reused from the pool is steered again: the body
    // kinematic and at rest, the navigation agent and this component enabled. An agent that was
    // never handed to physics is left as authored.
    void RestoreSteering();

private:
    // The rules of onZoneEnter after the dog's, one per kind of volume touched.
    void EnterPen(SceneNode& pen);
    void EnterCountingZone(SceneNode& zone);
    void CatchSheep(Collider& sheep);
    Routine DelayForLose();

    float _startSpeed = 0;
    Ref<SceneNode> _angryFace;
    Ref<SceneNode> _veryAngryFace;
    std::vector<Ref<SceneNode>> _peoples;
    Ref<PhysicsBody> _physicsBody;
    bool _destinationEnabled = false;
    bool _handedToPhysics = false;
};
