#pragma once
// The game's pages in the app store, built from the settings.
#include <string>
#include <string_view>

namespace vd {

struct Settings;

// storeBase + "store/apps/" + page + "?id=" + id, the id percent-encoded (a space is %20); a
// base without its trailing slash gets one.
std::string StoreAddress(std::string_view storeBase, std::string_view page, std::string_view id);

struct StoreLinks {
  std::string detailsPage;    // the game's own page: rating and sharing
  std::string developerPage;  // the maker's page: more apps
};
StoreLinks MakeStoreLinks(const Settings& settings);

}  // namespace vd
