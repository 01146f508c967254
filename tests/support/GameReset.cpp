/*
 * Passes the tests' reset on to the game's own.
 */
#include "support/GameReset.h"

#include "app/GameStatics.h"

namespace vdtest {

void ResetGameStatics() {
  // Without the vd:: qualifier this would call itself without end.
  vd::ResetGameStatics();
}

}  // namespace vdtest
