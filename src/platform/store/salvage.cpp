#include "platform/store/salvage.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

namespace eng {

namespace {

using Bytes = std::string;

uint32_t Be16(const unsigned char* p) { return static_cast<uint32_t>(p[0]) << 8 | p[1]; }
uint32_t Be32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
         p[3];
}
uint32_t Le32(const unsigned char* p) {
  return static_cast<uint32_t>(p[3]) << 24 | static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 |
         p[0];
}
const unsigned char* U(const Bytes& b, size_t at = 0) { return reinterpret_cast<const unsigned char*>(b.data()) + at; }

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool ValidPageSize(uint32_t s) { return s >= 512 && s <= 65536 && (s & (s - 1)) == 0; }

// SQLite's variable-length integer: up to nine bytes, big-endian, seven bits a byte.
bool Varint(const unsigned char* p, const unsigned char* end, uint64_t& v, size_t& len) {
  v = 0;
  for (size_t i = 0; i < 9; ++i) {
    if (p + i >= end) return false;
    if (i == 8) {
      v = (v << 8) | p[i];
      len = 9;
      return true;
    }
    v = (v << 7) | (p[i] & 0x7f);
    if (!(p[i] & 0x80)) {
      len = i + 1;
      return true;
    }
  }
  return false;
}

// The log's running checksum over `n` bytes (a multiple of 8).
void Checksum(const unsigned char* p, size_t n, bool bigEndian, uint32_t& s0, uint32_t& s1) {
  for (size_t i = 0; i + 8 <= n; i += 8) {
    uint32_t a = bigEndian ? Be32(p + i) : Le32(p + i);
    uint32_t b = bigEndian ? Be32(p + i + 4) : Le32(p + i + 4);
    s0 += a + s1;
    s1 += b + s0;
  }
}

// The pages as SQLite would see them: each from the last committed frame of a
// sound log that holds it, else from the file.
class Pages {
 public:
  Pages(const Bytes& db, const Bytes& wal, uint32_t pageSize, uint32_t usable)
      : db_(db), size_(pageSize), usable_(usable) {
    count_ = static_cast<uint32_t>((db.size() + pageSize - 1) / pageSize);
    ReadLog(wal);
  }
  uint32_t count() const { return count_; }
  uint32_t size() const { return size_; }
  uint32_t usable() const { return usable_; }
  // Page `n` (from 1), zero-filled where the file was cut short.
  Bytes Get(uint32_t n) const {
    if (auto it = fromLog_.find(n); it != fromLog_.end()) return it->second;
    Bytes page(size_, '\0');
    size_t at = static_cast<size_t>(n - 1) * size_;
    if (at < db_.size()) db_.copy(page.data(), std::min<size_t>(size_, db_.size() - at), at);
    return page;
  }

 private:
  void ReadLog(const Bytes& wal) {
    if (wal.size() < 32) return;
    const uint32_t magic = Be32(U(wal));
    if ((magic & 0xfffffffe) != 0x377f0682 || Be32(U(wal, 8)) != size_) return;
    const bool big = magic & 1;
    uint32_t s0 = 0, s1 = 0;
    Checksum(U(wal), 24, big, s0, s1);
    if (s0 != Be32(U(wal, 24)) || s1 != Be32(U(wal, 28))) return;
    const uint32_t salt1 = Be32(U(wal, 16)), salt2 = Be32(U(wal, 20));
    std::map<uint32_t, Bytes> pending;
    for (size_t at = 32; at + 24 + size_ <= wal.size(); at += 24 + size_) {
      const unsigned char* h = U(wal, at);
      if (Be32(h + 8) != salt1 || Be32(h + 12) != salt2) break;
      Checksum(h, 8, big, s0, s1);
      Checksum(h + 24, size_, big, s0, s1);
      if (s0 != Be32(h + 16) || s1 != Be32(h + 20)) break;
      const uint32_t page = Be32(h);
      if (page == 0) break;
      pending[page] = wal.substr(at + 24, size_);
      if (Be32(h + 4) != 0) {  // a commit: what came before it counts
        for (auto& [n, p] : pending) {
          fromLog_[n] = std::move(p);
          count_ = std::max(count_, n);
        }
        pending.clear();
      }
    }
  }

  const Bytes& db_;
  uint32_t size_, usable_, count_ = 0;
  std::map<uint32_t, Bytes> fromLog_;
};

// One row of the store's table: a record of a text and a 32-bit integer.
bool DecodeRecord(const Bytes& rec, std::string& key, int32_t& value) {
  const unsigned char* p = U(rec);
  const unsigned char* end = p + rec.size();
  uint64_t headerSize, t0, t1;
  size_t n0, n1, n2;
  if (!Varint(p, end, headerSize, n0) || headerSize > rec.size()) return false;
  if (!Varint(p + n0, end, t0, n1) || !Varint(p + n0 + n1, end, t1, n2)) return false;
  if (n0 + n1 + n2 != headerSize) return false;  // exactly two columns
  if (t0 < 13 || t0 % 2 == 0) return false;
  static constexpr int kIntBytes[10] = {-1, 1, 2, 3, 4, 6, 8, -1, 0, 0};
  if (t1 > 9 || kIntBytes[t1] < 0) return false;
  const size_t keyLen = static_cast<size_t>((t0 - 13) / 2);
  const size_t intLen = static_cast<size_t>(kIntBytes[t1]);
  if (headerSize + keyLen + intLen > rec.size()) return false;
  key = rec.substr(headerSize, keyLen);
  int64_t v = t1 == 9 ? 1 : 0;
  if (intLen) {
    const unsigned char* q = p + headerSize + keyLen;
    v = q[0] >= 0x80 ? static_cast<int64_t>(q[0]) - 256 : q[0];  // big-endian two's complement
    for (size_t i = 1; i < intLen; ++i) v = v * 256 + q[i];
  }
  if (v < INT32_MIN || v > INT32_MAX) return false;
  value = static_cast<int32_t>(v);
  return true;
}

struct PageRows {
  std::vector<std::pair<std::string, int32_t>> rows;
  std::vector<uint32_t> children;
  size_t bad = 0;
};

// The cells of an index page read as `type` (2 interior, 10 leaf).
PageRows DecodeIndexPage(const Pages& pages, uint32_t pgno, const Bytes& page, unsigned char type) {
  PageRows out;
  const size_t usable = pages.usable();
  const size_t hdr = pgno == 1 ? 100 : 0;
  const bool interior = type == 2;
  const size_t hlen = interior ? 12 : 8;
  if (hdr + hlen > usable) return out;
  const unsigned char* p = U(page);
  // The cell pointers end where the cells begin: a damaged count cannot reach past that.
  size_t cells = Be16(p + hdr + 3), content = Be16(p + hdr + 5);
  if (content == 0) content = 65536;
  if (content > hdr + hlen && content <= usable) cells = std::min(cells, (content - hdr - hlen) / 2);
  cells = std::min(cells, (usable - hdr - hlen) / 2);
  if (interior) out.children.push_back(Be32(p + hdr + 8));
  // How much of a payload stays on an index page (the rest is on overflow pages).
  const size_t maxLocal = (usable - 12) * 64 / 255 - 23, minLocal = (usable - 12) * 32 / 255 - 23;
  for (size_t i = 0; i < cells; ++i) {
    const size_t ptr = Be16(p + hdr + hlen + 2 * i);
    if (ptr < hdr + hlen + 2 * cells || ptr + 4 >= usable) {
      ++out.bad;
      continue;
    }
    size_t at = ptr;
    if (interior) {
      out.children.push_back(Be32(p + at));
      at += 4;
    }
    uint64_t payload;
    size_t n;
    if (!Varint(p + at, p + usable, payload, n) || payload > (1u << 20)) {
      ++out.bad;
      continue;
    }
    at += n;
    size_t local = payload;
    if (payload > maxLocal) {
      size_t k = minLocal + (payload - minLocal) % (usable - 4);
      local = k <= maxLocal ? k : minLocal;
    }
    const bool spills = local < payload;
    if (at + local + (spills ? 4 : 0) > usable) {
      ++out.bad;
      continue;
    }
    Bytes rec = page.substr(at, local);
    if (spills) {
      uint32_t next = Be32(p + at + local);
      std::set<uint32_t> seen;
      while (rec.size() < payload && next >= 1 && next <= pages.count() && seen.insert(next).second) {
        const Bytes o = pages.Get(next);
        next = Be32(U(o));
        rec.append(o, 4, std::min<size_t>(usable - 4, payload - rec.size()));
      }
    }
    std::string key;
    int32_t value;
    if (rec.size() == payload && DecodeRecord(rec, key, value)) out.rows.emplace_back(std::move(key), value);
    else ++out.bad;
  }
  return out;
}

// Pages that cannot hold live rows: the free list, when the header still
// tells where it is.
std::set<uint32_t> FreePages(const Pages& pages) {
  std::set<uint32_t> free;
  if (pages.count() == 0) return free;
  const Bytes first = pages.Get(1);
  if (first.compare(0, 16, std::string("SQLite format 3\0", 16)) != 0) return free;
  uint32_t trunk = Be32(U(first, 32));
  while (trunk >= 1 && trunk <= pages.count() && free.insert(trunk).second) {
    const Bytes t = pages.Get(trunk);
    const uint32_t n = std::min<uint32_t>(Be32(U(t, 4)), (pages.usable() - 8) / 4);
    for (uint32_t i = 0; i < n; ++i) free.insert(Be32(U(t, 8 + 4 * i)));
    trunk = Be32(U(t));
  }
  return free;
}

Salvaged Scan(const Bytes& db, const Bytes& wal, uint32_t pageSize, uint32_t reserved) {
  Salvaged out;
  Pages pages(db, wal, pageSize, pageSize - reserved);
  std::map<uint32_t, PageRows> read;
  std::set<uint32_t> referenced;
  const std::set<uint32_t> free = FreePages(pages);
  std::set<uint32_t> odd;
  for (uint32_t n = 1; n <= pages.count(); ++n) {
    if (free.count(n)) continue;
    const Bytes page = pages.Get(n);
    const unsigned char type = static_cast<unsigned char>(page[n == 1 ? 100 : 0]);
    if (type != 0 && type != 2 && type != 5 && type != 10 && type != 13) odd.insert(n);  // no kind of page at all
    if (type != 2 && type != 10) continue;
    PageRows r = DecodeIndexPage(pages, n, page, type);
    for (uint32_t c : r.children) referenced.insert(c);
    read[n] = std::move(r);
  }
  // A child whose kind byte is damaged, or a page whose kind byte is no kind
  // at all (the table's root, say): read it as either kind, whichever reads better.
  size_t unreadablePages = 0;
  std::set<uint32_t> guess = referenced;
  guess.insert(odd.begin(), odd.end());
  for (uint32_t c : guess) {
    if (read.count(c) || free.count(c)) continue;
    if (c < 1 || c > pages.count()) {
      ++unreadablePages;  // cut off with the end of the file
      continue;
    }
    Bytes page = pages.Get(c);
    PageRows leaf = DecodeIndexPage(pages, c, page, 10), inner = DecodeIndexPage(pages, c, page, 2);
    PageRows& best = leaf.rows.size() >= inner.rows.size() ? leaf : inner;
    if (best.rows.empty()) {
      if (referenced.count(c)) ++unreadablePages;
      continue;
    }
    read[c] = std::move(best);
  }
  size_t leaves = 0, leafRows = 0;
  for (auto& [n, r] : read) {
    // Bad cells count where the page is plainly one of the table's: it read
    // well elsewhere, or a page of the table points at it.
    if (!r.rows.empty() || referenced.count(n)) out.lost += r.bad;
    if (r.children.empty() && !r.rows.empty()) {
      ++leaves;
      leafRows += r.rows.size();
    }
    for (auto& [k, v] : r.rows) out.values.emplace(k, v);
  }
  // Pages the header counts that the file no longer holds (cut short).
  const Bytes first = pages.Get(1);
  if (first.compare(0, 16, std::string("SQLite format 3\0", 16)) == 0 && Be32(U(first, 92)) == Be32(U(first, 24))) {
    const uint32_t counted = Be32(U(first, 28));
    const unsigned char kind = static_cast<unsigned char>(first[100]);
    if (counted > pages.count() && counted < (1u << 20) && (kind == 5 || kind == 13))
      unreadablePages = std::max<size_t>(unreadablePages, counted - pages.count());
  }
  if (unreadablePages) {
    if (leaves) out.lost += unreadablePages * ((leafRows + leaves / 2) / leaves);
    else out.unknown = true;
    out.estimated = true;
  }
  return out;
}

bool AnyByte(const Bytes& b) {
  return std::any_of(b.begin(), b.end(), [](char c) { return c != 0; });
}

// Rows SQLite itself reads, in one direction, until it stops.
void ReadInOrder(sqlite3* db, const char* order, std::map<std::string, int32_t>& out, size_t& odd) {
  const std::string sql = std::string("SELECT key, value FROM prefs ORDER BY key ") + order;
  sqlite3_stmt* q = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &q, nullptr) == SQLITE_OK) {
    while (sqlite3_step(q) == SQLITE_ROW) {
      const char* k = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
      sqlite3_int64 v = sqlite3_column_int64(q, 1);
      if (!k || sqlite3_column_type(q, 1) != SQLITE_INTEGER || v < INT32_MIN || v > INT32_MAX) {
        ++odd;
        continue;
      }
      out[std::string(k, static_cast<size_t>(sqlite3_column_bytes(q, 0)))] = static_cast<int32_t>(v);
    }
  }
  sqlite3_finalize(q);
}

}  // namespace

Salvaged ScanStorePages(const std::string& path) {
  const Bytes db = ReadFile(path), wal = ReadFile(path + "-wal");
  // The page size the header gives, else the log's; when that finds nothing
  // (the header itself is damaged), whichever size finds the most.
  std::vector<uint32_t> sizes;
  if (db.size() >= 100) {
    uint32_t s = Be16(U(db, 16));
    if (s == 1) s = 65536;
    if (ValidPageSize(s)) sizes.push_back(s);
  }
  if (wal.size() >= 32 && ValidPageSize(Be32(U(wal, 8)))) sizes.push_back(Be32(U(wal, 8)));
  uint32_t reserved = db.size() >= 100 ? static_cast<unsigned char>(db[20]) : 0;
  Salvaged best;
  bool tried = false;  // the first size tried speaks for the file when none finds a row
  for (int pass = 0; pass < 2 && best.values.empty(); ++pass) {
    if (pass == 1)
      for (uint32_t s = 512; s <= 65536; s *= 2) sizes.push_back(s);
    for (uint32_t s : sizes) {
      const uint32_t r = s - reserved >= 480 ? reserved : 0;
      Salvaged got = Scan(db, wal, s, r);
      if (!tried || got.values.size() > best.values.size()) best = std::move(got);
      tried = true;
    }
    sizes.clear();
  }
  best.anything = AnyByte(db) || AnyByte(wal);
  return best;
}

Salvaged SalvageStore(const std::string& path) {
  Salvaged out = ScanStorePages(path);
  std::map<std::string, int32_t> read;
  size_t odd = 0;
  sqlite3* db = nullptr;
  bool foreign = false;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    ReadInOrder(db, "ASC", read, odd);
    ReadInOrder(db, "DESC", read, odd);
    // A schema that reads and is not the store's alone: its pages hold other
    // things of the same shape (an index of keys and row numbers), so only
    // what SQLite reads counts.
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT count(*) FROM sqlite_master WHERE NOT (type = 'table' AND name = 'prefs' AND sql = "
                           "'CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT "
                           "ROWID')",
                           -1, &q, nullptr) == SQLITE_OK &&
        sqlite3_step(q) == SQLITE_ROW)
      foreign = sqlite3_column_int(q, 0) != 0;
    sqlite3_finalize(q);
  }
  if (db) sqlite3_close(db);
  if (foreign) {
    out.values.clear();
    out.lost = 0;
    out.estimated = out.unknown = false;
  }
  // What SQLite read stands; the pages add what it could not reach.
  for (auto& [k, v] : read) out.values[k] = v;
  if (out.lost < odd) out.lost = odd;
  return out;
}

}  // namespace eng
