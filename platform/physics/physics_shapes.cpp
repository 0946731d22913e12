/*
 * Answers geometric questions about spheres, boxes and capsules: bounds, overlap, contact, ray
 * entry and rigid motion. The functions share no state and work only on their arguments. Box code
 * first turns the shape into a BoxFrame, so that tests run in box axes and the results are turned
 * back to world space. Capsule contacts pick one point of the core segment and treat it as a
 * sphere, except when the segment itself cuts into a box. shapeContact and raycastShape choose the
 * routine by shape kind, and shapesOverlap takes cheaper paths where it can.
 */
#include "platform/physics/physics_shapes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The box's local axes as world directions. They must be unit length and perpendicular, because
// toLocal uses plain dot products in place of an inverse rotation; that holds when the shape's
// rotation has unit length.
struct BoxFrame {
    Vec3 center;
    Vec3 axis[3];
    Vec3 half;
};

BoxFrame frameOf(const Shape& box) {
    const glm::mat3 m = glm::mat3_cast(box.rotation);
    return BoxFrame{box.center, {m[0], m[1], m[2]}, box.halfExtents};
}

Vec3 toLocal(const BoxFrame& f, const Vec3& p) {
    const Vec3 d = p - f.center;
    return Vec3(glm::dot(d, f.axis[0]), glm::dot(d, f.axis[1]), glm::dot(d, f.axis[2]));
}

// For directions only: the centre is not added, so a point passed here would lose its position.
Vec3 toWorldDirection(const BoxFrame& f, const Vec3& v) {
    return f.axis[0] * v.x + f.axis[1] * v.y + f.axis[2] * v.z;
}

bool isFinite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

Vec3 closestPointOnSegment(const Vec3& a, const Vec3& b, const Vec3& p) {
    const Vec3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    // A segment of zero length has no direction to project on, and dividing by len2 would give
    // NaN. Otherwise t is clamped to the ends: a = (0,0,0), b = (4,0,0), p = (6,1,0) gives 24 / 16
    // = 1.5, which becomes 1 and yields b.
    if (len2 <= 0.0f) return a;
    const float t = std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
    return a + ab * t;
}

// Closest points of two segments (p1-q1 and p2-q2), after Ericson's Real-Time Collision Detection 5.1.9.
void closestPointsOfSegments(const Vec3& p1, const Vec3& q1, const Vec3& p2, const Vec3& q2, Vec3& c1,
                             Vec3& c2) {
    constexpr float kEps = 1e-12f;
    const Vec3 d1 = q1 - p1;
    const Vec3 d2 = q2 - p2;
    const Vec3 r = p1 - p2;
    const float a = glm::dot(d1, d1);
    const float e = glm::dot(d2, d2);
    const float f = glm::dot(d2, r);
    float s = 0.0f;
    float t = 0.0f;
    if (a <= kEps && e <= kEps) {
        // Both segments are points.
    } else if (a <= kEps) {
        // The first segment is a point, so s stays 0 and t is the projection of p1 on the second
        // segment.
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = glm::dot(d1, r);
        if (e <= kEps) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            const float b = glm::dot(d1, d2);
            const float denom = a * e - b * b;
            // Parallel segments make denom zero, so s starts at 0 and the clamping of t below
            // corrects it. Take (0,0,0)-(2,0,0) and (5,1,0)-(7,1,0): s = 0 gives t = -10 / 4 =
            // -2.5, t becomes 0 and s becomes 10 / 4 clamped to 1, so the points are (2,0,0) and
            // (5,1,0).
            s = denom > kEps ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            // Once t is moved to an end of the second segment, the old s no longer fits it, so s
            // is solved again for that end point.
            if (t < 0.0f) {
                t = 0.0f;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    c1 = p1 + d1 * s;
    c2 = p2 + d2 * t;
}

// Negative inside the box. Convex in p, which the capsule search below relies on.
float signedDistanceToBox(const BoxFrame& f, const Vec3& p) {
    const Vec3 local = toLocal(f, p);
    // With half extents (1,1,1), the local point (3,0,0) gives q = (2,-1,-1), so outside has
    // length 2 and inside is 0. The point (0.5,0,0) gives q = (-0.5,-1,-1), so only inside counts
    // and the result is -0.5, the distance to the nearest face.
    const Vec3 q = glm::abs(local) - f.half;
    const Vec3 outside = glm::max(q, Vec3(0.0f));
    const float inside = std::min(std::max(q.x, std::max(q.y, q.z)), 0.0f);
    return glm::length(outside) + inside;
}

// The point of a capsule's core segment that lies deepest in (or nearest to) a box. The
// signed distance is convex along the segment, so a ternary search finds its minimum; where
// it is flat (a capsule lying on a face) any point of the flat part will do.
Vec3 deepestSegmentPointInBox(const Shape& capsule, const BoxFrame& box) {
    const Vec3 a = capsule.segmentStart();
    const Vec3 ab = capsule.halfSegment * 2.0f;
    // The search may close in on the edge of a flat part from outside it, so we answer with
    // the best point it looked at rather than where it ended.
    Vec3 best = a;
    float bestDistance = signedDistanceToBox(box, a);
    auto look = [&](float t) {
        const Vec3 p = a + ab * t;
        const float d = signedDistanceToBox(box, p);
        if (d < bestDistance) {
            bestDistance = d;
            best = p;
        }
        return d;
    };
    // The loop samples only between the ends, so both ends are measured separately: the start
    // seeds best, and this call covers the far end.
    look(1.0f);
    float lo = 0.0f;
    float hi = 1.0f;
    // Each round keeps two thirds of the range, so about 40 rounds bring it down to 1e-7. The cap
    // of 48 ends the loop even if float rounding stops the range from shrinking.
    for (int i = 0; i < 48 && hi - lo > 1e-7f; ++i) {
        const float m1 = lo + (hi - lo) / 3.0f;
        const float m2 = hi - (hi - lo) / 3.0f;
        // On a convex function the part beyond the larger sample cannot hold a smaller value. When
        // the samples are equal a minimum lies between them, so dropping either outer part is
        // correct.
        if (look(m1) <= look(m2)) {
            hi = m2;
        } else {
            lo = m1;
        }
    }
    look((lo + hi) * 0.5f);
    return best;
}

// The caller passes the length of v, which it often has already; a zero length selects the
// fallback instead of dividing by zero.
Vec3 anyUnitOr(const Vec3& v, float length, const Vec3& fallback) {
    return length > 0.0f ? v / length : fallback;
}

std::optional<ShapeContact> contactSphereSphere(const Vec3& ca, float ra, const Vec3& cb, float rb) {
    // Pointing from b to a makes the normal push a out of b. Radii 1 and 2 with centres 2.5 apart
    // give a depth of 0.5. Coinciding centres have no direction, so the normal is +Y and the depth
    // is the full sum of the radii.
    const Vec3 d = ca - cb;
    const float r = ra + rb;
    const float d2 = glm::dot(d, d);
    if (d2 > r * r) return std::nullopt;
    const float dist = std::sqrt(d2);
    return ShapeContact{anyUnitOr(d, dist, Vec3(0, 1, 0)), std::max(r - dist, 0.0f)};
}

std::optional<ShapeContact> contactSphereBox(const Vec3& c, float r, const BoxFrame& box) {
    const Vec3 local = toLocal(box, c);
    // Clamping the centre to the extents gives the nearest point of the solid box. A centre inside
    // is its own nearest point, which makes d2 zero and leads to the face search below.
    const Vec3 clamped = glm::clamp(local, -box.half, box.half);
    const Vec3 diff = local - clamped;
    const float d2 = glm::dot(diff, diff);
    if (d2 > r * r) return std::nullopt;
    if (d2 > 0.0f) {
        const float dist = std::sqrt(d2);
        return ShapeContact{toWorldDirection(box, diff / dist), std::max(r - dist, 0.0f)};
    }
    // The centre is inside (or on) the box: leave through the nearest face.
    int axis = 0;
    float best = kInfinity;
    for (int i = 0; i < 3; ++i) {
        const float gap = box.half[i] - std::abs(local[i]);
        if (gap < best) {
            best = gap;
            axis = i;
        }
    }
    const float sign = local[axis] < 0.0f ? -1.0f : 1.0f;
    // The centre must first reach the face and then clear it by the radius. With half extents
    // (2,1,3) and local centre (1.5,0,0) the gaps are 0.5, 1 and 3, so the sphere leaves along +X
    // by r + 0.5. Equal gaps go to the earlier axis.
    return ShapeContact{box.axis[axis] * sign, r + best};
}

// Separating axis test: two boxes are apart exactly when their projections are apart on a face
// normal of either box or on a cross product of one edge from each. One negative overlap therefore
// ends the test, and otherwise the axis with the least overlap gives the way out.
std::optional<ShapeContact> contactBoxBox(const BoxFrame& a, const BoxFrame& b) {
    const Vec3 d = b.center - a.center;
    float bestFace = kInfinity;
    Vec3 faceAxis(0, 1, 0);
    float bestEdge = kInfinity;
    Vec3 edgeAxis(0, 1, 0);
    // Overlap of the two boxes' projections on a unit axis; negative means separated.
    auto overlapOn = [&](const Vec3& axis) {
        float ra = 0.0f;
        float rb = 0.0f;
        for (int k = 0; k < 3; ++k) {
            ra += a.half[k] * std::abs(glm::dot(a.axis[k], axis));
            rb += b.half[k] * std::abs(glm::dot(b.axis[k], axis));
        }
        return ra + rb - std::abs(glm::dot(d, axis));
    };
    for (int i = 0; i < 3; ++i) {
        for (const Vec3& axis : {a.axis[i], b.axis[i]}) {
            const float o = overlapOn(axis);
            if (o < 0.0f) return std::nullopt;
            // The strict comparison keeps the first of equal axes, so a tie is settled by the
            // order of the loop.
            if (o < bestFace) {
                bestFace = o;
                faceAxis = axis;
            }
        }
    }
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const Vec3 cross = glm::cross(a.axis[i], b.axis[j]);
            const float len = glm::length(cross);
            // Near-parallel edges give no axis the face axes have not already tried.
            if (len < 1e-4f) continue;
            const Vec3 axis = cross / len;
            const float o = overlapOn(axis);
            if (o < 0.0f) return std::nullopt;
            if (o < bestEdge) {
                bestEdge = o;
                edgeAxis = axis;
            }
        }
    }
    // Face normals make steadier resting contacts, so an edge axis must be clearly shallower.
    const bool useEdge = bestEdge < bestFace * 0.95f - 1e-3f;
    Vec3 normal = useEdge ? edgeAxis : faceAxis;
    const float depth = useEdge ? bestEdge : bestFace;
    // An axis found by projection may point either way. Since d runs from a to b, the normal must
    // oppose it to move a out of b.
    if (glm::dot(normal, d) > 0.0f) normal = -normal;
    return ShapeContact{normal, depth};
}

std::optional<ShapeContact> contactCapsuleSphere(const Shape& capsule, const Vec3& c, float r) {
    const Vec3 p = closestPointOnSegment(capsule.segmentStart(), capsule.segmentEnd(), c);
    return contactSphereSphere(p, capsule.radius, c, r);
}

std::optional<ShapeContact> contactCapsuleCapsule(const Shape& a, const Shape& b) {
    Vec3 ca, cb;
    closestPointsOfSegments(a.segmentStart(), a.segmentEnd(), b.segmentStart(), b.segmentEnd(), ca, cb);
    return contactSphereSphere(ca, a.radius, cb, b.radius);
}

std::optional<ShapeContact> contactCapsuleBox(const Shape& capsule, const BoxFrame& box) {
    const Vec3 deepest = deepestSegmentPointInBox(capsule, box);
    // Core segment outside the box: the closest points give the exact way out.
    if (signedDistanceToBox(box, deepest) > 0.0f) return contactSphereBox(deepest, capsule.radius, box);
    // The segment crosses the box. The faces of the box swept along the segment have the
    // box's face normals and the crossings of its edges with the segment, and the shortest
    // way out of a convex solid leaves through a face; the radius then adds to every face.
    const Vec3 d = capsule.center - box.center;
    float best = kInfinity;
    Vec3 normal(0, 1, 0);
    // Adds the projected half-lengths of the box and the segment, then subtracts the distance
    // between their centres. There is no early exit for a separated axis, because the segment is
    // already known to meet the box. The normal is turned to point from the box to the capsule.
    auto tryAxis = [&](const Vec3& axis) {
        float reach = std::abs(glm::dot(capsule.halfSegment, axis));
        for (int k = 0; k < 3; ++k) reach += box.half[k] * std::abs(glm::dot(box.axis[k], axis));
        const float along = glm::dot(d, axis);
        const float overlap = reach - std::abs(along);
        if (overlap < best) {
            best = overlap;
            normal = along < 0.0f ? -axis : axis;
        }
    };
    const float segmentLength = glm::length(capsule.halfSegment);
    for (int k = 0; k < 3; ++k) {
        tryAxis(box.axis[k]);
        const Vec3 cross = glm::cross(box.axis[k], capsule.halfSegment);
        const float len = glm::length(cross);
        // The length of the cross product grows with the segment, so the limit scales with it and
        // judges the angle alone. A segment of zero length fails the test as 0 > 0, which leaves
        // just the face axes.
        if (len > 1e-4f * segmentLength) tryAxis(cross / len);
    }
    // Rounding can make best slightly negative when the segment barely touches the box; the depth
    // must not fall below the radius then.
    return ShapeContact{normal, std::max(best, 0.0f) + capsule.radius};
}

// Turns the contact of (b, a) into that of (a, b): the depth is the same, the way out is opposite,
// and an empty result stays empty.
std::optional<ShapeContact> flipped(std::optional<ShapeContact> c) {
    if (c) c->normal = -c->normal;
    return c;
}

// Entry distance of a ray into a sphere whose surface it starts on or outside of.
std::optional<ShapeRayHit> raycastSphereSurface(const Vec3& center, float radius, const Vec3& origin,
                                                const Vec3& dir) {
    const Vec3 m = origin - center;
    // With a unit dir, the hits solve t * t + 2 * b * t + c = 0. For a radius of 1 at the origin
    // and a ray from (-3,0,0) along +X, b = -3, c = 8 and disc = 1, so the entry is at t = 2.
    const float b = glm::dot(m, dir);
    const float c = glm::dot(m, m) - radius * radius;
    // The origin is outside and the ray points away from the centre, so both roots lie behind the
    // start.
    if (c > 0.0f && b > 0.0f) return std::nullopt;
    const float disc = b * b - c;
    if (disc < 0.0f) return std::nullopt;
    // The smaller root is the entry. An origin on the surface can give a tiny negative value
    // through rounding, which is raised to 0.
    const float t = std::max(-b - std::sqrt(disc), 0.0f);
    const Vec3 n = origin + dir * t - center;
    const float len = glm::length(n);
    return ShapeRayHit{t, anyUnitOr(n, len, -dir)};
}

std::optional<ShapeRayHit> raycastSphere(const Shape& s, const Vec3& origin, const Vec3& dir) {
    const Vec3 m = origin - s.center;
    // The strict comparison lets a ray that starts exactly on the surface go on to the surface
    // test.
    if (glm::dot(m, m) < s.radius * s.radius) return std::nullopt;
    return raycastSphereSurface(s.center, s.radius, origin, dir);
}

std::optional<ShapeRayHit> raycastBox(const Shape& s, const Vec3& origin, const Vec3& dir) {
    const BoxFrame f = frameOf(s);
    const Vec3 o = toLocal(f, origin);
    const Vec3 d(glm::dot(dir, f.axis[0]), glm::dot(dir, f.axis[1]), glm::dot(dir, f.axis[2]));
    if (std::abs(o.x) < f.half.x && std::abs(o.y) < f.half.y && std::abs(o.z) < f.half.z) return std::nullopt;
    // The box is the overlap of three slabs. The ray is inside it from the last slab entry to the
    // first slab exit, so it misses as soon as tEnter passes tExit.
    float tEnter = -kInfinity;
    float tExit = kInfinity;
    int enterAxis = -1;
    float enterSign = 0.0f;
    for (int i = 0; i < 3; ++i) {
        // The ray runs along this slab and never crosses its planes. It misses if it starts
        // outside the slab; otherwise the slab sets no limit, and skipping it avoids a division by
        // almost zero.
        if (std::abs(d[i]) < 1e-12f) {
            if (std::abs(o[i]) > f.half[i]) return std::nullopt;
            continue;
        }
        const float inv = 1.0f / d[i];
        float t1 = (-f.half[i] - o[i]) * inv;
        float t2 = (f.half[i] - o[i]) * inv;
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > tEnter) {
            tEnter = t1;
            enterAxis = i;
            // The entered face looks against the ray. From (-3,0,0) along +X into half extents of
            // 1, t1 = 2 and t2 = 4, so the hit is at distance 2 with the normal on -X.
            enterSign = d[i] > 0.0f ? -1.0f : 1.0f;
        }
        tExit = std::min(tExit, t2);
        if (tEnter > tExit) return std::nullopt;
    }
    // The ray left the last shared stretch before its start, so the box lies behind it.
    if (tExit < 0.0f) return std::nullopt;
    const Vec3 normal = enterAxis >= 0 ? f.axis[enterAxis] * enterSign : -dir;
    return ShapeRayHit{std::max(tEnter, 0.0f), normal};
}

std::optional<ShapeRayHit> raycastCapsule(const Shape& s, const Vec3& origin, const Vec3& dir) {
    const Vec3 a = s.segmentStart();
    const Vec3 b = s.segmentEnd();
    const Vec3 nearest = closestPointOnSegment(a, b, origin);
    if (sqrLength(origin - nearest) < s.radius * s.radius) return std::nullopt;
    // Whole spheres stand in for the rounded ends. Their inner halves lie within the capsule, so a
    // ray from outside cannot reach one of them before the capsule's own surface, and the nearest
    // hit is right.
    std::optional<ShapeRayHit> best = raycastSphereSurface(a, s.radius, origin, dir);
    auto consider = [&](const std::optional<ShapeRayHit>& hit) {
        if (hit && (!best || hit->distance < best->distance)) best = hit;
    };
    consider(raycastSphereSurface(b, s.radius, origin, dir));
    // The side wall: the ray against the infinite cylinder, kept where it lies between the caps.
    const Vec3 ba = b - a;
    const Vec3 oa = origin - a;
    const float baba = glm::dot(ba, ba);
    const float bard = glm::dot(ba, dir);
    const float baoa = glm::dot(ba, oa);
    // The quadratic is scaled by baba so that the axis needs no normalising. For a = (0,0,0), b =
    // (0,2,0), radius 1 and a ray from (-3,1,0) along +X, k2 = 4, k1 = -12 and k0 = 32, so h = 16
    // and t = (12 - 4) / 4 = 2.
    const float k2 = baba - bard * bard;
    // A ray along the axis would make k2 zero and the division below invalid; from outside it can
    // only enter through an end sphere, which is already tested. A segment of zero length has no
    // wall.
    if (baba > 0.0f && k2 > 1e-12f * baba) {
        const float k1 = baba * glm::dot(oa, dir) - baoa * bard;
        const float k0 = baba * glm::dot(oa, oa) - baoa * baoa - s.radius * s.radius * baba;
        const float h = k1 * k1 - k2 * k0;
        if (h >= 0.0f) {
            // Behind the origin means the wall is being left (or never met) on this side.
            const float t = (-k1 - std::sqrt(h)) / k2;
            // Position along the axis, also scaled by baba: 0 at a and baba at b. Outside that
            // range the infinite cylinder was hit beyond the wall.
            const float y = baoa + t * bard;
            if (t >= 0.0f && y >= 0.0f && y <= baba) {
                const Vec3 n = (oa + dir * t - ba * (y / baba));
                consider(ShapeRayHit{t, anyUnitOr(n, glm::length(n), -dir)});
            }
        }
    }
    return best;
}

}  // namespace

Shape Shape::sphere(const Vec3& center, float radius) {
    Shape s;
    s.kind = ShapeKind::Sphere;
    s.center = center;
    s.radius = radius;
    return s;
}

Shape Shape::box(const Vec3& center, const Vec3& halfExtents, const Quat& rotation) {
    Shape s;
    s.kind = ShapeKind::Box;
    s.center = center;
    s.halfExtents = halfExtents;
    const float len = glm::length(rotation);
    // A zero rotation is kept as it is rather than divided into NaN, and isValid then rejects it.
    s.rotation = len > 0.0f ? rotation / len : rotation;
    return s;
}

// Keeps the midpoint and half the segment, so moving a capsule changes just the centre and turning
// it changes just a vector.
Shape Shape::capsule(const Vec3& start, const Vec3& end, float radius) {
    Shape s;
    s.kind = ShapeKind::Capsule;
    s.center = (start + end) * 0.5f;
    s.halfSegment = (end - start) * 0.5f;
    s.radius = radius;
    return s;
}

bool Shape::isValid() const {
    if (!isFinite(center)) return false;
    switch (kind) {
        case ShapeKind::Sphere:
            return std::isfinite(radius) && radius >= 0.0f;
        case ShapeKind::Box: {
            const float len2 = glm::dot(rotation, rotation);
            return isFinite(halfExtents) && halfExtents.x >= 0.0f && halfExtents.y >= 0.0f &&
                   halfExtents.z >= 0.0f && std::isfinite(len2) && len2 > 0.0f;
        }
        case ShapeKind::Capsule:
            // A zero halfSegment is accepted: the capsule then acts as a sphere, and the segment
            // code handles that case.
            return std::isfinite(radius) && radius >= 0.0f && isFinite(halfSegment);
    }
    return false;
}

Aabb shapeAabb(const Shape& s) {
    switch (s.kind) {
        case ShapeKind::Sphere:
            return Aabb{s.center - Vec3(s.radius), s.center + Vec3(s.radius)};
        case ShapeKind::Box: {
            const glm::mat3 m = glm::mat3_cast(s.rotation);
            // Each world extent sums what the three turned axes add to it. A box with half extents
            // of 1 turned 45 degrees about Z reaches 0.707 + 0.707 = 1.414 along X and Y, and 1
            // along Z.
            const Vec3 e = glm::abs(m[0]) * s.halfExtents.x + glm::abs(m[1]) * s.halfExtents.y +
                           glm::abs(m[2]) * s.halfExtents.z;
            return Aabb{s.center - e, s.center + e};
        }
        case ShapeKind::Capsule: {
            // The absolute value is needed because halfSegment may point along negative axes,
            // which would shrink the bounds or swap min and max.
            const Vec3 e = glm::abs(s.halfSegment) + Vec3(s.radius);
            return Aabb{s.center - e, s.center + e};
        }
    }
    return Aabb{s.center, s.center};
}

bool overlapSphereSphere(const Shape& a, const Shape& b) {
    const Vec3 d = a.center - b.center;
    const float r = a.radius + b.radius;
    // Comparing squares avoids the square root, and the equality counts touching spheres, as
    // contactSphereSphere does.
    return glm::dot(d, d) <= r * r;
}

bool overlapSphereBox(const Shape& sphere, const Shape& box) {
    const BoxFrame f = frameOf(box);
    const Vec3 local = toLocal(f, sphere.center);
    const Vec3 diff = local - glm::clamp(local, -f.half, f.half);
    return glm::dot(diff, diff) <= sphere.radius * sphere.radius;
}

bool overlapBoxBox(const Shape& a, const Shape& b) {
    return contactBoxBox(frameOf(a), frameOf(b)).has_value();
}

bool shapesOverlap(const Shape& a, const Shape& b) {
    // Pairs of spheres and boxes with a sphere in them need no normal or depth, so they take the
    // direct tests. Other pairs build a contact and keep only whether there is one.
    if (a.kind == ShapeKind::Sphere && b.kind == ShapeKind::Sphere) return overlapSphereSphere(a, b);
    if (a.kind == ShapeKind::Sphere && b.kind == ShapeKind::Box) return overlapSphereBox(a, b);
    if (a.kind == ShapeKind::Box && b.kind == ShapeKind::Sphere) return overlapSphereBox(b, a);
    return shapeContact(a, b).has_value();
}

std::optional<ShapeRayHit> raycastShape(const Shape& shape, const Vec3& origin, const Vec3& direction,
                                        float maxDistance) {
    std::optional<ShapeRayHit> hit;
    switch (shape.kind) {
        case ShapeKind::Sphere:
            hit = raycastSphere(shape, origin, direction);
            break;
        case ShapeKind::Box:
            hit = raycastBox(shape, origin, direction);
            break;
        case ShapeKind::Capsule:
            hit = raycastCapsule(shape, origin, direction);
            break;
    }
    // The limit is applied after the nearest entry is known; a hit at exactly maxDistance still
    // counts.
    if (hit && hit->distance > maxDistance) return std::nullopt;
    return hit;
}

std::optional<ShapeContact> shapeContact(const Shape& a, const Shape& b) {
    // Mixed pairs have one routine each, written for one order. The opposite order swaps the
    // arguments and flips the normal, so the result still tells how a must move.
    switch (a.kind) {
        case ShapeKind::Sphere:
            switch (b.kind) {
                case ShapeKind::Sphere:
                    return contactSphereSphere(a.center, a.radius, b.center, b.radius);
                case ShapeKind::Box:
                    return contactSphereBox(a.center, a.radius, frameOf(b));
                case ShapeKind::Capsule:
                    return flipped(contactCapsuleSphere(b, a.center, a.radius));
            }
            break;
        case ShapeKind::Box:
            switch (b.kind) {
                case ShapeKind::Sphere:
                    return flipped(contactSphereBox(b.center, b.radius, frameOf(a)));
                case ShapeKind::Box:
                    return contactBoxBox(frameOf(a), frameOf(b));
                case ShapeKind::Capsule:
                    return flipped(contactCapsuleBox(b, frameOf(a)));
            }
            break;
        case ShapeKind::Capsule:
            switch (b.kind) {
                case ShapeKind::Sphere:
                    return contactCapsuleSphere(a, b.center, b.radius);
                case ShapeKind::Box:
                    return contactCapsuleBox(a, frameOf(b));
                case ShapeKind::Capsule:
                    return contactCapsuleCapsule(a, b);
            }
            break;
    }
    return std::nullopt;
}

Shape moveShapeWithBody(const Shape& shape, const Vec3& fromPosition, const Quat& fromRotation,
                        const Vec3& toPosition, const Quat& toRotation) {
    // Undoes the old rotation, then applies the new one, which gives the turn in world space that
    // the shape must follow.
    const Quat delta = glm::normalize(toRotation * glm::inverse(fromRotation));
    Shape moved = shape;
    // The centre swings around the body's position. For a body that goes from (0,0,0) to (5,0,0)
    // while turning 90 degrees about Z, a centre at (1,0,0) ends at (5,1,0).
    moved.center = toPosition + delta * (shape.center - fromPosition);
    // Normalising again keeps rounding from building up when a shape is moved repeatedly, since
    // frameOf expects a unit rotation.
    if (shape.kind == ShapeKind::Box) moved.rotation = glm::normalize(delta * shape.rotation);
    if (shape.kind == ShapeKind::Capsule) moved.halfSegment = delta * shape.halfSegment;
    return moved;
}

float shapeThickness(const Shape& shape) {
    if (shape.kind == ShapeKind::Box) {
        // The extents are already halves, so the smallest is the answer: (2, 0.1, 2) gives 0.1.
        // For the other kinds the radius is half the thinnest dimension.
        return std::min(shape.halfExtents.x, std::min(shape.halfExtents.y, shape.halfExtents.z));
    }
    return shape.radius;
}
