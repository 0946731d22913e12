/*
 * Looks the property id up once per activation, so that each tick passes the number and needs no
 * search by name.
 */
#include "framework/helpers/world_curver.h"

#include "platform/core/scene.h"
#include "platform/render/shader_globals.h"

namespace VelmoEngine::Scripts::Helpers {

void WorldCurver::onActivate() {
    _curveStrengthId = scene().service<ShaderGlobals>().propertyId("_CurveStrength");
}

void WorldCurver::tick() {
    scene().service<ShaderGlobals>().setFloat(_curveStrengthId, CurveStrength);
}

}  // namespace VelmoEngine::Scripts::Helpers
