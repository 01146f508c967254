#include "scenes/DragonBuilder.h"

#include <cmath>
#include <string>

#include "battle/Tower.h"
#include "config/LayersContent.h"
#include "platform/Physics.h"
#include "platform/UI.h"
#include "scenes/Looks.h"
#include "scenes/UiParts.h"
#include "scenes/UnitParts.h"

namespace vd {

namespace {

// The fire control is offered only while the dragon is idle and its cooldown is over, so a
// launch can never fall into a flight or a firing routine still under way. While the fire
// recharges, the seconds left show inside the ring, in whole seconds rounded up (so "1 s" is
// the last); they stand still with the clock.
class FireControlGate : public rt::Behaviour {
 public:
  rt::Ref<Dragon> dragon;
  rt::Ref<Dragon_Move> move;
  rt::Ref<rt::Button> button;
  rt::Ref<rt::Text> seconds;
  std::string secondsText = "{seconds} s";

  void Update() override {
    if (rt::Button* b = button.get()) b->interactable = Ready();
    rt::Text* label = seconds.get();
    if (!label) return;
    const bool recharging = dragon && dragon->dragonCD > 0;
    label->gameObject().SetActive(recharging);
    if (!recharging) return;
    std::string text = secondsText;
    const size_t at = text.find("{seconds}");
    if (at != std::string::npos)
      text.replace(at, 9, std::to_string(static_cast<int>(std::ceil(dragon->dragonCD))));
    label->text = std::move(text);
  }

 private:
  bool Ready() const { return dragon && move && move->idle() && dragon->dragonCD <= 0; }
};

// "<head><amount> coins<tail>".
std::string Coins(std::string_view head, int amount, std::string_view tail = "") {
  std::string text(head);
  text += std::to_string(amount);
  text += " coins";
  text += tail;
  return text;
}

struct Controls {
  rt::SceneObject* canvas;
  rt::Button* shoot;
  rt::Image* cooldown;
  rt::Text* seconds;
  rt::SceneObject* offer;
  rt::SceneObject* panel;
};

rt::SceneObject& Panel(rt::Engine& e, rt::SceneObject& parent, std::string name,
                       const RectLayout& r) {
  return UiPanel(e, parent, std::move(name), r.anchor, r.position, r.size);
}
rt::Text& Label(rt::Engine& e, rt::SceneObject& parent, std::string name, std::string text,
                const RectLayout& r, float fontSize = 36) {
  return UiLabel(e, parent, std::move(name), std::move(text), r.anchor, r.position, r.size,
                 fontSize);
}
rt::Button& Control(rt::Engine& e, rt::SceneObject& parent, std::string name, std::string caption,
                    const RectLayout& r) {
  return UiControl(e, parent, std::move(name), std::move(caption), r.anchor, r.position, r.size);
}

Controls BuildControls(rt::Engine& e, const DragonContent& c, rt::SceneObject& hud) {
  const DragonContent::Hud& l = c.hud;
  auto& canvas = e.CreateObject("DragonCanvas", &hud);
  canvas.AddComponent<rt::RectTransform>().Stretch();

  // The fire control, with its cooldown fill between its look and its caption.
  auto& fire = Panel(e, canvas, "Shoot", l.fire);
  fire.AddComponent<rt::Image>().sprite = "button";
  auto& shoot = fire.AddComponent<rt::Button>();
  shoot.interactable = false;  // until the gate sees the dragon ready
  fire.AddComponent<rt::Look>().glowsWhenReady = true;
  auto& cooldown = Panel(e, fire, "DragonCooldown", l.cooldown).AddComponent<rt::Image>();
  cooldown.sprite = "cooldown";
  cooldown.fillMethod = rt::Image::Fill::Radial;
  cooldown.fillAmount = 0;
  cooldown.raycastTarget = false;
  // The caption stays white while it cools down: the ring and the seconds tell the wait.
  Label(e, fire, "Caption", "Dragon fire", l.fireCaption, l.fireCaptionFontSize)
      .gameObject()
      .AddComponent<rt::Look>()
      .fades = false;
  auto& seconds = Label(e, fire, "DragonSeconds", "", l.fireSeconds, l.fireSecondsFontSize);
  seconds.gameObject().AddComponent<rt::Look>().fades = false;

  // Above the fire control: after the purchase both show until the next battle.
  // Wide enough for the price on one line.
  auto& offer = Panel(e, canvas, "DragonOffer", l.offer);
  auto& price =
      Label(e, offer, "Price", Coins("Dragon: ", c.costDragon), l.offerPrice).gameObject();
  auto& show = Control(e, offer, "ShwDrgnUnlkPnl", "Free the dragon", l.offerControl).gameObject();
  using Part = DragonOfferLook::Part;
  for (auto [o, part] : {std::pair{&price, Part::Price}, std::pair{&show, Part::Control},
                         std::pair{show.FindChild("Caption"), Part::Caption}}) {
    auto& look = o->AddComponent<DragonOfferLook>();
    look.part = part;
    look.fireControl = fire;
    if (part != Part::Control) continue;
    look.priceLabel = price;  // more than the price is needed
    look.price = c.costDragon;
    look.strict = true;
  }

  // Above the lock as the camera sees it, so a press on the panel never lands on the lock.
  auto& panel = Panel(e, canvas, "DrgnUnlkPnl", l.panel);
  panel.AddComponent<rt::Image>().sprite = "panel";
  auto& message =
      Label(e, panel, "Message", Coins("Free the dragon for good for ", c.costDragon, "?"),
            l.message, l.messageFontSize);
  SpendingLook(Control(e, panel, "UnlockDragon", "Unlock", l.unlock).gameObject(),
               &message.gameObject(), c.costDragon, false, true);
  Control(e, panel, "DrgnUnlkPnl/Close", "Close", l.close)
      .AddListener([p = rt::Ref<rt::SceneObject>(panel)] {
        if (p) p->SetActive(false);
      });
  panel.SetActive(false);
  return {&canvas, &shoot, &cooldown, &seconds, &offer, &panel};
}

rt::SceneObject& RoutePoint(rt::Engine& e, rt::SceneObject& route, std::string name, rt::Vec3 at) {
  auto& point = e.CreateObject(std::move(name), &route);
  point.SetPosition(at);
  return point;
}

}  // namespace

rt::Template DragonProjectile(const DragonContent& content) {
  const DragonContent::Projectile& p = content.projectile;
  return ShotTemplate<Bullet_1>("DragonFire", {p.speed, p.rotationDamping, p.size, p.hitEffect},
                                layer::kPlayerShots);
}

DragonParts BuildDragon(rt::Engine& e, const DragonContent& c, const DragonPlaces& at,
                        rt::SceneObject& hud) {
  auto& route = e.CreateObject("DragonRoute");
  auto& t0 = RoutePoint(e, route, "t0", at.t0);
  auto& t1 = RoutePoint(e, route, "t1", at.t1);
  auto& t2 = RoutePoint(e, route, "t2", at.t2);

  auto& cage = e.CreateObject("DragonCage");
  cage.localPosition = at.cage;
  AddLook(cage, rt::Look::Shape::Prop, "DragonCage");
  auto& lock = e.CreateObject("lock", &cage);
  lock.SetPosition(at.lock);
  auto& lockLook = AddLook(lock, rt::Look::Shape::Prop, "lock");
  lockLook.ownScale = false;
  lockLook.bobs = true;
  auto& lockBox = lock.AddComponent<rt::BoxCollider>();
  lockBox.size = c.lockSize;
  PutOnLayer(lockBox, layer::kLock);  // meets nothing: only the pointer's ray finds it

  const Controls ui = BuildControls(e, c, hud);

  // The dragon rests at the route's start, over its cage, facing the field.
  auto& body = e.CreateObject("Dragon");
  body.localPosition = at.t0;
  body.localRotation = rt::Quat::Euler(0, 180, 0);
  auto& mesh = e.CreateObject("DragonMesh", &body);
  AddLook<DragonLook>(mesh, rt::Look::Shape::Winged, "Dragon").ownScale = false;
  auto& mouth = e.CreateObject("mouth", &body);
  mouth.localPosition = c.mouth;
  body.AddComponent<rt::AudioSource>();
  auto& zone = body.AddComponent<rt::SphereCollider>();
  zone.radius = c.zoneRadius;
  zone.center = c.zoneCenter;
  PutOnLayer(zone, layer::kDragonZone);

  auto& dragon = body.AddComponent<Dragon>();
  dragon.fillImage = *ui.cooldown;
  dragon.damage = c.damage;
  dragon.attackSpeed = c.attackSpeed;
  dragon.dragonCD = c.dragonCD;
  dragon.bulletSpawner = mouth;
  dragon.bullet = DragonProjectile(c);
  dragon.vfx_Muzzle = EffectTemplate(c.muzzle);
  dragon.btnGO = ui.shoot->gameObject();

  auto& move = body.AddComponent<Dragon_Move>();
  move.t0 = t0;
  move.t1 = t1;
  move.t2 = t2;
  move.duration = c.duration;

  auto& manager = body.AddComponent<Dragon_Manager>();
  manager.DragonCanvas = *ui.canvas;
  manager.DragonCage = cage;
  manager.DragonMesh = mesh;

  auto& unlock = body.AddComponent<Dragoo_Unlock>();
  unlock.costDragon = c.costDragon;
  unlock.dragonLock = lock;
  unlock.dragonFireBtn = ui.shoot->gameObject();
  unlock.canvas = *ui.offer;
  unlock.DrgnUnlkPnl = *ui.panel;

  auto& gate = body.AddComponent<FireControlGate>();
  gate.dragon = dragon;
  gate.move = move;
  gate.button = *ui.shoot;
  gate.seconds = *ui.seconds;
  gate.secondsText = c.hud.fireSecondsText;

  const rt::Ref<Dragon> d(dragon);
  ui.shoot->AddListener([d] {
    if (d) d->Shoot();
  });
  const rt::Ref<Dragoo_Unlock> u(unlock);
  ui.offer->FindChild("ShwDrgnUnlkPnl")->GetComponent<rt::Button>()->AddListener([u] {
    if (u) u->ShwDrgnUnlkPnl();
  });
  ui.panel->FindChild("UnlockDragon")->GetComponent<rt::Button>()->AddListener([u] {
    if (u) u->UnlockDragon();
  });

  // Shown from level 11 on by Dragon_Manager, never for a frame before.
  ui.canvas->SetActive(false);
  cage.SetActive(false);
  mesh.SetActive(false);
  return {dragon, move, manager, unlock};
}

}  // namespace vd
