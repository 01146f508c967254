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
  };
  void DrawLabel(Rect rect, std::string text) { labels_.push_back({rect, std::move(text)}); }
  const std::vector<Label>& labels() const { return labels_; }
  void Clear() { labels_.clear(); }

 private:
  std::vector<Label> labels_;
};

}  // namespace rt
