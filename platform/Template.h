#pragma once
// Templates: named builders of object hierarchies with their authored values. Copying one at a
// position and rotation runs its builder on a fresh object.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace rt {

class SceneObject;
using TemplateBuilder = std::function<void(SceneObject& root)>;

class Template {
 public:
  Template() = default;
  Template(std::string name, TemplateBuilder builder)
      : name_(std::move(name)),
        builder_(std::make_shared<const TemplateBuilder>(std::move(builder))) {}

  const std::string& name() const { return name_; }
  explicit operator bool() const { return builder_ != nullptr; }
  void Build(SceneObject& root) const { (*builder_)(root); }

 private:
  std::string name_;
  std::shared_ptr<const TemplateBuilder> builder_;
};

// Templates loadable by name from the application's resources.
class Resources {
 public:
  void Register(const Template& t) { templates_[t.name()] = t; }
  std::optional<Template> Load(std::string_view name) const {
    auto it = templates_.find(name);
    if (it == templates_.end()) return std::nullopt;
    return it->second;
  }

 private:
  std::map<std::string, Template, std::less<>> templates_;
};

}  // namespace rt
