#pragma once
// The workers' and the worker panel's authored values (content/workers.json), checked on the
// way in.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Animator.h"
#include "platform/Math.h"

namespace vd {

struct WorkerContent {
  // The worker template.
  float radius = 0;                 // its trigger collider
  rt::Vec3 goldOffset{};            // where the carried gold sits, in the worker's own axes
  rt::AnimatorController animator;  // idle and walk; the trigger "walk" leads to walk

  // The worker panel's first-run values and steps.
  float speed = 0;
  int digGold = 0;
  float CostSpeed = 0;
  int CostDig = 0;
  float spdInc = 0;
  int gldInc = 0;
  float spdcstInc = 0;
  int gldcstInc = 0;
  int lvls = 0;
};

struct WorkerContentResult {
  std::optional<WorkerContent> content;
  std::string error;
};

// Reads dir/workers.json.
WorkerContentResult LoadWorkerContent(const std::filesystem::path& dir);
// The same from JSON text; returns the first problem, empty when there is none.
std::string ParseWorkerContent(std::string_view text, std::string_view source, WorkerContent& out);

}  // namespace vd
