/*
 * Turns one entry of GameManager::upgradeStats into a button and buys its next level. SetUpBtn
 * copies the entry and derives the labels, the colour and interactable from it; the press handlers
 * and OnClickUpgrade work from that snapshot until the next set-up. A click therefore checks the
 * money again, runs the entry's actions, takes the price and then refreshes the whole panel, since
 * the smaller balance can put other upgrades out of reach.
 */
#include "feedback/upgrade_btn.h"

#include <cstdio>
#include <string>

#include "core/calc_utils.h"
#include "core/game_manager.h"
#include "feedback/upgrade_panel.h"
#include "platform/base/log.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/tweens/tween.h"
#include "platform/ui/press_feel.h"

namespace tt {

void UpgradeBtn::Reflect(FieldVisitor& v) {
    Field(v, "iconHolder", iconHolder);
    Field(v, "upgradeStatusTxt", upgradeStatusTxt);
    Field(v, "lvlTxt", lvlTxt);
    Field(v, "priceTxt", priceTxt);
    Field(v, "descriptionTxt", descriptionTxt);
    Field(v, "effectTxt", effectTxt);
    Field(v, "missingTxt", missingTxt);
    Field(v, "afterBuyUpgradeEvent", afterBuyUpgradeEvent);
    Field(v, "interactable", interactable);
    Field(v, "upgradeStats", upgradeStats);
    Field(v, "upgradeStatsIndex", upgradeStatsIndex);
    Field(v, "pricesArr", pricesArr);
    Field(v, "upgradeIndex", upgradeIndex);
    Field(v, "upgradeBtnTransform", upgradeBtnTransform);
    Field(v, "bgImg", bgImg);
    Field(v, "normalColor", normalColor);
    Field(v, "pointerDownColor", pointerDownColor);
    Field(v, "disableColor", disableColor);
}

void UpgradeBtn::SetUpBtn(int _upgradeStatsIndex) {
    GameManager* gm = GameManager::instance.get();
    if (!gm || _upgradeStatsIndex < 0 ||
        static_cast<size_t>(_upgradeStatsIndex) >= gm->upgradeStats.size()) {
        log::Warning("UpgradeBtn on " + object().path() + ": no upgradeStats entry " +
                     std::to_string(_upgradeStatsIndex) + "; the button is greyed out.");
        // Labels and upgradeStatsIndex keep what the last good set-up left; only the state and the
        // colour change.
        interactable = false;
        Grey();
        return;
    }
    const UpgradeStats& entry = gm->upgradeStats[static_cast<size_t>(_upgradeStatsIndex)];
    upgradeStatsIndex = _upgradeStatsIndex;
    upgradeStats = entry;
    // An icon already made is kept even if the index changes, so a button should stay with one
    // entry, as UpgradePanel's slots do.
    if (!icon_ && entry.upgradeIconTemplate && iconHolder)
        icon_ = scene().Instantiate(*entry.upgradeIconTemplate, iconHolder.get());
    afterBuyUpgradeEvent = entry.afterBuyUpgradeEvent;
    if (Image* bg = bgImg.get()) bg->picture = entry.bgSprite;

    upgradeIndex = entry.upgradeIndex;
    pricesArr = entry.prices;
    const bool hasNext = entry.hasNextLevel();
    // hasNext is tested first so that nextPrice is asked only when a next level exists.
    interactable = hasNext && HaveMoneyToBuy(entry.nextPrice());
    // The colour goes back to normal only from exactly disableColor, so a refresh during a press
    // leaves the press tint and its tween alone.
    if (!interactable) {
        Grey();
    } else if (Image* bg = bgImg.get(); bg && bg->color == disableColor) {
        bg->color = normalColor;  // buyable again since it was greyed
    }

    // Written into the labels' own strings, whose storage a button shown
    // again already has.
    if (Text* label = upgradeStatusTxt.get()) label->text = entry.name;
    if (Text* label = lvlTxt.get()) {
        label->text.assign("   ");
        // upgradeIndex counts from zero and is negative before the first purchase: with three
        // values, -1 shows "0/3" and 0 shows "1/3".
        label->text.append(upgradeIndex < 0 ? "0" : std::to_string(upgradeIndex + 1));
        label->text.append("/").append(std::to_string(entry.values.size()));
    }
    if (Text* label = priceTxt.get()) {
        if (hasNext)
            label->text.assign("BUY ").append(CalcUtils::FormatNumber(entry.nextPrice()));
        else
            label->text.assign("MAX");
    }
    if (Text* label = descriptionTxt.get()) label->text = entry.description;
    if (Text* label = effectTxt.get()) {
        if (hasNext) {
            label->text.assign("Next: +").append(ShortValue(entry.nextValue()));
            if (!entry.effectUnit.empty()) label->text.append(" ").append(entry.effectUnit);
        } else {
            label->text.assign("Fully upgraded");
        }
    }
    if (Text* label = missingTxt.get()) {
        const int64_t money = gm->resourcesManager.moneyCount;
        // A price of 120 with 75 in the ledger leaves 45 missing; zero or less, or no next level,
        // clears the label.
        const int64_t missing = hasNext ? int64_t(entry.nextPrice()) - money : 0;
        if (missing > 0)
            label->text.assign("Need ").append(CalcUtils::FormatNumber(missing)).append(" more");
        else
            label->text.clear();
    }
}

// "1.5", "2": a level's increase without trailing zeros.
std::string UpgradeBtn::ShortValue(float value) {
    char text[32];
    // Two decimals are printed so that the point stops the stripping of zeros: 1.5 goes from
    // "1.50" to "1.5", and 10 from "10.00" through "10." to "10", not "1".
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
    std::string s = text;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

void UpgradeBtn::Grey() {
    Image* bg = bgImg.get();
    if (!bg) return;
    // A press tween still running would otherwise write its own colour over disableColor.
    engine().tweens().Kill(*bg, TweenProperty::Value);
    bg->color = disableColor;
}

bool UpgradeBtn::HaveMoneyToBuy(int price) const {
    const GameManager* gm = GameManager::instance.get();
    return gm && gm->resourcesManager.moneyCount >= price;
}

void UpgradeBtn::OnClickUpgrade() {
    if (!interactable) return;
    GameManager* gm = GameManager::instance.get();
    // Prices are indexed by the level being bought: upgradeIndex -1 buys pricesArr[0]. With three
    // prices, index 2 gives 3, which is out of range, so nothing is bought.
    const int next = upgradeIndex + 1;
    if (!gm || next < 0 || static_cast<size_t>(next) >= pricesArr.size()) return;
    // Held by value, so the payment below takes the price that was checked, whatever the actions
    // do to the entry or this button.
    const int price = pricesArr[static_cast<size_t>(next)];
    UpgradePanel* panel = UpgradePanel::FromHud();
    // Money spent since the last set-up must not buy on credit.
    if (!HaveMoneyToBuy(price)) {
        // The refresh also greys this button and shows how much is missing, so the refused click
        // has a visible answer.
        if (panel)
            panel->SetUpAllBtns();
        else
            SetUpBtn(upgradeStatsIndex);
        return;
    }
    afterBuyUpgradeEvent.Invoke();
    // The manager is looked up again because the action list has run since the first lookup.
    if (GameManager* manager = GameManager::instance.get())
        manager->resourcesManager.UpdateMoneyCount(-static_cast<int64_t>(price));
    if (panel)
        panel->SetUpAllBtns();
    else
        SetUpBtn(upgradeStatsIndex);
}

PressLook UpgradeBtn::pressLook() const {
    return {upgradeBtnTransform.get(), Vec3::One(), bgImg.get(), normalColor, pointerDownColor};
}

// A greyed button shows no press, which keeps the colour tween from replacing disableColor.
void UpgradeBtn::OnPointerDown() {
    if (interactable) ShowPressed(engine().tweens(), pressLook());
}

void UpgradeBtn::OnPointerUp() {
    if (interactable) ShowReleased(engine().tweens(), pressLook());
}

void UpgradeBtn::OnEnable() {
    if (SceneObject* body = upgradeBtnTransform.get())
        engine().tweens().PunchScale(*body, {0.2f, 0.2f, 0.2f}, 0.3f, 10, 1);
}

// Tweens are killed before the rest values are written, or they could overwrite them. The
// background returns to normalColor even if it was grey, so a button shown again needs SetUpBtn to
// grey it.
void UpgradeBtn::OnDisable() {
    TweenManager& tweens = engine().tweens();
    if (Image* bg = bgImg.get()) {
        tweens.Kill(*bg, TweenProperty::Value);
        bg->color = normalColor;
    }
    if (SceneObject* body = upgradeBtnTransform.get()) {
        tweens.Kill(*body, TweenProperty::Scale);
        body->SetLocalScale(Vec3::One());
    }
}

}  // namespace tt
