#pragma once
namespace vdtest {
// Puts every process-wide static of the game back to its start-of-process value.
void ResetGameStatics();
}  // namespace vdtest
