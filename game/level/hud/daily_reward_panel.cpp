/*
 * Shows either the countdown or the claim control, never both, by asking the reward manager again
 * at each tick. One test, Due, decides both what is shown and whether a claim pays. A claim adds
 * the coins, restarts the interval and then redraws, so the display changes within the same press.
 */
#include "game/level/hud/daily_reward_panel.h"

#include <cstdio>

#include "framework/managers/daily_reward_manager.h"
#include "framework/managers/data_manager.h"
#include "game/level/hud/score_manager.h"
#include "platform/core/reference_visitor.h"
#include "platform/core/scene_node.h"
#include "platform/ui/button.h"
#include "platform/ui/text_label.h"

using VelmoEngine::Scripts::Managers::DailyRewardManager;

void DailyRewardPanel::visitReferences(ReferenceVisitor& v) {
    Component::visitReferences(v);
    v(_rewards);
    v(_data);
    v(_timeLeft);
    v(_claim);
    v(_score);
}

bool DailyRewardPanel::Due() const {
    if (!_rewards) return false;
    // Without a stored time (none yet, or a damaged one) the manager keeps the reward one
    // interval away for ever; the claim stores a sound one.
    if (!_rewards->HasStoredTime()) return true;
    return _rewards->CanRewardNow();
}

bool DailyRewardPanel::Claim() {
    // Due is false without a reward manager, so both managers can be used below this line.
    if (!_data || !Due()) return false;
    _data->AddCoins(_rewards->GetDefaultReward(), true);
    _rewards->ResetNextRewardTime();
    if (_score) _score->RefreshText();
    Refresh();
    return true;
}

std::string DailyRewardPanel::TimeLeftText() const {
    if (!_rewards) return {};
    const int64_t ticks = _rewards->TimeUntilReward().count();
    const int64_t perSecond = WallTime::kTicksPerSecond;
    // Adding one tick less than a second before dividing rounds up: a single tick left gives 1,
    // exactly two seconds stay 2, and a time already past gives 0.
    const int64_t seconds = ticks <= 0 ? 0 : (ticks + perSecond - 1) / perSecond;
    char text[48];
    // 3725 seconds print as 1:02:05. Hours are not wrapped into days, so 90000 seconds print as
    // 25:00:00.
    std::snprintf(text, sizeof text, "NEXT REWARD %lld:%02d:%02d", static_cast<long long>(seconds / 3600),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    return text;
}

void DailyRewardPanel::Refresh() {
    const bool due = Due();
    if (_claim) _claim->node().setActive(due);
    if (!_timeLeft) return;
    _timeLeft->node().setActive(!due);
    if (!due) _timeLeft->setText(TimeLeftText());
}

void DailyRewardPanel::SetParts(VelmoEngine::Scripts::Managers::DailyRewardManager* rewards,
                                VelmoEngine::Scripts::Managers::DataManager* data, TextLabel* timeLeft,
                                Button* claim, ScoreManager* score) {
    _rewards = rewards;
    _data = data;
    _timeLeft = timeLeft;
    _claim = claim;
    _score = score;
}
