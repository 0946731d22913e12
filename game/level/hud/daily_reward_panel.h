#pragma once
#include <string>

#include "platform/core/component.h"
#include "platform/core/ref.h"

class Button;
class ScoreManager;
class TextLabel;
namespace VelmoEngine::Scripts::Managers {
class DailyRewardManager;
class DataManager;
}  // namespace VelmoEngine::Scripts::Managers

// The menu's periodic reward: the time left to the next one while it is not due, a claim
// control while it is. Claiming adds the fixed reward to the saved coins, writes the save file
// and starts the next interval from the scene's wall clock. A player who never claimed has
// nothing stored: the first reward is due at once, and so it is when the stored time is damaged.
class DailyRewardPanel : public Component {
public:
    COMPONENT_CLONE(DailyRewardPanel)

    void SetParts(VelmoEngine::Scripts::Managers::DailyRewardManager* rewards,
                  VelmoEngine::Scripts::Managers::DataManager* data, TextLabel* timeLeft, Button* claim,
                  ScoreManager* score);

    void onActivate() override { Refresh(); }
    void tick() override { Refresh(); }
    void visitReferences(ReferenceVisitor& v) override;

    bool Due() const;
    // Bound to the claim control; false, with nothing added, while the reward is not due.
    bool Claim();
    // "NEXT REWARD H:MM:SS", rounded up to the second.
    std::string TimeLeftText() const;

private:
    void Refresh();

    Ref<VelmoEngine::Scripts::Managers::DailyRewardManager> _rewards;
    Ref<VelmoEngine::Scripts::Managers::DataManager> _data;
    Ref<TextLabel> _timeLeft;
    Ref<Button> _claim;
    Ref<ScoreManager> _score;
};
