// The store addresses built from the settings, and the e-mail a share writes.
#include <gtest/gtest.h>

#include "config/Settings.h"
#include "menus/ShareSheet.h"
#include "menus/StoreLinks.h"
#include "platform/System.h"

namespace {

TEST(StoreLinks, AddressesAreBuiltFromTheBaseAndAnEncodedId) {
  // The first two rows differ just in the base's final slash and must give the same address, with
  // neither a doubled nor a missing slash. The others cover the id: a space becomes %20 rather
  // than +, characters with a role in a query are escaped, and UTF-8 is escaped byte by byte, so
  // the two bytes C3 A9 become %C3%A9.
  const struct {
    const char *base, *page, *id, *address;
  } cases[] = {
      {"https://store.example/", "details", "com.varandel.lanedefence",
       "https://store.example/store/apps/details?id=com.varandel.lanedefence"},
      {"https://store.example", "details", "com.varandel.lanedefence",
       "https://store.example/store/apps/details?id=com.varandel.lanedefence"},
      {"https://store.example/", "developer", "Varandel Games",
       "https://store.example/store/apps/developer?id=Varandel%20Games"},
      {"https://store.example/", "developer", "Tom & Jerry Games",
       "https://store.example/store/apps/developer?id=Tom%20%26%20Jerry%20Games"},
      {"https://store.example/", "developer", "a+b=c#d?e/f",
       "https://store.example/store/apps/developer?id=a%2Bb%3Dc%23d%3Fe%2Ff"},
      {"https://store.example/", "developer", "Caf\xc3\xa9",
       "https://store.example/store/apps/developer?id=Caf%C3%A9"},
  };
  for (const auto& c : cases) {
    const std::string address = vd::StoreAddress(c.base, c.page, c.id);
    EXPECT_EQ(address, c.address) << c.id;
    EXPECT_TRUE(rt::IsOpenableAddress(address)) << address;
  }
}

TEST(StoreLinks, TheShippedSettingsGiveTheGamesAndTheMakersPages) {
  vd::Settings settings;
  // The base is replaced, so the expected pages do not depend on the default one; the application
  // id and the maker's name still come from the defaults.
  settings.storeBase = "https://store.example/";
  const vd::StoreLinks links = vd::MakeStoreLinks(settings);
  EXPECT_EQ(links.detailsPage,
            "https://store.example/store/apps/details?id=" + settings.applicationIdentifier);
  EXPECT_EQ(links.developerPage, "https://store.example/store/apps/developer?id=Varandel%20Games");
}

TEST(ShareSheet, TheMailCarriesTheSubjectAndTheAddressEncoded) {
  // The shared address is itself a value inside the mail's query, so its own ?, = and & have to be
  // escaped. Left as it is, "&x=1" would end the body and start another field of the mail.
  const std::string mail = vd::ShareSheet::MailAddress(
      "Varandel", "https://store.example/store/apps/details?id=a.b&x=1");
  EXPECT_EQ(mail,
            "mailto:?subject=Varandel&body=https%3A%2F%2Fstore.example%2Fstore%2Fapps%2Fdetails%"
            "3Fid%3Da.b%26x%3D1");
  EXPECT_TRUE(rt::IsOpenableAddress(mail));
}

}  // namespace
