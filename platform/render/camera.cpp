/*
 * Turns a camera's pose, field of view, clip planes and viewport into matrices, and converts
 * between world points and pixels. The setters log and ignore bad values, keeping the previous
 * ones. Camera space looks along +z, which viewMatrix flips to the -z that projectionMatrix
 * expects, while the two point conversions work in camera space directly.
 */
#include "platform/render/camera.h"

#include <cmath>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/log.h"
#include "platform/math/deterministic_math.h"

void Camera::setFieldOfView(float degrees) {
    // Written as a negated range so that NaN, which fails every comparison, is rejected too.
    if (!(degrees > 0.0f && degrees < 180.0f)) {
        Log::error("Camera: field of view " + std::to_string(degrees) + " is outside (0, 180) degrees");
        return;
    }
    _fieldOfView = degrees;
}

void Camera::setClipPlanes(float nearClip, float farClip) {
    if (!(nearClip > 0.0f && farClip > nearClip)) {
        Log::error("Camera: clip planes " + std::to_string(nearClip) + ", " + std::to_string(farClip) +
                   " must satisfy 0 < near < far");
        return;
    }
    _near = nearClip;
    _far = farClip;
}

void Camera::setViewportSize(int width, int height) {
    if (width <= 0 || height <= 0) {
        Log::error("Camera: viewport " + std::to_string(width) + "x" + std::to_string(height) +
                   " must be at least one pixel each way");
        return;
    }
    _width = width;
    _height = height;
}

float Camera::tanHalfFov() const {
    return dmath::tan(glm::radians(_fieldOfView) * 0.5f);
}

glm::mat4 Camera::viewMatrix() const {
    const glm::mat4 cameraToWorld = glm::translate(glm::mat4(1.0f), _position) * glm::mat4_cast(_rotation);
    // The flip applies after the inverse: a point 5 ahead, at local z 5, ends at -5.
    return glm::scale(glm::mat4(1.0f), Vec3(1, 1, -1)) * glm::inverse(cameraToWorld);
}

glm::mat4 Camera::projectionMatrix() const {
    // glm::perspective's layout (right-handed, depth -1..1), with our tan.
    const float tanHalf = tanHalfFov();
    glm::mat4 m(0.0f);
    m[0][0] = 1.0f / (aspect() * tanHalf);
    m[1][1] = 1.0f / tanHalf;
    // Together with m[3][2] this maps near to -1 and far to 1. For planes 1 and 3 the terms are -2
    // and -3, so z = -3 gives 3, divided by w = 3.
    m[2][2] = -(_far + _near) / (_far - _near);
    m[2][3] = -1.0f;
    m[3][2] = -(2.0f * _far * _near) / (_far - _near);
    return m;
}

Vec3 Camera::worldToScreenPoint(const Vec3& world) const {
    const Vec3 local = glm::inverse(_rotation) * (world - _position);
    // A point in the camera's own plane projects to infinity; a tiny divisor keeps it finite.
    constexpr float kMinDepth = 1e-6f;
    float divisor = local.z;
    // copysign keeps the side of the plane the point was on.
    if (std::abs(divisor) < kMinDepth) divisor = std::copysign(kMinDepth, divisor);
    const float halfHeight = tanHalfFov() * divisor;
    const float ndcX = local.x / (halfHeight * aspect());
    const float ndcY = local.y / halfHeight;
    // The z returned is the unclamped depth along the view axis, negative behind the camera.
    return Vec3((ndcX + 1.0f) * 0.5f * static_cast<float>(_width),
                (ndcY + 1.0f) * 0.5f * static_cast<float>(_height), local.z);
}

Ray Camera::screenPointToRay(const Vec3& screen) const {
    const float ndcX = screen.x / static_cast<float>(_width) * 2.0f - 1.0f;
    const float ndcY = screen.y / static_cast<float>(_height) * 2.0f - 1.0f;
    const float t = tanHalfFov();
    const Vec3 local(ndcX * t * aspect(), ndcY * t, 1.0f);
    const Vec3 direction = glm::normalize(_rotation * local);
    // local has z = 1, so scaling it by _near starts the ray on the near plane; the normalized
    // direction would fall short away from the centre.
    return Ray{_position + _rotation * (local * _near), direction};
}
