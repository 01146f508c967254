#pragma once
// The start scene's privacy consent: the panel shows on the first start only; once the player
// continues the consent is stored ("Removeadsss") and, on every start, a loading panel shows
// while the start-up interstitial flow decides when the next scene comes.
#include <span>

#include "platform/Object.h"
#include "platform/UI.h"

namespace vd {

class privacyscripts : public rt::Behaviour {
 public:
  rt::Ref<rt::SceneObject> privacypanelgo;
  rt::Ref<rt::SceneObject> loadingpanelnew;
  rt::Ref<rt::Toggle> togglebtn;  // taken from its own object on the first frame
  // Driven by the scene's own control wiring; this behaviour never touches them.
  rt::Ref<rt::SceneObject> tickbtnon, tickbtnoff, continuebtngo;
  int counter = 0;
  bool toggleonnnn = false;

  void onnextlevelnew();
  void privacypolicyread();
  void ontoglevaluechange();
  void tooglechangednew(bool) {}
  void onprivacyyes() {}
  void onprivacyno() {}

  // Steps called by name with zero delay.
  void privacypanelactive();
  void onnextlevelnewwwwww();
  void onnextlevellsssss();

  void Start() override;
  std::span<const rt::Operation> Operations() const override;
};

}  // namespace vd
