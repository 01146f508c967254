// varandel-window: the game with its window, its sound and the off-screen pictures, started
// by `varandel` for a run that needs them (see app/CommandLine.h).
#include "app/CommandLine.h"
#include "window/Desktop.h"
#include "window/FramePictures.h"

int main(int argc, char** argv) {
  const vd::WindowParts window{&vd::RunDesktop, &vd::MakeFramePictures};
  return vd::RunCommandLine(argc, argv, &window);
}
