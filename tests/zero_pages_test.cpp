// Dropping the zero pages of new memory: only pages that hold zeros, only
// in memory mapped since the snapshot, and what reads them afterwards sees
// the same bytes. Residency is read back with mincore().
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frontends/export/zero_pages.h"

namespace textshow {
namespace {

const size_t kPage = static_cast<size_t>(sysconf(_SC_PAGESIZE));

// Whether each page of [at, at + pages * kPage) is resident.
std::vector<bool> Resident(uint8_t* at, size_t pages) {
  std::vector<unsigned char> v(pages);
  if (mincore(at, pages * kPage, v.data()) != 0) return {};
  std::vector<bool> out;
  for (unsigned char c : v) out.push_back((c & 1) != 0);
  return out;
}

// Fills page i with zeros ('0') or with its number ('x'), touching every page.
void Fill(uint8_t* at, const std::string& pattern) {
  for (size_t i = 0; i < pattern.size(); ++i) {
    std::memset(at + i * kPage, 0, kPage);
    if (pattern[i] == 'x') std::memset(at + i * kPage + kPage / 2, static_cast<int>(i % 255 + 1), 16);
  }
}

bool HoldsPattern(const uint8_t* at, const std::string& pattern) {
  for (size_t i = 0; i < pattern.size(); ++i)
    for (size_t b = 0; b < kPage; ++b) {
      uint8_t want = pattern[i] == 'x' && b >= kPage / 2 && b < kPage / 2 + 16 ? static_cast<uint8_t>(i % 255 + 1) : 0;
      if (at[i * kPage + b] != want) return false;
    }
  return true;
}

TEST(ZeroPages, OnlyZeroPagesOfNewMemoryAreDropped) {
  struct Case {
    const char* name;
    std::string pattern;  // each page: '0' zeros, 'x' data
  };
  const Case cases[] = {
      {"all zeros", std::string(512, '0')},
      {"all data", std::string(512, 'x')},
      {"alternating", [] {
         std::string p;
         for (int i = 0; i < 256; ++i) p += "0x";
         return p;
       }()},
      {"runs, data at both ends", "x" + std::string(200, '0') + "xx" + std::string(300, '0') + "x"},
  };
  for (const Case& c : cases) {
    const size_t pages = c.pattern.size();
    AnonymousMappings before = ReadAnonymousMappings();
    ASSERT_FALSE(before.ranges.empty()) << "/proc/self/maps gave no mapping";
    void* p = mmap(nullptr, pages * kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(p, MAP_FAILED);
    uint8_t* at = static_cast<uint8_t*>(p);
    Fill(at, c.pattern);
    size_t zeros = 0;
    for (char ch : c.pattern) zeros += ch == '0';
    size_t dropped = DropNewZeroPages(before, 1 << 20);
    EXPECT_EQ(dropped, zeros * kPage) << c.name;
    std::vector<bool> resident = Resident(at, pages);
    ASSERT_EQ(resident.size(), pages) << c.name;
    for (size_t i = 0; i < pages; ++i)
      if (resident[i] != (c.pattern[i] == 'x')) {
        ADD_FAILURE() << c.name << ": page " << i << (resident[i] ? " is still resident" : " was dropped");
        break;
      }
    EXPECT_TRUE(HoldsPattern(at, c.pattern)) << c.name << ": the memory reads back different";
    munmap(p, pages * kPage);
  }
}

// Memory that was there before the snapshot keeps its pages, also where the
// kernel joins the new mapping to it; small new mappings are left alone.
TEST(ZeroPages, OldAndSmallMappingsKeepTheirPages) {
  const size_t pages = 512;
  // Reserve room for two neighbours, then map the first half now.
  void* room = mmap(nullptr, 2 * pages * kPage, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(room, MAP_FAILED);
  uint8_t* old = static_cast<uint8_t*>(room);
  uint8_t* fresh = old + pages * kPage;
  ASSERT_EQ(mmap(old, pages * kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0), old);
  Fill(old, std::string(pages, '0'));
  AnonymousMappings before = ReadAnonymousMappings();
  ASSERT_EQ(mmap(fresh, pages * kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0), fresh);
  Fill(fresh, std::string(pages, '0'));
  // The small one between inaccessible pages, which no mapping joins.
  void* fence = mmap(nullptr, 48 * kPage, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(fence, MAP_FAILED);
  uint8_t* small = static_cast<uint8_t*>(fence) + 16 * kPage;
  ASSERT_EQ(mmap(small, 16 * kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0), small);
  Fill(small, std::string(16, '0'));

  EXPECT_EQ(DropNewZeroPages(before, 1 << 20), pages * kPage);
  struct Region {
    const char* name;
    uint8_t* at;
    size_t pages;
    bool kept;
  };
  const Region regions[] = {
      {"the old neighbour", old, pages, true},
      {"the new mapping", fresh, pages, false},
      {"a small new mapping", small, 16, true},
  };
  for (const Region& r : regions) {
    std::vector<bool> resident = Resident(r.at, r.pages);
    ASSERT_EQ(resident.size(), r.pages) << r.name;
    size_t count = 0;
    for (bool b : resident) count += b;
    EXPECT_EQ(count, r.kept ? r.pages : 0) << r.name;
  }
  munmap(room, 2 * pages * kPage);
  munmap(fence, 48 * kPage);
}

}  // namespace
}  // namespace textshow
