#pragma once
#include <glm/mat4x4.hpp>

#include "platform/math/math_types.h"
#include "platform/math/ray.h"

// The real camera: the pose and lens the scene is drawn with. The camera rig writes the pose
// and the field of view every frame; the front end sets the viewport to the size of what it
// draws into. The renderer and the UI read it.
//
// Screen points are in pixels from the bottom-left corner of the viewport. The camera looks
// along its forward axis (rotation * (0, 0, 1)); view space follows the GL habit of looking
// down -z, so the view matrix mirrors z (a renderer keeps that in mind for its winding order).
class Camera {
public:
    const Vec3& position() const { return _position; }
    void setPosition(const Vec3& p) { _position = p; }
    const Quat& rotation() const { return _rotation; }
    void setRotation(const Quat& q) { _rotation = glm::normalize(q); }
    void setPose(const Vec3& p, const Quat& q) {
        setPosition(p);
        setRotation(q);
    }
    Vec3 forward() const { return forwardOf(_rotation); }
    Vec3 right() const { return rightOf(_rotation); }
    Vec3 up() const { return upOf(_rotation); }

    // Vertical field of view in degrees, in (0, 180).
    float fieldOfView() const { return _fieldOfView; }
    void setFieldOfView(float degrees);
    float nearClip() const { return _near; }
    float farClip() const { return _far; }
    // 0 < near < far.
    void setClipPlanes(float nearClip, float farClip);

    int pixelWidth() const { return _width; }
    int pixelHeight() const { return _height; }
    void setViewportSize(int width, int height);
    float aspect() const { return static_cast<float>(_width) / static_cast<float>(_height); }

    // World to view space (GL: the camera looks down -z).
    glm::mat4 viewMatrix() const;
    // GL perspective projection, clip depth -1..1.
    glm::mat4 projectionMatrix() const;
    glm::mat4 viewProjectionMatrix() const { return projectionMatrix() * viewMatrix(); }

    // x, y in pixels from the bottom-left; z is the depth along the forward axis in world units,
    // negative behind the camera (whose x, y then come out mirrored, as a projection does).
    Vec3 worldToScreenPoint(const Vec3& world) const;
    // The ray from the near plane through the screen point (its z is ignored).
    Ray screenPointToRay(const Vec3& screen) const;

private:
    float tanHalfFov() const;

    Vec3 _position{0, 0, 0};
    Quat _rotation{1, 0, 0, 0};
    float _fieldOfView = 60.0f;
    float _near = 0.3f;
    float _far = 1000.0f;
    // Phones are held upright: the default is a portrait full-HD screen.
    int _width = 1080;
    int _height = 1920;
};
