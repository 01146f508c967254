#pragma once
// Players for the headless game. A bot sees what a player sees (the HUD's numbers, the enemies
// on the field, which controls show) and acts only by pressing controls through the event
// system, like a person.
#include <memory>
#include <string>
#include <string_view>

#include "platform/Engine.h"

namespace vd {

class Bot {
 public:
  virtual ~Bot() = default;
  // Posts this frame's input; called before every frame.
  virtual void BeforeFrame() = 0;
};

// The names MakeBot knows, for messages.
std::string_view BotNames();
// Whether MakeBot knows the name, so that a run can refuse a wrong one before it starts.
bool IsBotName(std::string_view name);
// nullptr, with `error` set, for an unknown name. Known: "basic", "upgrader" (the basic
// player who also buys upgrades with its energy), and three who stand for people: "novice",
// "casual" and "expert".
std::unique_ptr<Bot> MakeBot(std::string_view name, rt::Engine& engine, std::string& error);

}  // namespace vd
