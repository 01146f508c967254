// Started by the data folder tests: holds the lock on the folder in argv[1] until killed.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/DataFolder.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: hold_data_lock <folder>\n");
    return 2;
  }
  std::string error;
  auto lock = rt::DataFolderLock::Acquire(argv[1], error);
  if (!lock) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::puts("locked");
  std::fflush(stdout);
  for (;;)
    pause();
}
