/*
 * Builds a fixed pool of gate nodes once and reuses them from level to level. A callback left on
 * the level manager fits the first slots to the level's Gates in order and hides the rest. A
 * separate filter trims a level's Gates to what the pool and the field can hold; the callback
 * itself looks only at the count.
 */
#include "game/assembly/gate_builder.h"

#include <cstdio>
#include <memory>

#include "game/assembly/field.h"
#include "game/course/multiplier.h"
#include "game/level/flow/level_manager.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/render/renderer.h"
#include "platform/ui/text_label.h"

namespace {
// "%g" drops trailing zeros, so 3 reads "3" and 2.5 reads "2.5", where std::to_string would give
// "3.000000". No float needs more than the 32 characters in this form.
std::string number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

// A gate is a strip on the ground between two posts; sheep react when they come out of its
// volume, so the volume is deep enough that a walking sheep is wholly inside it once.
constexpr float kGateDepth = 1.5f;
constexpr float kGateHeight = 2.0f;

// Borrowed pointers into one slot's nodes, kept so that place() need not search for them. The
// struct owns nothing.
struct GateParts {
    Multiplier* gate = nullptr;
    BoxCollider* volume = nullptr;
    MeshRenderer* strip = nullptr;
    SceneNode* leftPost = nullptr;
    SceneNode* rightPost = nullptr;
};

void place(GateParts& parts, const GateSettings& settings, const Material* adding, const Material* removing) {
    SceneNode& n = parts.gate->node();
    // The slot may still be showing from the previous level. Without this step the setActive(true)
    // at the end would change nothing, and the gate would not start afresh.
    n.setActive(false);
    n.setLocalPosition(Vec3(settings.X, 0, settings.Z));
    parts.volume->size = Vec3(settings.Width, kGateHeight, kGateDepth);
    // Extents are half sizes while the collider takes full ones: a Width of 4 gives a volume 4
    // wide, extents of 2 and posts at x -2 and 2.
    parts.strip->localBoundsExtents = Vec3(settings.Width * 0.5f, 0.03f, kGateDepth * 0.5f);
    parts.strip->setSharedMaterial(settings.Positive ? adding : removing);
    parts.leftPost->setLocalPosition(Vec3(-settings.Width * 0.5f, 0.6f, 0));
    parts.rightPost->setLocalPosition(Vec3(settings.Width * 0.5f, 0.6f, 0));
    parts.gate->Positive = settings.Positive;
    parts.gate->IterationCount = settings.IterationCount;
    parts.gate->Max = settings.Max;
    // Activation empties the gate's record of multiplied sheep and writes its caption.
    n.setActive(true);
}
}  // namespace

void GateBuilder::build(Scene& scene, FieldAssets& assets, Field& field) {
    const Material* adding = &assets.material("GateAdd", ColorRGBA(0.3f, 0.85f, 1.0f, 1));
    const Material* removing = &assets.material("GateRemove", ColorRGBA(1.0f, 0.3f, 0.25f, 1));
    const Material* post = &assets.material("GatePost", ColorRGBA(0.95f, 0.95f, 0.95f, 1));
    SceneNode& root = scene.createNode("Gates");
    // The callback below outlives this call, so it shares ownership of the list. The nodes and
    // materials it points to must live as long as the callback does.
    auto slots = std::make_shared<std::vector<GateParts>>();
    for (int i = 0; i < kGateSlots; ++i) {
        SceneNode& n = scene.createNode("Gate " + std::to_string(i), &root);
        GateParts parts;
        parts.volume = &n.addComponent<BoxCollider>();
        // Raised by half its height, the volume reaches from the ground to 2 units up.
        parts.volume->center = Vec3(0, kGateHeight * 0.5f, 0);
        parts.volume->isTrigger = true;
        parts.strip = &n.addComponent<MeshRenderer>();
        parts.strip->shape = "gate";
        // Going over the addresses of both pointers makes two identical posts; place() sets them
        // apart later.
        for (SceneNode** p : {&parts.leftPost, &parts.rightPost}) {
            *p = &scene.createNode("Post", &n);
            auto& r = (*p)->addComponent<MeshRenderer>();
            r.shape = "fence";
            r.localBoundsExtents = Vec3(0.15f, 0.6f, 0.15f);
            r.setSharedMaterial(post);
        }
        SceneNode& caption = scene.createNode("Caption", &n);
        caption.setLocalPosition(Vec3(0, 2.2f, 0));
        parts.gate = &n.addComponent<Multiplier>();
        parts.gate->Text = &caption.addComponent<TextLabel>();
        n.setActive(false);
        // The list stores a copy, so every pointer in parts must be set by now.
        slots->push_back(parts);
        // Every slot is listed, including those the current level leaves hidden.
        field.gates.push_back(parts.gate);
    }
    LevelManager* levels = field.levelManager;
    if (!levels) return;
    levels->LevelBuilt = [slots, adding, removing](const LevelData& level) {
        // With two gates in the level, slots 0 and 1 are placed and slots 2 and 3 hidden, which
        // also clears what a fuller level before it showed.
        for (size_t i = 0; i < slots->size(); ++i) {
            GateParts& parts = (*slots)[i];
            if (i < level.Gates.size())
                place(parts, level.Gates[i], adding, removing);
            else
                parts.gate->node().setActive(false);
        }
    };
}

void GateBuilder::keepInsideField(LevelData& level, const GameConfig& config, const std::string& where,
                                  const std::function<void(const std::string&)>& report) {
    // Gates keep their order, and each one left out is reported for the first check it fails only.
    std::vector<GateSettings> kept;
    for (size_t i = 0; i < level.Gates.size(); ++i) {
        const GateSettings& g = level.Gates[i];
        // The quote before Gates stays open here; each message closes it, after adding .X or .Z
        // where one value is to blame.
        const std::string field = where + ": field \"Gates[" + std::to_string(i) + "]";
        // Counts the gates kept, not those read: of five gates with the second outside the field,
        // the other four all get a slot.
        if (kept.size() >= static_cast<size_t>(kGateSlots)) {
            report(field + "\": the scene has " + std::to_string(kGateSlots) +
                   " gates; the gate is left out");
            continue;
        }
        // Both ends count, and touching the border is allowed: with a half width of 10, a gate 4
        // wide at X 8 spans 6 to 10 and stays, while at 8.5 it reaches 10.5 and goes.
        if (g.X - g.Width * 0.5f < -config.fieldHalfWidth || g.X + g.Width * 0.5f > config.fieldHalfWidth) {
            report(field + ".X\": the gate spans x " + number(g.X - g.Width * 0.5f) + " to " +
                   number(g.X + g.Width * 0.5f) + ", outside the field's " + number(-config.fieldHalfWidth) +
                   " to " + number(config.fieldHalfWidth) + "; the gate is left out");
            continue;
        }
        // Here only the gate's centre line counts, and a Z exactly on the border is already
        // outside.
        if (g.Z <= config.fieldBottom || g.Z >= config.fieldTop) {
            report(field + ".Z\": " + number(g.Z) + " is outside the field's " + number(config.fieldBottom) +
                   " to " + number(config.fieldTop) + "; the gate is left out");
            continue;
        }
        kept.push_back(g);
    }
    // Replaced only after the loop, because g refers into the old list.
    level.Gates = std::move(kept);
}
