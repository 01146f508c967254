// varandel: the game. With no options it opens the window; --headless runs it without one at
// a fixed step and prints its report when it ends.
#include <iostream>

#include "app/CommandLine.h"

int main(int argc, char** argv) {
  vd::CommandLine line;
  if (const std::optional<int> exitCode = vd::ParseCommandLine(argc, argv, line, std::cerr))
    return *exitCode;
  return line.headless ? vd::RunHeadless(line.headlessRun, std::cerr)
                       : vd::RunDesktop(line.windowRun, std::cerr);
}
