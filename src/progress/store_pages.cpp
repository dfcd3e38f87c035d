/*
 * Looks up a store page's address in the settings at the moment of opening and passes it to the
 * URL opener, reporting the outcome as a StoreOpen value.
 */
#include "progress/store_pages.h"

namespace progress {

const char* StorePageKey(StorePage page) {
  switch (page) {
    case StorePage::A: return kStorePageA;
    case StorePage::B: return kStorePageB;
    case StorePage::C: return kStorePageC;
    case StorePage::D: return kStorePageD;
  }
  // Reached only by a value cast from outside the four letters.
  return kStorePageA;
}

StoreOpen OpenStorePage(const eng::Services& s, const std::string& key) {
  if (!s.settings || !s.url) return StoreOpen::Unavailable;
  const std::string address = s.settings->Get(key);
  if (address.empty()) return StoreOpen::NoAddress;
  s.url->Open(address);
  return StoreOpen::Opened;
}

StoreOpen OpenStorePage(const eng::Services& s, StorePage page) { return OpenStorePage(s, StorePageKey(page)); }

void OpenStorePage(const eng::Behaviour& from, StorePage page) {
  // Only a missing address is logged; Unavailable passes silently.
  if (OpenStorePage(from.world().services(), page) == StoreOpen::NoAddress)
    from.log().Write(std::string("no address for ") + StorePageKey(page));
}

void OpenStorePageOrAddress(const eng::Services& s, const std::string& link) {
  // With no settings service, page stays empty and link itself is opened.
  const std::string page = s.settings ? s.settings->Get(link) : std::string();
  if (s.url) s.url->Open(page.empty() ? link : page);
}

}  // namespace progress
