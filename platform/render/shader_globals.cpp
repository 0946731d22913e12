/*
 * Keeps float properties in a list that only grows, so an identifier, the entry's index plus one,
 * stays good and finds its value without a search.
 */
#include "platform/render/shader_globals.h"

#include <string>

#include "platform/core/log.h"

ShaderGlobals::ShaderGlobals(Scene& /*scene*/) {}

int ShaderGlobals::propertyId(std::string_view name) {
    // A handful of names per scene: a linear search beats a map here.
    for (size_t i = 0; i < _floats.size(); ++i)
        if (_floats[i].name == name) return static_cast<int>(i) + 1;
    // The first name lands at index 0 and gets 1, the size after the push. It starts with set
    // false: asking for an identifier doesn't count as setting a value.
    _floats.push_back(FloatProperty{std::string(name), 0, false});
    return static_cast<int>(_floats.size());
}

void ShaderGlobals::setFloat(int id, float value) {
    if (!valid(id)) {
        Log::error("ShaderGlobals: no shader property has the identifier " + std::to_string(id));
        return;
    }
    FloatProperty& property = _floats[static_cast<size_t>(id - 1)];
    property.value = value;
    property.set = true;
}

float ShaderGlobals::getFloat(int id) const {
    if (!valid(id)) return 0;
    return _floats[static_cast<size_t>(id - 1)].value;
}

bool ShaderGlobals::isSet(int id) const {
    return valid(id) && _floats[static_cast<size_t>(id - 1)].set;
}
