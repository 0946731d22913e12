/*
 * Turns a shape name, a world matrix and half-sizes into instances of unit primitives. addShape
 * picks a builder by name; the living figures get their motion from motionOf, hang their joints
 * off a root matrix and hand boxes, balls and cylinders to the batcher through part. addPuff and
 * addBurst place spheres from the age and duration given. Nothing is kept between calls, so the
 * same pose or age gives the same instances.
 */
#include "app/render/model_builder.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "app/render/primitive_meshes.h"

namespace {
constexpr size_t kCube = static_cast<size_t>(Primitive::Cube);
constexpr size_t kSphere = static_cast<size_t>(Primitive::Sphere);
constexpr size_t kCylinder = static_cast<size_t>(Primitive::Cylinder);
constexpr size_t kShadow = static_cast<size_t>(Primitive::Shadow);

// The unit shape is scaled before it is moved, so `at` is in the parent's units and halfSize does
// not stretch it: y 0.5 with half-size 0.2 spans 0.3 to 0.7.
glm::mat4 part(const glm::mat4& parent, Vec3 at, Vec3 halfSize) {
    return glm::scale(glm::translate(parent, at), halfSize);
}

ColorRGBA shade(const ColorRGBA& c, float k) {
    return ColorRGBA(c.r * k, c.g * k, c.b * k, c.a);
}

struct Motion {
    float lift = 0;   // the whole model, in units of its height
    float swing = 0;  // leg swing, radians
    float tilt = 0;   // roll, radians
    float nod = 0;    // head pitch, radians
};

Motion motionOf(const Pose& pose) {
    const float t = pose.time + pose.phase;
    Motion m;
    if (pose.name == "Run") {
        m.swing = 0.7f * std::sin(t * 14.0f);
        m.lift = 0.06f * std::abs(std::sin(t * 14.0f));
    } else if (pose.name == "Happy" || pose.name == "Win") {
        // The sine runs at half the leg rate and the absolute value doubles it again, so there is
        // one hop per full leg swing, about every 0.45 s, and it does not dip below the ground.
        m.lift = 0.35f * std::abs(std::sin(t * 7.0f));
        m.swing = 0.3f * std::sin(t * 14.0f);
    } else if (pose.name == "Lose") {
        m.tilt = 1.3f;
    } else {
        // Names not matched above land here, GetUp and StartIdle included. The two rates differ,
        // so nod and lift drift against each other.
        m.nod = 0.15f * std::sin(t * 1.7f);
        m.lift = 0.01f * std::sin(t * 2.3f);
    }
    return m;
}
}  // namespace

// Named shapes choose their own looks, so `look` takes effect just for the box that unmatched
// names fall through to. Matching is exact and case-sensitive.
void ModelBuilder::addShape(InstanceBatcher& out, const std::string& shape, const glm::mat4& world,
                            Vec3 extents, const ColorRGBA& color, Look look, const Pose& pose) {
    if (shape == "ground") return ground(out, world, extents, color);
    if (shape == "fence") return fence(out, world, extents, color);
    if (shape == "bridge") return bridge(out, world, extents, color);
    if (shape == "sheep") return animal(out, world, extents, color, pose, false);
    if (shape == "wolf") return animal(out, world, extents, color, pose, true);
    if (shape == "dog") return dog(out, world, extents, color, pose);
    if (shape == "shepherd") return shepherd(out, world, extents, color, pose);
    if (shape == "person_man") return person(out, world, extents, color, pose, false);
    if (shape == "person_woman") return person(out, world, extents, color, pose, true);
    if (shape == "coin") return coin(out, world, extents, color, pose);
    if (shape == "pen_floor") return penFloor(out, world, extents, color);
    // pen floors and anything unnamed: the bounds as a box
    out.add(kCube, look, part(world, Vec3(0), extents), color);
}

void ModelBuilder::ground(InstanceBatcher& out, const glm::mat4& world, Vec3 e, const ColorRGBA& c) {
    // The ground look mows stripes across the field, which read as depth from a high camera.
    out.add(kCube, Look::Ground, part(world, Vec3(0, -e.y, 0), e), c);
}

void ModelBuilder::fence(InstanceBatcher& out, const glm::mat4& world, Vec3 e, const ColorRGBA& c) {
    // A post at the segment's centre and two rails along it; the node stands at half height.
    out.add(kCube, Look::Lit, part(world, Vec3(0, 0, 0), Vec3(e.x * 0.8f, e.y, std::min(e.z, e.x * 0.8f))),
            shade(c, 0.9f));
    // The factors are shares of the full height, measured from the centre: with e.y = 0.5 the
    // rails sit at -0.1 and 0.3.
    for (float y : {-0.1f, 0.3f})
        out.add(kCube, Look::Lit, part(world, Vec3(0, y * e.y * 2, 0), Vec3(e.x * 0.45f, e.y * 0.12f, e.z)),
                c);
}

void ModelBuilder::bridge(InstanceBatcher& out, const glm::mat4& world, Vec3 e, const ColorRGBA& c) {
    out.add(kCube, Look::Lit, part(world, Vec3(0, 0, 0), e), shade(c, 0.8f));
    // Rails run along the longer horizontal side, one at each edge; a square deck counts as
    // running along z.
    const bool alongX = e.x > e.z;
    for (float side : {-1.0f, 1.0f}) {
        const Vec3 at = alongX ? Vec3(0, 0.35f, side * e.z) : Vec3(side * e.x, 0.35f, 0);
        const Vec3 size = alongX ? Vec3(e.x, 0.06f, 0.08f) : Vec3(0.08f, 0.06f, e.z);
        out.add(kCube, Look::Lit, part(world, at, size), c);
    }
}

// Builds sheep and wolf from one body plan, with the origin at the feet and +z as the front. Body,
// head and legs hang from `root`, so lift and tilt carry them together, while the shadow is placed
// from `world`.
void ModelBuilder::animal(InstanceBatcher& out, const glm::mat4& world, Vec3 e, const ColorRGBA& c,
                          const Pose& pose, bool wolf) {
    const Motion m = motionOf(pose);
    const float h = e.y * 2;  // standing height
    shadow(out, world, std::max(e.x, e.z) * 1.05f);
    glm::mat4 root = glm::translate(world, Vec3(0, m.lift * h, 0));
    // The origin is raised before the roll, so the toppled body rests higher than if it turned
    // about ground level.
    if (m.tilt != 0) root = glm::rotate(glm::translate(root, Vec3(0, e.x * 0.5f, 0)), m.tilt, Vec3(0, 0, 1));
    const ColorRGBA face = wolf ? shade(c, 0.7f) : ColorRGBA(0.22f, 0.2f, 0.2f, 1);
    const ColorRGBA legs = wolf ? shade(c, 0.6f) : ColorRGBA(0.2f, 0.18f, 0.18f, 1);
    const Look body = Look::Lit;
    out.add(kSphere, body,
            part(root, Vec3(0, h * 0.55f, -e.z * 0.05f), Vec3(e.x * 0.85f, e.y * 0.55f, e.z * 0.8f)), c);
    // Moving first and rotating second puts the nod's pivot at the head's centre. Snout and ears
    // are built from `head`, so they nod with it.
    glm::mat4 head = glm::translate(root, Vec3(0, h * 0.72f, e.z * 0.7f));
    head = glm::rotate(head, m.nod, Vec3(1, 0, 0));
    out.add(kSphere, body, part(head, Vec3(0), Vec3(e.x * 0.4f, e.y * 0.38f, e.z * 0.32f)), face);
    if (wolf) {
        out.add(kCube, body,
                part(head, Vec3(0, -e.y * 0.08f, e.z * 0.35f), Vec3(e.x * 0.16f, e.y * 0.14f, e.z * 0.22f)),
                face);
        for (float s : {-1.0f, 1.0f})
            out.add(
                kCube, body,
                part(head, Vec3(s * e.x * 0.22f, e.y * 0.4f, 0), Vec3(e.x * 0.08f, e.y * 0.18f, e.x * 0.05f)),
                face);
        out.add(kCube, body,
                part(root, Vec3(0, h * 0.6f, -e.z * 0.95f), Vec3(e.x * 0.1f, e.y * 0.1f, e.z * 0.3f)), face);
    } else {
        for (float s : {-1.0f, 1.0f})
            out.add(kCube, body,
                    part(head, Vec3(s * e.x * 0.42f, e.y * 0.12f, -e.z * 0.05f),
                         Vec3(e.x * 0.18f, e.y * 0.06f, e.x * 0.1f)),
                    face);
    }
    const float hip = h * 0.32f;
    for (int i = 0; i < 4; ++i) {
        // Bit 0 of i picks the side and bit 1 front or back, so 0 is (-x, -z) and 3 is (+x, +z).
        // Those two are diagonal and swing together while 1 and 2 swing the other way, as in a
        // trot.
        const float sx = (i & 1) ? 1.0f : -1.0f;
        const float sz = (i & 2) ? 1.0f : -1.0f;
        const float swing = m.swing * ((i == 0 || i == 3) ? 1.0f : -1.0f);
        glm::mat4 leg = glm::translate(root, Vec3(sx * e.x * 0.45f, hip, sz * e.z * 0.45f));
        leg = glm::rotate(leg, swing, Vec3(1, 0, 0));
        // The box is centred half its length under the joint, so it turns about its top and its
        // foot reaches hip - hip = 0, the ground level of `root`.
        out.add(kCube, body, part(leg, Vec3(0, -hip * 0.5f, 0), Vec3(e.x * 0.13f, hip * 0.5f, e.x * 0.13f)),
                legs);
    }
}

void ModelBuilder::dog(InstanceBatcher& out, const glm::mat4& world, Vec3 e, const ColorRGBA& c,
                       const Pose& pose) {
    // The dog's renderer carries no size of its own: it is a collie of about the sheep's size.
    (void)e;
    const Vec3 s(0.35f, 0.35f, 0.6f);
    const Motion m = motionOf(pose);
    const float h = s.y * 2;
    shadow(out, world, 0.65f);
    const glm::mat4 root = glm::translate(world, Vec3(0, m.lift * h, 0));
    const ColorRGBA white(0.95f, 0.93f, 0.88f, 1);
    out.add(kCube, Look::Lit, part(root, Vec3(0, h * 0.6f, 0), Vec3(s.x * 0.55f, s.y * 0.35f, s.z * 0.75f)),
            c);
    out.add(kCube, Look::Lit,
            part(root, Vec3(0, h * 0.62f, s.z * 0.55f), Vec3(s.x * 0.5f, s.y * 0.38f, s.z * 0.2f)), white);
    glm::mat4 head = glm::rotate(glm::translate(root, Vec3(0, h * 0.9f, s.z * 0.8f)), m.nod, Vec3(1, 0, 0));
    out.add(kCube, Look::Lit, part(head, Vec3(0), Vec3(s.x * 0.42f, s.y * 0.32f, s.z * 0.28f)), c);
    out.add(kCube, Look::Lit,
            part(head, Vec3(0, -s.y * 0.1f, s.z * 0.35f), Vec3(s.x * 0.22f, s.y * 0.16f, s.z * 0.18f)),
            white);
    out.add(kSphere, Look::Lit, part(head, Vec3(0, -s.y * 0.02f, s.z * 0.54f), Vec3(0.06f)),
            ColorRGBA(0.1f, 0.1f, 0.1f, 1));
    for (float side : {-1.0f, 1.0f})
        out.add(kCube, Look::Lit,
                part(head, Vec3(side * s.x * 0.3f, s.y * 0.38f, -s.z * 0.05f), Vec3(0.06f, 0.1f, 0.04f)),
                shade(c, 0.7f));
    // A positive turn about x lifts what points to -z, so the tail slopes upwards. Running, with a
    // swing of up to 0.7 either way, it moves between 0.25 and 0.95 radians.
    glm::mat4 tail = glm::rotate(glm::translate(root, Vec3(0, h * 0.7f, -s.z * 0.75f)), 0.6f + m.swing * 0.5f,
                                 Vec3(1, 0, 0));
    out.add(kCube, Look::Lit, part(tail, Vec3(0, 0, -0.15f), Vec3(0.05f, 0.05f, 0.17f)), white);
    const float hip = h * 0.45f;
    for (int i = 0; i < 4; ++i) {
        const float sx = (i & 1) ? 1.0f : -1.0f;
        const float sz = (i & 2) ? 1.0f : -1.0f;
        const float swing = m.swing * ((i == 0 || i == 3) ? 1.0f : -1.0f);
        glm::mat4 leg = glm::rotate(glm::translate(root, Vec3(sx * s.x * 0.35f, hip, sz * s.z * 0.5f)), swing,
                                    Vec3(1, 0, 0));
        out.add(kCube, Look::Lit, part(leg, Vec3(0, -hip * 0.5f, 0), Vec3(0.06f, hip * 0.5f, 0.06f)), white);
    }
}

void ModelBuilder::shepherd(InstanceBatcher& out, const glm::mat4& world, Vec3 e, const ColorRGBA& c,
                            const Pose& pose) {
    (void)e;
    // The size is fixed, so lift is scaled by a constant 1.6. Swing rocks the crook, and `c`
    // colours just the hat and crook.
    const Motion m = motionOf(pose);
    shadow(out, world, 0.55f);
    const glm::mat4 root = glm::translate(world, Vec3(0, m.lift * 1.6f, 0));
    out.add(kCylinder, Look::Lit, part(root, Vec3(0, 0.65f, 0), Vec3(0.32f, 0.5f, 0.32f)),
            ColorRGBA(0.25f, 0.45f, 0.8f, 1));
    out.add(kSphere, Look::Lit, part(root, Vec3(0, 1.4f, 0), Vec3(0.24f)), ColorRGBA(0.96f, 0.78f, 0.62f, 1));
    out.add(kCylinder, Look::Lit, part(root, Vec3(0, 1.58f, 0), Vec3(0.38f, 0.03f, 0.38f)), c);
    out.add(kCylinder, Look::Lit, part(root, Vec3(0, 1.7f, 0), Vec3(0.22f, 0.12f, 0.22f)), c);
    glm::mat4 crook =
        glm::rotate(glm::translate(root, Vec3(0.42f, 0.9f, 0.1f)), m.swing * 0.4f, Vec3(1, 0, 0));
    out.add(kCylinder, Look::Lit, part(crook, Vec3(0), Vec3(0.04f, 0.9f, 0.04f)), shade(c, 0.8f));
}

void ModelBuilder::coin(InstanceBatcher& out, const glm::mat4& world, Vec3 e, const ColorRGBA& c,
                        const Pose& pose) {
    // The face leans 25 degrees off flat and wobbles round as it spins: from a camera above the
    // field it always shows as a disc, never edge-on.
    glm::mat4 spin = glm::rotate(world, pose.time * 3.0f + pose.phase, Vec3(0, 1, 0));
    // The lean reaches the disc before the spin does, so its direction sweeps round. In the other
    // order the disc would turn about its own axis and seem to stand still.
    spin = glm::rotate(spin, 0.4363323f, Vec3(1, 0, 0));
    // The unit cylinder's axis is y, so the coin's depth e.z goes there and e.x and e.y become the
    // radii.
    out.add(kCylinder, Look::Metal, part(spin, Vec3(0), Vec3(e.x, e.z, e.y)), c);
}

ColorRGBA ModelBuilder::penFloorColor(const ColorRGBA& c) {
    // Relative luminance of the sRGB colour: light wool gets a dark floor, dark wool a light one.
    auto linear = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    // Grey 0.2 gives a y of about 0.033, below kDarkWool, so each channel is lifted to 0.2 + 0.8 *
    // 0.55 = 0.64. White gives 1 and is darkened to 0.42.
    const float y = 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
    if (y > kDarkWool) return shade(c, kPenFloorShade);
    auto lift = [](float v) { return v + (1.0f - v) * kPenFloorLift; };
    return ColorRGBA(lift(c.r), lift(c.g), lift(c.b), c.a);
}

void ModelBuilder::penFloor(InstanceBatcher& out, const glm::mat4& world, Vec3 e, const ColorRGBA& c) {
    // A floor of the pen's colour made darker or lighter, so its own sheep stand out on it,
    // inside a rim of the full colour that names the pen from afar.
    const float rim = std::min(e.x, e.z) * 0.12f;
    // With e.x = 2 and e.z = 3 the rim is 0.24, so the floor's half-sizes shrink to 1.76 and 2.76.
    out.add(kCube, Look::Lit, part(world, Vec3(0, 0.005f, 0), Vec3(e.x - rim, e.y, e.z - rim)),
            penFloorColor(c));
    for (float s : {-1.0f, 1.0f}) {
        // For e.x = 2 a strip centred at 1.88 with half-width 0.12 fills 1.76 to 2, just what the
        // floor leaves free. Strips overlap at the corners, where both have the same colour.
        out.add(kCube, Look::Lit, part(world, Vec3(s * (e.x - rim * 0.5f), 0, 0), Vec3(rim * 0.5f, e.y, e.z)),
                c);
        out.add(kCube, Look::Lit, part(world, Vec3(0, 0, s * (e.z - rim * 0.5f)), Vec3(e.x, e.y, rim * 0.5f)),
                c);
    }
}

void ModelBuilder::shadow(InstanceBatcher& out, const glm::mat4& world, float radius) {
    // Flat on the ground under the model, whatever way the model leans.
    const Vec3 at(world[3]);
    // Starts from the identity and takes just x and z from the model, so its rotation, scale and
    // height are dropped. The fixed 0.03 assumes ground near y = 0; higher ground would cover the
    // shadow.
    const glm::mat4 flat = glm::scale(glm::translate(glm::mat4(1.0f), Vec3(at.x, 0.03f, at.z)), Vec3(radius));
    out.add(kShadow, Look::Shadow, flat, ColorRGBA(0, 0, 0, 0.35f));
}

void ModelBuilder::addPuff(InstanceBatcher& out, const glm::mat4& world, const ColorRGBA& color, float age,
                           float duration, bool fight) {
    const float t = duration > 0 ? std::clamp(age / duration, 0.0f, 1.0f) : 1.0f;
    // A puff ends with its duration, but a fight goes on for as long as it is passed in.
    if (t >= 1.0f && !fight) return;
    const int count = fight ? 9 : 7;
    const float spread = fight ? 0.9f : 0.5f + t * 1.2f;
    for (int i = 0; i < count; ++i) {
        const float a =
            6.2831853f * static_cast<float>(i) / static_cast<float>(count) + (fight ? age * 5.0f : 0.0f);
        const float wobble = fight ? 0.25f * std::sin(age * 13.0f + static_cast<float>(i)) : 0.0f;
        const Vec3 at(std::cos(a) * (spread + wobble), 0.6f + 0.3f * std::sin(a * 3.0f) + t * 0.6f,
                      std::sin(a) * (spread + wobble));
        // At half time a plain puff has size 0.45 * 0.75 = 0.3375 and half its alpha.
        const float size = fight ? 0.55f : 0.45f * (1.0f - t * 0.5f);
        ColorRGBA c = fight ? ColorRGBA(0.9f, 0.9f, 0.85f, 0.9f) : color;
        c.a *= fight ? 1.0f : (1.0f - t);
        out.add(kSphere, Look::Translucent, part(world, at, Vec3(size)), c);
    }
}

void ModelBuilder::addBurst(InstanceBatcher& out, const glm::mat4& world, const ColorRGBA& color, float age,
                            float duration) {
    // Rejects a zero duration before the division and keeps t from 0 up to but not including 1.
    if (duration <= 0 || age < 0 || age >= duration) return;
    const float t = age / duration;
    // Every other spark is a paler tint: sparks of the bare colour vanish over a floor of it.
    const ColorRGBA pale(color.r + (1 - color.r) * 0.55f, color.g + (1 - color.g) * 0.55f,
                         color.b + (1 - color.b) * 0.55f, color.a);
    constexpr int kSparks = 14;
    for (int i = 0; i < kSparks; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(kSparks);
        // Alternate sparks fly higher, so the burst reads as a fountain rather than a ring.
        const float rise = (i % 2 == 0 ? 5.0f : 3.6f) * t - 4.5f * t * t;
        // At t = 0.5 an even spark has risen 2.5 - 1.125 = 1.375 and an odd one 0.675, both 1.9
        // out. By the end the odd ones are 0.9 below where they started.
        const float reach = 0.5f + 2.8f * t;
        const Vec3 at(std::cos(a) * reach, 0.6f + rise, std::sin(a) * reach);
        ColorRGBA c = i % 2 == 0 ? pale : color;
        c.a *= 1.0f - t * t;
        out.add(kSphere, Look::Glow, part(world, at, Vec3(0.38f * (1.0f - 0.4f * t))), c);
    }
}

void ModelBuilder::person(InstanceBatcher& out, const glm::mat4& world, Vec3 e, const ColorRGBA& c,
                          const Pose& pose, bool woman) {
    // A figure of height 2 e.y standing on its origin, built in units of that height: the shirt
    // (and a woman's skirt) in the agent's colour, skin, hair and trousers of fixed colours so the
    // colour reads as clothes.
    const float h = e.y * 2;
    const Motion m = motionOf(pose);
    const ColorRGBA skin(0.96f, 0.76f, 0.6f, 1);
    const ColorRGBA hair = woman ? ColorRGBA(0.55f, 0.3f, 0.12f, 1) : ColorRGBA(0.2f, 0.14f, 0.1f, 1);
    const ColorRGBA trousers(0.2f, 0.22f, 0.32f, 1);
    shadow(out, world, h * 0.3f);
    glm::mat4 root = glm::translate(world, Vec3(0, m.lift * h, 0));
    root = glm::rotate(root, m.tilt, Vec3(0, 0, 1));
    // The sign s mirrors the limbs and flips their swing: the legs move opposite to each other,
    // and each arm opposite to the leg on its side.
    for (float s : {-1.0f, 1.0f}) {
        glm::mat4 leg =
            glm::rotate(glm::translate(root, Vec3(s * 0.07f * h, 0.45f * h, 0)), s * m.swing, Vec3(1, 0, 0));
        out.add(kCylinder, Look::Lit,
                part(leg, Vec3(0, -0.22f * h, 0), Vec3(0.055f * h, 0.22f * h, 0.055f * h)),
                woman ? skin : trousers);
        glm::mat4 arm =
            glm::rotate(glm::translate(root, Vec3(s * 0.17f * h, 0.74f * h, 0)), -s * m.swing, Vec3(1, 0, 0));
        out.add(kCylinder, Look::Lit,
                part(arm, Vec3(0, -0.14f * h, 0), Vec3(0.04f * h, 0.14f * h, 0.04f * h)), shade(c, 0.85f));
    }
    out.add(kCylinder, Look::Lit, part(root, Vec3(0, 0.62f * h, 0), Vec3(0.13f * h, 0.16f * h, 0.1f * h)), c);
    if (woman)
        out.add(kCylinder, Look::Lit, part(root, Vec3(0, 0.45f * h, 0), Vec3(0.17f * h, 0.1f * h, 0.15f * h)),
                shade(c, 0.8f));
    glm::mat4 head = glm::rotate(glm::translate(root, Vec3(0, 0.88f * h, 0)), m.nod, Vec3(1, 0, 0));
    out.add(kSphere, Look::Lit, part(head, Vec3(0), Vec3(0.11f * h)), skin);
    if (woman) {
        // The hair ball is larger than the head but set back: its front ends at 0.09 h and the
        // head's at 0.11 h, so the face shows.
        out.add(kSphere, Look::Lit,
                part(head, Vec3(0, 0.02f * h, -0.03f * h), Vec3(0.125f * h, 0.12f * h, 0.12f * h)), hair);
        out.add(kSphere, Look::Lit, part(head, Vec3(0, -0.06f * h, -0.1f * h), Vec3(0.07f * h)), hair);
    } else {
        out.add(kCylinder, Look::Lit,
                part(head, Vec3(0, 0.07f * h, -0.01f * h), Vec3(0.115f * h, 0.05f * h, 0.115f * h)), hair);
    }
}
