// Started by the preference store tests, which kill it at random moments. Each round rewrites
// a group of keys that must always agree with each other (with a varying number of extra keys,
// so transactions differ in size), flushes, and then prints the round's number: a printed
// number is a flush that finished.
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/PrefStore.h"

namespace {

// Appends rather than `"k" + std::to_string(n)`, which g++ 12 at -O2 flags with a false
// -Wrestrict warning.
std::string Numbered(std::string_view prefix, int n) {
  std::string text(prefix);
  text += std::to_string(n);
  return text;
}

// The test checks the store against the same rules; keep them in step.
constexpr int kMaxExtraKeys = 28;
int ExtraKeys(int round) {
  return (round % 8) * 4;
}
std::string Padding(int round) {
  return std::string(static_cast<std::size_t>(round % 16) * 300,
                     static_cast<char>('a' + round % 26));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: prefs_flush_child <store file>\n");
    return 2;
  }
  rt::PrefStore store(argv[1]);
  // Continue from what the last killed copy left, so every round writes new values.
  for (int round = store.GetInt("counter") + 1;; ++round) {
    store.SetInt("counter", round);
    store.SetInt("double", 2 * round);
    store.SetFloat("half", static_cast<float>(round) / 2.0f);
    store.SetString("text", Numbered("v", round));
    store.SetString("pad", Padding(round));
    for (int k = 0; k < kMaxExtraKeys; ++k) {
      const std::string key = Numbered("k", k);
      if (k < ExtraKeys(round))
        store.SetInt(key, round);
      else
        store.DeleteKey(key);
    }
    store.Flush();
    std::printf("%d\n", round);
    std::fflush(stdout);
  }
}
