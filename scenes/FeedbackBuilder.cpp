#include "scenes/FeedbackBuilder.h"

#include "battle/Dragon.h"
#include "platform/Audio.h"
#include "platform/Cues.h"
#include "platform/Look.h"
#include "scenes/UiParts.h"
#include "screens/AnimalGuide.h"
#include "screens/BattleFeedback.h"
#include "screens/SpeedControls.h"
#include "screens/Tutorial.h"

namespace vd {
namespace {

// The rule's line on the tutorial's closing dialog, under its message, in the warning's colour.
constexpr float kRuleTop = 210, kRuleHeight = 80, kRuleWidth = 840, kRuleFont = 40;
constexpr rt::Color kRuleColor{1, 0.55f, 0.45f, 1};

rt::CueStyle StyleOf(const FeedbackContent& c) {
  rt::CueStyle s;
  s.warningPulse = c.warning.pulseSeconds;
  s.edgeWidth = c.warning.edgeWidth;
  s.arrowSize = c.warning.arrowSize;
  s.flySeconds = c.flight.seconds;
  s.flyFontSize = c.flight.fontSize;
  s.counterPulse = c.flight.pulseSeconds;
  s.ringSeconds = c.purchase.ringSeconds;
  s.ringRadius = c.purchase.ringRadius;
  s.riseSeconds = c.purchase.riseSeconds;
  s.shakeSeconds = c.refusal.seconds;
  s.shakeAmplitude = c.refusal.amplitude;
  return s;
}

// The tutorial's closing dialog, the one moment of the first battle every player reads, says how
// a battle is lost. It grows upwards for the line, so its control (where the tutorial's arrow
// points) stays where it was; the steps and what they wait for are untouched.
void TellTheRule(rt::Engine& e, const std::string& rule) {
  Tutorial* tutorial = e.FindObjectOfType<Tutorial>(true);
  rt::SceneObject* dialog = tutorial ? tutorial->dialog.get() : nullptr;
  auto* box = dialog ? dialog->GetComponent<rt::RectTransform>() : nullptr;
  if (rule.empty() || !box) return;
  box->sizeDelta.y += kRuleHeight;
  box->anchoredPosition.y -= kRuleHeight / 2;
  rt::Text& line = UiLabel(e, *dialog, "Rule", rule, {0.5f, 0}, {0, kRuleTop},
                           {kRuleWidth, kRuleHeight}, kRuleFont);
  line.color = kRuleColor;
}

}  // namespace

void BuildBattleFeedback(rt::Engine& e, const FeedbackContent& content,
                         const BattlePanels& panels) {
  auto& o = e.CreateObject("BattleFeedback");
  auto& board = o.AddComponent<rt::CueBoard>();
  board.style = StyleOf(content);
  auto& feedback = o.AddComponent<BattleFeedback>();
  feedback.board = board;
  feedback.audio = o.AddComponent<rt::AudioSource>();
  feedback.sounds = {content.warning.sound, content.flight.energySound, content.flight.coinSound,
                     content.purchase.sound, content.refusal.sound};
  feedback.coinIcon = e.FindIncludingInactive("CoinsIcon");
  feedback.energyIcon = e.FindIncludingInactive("EnergyIcon");
  if (panels.ShopUI) feedback.refusalLine = panels.ShopUI->FindChild("Message");

  // The windows over the battle.
  for (rt::SceneObject* panel :
       {panels.DefeatUI, panels.VictoryUI, panels.UpgradeUI, panels.ShopUI, panels.PauseUI})
    if (panel) board.panels.emplace_back(panel);
  if (panels.manager)
    if (rt::SceneObject* workers = panels.manager->wrkrUI.get()) board.panels.emplace_back(workers);
  if (auto* dragon = e.FindObjectOfType<Dragoo_Unlock>(true))
    if (rt::SceneObject* offer = dragon->DrgnUnlkPnl.get()) board.panels.emplace_back(offer);
  Tutorial* tutorial = e.FindObjectOfType<Tutorial>(true);
  if (rt::SceneObject* dialog = tutorial ? tutorial->dialog.get() : nullptr)
    board.panels.emplace_back(dialog);
  // The boss's banner stands over the field: it waits for the windows to close.
  if (auto* banner = e.FindObjectOfType<BossBanner>(true)) {
    banner->board = board;
    if (rt::Look* look = rt::Look::Of(banner->banner.get())) look->givesWay = true;
  }

  if (auto* next = e.FindObjectOfType<NextWaveNow>(true)) {
    next->bonusPerSecond = content.nextWaveBonusPerSecond;
    if (rt::Button* button = next->button.get())
      if (rt::SceneObject* caption = button->gameObject().FindChild("Caption"))
        if (auto* text = caption->GetComponent<rt::Text>()) {
          next->label = *text;
          next->caption = text->text;
        }
  }
  TellTheRule(e, content.rule);
}

void AddWindowsOverBattle(rt::Engine& e, std::initializer_list<rt::SceneObject*> windows) {
  auto* board = e.FindObjectOfType<rt::CueBoard>(true);
  if (!board) return;
  for (rt::SceneObject* w : windows)
    if (w) board->panels.emplace_back(w);
}

}  // namespace vd
