// varandel: the game. With no options it opens the window; --headless runs it without one at
// a fixed step and prints its report when it ends. This program is the headless game alone;
// the window is the window program's (see app/CommandLine.h).
#include "app/CommandLine.h"

int main(int argc, char** argv) {
  return vd::RunCommandLine(argc, argv, nullptr);
}
