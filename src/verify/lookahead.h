// The links of the file being verified, worked out a few links ahead of their turn. A link's
// target is looked up through memory that is seldom near (the registry's slot, then the target's
// node, then its anchors), each read waiting for the one before; worked out ahead, each of those
// reads is asked for one link earlier than the next needs it, and the lookup at the link's turn
// finds them near. What is asked for ahead is only a hint: the walk's answers are its own.
#ifndef WEBTRAWL_VERIFY_LOOKAHEAD_H_
#define WEBTRAWL_VERIFY_LOOKAHEAD_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/file_node.h"
#include "verify/page_targets.h"
#include "verify/registry.h"
#include "verify/resolve.h"

namespace webtrawl::verify {

class LinkLookahead {
 public:
  // A link's file part worked out: the part resolved (ResolvedName) from the CRD of its file, and
  // the hash of that name (Registry::Hash).
  struct Ready {
    bool resolved = false;  // `name` and `hash` hold it
    std::string name;
    std::size_t hash = 0;
  };

  // The walk comes to link `i` of `node`, whose links resolve from `crd` (the same for every call
  // about one node) and whose targets so far are the newest table of `targets`. Returns link i
  // worked out, or null when it was not: the first link taken of a file after another file's, a
  // link with no file part, and a link with the file part of the link before it are left to the
  // walk, and so is the name of a link that climbs out of the working directory (`resolved`
  // false). Works out the links after it. While the table of targets is useful (Useful()), most
  // links are found there, in memory that is near, and nothing is worked out: every call gives
  // null. The result is the lookahead's own and stays as it is until the next call.
  // `modern`: the links are texts of the /M reading (scan::SplitLink).
  Ready* Reach(const FileNode& node, std::size_t i, std::string_view crd, const Registry& registry,
               const PageTargets& targets, bool modern = false);

  // Drops what was worked out: the next Reach starts afresh, whatever its node.
  void Forget() { owner_ = nullptr; }

 private:
  // How many links ahead of its turn a link is resolved and its slot asked for, its node asked
  // for, and its anchors asked for: each read is asked for a link before the next depends on it.
  // Measured, further ahead gains nothing, and a file's first links then go without.
  static constexpr std::size_t kAhead = 3;
  static constexpr std::size_t kNodeAhead = 2;
  static constexpr std::size_t kAnchorsAhead = 1;
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  struct Entry {
    std::size_t index = kNone;  // the link worked out here
    bool ready = false;         // `value` holds it
    FileNode* guess = nullptr;  // the node its name's hash points at, if it was asked for
    Ready value;
  };
  void Prepare(const FileNode& node, std::size_t i, std::string_view crd, const Registry& registry,
               bool modern);
  Entry* At(std::size_t i) {
    Entry& entry = ring_[i % ring_.size()];
    return entry.index == i ? &entry : nullptr;
  }

  const FileNode* owner_ = nullptr;  // the node whose links the entries hold
  std::array<Entry, kAhead + 1> ring_;
};

}  // namespace webtrawl::verify

#endif  // WEBTRAWL_VERIFY_LOOKAHEAD_H_
