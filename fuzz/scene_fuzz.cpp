// Fuzz target: any text as the scene file, beside the real assets (so it can include the real
// parts and name the real art), loaded into the game's own components.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/registry.h"
#include "engine/scene_loader.h"
#include "game/game.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  outpost::GameComponents components;
  outpost::engine::Registry registry;
  for (outpost::Component* c : components.All()) registry.Add(*c);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  outpost::engine::LoadSceneText(text, "scene.json", OUTPOST_SOURCE_DIR "/assets", registry);
  return 0;
}
