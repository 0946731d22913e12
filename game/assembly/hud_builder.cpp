#include "game/assembly/hud_builder.h"

#include <string>
#include <vector>

#include "game/assembly/field.h"
#include "game/level/flow/finish.h"
#include "game/level/flow/level_manager.h"
#include "game/level/flow/progress.h"
#include "game/level/hud/click_sound.h"
#include "game/level/hud/delivery_feedback.h"
#include "game/level/hud/level_hints.h"
#include "game/level/hud/lose_reason.h"
#include "game/level/hud/panel_haptics.h"
#include "game/level/hud/pause_panel.h"
#include "game/level/hud/timer_pulse.h"
#include "platform/core/scene.h"
#include "platform/render/particle_effect.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_image.h"

namespace {
// Walks depth first, the node itself before its children, and appends to what out already holds.
// It does not test whether a node is active, so hidden panels need no special care.
void collect(SceneNode& node, std::vector<Button*>& out) {
    if (auto* b = node.getComponent<Button>()) out.push_back(b);
    for (SceneNode* child : node.children()) collect(*child, out);
}

class Hud {
public:
    Hud(Scene& scene, Field& field, const HudParts& parts) : _scene(scene), _field(field), _parts(parts) {}

    void build() {
        deliveries();
        timer();
        hints();
        loseReason();
        haptics();
        pause();
        clicks();
    }

private:
    RectTransform& rect(SceneNode& n, Vec2 size, Vec2 anchor, Vec2 position = Vec2(0, 0)) {
        auto& r = n.addComponent<RectTransform>();
        r.anchorMin = anchor;
        r.anchorMax = anchor;
        r.sizeDelta = size;
        r.setAnchoredPosition(position);
        return r;
    }
    RectTransform& stretch(SceneNode& n) {
        auto& r = n.addComponent<RectTransform>();
        r.anchorMin = Vec2(0, 0);
        r.anchorMax = Vec2(1, 1);
        r.sizeDelta = Vec2(0, 0);
        return r;
    }
    TextLabel& label(SceneNode& parent, const std::string& name, const std::string& text, Vec2 anchor,
                     Vec2 position, float size) {
        SceneNode& n = _scene.createNode(name, &parent);
        rect(n, Vec2(1000, size * 1.5f), anchor, position);
        auto& t = n.addComponent<TextLabel>();
        t.setText(text);
        t.fontSize = size;
        return t;
    }
    Button& button(SceneNode& parent, const std::string& name, Vec2 size, Vec2 position,
                   const std::string& caption) {
        SceneNode& n = _scene.createNode(name, &parent);
        rect(n, size, Vec2(0.5f, 0.5f), position);
        n.addComponent<UiImage>().color = ColorRGBA(1, 1, 1, 0.85f);
        auto& b = n.addComponent<Button>();
        label(n, name + "Text", caption, Vec2(0.5f, 0.5f), Vec2(0, 0), 56);
        return b;
    }
    // A switch: a grey face, under its caption, while it is off; the caption says ON or OFF.
    Button& switchButton(SceneNode& parent, const std::string& name, Vec2 position,
                         const std::string& caption, SceneNode*& off, TextLabel*& text) {
        SceneNode& n = _scene.createNode(name, &parent);
        const Vec2 size(560, 150);
        rect(n, size, Vec2(0.5f, 0.5f), position);
        n.addComponent<UiImage>().color = ColorRGBA(1, 1, 1, 0.85f);
        auto& b = n.addComponent<Button>();
        off = &_scene.createNode(name + "Off", &n);
        rect(*off, size, Vec2(0.5f, 0.5f));
        auto& cover = off->addComponent<UiImage>();
        cover.sprite = "card";
        cover.color = ColorRGBA(0.42f, 0.42f, 0.42f, 1.0f);
        cover.raycastTarget = false;
        off->setActive(false);
        text = &label(n, name + "Text", caption, Vec2(0.5f, 0.5f), Vec2(0, 0), 56);
        return b;
    }

    void deliveries();
    void timer();
    void hints();
    void loseReason();
    void haptics();
    void pause();
    void clicks();

    Scene& _scene;
    Field& _field;
    const HudParts& _parts;
};

void Hud::deliveries() {
    auto& feedback = _parts.screen->addComponent<DeliveryFeedback>();
    feedback.SetProgressBar(_parts.bar);
    for (Finish* pen : _field.pens) {
        // An empty pen entry, or a pen without a progress zone, gets no burst and is not added to
        // the feedback.
        Progress* zone = pen ? pen->ProgressZone() : nullptr;
        if (!zone) continue;
        SceneNode& n = _scene.createNode("DeliveryBurst", &zone->node());
        n.setLocalPosition(Vec3(0, 0.3f, 0));
        auto& burst = n.addComponent<ParticleEffect>();
        burst.look = "burst";
        n.setActive(false);
        feedback.AddPen(pen, &burst);
    }
    // The reference is to the component on the screen node, not to a local variable, so it stays
    // valid after this function returns, for as long as the component exists.
    _field.levelManager->SheepCounted = [&feedback](Finish& pen) { feedback.OnSheepCounted(pen); };
    _field.deliveryFeedback = &feedback;
}

void Hud::timer() {
    _parts.playPanel->addComponent<TimerPulse>().SetParts(_parts.timer, _parts.timerText);
}

void Hud::hints() {
    // The hand sweeps over where a thumb first lands, the joystick's usual place.
    SceneNode& hand = _scene.createNode("DragHint", _parts.playPanel);
    auto& handRect = rect(hand, Vec2(150, 150), Vec2(0.5f, 0.25f), Vec2(0, -40));
    auto& handImage = hand.addComponent<UiImage>();
    handImage.sprite = "hand";
    // The picture lies over the area where the thumb lands, so it must let touches through.
    handImage.raycastTarget = false;
    TextLabel& line = label(*_parts.playPanel, "PushHint", "", Vec2(0.5f, 1), Vec2(0, -330), 60);
    auto& hints = _parts.playPanel->addComponent<LevelHints>();
    // The component sits on the play panel, so hiding the hand and the line below does not switch
    // it off as well.
    hints.SetParts(&handRect, &line, _parts.joystick);
    hand.setActive(false);
    line.node().setActive(false);
    _field.hints = &hints;
}

void Hud::loseReason() {
    // Starts empty; LoseReason receives the label together with the timer.
    TextLabel& reason = label(*_parts.losePanel, "Reason", "", Vec2(0.5f, 0.5f), Vec2(0, 220), 70);
    auto& lose = _parts.losePanel->addComponent<LoseReason>();
    lose.SetParts(&reason, _parts.timer);
    _field.loseReason = &lose;
}

void Hud::haptics() {
    _parts.winPanel->addComponent<PanelHaptics>();
    _parts.losePanel->addComponent<PanelHaptics>();
}

void Hud::pause() {
    SceneNode& layer = _scene.createNode("Pause", _parts.screen);
    stretch(layer);
    auto& pausePanel = layer.addComponent<PausePanel>();
    SceneNode& panel = _scene.createNode("PausePanel", &layer);
    stretch(panel);
    // The dim cover takes every press that misses the panel's controls.
    panel.addComponent<UiImage>().color = ColorRGBA(0, 0, 0, 0.55f);
    label(panel, "Paused", "PAUSED", Vec2(0.5f, 0.5f), Vec2(0, 520), 110);
    SceneNode* off[3];
    TextLabel* captions[3];
    Button& music = switchButton(panel, "PauseMusic", Vec2(0, 250), "MUSIC", off[0], captions[0]);
    Button& sound = switchButton(panel, "PauseSound", Vec2(0, 50), "SOUND", off[1], captions[1]);
    Button& vibration =
        switchButton(panel, "PauseVibration", Vec2(0, -150), "VIBRATION", off[2], captions[2]);
    Button& resume = button(panel, "PauseResume", Vec2(560, 170), Vec2(0, -420), "RESUME");
    music.onClick = [&pausePanel] { pausePanel.ToggleMusic(); };
    sound.onClick = [&pausePanel] { pausePanel.ToggleSound(); };
    vibration.onClick = [&pausePanel] { pausePanel.ToggleHaptics(); };
    resume.onClick = [&pausePanel] { pausePanel.Resume(); };
    pausePanel.SetParts(&panel, off[0], off[1], off[2]);
    pausePanel.SetCaptions(captions[0], captions[1], captions[2]);
    panel.setActive(false);

    // Top left of the play screen: the coin counter holds the top right, the timer the middle.
    SceneNode& control = _scene.createNode("PauseButton", _parts.playPanel);
    rect(control, Vec2(120, 120), Vec2(0, 1), Vec2(100, -100));
    control.addComponent<UiImage>().sprite = "pause";
    Button& pauseButton = control.addComponent<Button>();
    pauseButton.onClick = [&pausePanel] { pausePanel.Open(); };
    _field.pausePanel = &pausePanel;
    _field.pauseButton = &pauseButton;
}

void Hud::clicks() {
    // Climbs from the safe area to the nearest canvas, so that buttons outside the safe area are
    // found too. Without a canvas no control gets a click.
    SceneNode* canvas = _parts.screen;
    while (canvas && !canvas->getComponent<Canvas>()) canvas = canvas->parent();
    if (!canvas) return;
    auto& click = canvas->addComponent<ClickSound>();
    // Without a clip the component is still added and the buttons still joined to it; only its
    // Clips stay as they were.
    if (_parts.click) click.Click.Clips = {_parts.click};
    std::vector<Button*> buttons;
    // The list is complete before the first AddTo, so the walk never runs over nodes while they
    // are being changed.
    collect(*canvas, buttons);
    for (Button* b : buttons) click.AddTo(*b);
}
}  // namespace

void HudBuilder::build(Scene& scene, Field& field, const HudParts& parts) {
    // All or nothing: if one of these is missing, no feedback is added. The timer, its text, the
    // bar and the joystick are not tested but passed on as they are.
    if (!parts.screen || !parts.playPanel || !parts.winPanel || !parts.losePanel || !field.levelManager)
        return;
    Hud(scene, field, parts).build();
}
