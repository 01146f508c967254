#pragma once
namespace vd {
// Puts every process-wide static of the game back to its value at process start: for tests and
// benchmarks that run many games in one process.
void ResetGameStatics();
}  // namespace vd
