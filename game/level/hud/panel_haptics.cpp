/*
 * Asks the device for one long pulse at each activation.
 */
#include "game/level/hud/panel_haptics.h"

#include "platform/core/scene.h"

void PanelHaptics::onActivate() {
    scene().service<HapticsService>().pulse(HapticPulse::Long);
}
