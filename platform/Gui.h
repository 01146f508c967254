#pragma once
// The immediate-mode GUI pass: developer aids draw labels here each frame.
#include <string>
#include <vector>

#include "platform/UI.h"

namespace rt {

class Gui {
 public:
  struct Label {
    Rect rect;  // screen pixels
    std::string text;
    float fontSize = 32;
    Color color{1, 1, 1, 1};
  };
  void DrawLabel(Rect rect, std::string text, float fontSize = 32, Color color = {1, 1, 1, 1}) {
    labels_.push_back({rect, std::move(text), fontSize, color});
  }
  const std::vector<Label>& labels() const { return labels_; }
  void Clear() { labels_.clear(); }

 private:
  std::vector<Label> labels_;
};

}  // namespace rt
