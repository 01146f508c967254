// Started by the preference store tests: commits a few flushes whose disk sync is still
// waiting (the store's clock stands still, so only the first one syncs), says so, and waits to
// be killed: what a crash between a commit and its sync leaves.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/PrefStore.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: commit_then_wait_child <store file> <flushes>\n");
    return 2;
  }
  const rt::PrefStore::Clock::time_point still{};
  rt::PrefStore store(argv[1], [still] { return still; });
  const int flushes = std::stoi(argv[2]);
  for (int round = 1; round <= flushes; ++round) {
    store.SetInt("counter", round);
    std::string text = "v";  // appended: `"v" + std::to_string` trips a false g++ 12 warning
    text += std::to_string(round);
    store.SetString("text", text);
    store.Flush();
  }
  std::printf("committed %d syncs %ld unsynced %d\n", store.GetInt("counter"), store.syncs(),
              store.unsynced() ? 1 : 0);
  std::fflush(stdout);
  for (;;)
    pause();
}
