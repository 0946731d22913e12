#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/scene_service.h"

class Scene;

// The global shader values of one scene (like "_CurveStrength"), set by components and read by
// the renderer. A property name gets its identifier the first time it is asked for and keeps it
// for the life of the scene; identifiers start at 1, so 0 never names a property.
class ShaderGlobals : public SceneService {
public:
    struct FloatProperty {
        std::string name;
        float value = 0;
        bool set = false;
    };

    explicit ShaderGlobals(Scene& scene);

    int propertyId(std::string_view name);
    // An identifier that was never handed out is reported and ignored.
    void setFloat(int id, float value);
    // 0 for a property that was never set (and for unknown identifiers).
    float getFloat(int id) const;
    bool isSet(int id) const;

    // Every property in identifier order (entry i has identifier i + 1), for the renderer.
    const std::vector<FloatProperty>& floats() const { return _floats; }

private:
    bool valid(int id) const { return id >= 1 && id <= static_cast<int>(_floats.size()); }

    std::vector<FloatProperty> _floats;
};
