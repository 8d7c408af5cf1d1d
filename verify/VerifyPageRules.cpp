// "规格…": the requirement set the verification checks besides decoding and the size limit.
#include "verify/VerifyPage.h"

#include "ui/PageHost.h"

void VerifyPage::ChooseVerificationRules() {
    std::optional<RulesChoice> chosen = AskPhotoRules(host_.Window(), rules_);
    if (!chosen) return;
    rules_ = std::move(*chosen);
    // A task takes the set as it stands when it starts: a run under way checks its later rows so.
    std::shared_ptr<const PhotoRules> rules;
    if (rules_.rules.Any()) rules = std::make_shared<const PhotoRules>(rules_.rules);
    std::atomic_store(&shared_->rules, std::move(rules));
    SetWindowTextA(rulesButton_, rules_.rules.Any() ? "规格√" : "规格…");
}
