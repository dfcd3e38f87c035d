#pragma once
// Reading a damaged store past its damage. SQLite stops at the first bad page
// of a query, so the rows are read three ways and put together: in key order
// up to the damage, in reverse order back to it, and straight off the file's
// pages (and the committed frames of its log), which finds the rows between.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace eng {

struct Salvaged {
  std::map<std::string, int32_t> values;
  size_t lost = 0;         // entries seen that could not be read
  bool estimated = false;  // whole pages were unreadable: `lost` counts them at the average fill
  bool unknown = false;    // pages are missing and no readable page tells how full they were
  bool anything = false;   // the file holds any byte that is not zero
};

// Every row of the store at `path` (with `path`-wal) that can be read.
Salvaged SalvageStore(const std::string& path);

// The same, read off the pages alone (what the page scan finds; for tests).
Salvaged ScanStorePages(const std::string& path);

}  // namespace eng
