/*
 * Looks up a page's address in the settings and opens it: page B reads store.pageB, and an empty
 * address is only logged.
 */
#include "extras/store_pages.h"

#include <string>

void OpenStorePage(const eng::Behaviour& from, StorePage page) {
  const eng::Services& s = from.world().services();
  if (!s.settings || !s.url) return;
  std::string key = "store.page";
  key += static_cast<char>(page);
  std::string address = s.settings->Get(key);
  if (address.empty()) {
    from.log().Write("no address for " + key);
    return;
  }
  s.url->Open(address);
}
