// What the links of a file have reached so far, kept while the file is verified: from a link's
// file part to the node it reached, and whether the part holds three dots in a row. A file part
// resolved from one file's CRD always gives the same name, and the registry keeps one node a name
// for the whole walk, so a later link of the same file with the same file part reaches that node
// again: it need not be resolved, hashed and looked up in the registry, whose memory is seldom
// near. Pages link to one file many times (a class's page to the classes it names, an index to
// its chapters).
//
// One table serves the walk: it holds the targets of one page, the page that Add was last given,
// and finds nothing for any other page. So what a page down the walk reached, from its own
// folder, is never taken for what the page the walk comes back to reaches; the walk also empties
// the table when it goes down and when it comes back, which keeps the table small and decides
// whether it is worth keeping. The table keeps copies of the file parts, so nothing it holds
// depends on where the page's link texts are stored or for how long.
#ifndef WEBTRAWL_VERIFY_PAGE_TARGETS_H_
#define WEBTRAWL_VERIFY_PAGE_TARGETS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_node.h"

namespace webtrawl::verify {

class PageTargets {
 public:
  struct Target {
    FileNode* node = nullptr;
    bool treble_dot = false;  // the file part holds "..."
  };

  // The hash by which a table files `part`; Find and Add take it so that it is worked out once.
  static std::uint32_t Hash(std::string_view part);

  // Empties the table: the links checked next are another file's, or those of a file the walk
  // comes back to.
  void Forget();

  // Whether the table is worth its cost on the page now checked, decided when it is emptied: on
  // a site whose links seldom go to a file their page reached before (a generated site whose
  // pages link to twenty others each), looking and keeping cost more than the hits save. It is
  // worth it while the run has kept few parts, or has had a hit for every few parts kept so far;
  // one page in a number tries again, so a site whose later pages repeat their targets gains
  // from it there too. While false, Find finds nothing new and Add need not be called.
  bool Useful() const { return useful_; }
  // Tells the table that a target it held was used in place of a lookup.
  void CountHit() { ++hits_; }

  // What the table holds for `part` among the links of `page`, or null; `hash` must be
  // Hash(part).
  const Target* Find(const FileNode& page, std::string_view part, std::uint32_t hash) const;
  // Keeps `target` for `part` (not empty), a link of `page`, unless the table holds `part` for
  // that page already. Given another page than the one it holds, the table first lets go of what
  // it held. A null node is not kept, and nothing is kept once the table holds as many parts as
  // it ever will.
  void Add(const FileNode& page, std::string_view part, std::uint32_t hash, Target target);

 private:
  struct Slot {
    std::uint32_t offset = 0;  // of the part's copy in keys_
    std::uint32_t size = 0;
    std::uint32_t hash = 0;
    std::uint32_t stamp = 0;  // the slot is in use when this is the table's stamp
    Target target;
  };
  static constexpr std::size_t kFirstSize = 64;
  static constexpr std::size_t kTrial = 256;      // parts kept before hits decide
  static constexpr std::size_t kPartsPerHit = 8;  // at most, for the table to be worth it
  static constexpr std::size_t kPagesPerRetry = 64;
  static constexpr std::size_t kLargestSize = std::size_t{1} << 12;
  void Grow();
  // Lets go of every part, without counting a page.
  void Empty();
  std::string_view KeyOf(const Slot& slot) const { return {keys_.data() + slot.offset, slot.size}; }
  void Insert(const Slot& slot);

  // Open addressing with linear probing in a power of two slots, at most half full. Emptying it
  // changes its stamp, so that it costs nothing however large the table grew.
  std::vector<Slot> slots_ = std::vector<Slot>(kFirstSize);
  const FileNode* page_ = nullptr;  // whose links the parts are
  std::string keys_;                // the parts kept, one after the other
  std::uint32_t stamp_ = 1;
  std::size_t used_ = 0;
  // For the whole run: the parts kept, the hits, the pages.
  std::uint64_t kept_ = 0;
  std::uint64_t hits_ = 0;
  std::uint64_t pages_ = 0;
  bool useful_ = true;
  std::vector<Slot> moving_;  // the slots in use while the table grows
};

}  // namespace webtrawl::verify

#endif  // WEBTRAWL_VERIFY_PAGE_TARGETS_H_
