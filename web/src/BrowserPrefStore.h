#pragma once
// The page's side of the preference store (its backend is BrowserPrefStore.cpp): what a tab is
// told when another tab of the game has saved newer progress.
//
// The stored record carries a "version", one more at every write. Before each write the tab
// reads the record there now; when its version is newer than the one this tab last read or
// wrote, another tab has saved since, and the write is refused: nothing of the other tab's is
// overwritten, one error line says so, this tab's changes stay unsaved (PrefStore::unsaved())
// and are offered again at the next flush, and the page is told, once for each newer version:
//   - JavaScript: `window` gets the event "varandel-prefs-newer" with
//     detail {record: "varandel/prefs", read: <this tab's version>, found: <the stored one>};
//   - C++: the handler given to OnNewerRecord, when one is set.
// Taking over is reloading the page: the new start reads the newest record and writes on from
// its version. A record of an older build has no version and reads as version 0.
#include <cstdint>
#include <functional>
#include <string>

namespace rt::browser_prefs {

struct NewerRecord {
  std::string record;       // its name in the browser's storage
  std::uint64_t read = 0;   // the version this tab read or last wrote
  std::uint64_t found = 0;  // the newer version another tab wrote
};

// Replaces the handler (an empty one: none).
void OnNewerRecord(std::function<void(const NewerRecord&)> handler);

}  // namespace rt::browser_prefs
