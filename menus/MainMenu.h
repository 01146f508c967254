#pragma once
// The main menu: keeps the display awake and the clock running, and offers Play, Quit, Share
// and the more-apps panel that leads to the maker's page in the store.
#include <span>
#include <string>

#include "menus/ShareSheet.h"
#include "platform/Object.h"

namespace vd {

class MainMenu : public rt::Behaviour {
 public:
  static constexpr const char* kTitle = "Varandel";  // the subject of a share
  static constexpr const char* kChooserTitle = "Share Via";

  rt::Ref<rt::SceneObject> morepanelgo;  // the more-apps question panel
  // Set with the scene from the settings (see StoreLinks).
  std::string storePageAddress;
  std::string makerPageAddress;
  // Where a share goes on the desktop; without one Share does nothing.
  rt::Ref<ShareSheet> shareSheet;

  void Play();
  void Quit();
  void Share();
  void MoreApps();
  void moreyes();
  void moreno();
  void RateUs() {}
  void QuitAd() {}

  void Start() override;
  std::span<const rt::Operation> Operations() const override;

 private:
  rt::Routine ShareRoutine();
};

}  // namespace vd
