/*
 * Reads the list of collision layers and the pairs that meet, and hands them to the physics world.
 * Read checks the list before the pairs, because a pair is held against the names in it. The
 * result goes to ApplyLayers, which has to run before PutOnLayer can find a layer by name.
 */
#include "config/LayersContent.h"

#include <algorithm>

#include "config/JsonReader.h"
#include "platform/Engine.h"
#include "platform/Physics.h"

namespace vd {
namespace {

// Appends rather than adding up temporaries, which g++ 12 at -O2 flags with a false -Wrestrict.
std::string Quoted(std::string_view name) {
  std::string text = "\"";
  text.append(name);
  text += '"';
  return text;
}

std::string Read(const JsonReader& root, LayersContent& out) {
  // Filled in place, so out may hold part of the content when an error is returned.
  out.layers = root.Names("layers");
  const auto known = [&out](std::string_view name) {
    return std::find(out.layers.begin(), out.layers.end(), name) != out.layers.end();
  };
  for (size_t i = 0; i < out.layers.size() && root.ok(); ++i) {
    const std::string& name = out.layers[i];
    // Names are compared with those before them, so the second of two equal names is the one
    // reported.
    if (name.empty())
      root.FailAt("layers", "a layer needs a name");
    else if (std::find(out.layers.begin(), out.layers.begin() + i, name) != out.layers.begin() + i)
      root.FailAt("layers", Quoted(name) + " is named twice");
  }
  // One index fewer than kMaxLayers is allowed, as the default layer of PutOnLayer takes one too.
  if (root.ok() && out.layers.size() >= static_cast<size_t>(rt::Physics::kMaxLayers))
    root.FailAt("layers", "at most " + std::to_string(rt::Physics::kMaxLayers - 1) +
                              " layers, got " + std::to_string(out.layers.size()));
  for (std::string_view name : layer::kAll)
    if (root.ok() && !known(name)) root.FailAt("layers", "lacks the layer " + Quoted(name));

  for (const JsonReader& pair : root.Objects("meet")) {
    const std::vector<std::string> names = pair.Names("between");
    if (root.ok() && names.size() != 2)
      pair.FailAt("between", "expected two layer names, got " + std::to_string(names.size()));
    for (const std::string& name : names)
      if (root.ok() && !known(name))
        pair.FailAt("between", Quoted(name) + " is not one of the layers");
    pair.Done();
    // root.ok() covers errors recorded through pair, so both names exist and are known here;
    // without the test, names[1] could lie past the end.
    if (root.ok()) out.meet.emplace_back(names[0], names[1]);
  }
  root.Done();
  return root.error();
}

}  // namespace

std::string ParseLayersContent(std::string_view text, std::string_view source, LayersContent& out) {
  return ParseContentText(text, source, out, Read);
}

LayersContentResult LoadLayersContent(const std::filesystem::path& dir) {
  return LoadContentFile<LayersContentResult>(dir / "layers.json", Read);
}

void ApplyLayers(const LayersContent& content, rt::Physics& physics) {
  physics.SetLayers(content.layers, content.meet);
}

void PutOnLayer(rt::Collider& collider, std::string_view name) {
  // The index is looked up once and stored on the collider. A negative result becomes 0, the
  // default layer.
  collider.layer = std::max(0, collider.engine().physics().LayerIndex(name));
}

}  // namespace vd
