/*
 * Joins the configured store base, a page kind and an encoded id into store addresses.
 */
#include "menus/StoreLinks.h"

#include "config/Settings.h"
#include "platform/Web.h"

namespace vd {

std::string StoreAddress(std::string_view storeBase, std::string_view page, std::string_view id) {
  std::string address(storeBase);
  // The empty test comes first because back() on an empty string is undefined.
  if (address.empty() || address.back() != '/') address += '/';
  address += "store/apps/";
  address += page;
  address += "?id=";
  address += rt::PercentEncode(id);
  return address;
}

StoreLinks MakeStoreLinks(const Settings& settings) {
  return {StoreAddress(settings.storeBase, "details", settings.applicationIdentifier),
          StoreAddress(settings.storeBase, "developer", settings.makerStoreName)};
}

}  // namespace vd
