#pragma once
// The flock step written as plain structure-of-arrays code, for one sheep flock steered by the
// benchmark's composite (alignment, cohesion, avoidance, escape from "Player", stay-in): the
// yardstick the game's step is measured against. It takes the state of a live flock and its
// physics world, then steps on its own arrays; a test checks that it gives the game's poses to
// the bit, so it may take no shortcut the game could not.
//
// What the game does and this must too: neighbours are found among the colliders as the physics
// world last saw them (a box and a sphere test), in ascending slot order, thinned to every fifth
// agent; the behaviours read the neighbours' current poses, so agents already moved this frame
// are seen where they went; the move's pose goes through the flock node's transform and back, as
// a node keeps its pose local to its parent.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "game/flock/behaviours/avoidance.h"
#include "game/flock/behaviours/composite_behavior.h"
#include "game/flock/behaviours/stay_in.h"
#include "game/flock/flock.h"
#include "game/flock/flock_agent.h"
#include "platform/core/layers.h"
#include "platform/core/scene_node.h"
#include "platform/math/bitmap_sorter.h"
#include "platform/math/math_types.h"
#include "platform/math/rank_sort.h"
#include "platform/math/smooth_damp.h"
#include "platform/physics/physics_world.h"

struct FlockReferenceWeights {
    float alignment = 1, cohesion = 1, avoidance = 1, escape = 1, stayIn = 1;
    float avoidanceRadius = 1;
    Vec3 stayInCenter{0, 0, 0};
    float boundX = 15, boundZ = 15, smoothness = 0;

    // The weights of a composite of alignment, cohesion, avoidance, escape and stay-in, in that
    // order, with the two assets whose fields the step reads.
    static FlockReferenceWeights of(const CompositeBehavior& composite, const Avoidance& avoidance,
                                    const StayIn& stayIn) {
        FlockReferenceWeights w;
        w.alignment = composite.Weight[0];
        w.cohesion = composite.Weight[1];
        w.avoidance = composite.Weight[2];
        w.escape = composite.Weight[3];
        w.stayIn = composite.Weight[4];
        w.avoidanceRadius = avoidance.SquareAvoidanceRadius;
        w.stayInCenter = stayIn.Center;
        w.boundX = stayIn.BoundyX;
        w.boundZ = stayIn.BoundyZ;
        w.smoothness = stayIn.Smoothness;
        return w;
    }
};

class FlockReferenceStep {
public:
    // Takes the flock's agents (in list order) and every collider on its layers. Returns false,
    // with `why` set, for a state it does not model.
    bool capture(Flock& flock, PhysicsWorld& physics, const FlockReferenceWeights& w, std::string& why) {
        _w = w;
        _radius = flock.NeighborRadius;
        const SceneNode& parent = flock.node();
        if (parent.parent()) return fail(why, "the flock node has a parent");
        _parentPosition = parent.localPosition();
        _parentRotation = parent.localRotation();
        _parentScale = parent.localScale();

        const size_t n = flock.AgentList.size();
        px.resize(n), py.resize(n), pz.resize(n);
        q.resize(n), fx.resize(n), fy.resize(n), fz.resize(n);
        vx.resize(n), vy.resize(n), vz.resize(n);
        speed.resize(n), smoothTime.resize(n), stopTimer.resize(n);
        running.resize(n);
        for (size_t i = 0; i < n; ++i) {
            const FlockAgent& a = *flock.AgentList[i];
            const SceneNode& node = a.node();
            if (node.parent() != &parent) return fail(why, "an agent is not a child of its flock");
            if (!node.activeInHierarchy()) return fail(why, "an agent is inactive");
            const Vec3 p = node.worldPosition();
            px[i] = p.x, py[i] = p.y, pz[i] = p.z;
            q[i] = node.worldRotation();
            const Vec3 f = forwardOf(q[i]);
            fx[i] = f.x, fy[i] = f.y, fz[i] = f.z;
            const Vec3 v = a.FacingVelocity();
            vx[i] = v.x, vy[i] = v.y, vz[i] = v.z;
            speed[i] = a.AgentSpeed;
            smoothTime[i] = a.AgentSmoothTime;
            stopTimer[i] = a.StopTimer();
            running[i] = 0;
        }

        // Everything on the flock's layers, as the physics world holds it, in slot order.
        std::vector<ColliderHandle> all;
        physics.world().overlapSphere(Vec3(0, 0, 0), 1e6f, flock.FlockLayerMask().bits, all);
        _colliders.clear();
        for (const ColliderHandle h : all) {
            const Shape& s = physics.world().colliderShape(h);
            if (s.kind != ShapeKind::Sphere)
                return fail(why, "a collider on the flock's layers is not a sphere");
            SceneNode* node = physics.nodeOf(h);
            if (!node) return fail(why, "a collider has no node");
            ReferenceCollider c;
            c.slot = h.index;
            c.x = s.center.x, c.y = s.center.y, c.z = s.center.z, c.r = s.radius;
            c.agent = -1;
            for (size_t i = 0; i < n; ++i)
                if (&flock.AgentList[i]->node() == node) c.agent = int32_t(i);
            const std::string& name = node->name();
            c.agentName = name.find("Sheep") != std::string::npos || name.find("Wolf") != std::string::npos;
            c.player = node->compareTag("Player");
            const Vec3 p = node->worldPosition();
            c.position = p;
            c.forward = node->forward();
            _colliders.push_back(c);
        }
        buildGrid();
        return true;
    }

    // What the physics step does for the queries: the colliders where the agents stand now.
    void syncColliders() {
        for (ReferenceCollider& c : _colliders) {
            if (c.agent < 0) continue;
            c.x = px[size_t(c.agent)], c.y = py[size_t(c.agent)], c.z = pz[size_t(c.agent)];
        }
        buildGrid();
    }

    void step(float dt) {
        for (size_t i = 0; i < px.size(); ++i) stepAgent(i, dt);
    }

    size_t size() const { return px.size(); }
    Vec3 position(size_t i) const { return Vec3(px[i], py[i], pz[i]); }
    const Quat& rotation(size_t i) const { return q[i]; }

    // The agents' state, one array per field.
    std::vector<float> px, py, pz;
    std::vector<Quat> q;
    std::vector<float> fx, fy, fz;
    std::vector<float> vx, vy, vz;  // the facing's smoothing velocity
    std::vector<float> speed, smoothTime, stopTimer;
    std::vector<uint8_t> running;

private:
    struct ReferenceCollider {
        uint32_t slot;
        float x, y, z, r;  // as the physics world last saw it
        int32_t agent;     // index of the agent it belongs to, or -1
        bool agentName;
        bool player;
        Vec3 position;  // of a collider that is not an agent's: its node's, fixed during a step
        Vec3 forward;
    };

    static bool fail(std::string& why, const char* what) {
        why = what;
        return false;
    }

    // A counting sort of the colliders by cell, cells half as wide as the farthest centre a
    // query can meet, so that a query reads the chord of each row its circle crosses.
    void buildGrid() {
        _reach = 0;
        float lowX = std::numeric_limits<float>::max(), lowZ = lowX, highX = -lowX, highZ = -lowX;
        for (const ReferenceCollider& c : _colliders) {
            _reach = std::max(_reach, c.r);
            lowX = std::min(lowX, c.x), highX = std::max(highX, c.x);
            lowZ = std::min(lowZ, c.z), highZ = std::max(highZ, c.z);
        }
        if (_colliders.empty()) lowX = lowZ = highX = highZ = 0;
        _reach += _radius;
        _flat = !_colliders.empty();
        _height = _flat ? _colliders[0].y : 0.0f;
        for (const ReferenceCollider& c : _colliders) _flat = _flat && c.y == _height;
        _cell = std::max(_reach * 0.5f, 1e-3f);
        _originX = lowX, _originZ = lowZ;
        _columns = int32_t((highX - lowX) / _cell) + 1;
        _rows = int32_t((highZ - lowZ) / _cell) + 1;
        _cellStart.assign(size_t(_columns) * size_t(_rows) + 1, 0);
        _cellOf.resize(_colliders.size());
        for (size_t k = 0; k < _colliders.size(); ++k) {
            _cellOf[k] = row(_colliders[k].z) * _columns + column(_colliders[k].x);
            ++_cellStart[size_t(_cellOf[k]) + 1];
        }
        for (size_t c = 1; c < _cellStart.size(); ++c) _cellStart[c] += _cellStart[c - 1];
        const size_t count = _colliders.size();
        gx.resize(count), gy.resize(count), gz.resize(count), gr.resize(count), gk.resize(count);
        _fill.assign(_cellStart.begin(), _cellStart.end() - 1);
        for (size_t k = 0; k < count; ++k) {
            const uint32_t e = _fill[size_t(_cellOf[k])]++;
            const ReferenceCollider& c = _colliders[k];
            gx[e] = c.x, gy[e] = c.y, gz[e] = c.z, gr[e] = c.r, gk[e] = uint32_t(k);
        }
        _hits.resize(count);
    }
    int32_t column(float x) const {
        return std::clamp(int32_t(std::floor((x - _originX) / _cell)), 0, _columns - 1);
    }
    int32_t row(float z) const {
        return std::clamp(int32_t(std::floor((z - _originZ) / _cell)), 0, _rows - 1);
    }

    // The colliders touching the sphere, by index into _colliders (which is in slot order), in
    // that order.
    size_t query(float cx, float cy, float cz) {
        const size_t n = _flat && cy == _height ? gather<true>(cx, cy, cz) : gather<false>(cx, cy, cz);
        uint32_t* hits = _hits.data();
        // A herd's few hits scattered over its indices sort fastest by rank, a crowd's many by
        // the bitmap's summary.
        if (!_sorter.sortDense(hits, n) && !rankSort(hits, n) && !_sorter.sort(hits, n))
            std::sort(hits, hits + n);
        return n;
    }

    // On flat ground the height tests pass and the height term is zero, to the bit, as in the
    // game's index.
    template <bool Flat>
    size_t gather(float cx, float cy, float cz) {
        const float r0 = _radius;
        const float loX = cx - r0, loY = cy - r0, loZ = cz - r0;
        const float hiX = cx + r0, hiY = cy + r0, hiZ = cz + r0;
        // Beyond the rounding of the tests, so that no chord drops a centre they would take.
        const float reach = _reach * 1.001f + 1e-4f;
        uint32_t* hits = _hits.data();
        size_t n = 0;
        for (int32_t r = row(cz - reach); r <= row(cz + reach); ++r) {
            const float low = _originZ + float(r) * _cell, high = low + _cell;
            const float dz = std::max(std::max(low - cz, cz - high), 0.0f);
            if (dz > reach) continue;
            const float half = std::sqrt(reach * reach - dz * dz);
            const size_t base = size_t(r) * size_t(_columns);
            const uint32_t begin = _cellStart[base + size_t(column(cx - half))];
            const uint32_t end = _cellStart[base + size_t(column(cx + half)) + 1];
            for (uint32_t e = begin; e < end; ++e) {
                const float x = gx[e], z = gz[e], re = gr[e];
                const float dx = cx - x, dz2 = cz - z;
                const float rr = r0 + re;
                bool pass = (x - re <= hiX) & (loX <= x + re) & (z - re <= hiZ) & (loZ <= z + re);
                if constexpr (Flat) {
                    pass &= dx * dx + dz2 * dz2 <= rr * rr;
                } else {
                    const float y = gy[e], dy = cy - y;
                    pass &= (y - re <= hiY) & (loY <= y + re) & ((dx * dx + dy * dy) + dz2 * dz2 <= rr * rr);
                }
                hits[n] = gk[e];
                n += pass;
            }
        }
        return n;
    }

    Vec3 livePosition(const ReferenceCollider& c) const {
        if (c.agent < 0) return c.position;
        const size_t j = size_t(c.agent);
        return Vec3(px[j], py[j], pz[j]);
    }
    Vec3 liveForward(const ReferenceCollider& c) const {
        if (c.agent < 0) return c.forward;
        const size_t j = size_t(c.agent);
        return Vec3(fx[j], fy[j], fz[j]);
    }

    void stepAgent(size_t i, float dt) {
        const size_t found = query(px[i], py[i], pz[i]);
        _context.clear();
        int counter = 0;
        for (size_t h = 0; h < found; ++h) {
            const uint32_t k = _hits[h];
            if (_colliders[k].agent == int32_t(i)) continue;
            ++counter;
            if (counter % 5 != 1 && _colliders[k].agentName) continue;
            _context.push_back(k);
        }
        const Vec3 p(px[i], py[i], pz[i]);
        const Vec3 move = compose(p, dt);
        run(i, !_context.empty() && speed[i] != 0, dt);
        moveAgent(i, p, move, dt);
    }

    // The composite's sum, each behaviour as its own class computes it, in the same order.
    Vec3 compose(const Vec3& p, float dt) const {
        const float n = float(_context.size());
        Vec3 alignment(0, 0, 0), cohesion(0, 0, 0), avoidance(0, 0, 0), escape(0, 0, 0);
        if (!_context.empty()) {
            Vec3 forwards(0, 0, 0), positions(0, 0, 0), away(0, 0, 0);
            int near = 0;
            for (const uint32_t k : _context) {
                const ReferenceCollider& c = _colliders[k];
                const Vec3 e = livePosition(c);
                forwards += liveForward(c);
                positions += e;
                if (glm::length(e - p) < _w.avoidanceRadius) {
                    ++near;
                    away += p - e;
                }
                if (c.player) escape = p - e;
            }
            alignment = forwards / n;
            cohesion = positions / n - p;
            if (near > 0) avoidance = away / float(near);
        }
        Vec3 offset(0, 0, 0);
        if (p.x > _w.boundX || p.x < -_w.boundX) offset = _w.stayInCenter - p;
        if (p.z > _w.boundZ || p.z < -_w.boundZ) offset = _w.stayInCenter - p;
        const Vec3 a = offset * _w.smoothness;
        const Vec3 stayIn = a + (p - a) * std::clamp(dt, 0.0f, 1.0f);

        Vec3 r(0, 0, 0);
        r += alignment * _w.alignment;
        r += cohesion * _w.cohesion;
        r += avoidance * _w.avoidance;
        r += escape * _w.escape;
        r += stayIn * _w.stayIn;
        return r;
    }

    void run(size_t i, bool status, float dt) {
        if (status) {
            stopTimer[i] = 0;
            running[i] = 1;
            return;
        }
        stopTimer[i] += dt;
        if (stopTimer[i] > 0.3f) running[i] = 0;
    }

    void moveAgent(size_t i, Vec3 p, const Vec3& velocity, float dt) {
        p.y = 0;
        const float length = glm::length(velocity);
        const Vec3 dir = length > 1e-5f ? velocity / length : Vec3(0, 0, 0);
        const Vec3 to = p + dir * speed[i] * std::clamp(dt, 0.0f, 1.0f);
        if (!isZero(velocity)) {
            Vec3 v(vx[i], vy[i], vz[i]);
            const Vec3 facing = smoothDamp(Vec3(fx[i], fy[i], fz[i]), velocity, v, smoothTime[i], dt);
            vx[i] = v.x, vy[i] = v.y, vz[i] = v.z;
            if (sqrLength(facing) >= 1e-12f) {
                const Quat local = glm::normalize(glm::inverse(_parentRotation) * lookRotation(facing));
                q[i] = _parentRotation * local;
                const Vec3 f = forwardOf(q[i]);
                fx[i] = f.x, fy[i] = f.y, fz[i] = f.z;
            }
        }
        const Vec3 world = throughParent(to);
        px[i] = world.x, py[i] = world.y, pz[i] = world.z;
    }

    // The world position a child of the flock node reports after being set to `p`.
    Vec3 throughParent(const Vec3& p) const {
        auto div = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
        const Vec3 unrotated = glm::inverse(_parentRotation) * (p - _parentPosition);
        const Vec3 local(div(unrotated.x, _parentScale.x), div(unrotated.y, _parentScale.y),
                         div(unrotated.z, _parentScale.z));
        return _parentPosition + _parentRotation * (_parentScale * local);
    }

    FlockReferenceWeights _w;
    float _radius = 0;
    Vec3 _parentPosition{0, 0, 0};
    Quat _parentRotation{1, 0, 0, 0};
    Vec3 _parentScale{1, 1, 1};

    std::vector<ReferenceCollider> _colliders;
    // The grid: the colliders' query data in cell order.
    float _cell = 1, _originX = 0, _originZ = 0, _reach = 0;
    bool _flat = false;  // every collider's centre at _height
    float _height = 0;
    int32_t _columns = 1, _rows = 1;
    std::vector<uint32_t> _cellStart;
    std::vector<int32_t> _cellOf;
    std::vector<uint32_t> _fill;
    std::vector<float> gx, gy, gz, gr;
    std::vector<uint32_t> gk;

    std::vector<uint32_t> _hits;
    BitmapSorter _sorter;
    std::vector<uint32_t> _context;
};
