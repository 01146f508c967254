#include "ads/privacyscripts.h"

#include "ads/AdsManager.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/System.h"
#include "promo/PromoSupport.h"

namespace vd {
namespace {

void SetShown(const rt::Ref<rt::SceneObject>& o, bool shown) {
  if (o) o->SetActive(shown);
}

}  // namespace

void privacyscripts::Start() {
  Invoke("privacypanelactive", 0);
  togglebtn = gameObject().GetComponent<rt::Toggle>();
}

void privacyscripts::privacypanelactive() {
  if (engine().prefs().GetInt("Removeadsss", 0) == 0) {
    SetShown(privacypanelgo, true);  // waits for the player
    return;
  }
  SetShown(loadingpanelnew, true);
  SetShown(privacypanelgo, false);
  Invoke("onnextlevelnewwwwww", 0);
}

void privacyscripts::onnextlevelnewwwwww() {
  SetShown(loadingpanelnew, true);
  Invoke("onnextlevellsssss", 0);
}

void privacyscripts::onnextlevelnew() {
  SetShown(loadingpanelnew, true);
  SetShown(privacypanelgo, false);
  rt::PrefStore& prefs = engine().prefs();
  prefs.SetInt("Removeadsss", 1);
  prefs.Flush();  // a consent given is not asked for again, even after a crash
  Invoke("onnextlevellsssss", 0);
}

void privacyscripts::onnextlevellsssss() {
  if (AdsManager* ads = AdsManager::Instance())
    ads->RequestInterstitial1();
  else
    engine().LoadScene(1);  // no ads at all: nothing to wait for
}

void privacyscripts::privacypolicyread() {
  // The address is a setting, checked as a web address when the settings were read; the
  // system service opens only http and https addresses, never through a shell.
  if (rt::System* system = engine().system())
    system->OpenURL(Tandril::PromoSettings().privacyPolicyUrl);
  else
    rt::Log::Error("privacy page: no system service to open it with");
}

void privacyscripts::ontoglevaluechange() {
  rt::Log::Debug("toogleture");
}

std::span<const rt::Operation> privacyscripts::Operations() const {
  static constexpr rt::Operation kOps[] = {
      rt::Op<&privacyscripts::onnextlevelnew>("onnextlevelnew"),
      rt::Op<&privacyscripts::privacypolicyread>("privacypolicyread"),
      rt::Op<&privacyscripts::ontoglevaluechange>("ontoglevaluechange"),
      rt::Op<&privacyscripts::onprivacyyes>("onprivacyyes"),
      rt::Op<&privacyscripts::onprivacyno>("onprivacyno"),
      rt::Op<&privacyscripts::privacypanelactive>("privacypanelactive"),
      rt::Op<&privacyscripts::onnextlevelnewwwwww>("onnextlevelnewwwwww"),
      rt::Op<&privacyscripts::onnextlevellsssss>("onnextlevellsssss"),
  };
  return kOps;
}

}  // namespace vd
