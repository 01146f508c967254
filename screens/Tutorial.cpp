#include "screens/Tutorial.h"

#include <string>

#include "battle/BattleState.h"
#include "platform/Format.h"
#include "platform/Log.h"

namespace vd {
namespace {

constexpr int kDialogStep = 3;

constexpr rt::Operation kOperations[] = {
    rt::Op<&Tutorial::StepForward>("StepForward"),
};

// Built by appending: g++ 12 at -O2 warns falsely on "literal" + std::string chains.
std::string IndexLine(int index, rt::Vec2 at) {
  std::string line = "Index = ";
  line.append(std::to_string(index));
  line.append(" and position is = (");
  line.append(rt::FormatFloat(at.x));
  line.append(", ");
  line.append(rt::FormatFloat(at.y));
  line.append(")");
  return line;
}

}  // namespace

std::span<const rt::Operation> Tutorial::Operations() const {
  return kOperations;
}

Tutorial* Tutorial::InScene(const rt::Engine& engine) {
  return engine.FindObjectOfType<Tutorial>(true);
}

namespace {
// A press the tutorial asked for moves on the scene's overlay, whichever it is then.
struct TutorialHook {
  rt::Connection pressDone;
};
}  // namespace

void Tutorial::Awake() {
  TutorialHook& hook = engine().SceneState<TutorialHook>();
  if (!hook.pressDone.connected())
    hook.pressDone = BattleState::Of(engine()).events.tutorialPressDone.Connect([e = &engine()] {
      if (Tutorial* tutorial = InScene(*e)) tutorial->StepForward();
    });
  if (!clrsGO) return;
  if (const rt::Text* text = clrsGO->GetComponent<rt::Text>()) {
    clr = text->color;
    clr.a = 0;
  }
}

void Tutorial::Start() {
  rt::PrefStore& prefs = engine().prefs();
  if (forceShow) prefs.DeleteAll();
  if (prefs.GetInt("tutorial", 0) < kFinished)
    StepForward();
  else
    engine().Destroy(gameObject());
}

void Tutorial::StepForward() {
  currentIndex += 1;
  // Stored before the range check, so the step past the last text is recorded too. With four
  // texts, going from 3 to 4 stores 4, finds no text, destroys the overlay and flushes the store.
  engine().prefs().SetInt("tutorial", currentIndex);
  if (currentIndex >= 0 && currentIndex < static_cast<int>(texts.size()))
    ShowStep();
  else
    engine().Destroy(gameObject());
  if (currentIndex == kFinished) engine().prefs().Flush();
}

void Tutorial::ShowStep() {
  const auto index = static_cast<size_t>(currentIndex);
  if (textLabel) textLabel->text = texts[index];
  // Content keeps a position for every text; a short list leaves the arrow where it was.
  if (arrow && index < positions.size()) arrow->anchoredPosition = positions[index];
  const rt::Vec2 at = arrow ? arrow->anchoredPosition : rt::Vec2{};
  rt::Log::Debug(IndexLine(currentIndex, at));
  if (currentIndex == kDialogStep && dialog) dialog->SetActive(true);
}

void Tutorial::OnDisable() {
  clr.a = 1;
}

void Tutorial::OnDestroy() {
  clr.a = 1;
}

}  // namespace vd
