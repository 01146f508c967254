#include "menus/MainMenu.h"

#include "menus/SceneLoader.h"
#include "platform/Engine.h"
#include "platform/System.h"

namespace vd {

void MainMenu::Start() {
  engine().sleepTimeout = -1;  // the display stays on while the game runs
  engine().SetTimeScale(1);
}

void MainMenu::Play() {
  SceneLoader::LoadScene("LevelSelection", false);
}

void MainMenu::Quit() {
  // Whoever runs the frame loop ends the program once it sees the request; the store is
  // already safe by then.
  engine().prefs().Flush();
  engine().Quit();
}

void MainMenu::Share() {
  StartRoutine(ShareRoutine());
}

rt::Routine MainMenu::ShareRoutine() {
  co_await rt::EndOfFrame();
  if (ShareSheet* sheet = shareSheet.get()) sheet->Open(kChooserTitle, kTitle, storePageAddress);
}

void MainMenu::MoreApps() {
  if (rt::SceneObject* panel = morepanelgo.get()) panel->SetActive(true);
}

void MainMenu::moreyes() {
  if (rt::System* system = engine().system()) system->OpenURL(makerPageAddress);
}

void MainMenu::moreno() {
  if (rt::SceneObject* panel = morepanelgo.get()) panel->SetActive(false);
}

std::span<const rt::Operation> MainMenu::Operations() const {
  static constexpr rt::Operation kOps[] = {
      rt::Op<&MainMenu::Play>("Play"),       rt::Op<&MainMenu::Quit>("Quit"),
      rt::Op<&MainMenu::Share>("Share"),     rt::Op<&MainMenu::MoreApps>("MoreApps"),
      rt::Op<&MainMenu::moreyes>("moreyes"), rt::Op<&MainMenu::moreno>("moreno"),
      rt::Op<&MainMenu::RateUs>("RateUs"),   rt::Op<&MainMenu::QuitAd>("QuitAd")};
  return kOps;
}

}  // namespace vd
