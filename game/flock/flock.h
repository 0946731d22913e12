#pragma once
#include <vector>

#include "game/level/records/flock_agent_type.h"
#include "game/level/records/flock_settings.h"
#include "platform/core/component.h"
#include "platform/core/layers.h"
#include "platform/core/ref.h"
#include "platform/core/scene_node.h"
#include "platform/math/color.h"
#include "platform/math/math_types.h"
#include "platform/physics/collision_world.h"

class Collider;
class FlockAgent;
class FlockBehavior;
class MeshFilter;
class PhysicsWorld;
class Routine;

// One herd of sheep or wolves: forms its agents scattered on a disc or on the vertices of a
// mesh, and steers them every frame of play from their neighbourhood through its behaviour.
class Flock : public Component {
public:
    COMPONENT_CLONE(Flock)

    ::FlockAgentType FlockAgentType = ::FlockAgentType::Sheep;
    bool IsPeople = false;
    FlockBehavior* Behavior = nullptr;
    // Copied from the settings; nothing reads it afterwards.
    int MaxAgentCount = 0;
    // Before formation the number of agents to scatter, after it the number in AgentList.
    int StartingAgentCount = 0;
    float NeighborRadius = 1.5f;
    bool IsStatic = false;
    // The agents this flock steers, in creation order.
    std::vector<Ref<FlockAgent>> AgentList;

    // "Sheep", and for a wolf flock also "Other".
    LayerMask FlockLayerMask() const;

    void SetFlock(const FlockSettings& flockSettings);
    void CreateFlock();
    // Without a clone target: a formation agent, placed and shown at the end of the frame at
    // `position` from the flock. With one: a clone standing where the target stands, shown now.
    FlockAgent* CreateAgent(FlockAgent& agentTemplate, ::FlockAgentType flockAgentType, const Vec3& position,
                            int i, SceneNode* cloneTarget);
    FlockAgent* CloneAgent(FlockAgent& agent);
    void DestroyAgent(FlockAgent& agent);

    void tick() override;
    void visitReferences(ReferenceVisitor& v) override;

    // Wiring of the authored references.
    void SetTemplates(FlockAgent* agentTemplate, FlockAgent* otherTemplate);
    // The template of a people flock's agents; a level's settings make the slot a people flock.
    void SetPeopleTemplate(FlockAgent* peopleTemplate);
    // The behaviour SetFlock gives a flock of each type; a slot plays sheep in one level and
    // wolves in the next. Left unwired, Behavior stays as set.
    void SetBehaviors(FlockBehavior* sheepBehavior, FlockBehavior* otherBehavior);
    void SetWolfCanvas(SceneNode* wolfCanvas) { WolfCanvas = wolfCanvas; }
    SceneNode* GetWolfCanvas() const { return WolfCanvas; }
    int SheepCounter() const { return _sheepCounter; }

private:
    void ResetFlock();
    void SetPeople(bool isPeople);
    // The work on one index of the formation. A step that fails logs why and ends the index.
    void FormAgent(int i, int n, std::vector<Vec3>& accepted, std::vector<ColorRGBA>& distinct);
    bool TeamColorIndex(int i, std::vector<ColorRGBA>& distinct, int& k) const;
    // Fills `context` (one of the flock's buffers, reused for the agent after next) with the
    // context of one agent; see the definition.
    void GetNearbyObjects(FlockAgent& agent, LayerMask mask, std::vector<SceneNode*>& context);
    Routine DelayCreateAgent(FlockAgent* newAgent, Vec3 position);
    PhysicsWorld& Physics();
    // A found collider's node and what the context's filter asks of it, remembered by collider
    // slot until any node is renamed or re-tagged or any collider comes or goes. No node: not a
    // collider of the scene's components.
    // The node's address with the bits in its low three, which alignment leaves clear: eight
    // bytes a slot, so that a big flock's table stays in cache. Zero: not learnt yet.
    using Labels = uintptr_t;
    enum LabelBits : uintptr_t { kAgentName = 1, kSheepTag = 2, kKnown = 4, kLabelBits = 7 };
    Labels LearnLabels(uint32_t slot);

    Ref<FlockAgent> _agentTemplate;
    Ref<FlockAgent> _otherTemplate;
    Ref<FlockAgent> _peopleTemplate;
    bool _peopleBySettings = false;  // IsPeople was set by the current level's settings
    FlockBehavior* _sheepBehavior = nullptr;
    FlockBehavior* _otherBehavior = nullptr;
    Ref<const ::MeshFilter> _meshFilter;
    float _meshScale = 0;
    float _meshTreshold = 0;
    std::vector<Vec3> _vertices;
    std::vector<ColorRGBA> _colors;
    int _colorIndex = 0;
    float _noise = 0;
    Ref<SceneNode> WolfCanvas;
    int _sheepCounter = 0;

    PhysicsWorld* _physics = nullptr;
    std::vector<uint32_t> _overlaps;       // collider slots
    std::vector<SceneNode*> _contexts[2];  // this agent's and the next one's
    std::vector<Labels> _labels;           // by collider slot
    uint64_t _labelsEpoch = 0;             // Scene::labelEpoch() when _labels was last emptied
    uint64_t _labelsRoster = 0;            // and the collision world's rosterVersion()
    bool _reportedNoBehavior = false;
    bool _reportedNoTemplate = false;
};
