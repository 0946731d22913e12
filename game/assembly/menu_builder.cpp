/*
 * Creates the character and reward services, then two menu controls that work on them. The
 * services come first because the controls take pointers to them and the claim caption reads the
 * reward's size. A press goes from the button to the component beside or above it, which holds the
 * service and the label. At the end the parts are stored in Field for other code.
 */
#include "game/assembly/menu_builder.h"

#include <string>

#include "framework/characters/character.h"
#include "framework/managers/character_manager.h"
#include "framework/managers/daily_reward_manager.h"
#include "game/assembly/field.h"
#include "game/level/hud/character_shop.h"
#include "game/level/hud/daily_reward_panel.h"
#include "platform/core/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_image.h"

using VelmoEngine::Scripts::Characters::Character;
using VelmoEngine::Scripts::Managers::CharacterManager;
using VelmoEngine::Scripts::Managers::DailyRewardManager;

namespace {
// Both controls sit on the bottom edge of the safe area, side by side, in canvas units.
constexpr float kWidth = 500;
constexpr float kHeight = 120;
constexpr float kFromBottom = 100;
// Distance of each control's centre from the middle. With a width of 500 the inner edges lie at 15
// on either side, which leaves a gap of 30 in a row 1030 wide.
constexpr float kFromMiddle = 265;
constexpr float kFontSize = 44;

// Anchors to the middle of the parent's bottom edge, so x is negative for the left control and
// positive for the right.
RectTransform& bottomRect(SceneNode& n, float x) {
    auto& r = n.addComponent<RectTransform>();
    r.anchorMin = Vec2(0.5f, 0);
    r.anchorMax = Vec2(0.5f, 0);
    r.sizeDelta = Vec2(kWidth, kHeight);
    r.setAnchoredPosition(Vec2(x, kFromBottom));
    return r;
}

TextLabel& caption(Scene& scene, SceneNode& parent, const std::string& name, const std::string& text,
                   float fontSize = kFontSize) {
    SceneNode& n = scene.createNode(name, &parent);
    auto& r = n.addComponent<RectTransform>();
    // Slightly narrower than a control, 470 of 500 units, so the text keeps clear of its edges.
    // The anchors stay at their defaults.
    r.sizeDelta = Vec2(kWidth * 0.94f, fontSize * 1.5f);
    auto& t = n.addComponent<TextLabel>();
    t.setText(text);
    t.fontSize = fontSize;
    return t;
}

Button& control(Scene& scene, SceneNode& parent, const std::string& name, float x, ColorRGBA face) {
    SceneNode& n = scene.createNode(name, &parent);
    bottomRect(n, x);
    n.addComponent<UiImage>().color = face;
    return n.addComponent<Button>();
}

// The name serves twice, as the node's name and as the CharacterName. The caller must put the
// result into the manager's list.
Character& character(Scene& scene, SceneNode& parent, const std::string& name, int order, int price,
                     ColorRGBA color) {
    auto& c = scene.createNode(name, &parent).addComponent<Character>();
    c.CharacterSequenceNumber = order;
    c.CharacterName = name;
    c.Price = price;
    c.CharColor = color;
    return c;
}
}  // namespace

void MenuBuilder::build(Scene& scene, Field& field, SceneNode& managers, SceneNode& menuPanel) {
    auto& characters = scene.createNode("CharacterManager", &managers).addComponent<CharacterManager>();
    Character& dog = character(scene, characters.node(), "DOG", 0, 0, ColorRGBA(0.55f, 0.38f, 0.22f, 1));
    Character& shepherd =
        character(scene, characters.node(), "SHEPHERD", 1, kShepherdPrice, ColorRGBA(0.3f, 0.45f, 0.75f, 1));
    // The order here matches the sequence numbers given above, 0 for the dog and 1 for the
    // shepherd; keep the two in step.
    characters.Characters = {&dog, &shepherd};
    auto& rewards = scene.createNode("DailyRewardManager", &managers).addComponent<DailyRewardManager>();

    // Made after the start control, so they lie over it and take their own presses.
    Button& shopButton =
        control(scene, menuPanel, "CharacterButton", -kFromMiddle, ColorRGBA(0.25f, 0.45f, 0.8f, 1));
    // Left empty here; the shop receives the label through SetParts.
    TextLabel& shopText = caption(scene, shopButton.node(), "CharacterText", "");
    auto& shop = shopButton.node().addComponent<CharacterShop>();
    // The player and score manager are read from Field at this point, so they must be set before
    // the menu is built.
    shop.SetParts(&characters, &shepherd, field.player, &shopText, field.scoreManager);
    shopButton.onClick = [&shop] { shop.Press(); };

    // The slot is a plain node that holds both the remaining time and the claim button, one over
    // the other; the panel is given both.
    SceneNode& rewardNode = scene.createNode("DailyReward", &menuPanel);
    bottomRect(rewardNode, kFromMiddle);
    TextLabel& timeLeft = caption(scene, rewardNode, "RewardTimeLeft", "", kFontSize - 4);
    // control() anchors to the bottom edge of its parent, here the slot itself, and 100 units up
    // from there. The next lines undo that.
    Button& claim = control(scene, rewardNode, "ClaimReward", 0, ColorRGBA(0.92f, 0.7f, 0.15f, 1));
    // The claim control fills the reward's slot.
    claim.node().getComponent<RectTransform>()->anchorMin = Vec2(0.5f, 0.5f);
    claim.node().getComponent<RectTransform>()->anchorMax = Vec2(0.5f, 0.5f);
    // Without this the button would keep its offset and stand 100 units above the slot's middle.
    // At zero, being of the same size, it covers the slot exactly.
    claim.node().getComponent<RectTransform>()->setAnchoredPosition(Vec2(0, 0));
    // The amount is read once, now; a default reward of 50 would give "CLAIM 50 COINS", and a
    // later change would not show.
    caption(scene, claim.node(), "ClaimText",
            "CLAIM " + std::to_string(rewards.GetDefaultReward()) + " COINS");
    auto& panel = rewardNode.addComponent<DailyRewardPanel>();
    panel.SetParts(&rewards, field.dataManager, &timeLeft, &claim, field.scoreManager);
    claim.onClick = [&panel] { panel.Claim(); };

    field.characterManager = &characters;
    field.characterShop = &shop;
    field.dailyReward = &panel;
}
