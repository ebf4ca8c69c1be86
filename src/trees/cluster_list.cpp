/*
 * Builds and queries the clusters of parsed trees as bit sets. OTUSet keeps membership in 64-bit
 * words, OTUList maps names to OTU indices, and ClusterList keeps distinct masks in order of first
 * appearance, with a hash multimap to find them. WalkGroups derives each group's mask from the
 * masks of the groups already closed inside it. The two methods' functions either feed those masks
 * into a list or look them up in a list that is already filled. Callers fill the list from every
 * tree before asking for indices, because a lookup in an unfinished list fails. The rest formats
 * masks, rulers and OTU lists as report text.
 */
#include "trees/cluster_list.h"

#include <algorithm>
#include <utility>

#include "foundation/number_text.h"
#include "foundation/text_file.h"

// Only a byte of exactly 1 sets a bit; any other value leaves that OTU out. The set size is the
// byte count.
OTUSet::OTUSet(const AByte& bytes) : OTUSet(bytes.size()) {
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == 1) Set(i);
}

// Word by word over this set's words, so other must have at least as many words, that is, the same
// OTU count.
void OTUSet::Or(const OTUSet& other) {
    for (std::size_t w = 0; w < words_.size(); ++w) words_[w] |= other.words_[w];
}

std::size_t OTUSet::Count() const {
    std::size_t n = 0;
    // Sums the set bits of every word.
    for (std::uint64_t w : words_) n += static_cast<std::size_t>(std::popcount(w));
    return n;
}

bool OTUSet::Any() const {
    return std::any_of(words_.begin(), words_.end(), [](std::uint64_t w) { return w != 0; });
}

// Seeding with n_ gives sets of different sizes a different start; each word is then multiplied in
// and the state rotated, so the word order matters.
std::uint64_t OTUSet::Hash() const {
    // A multiply-and-rotate mix over the words; only equal sets need equal hashes.
    std::uint64_t h = 0x9E3779B97F4A7C15ULL ^ n_;
    for (std::uint64_t w : words_) {
        h ^= w * 0xBF58476D1CE4E5B9ULL;
        h = std::rotl(h, 27) * 0x94D049BB133111EBULL;
    }
    // The final shift folds the high bits into the low ones.
    return h ^ (h >> 31);
}

// names_ keeps the first tree's order, so an OTU's index is its position there.
OTUList::OTUList(AString names) : names_(std::move(names)) {
    index_.reserve(names_.size());
    // emplace keeps the first of equal names, as a search from the front finds it.
    for (std::size_t i = 0; i < names_.size(); ++i) index_.emplace(names_[i], i);
}

std::optional<std::size_t> OTUList::Find(std::string_view name) const {
    // The map is keyed by std::string without a transparent hash, so the view is copied into a
    // string for the lookup.
    const auto it = index_.find(std::string(name));
    if (it == index_.end()) return std::nullopt;
    return it->second;
}

// Several entries can share one hash, through collisions or through Append, which never merges.
// equal_range gives them in no set order, so the loop keeps the smallest index whose mask is
// equal, which is what a front-to-back scan would find.
std::optional<std::size_t> ClusterList::Find(const OTUSet& mask, std::uint64_t hash) const {
    std::optional<std::size_t> first;
    const auto [from, to] = index_.equal_range(hash);
    for (auto it = from; it != to; ++it)
        if ((!first || it->second < *first) && entries_[it->second].Mask == mask) first = it->second;
    return first;
}

std::optional<std::size_t> ClusterList::Find(const OTUSet& mask) const { return Find(mask, mask.Hash()); }

std::uint8_t ClusterList::AddCluster(const OTUSet& mask) {
    const std::uint64_t hash = mask.Hash();
    // A mask already present is counted even when the list is full; only a new mask is refused
    // with 255.
    if (const auto k = Find(mask, hash)) {
        ++entries_[*k].Count;
        return 0;
    }
    if (entries_.size() >= capacity_) return 255;
    // The entry's index is recorded before push_back, so entries_.size() is the position the new
    // entry takes.
    index_.emplace(hash, entries_.size());
    entries_.push_back({mask, 1, 0});
    return 0;
}

// Equal masks may sit side by side here; Find still returns the earliest one.
bool ClusterList::Append(TTrSetCluster entry) {
    if (entries_.size() >= capacity_) return false;
    index_.emplace(entry.Mask.Hash(), entries_.size());
    entries_.push_back(std::move(entry));
    return true;
}

// KeepIf shifts positions, so every hash is entered again with its new index.
void ClusterList::Reindex() {
    index_.clear();
    for (std::size_t k = 0; k < entries_.size(); ++k) index_.emplace(entries_[k].Mask.Hash(), k);
}

// One slot per tree name in tree order, with no value where the name is not in the OTU list.
std::vector<std::optional<std::size_t>> TreeOTUIndices(const ParsedTree& tree, const OTUList& otus) {
    std::vector<std::optional<std::size_t>> otuOf;
    otuOf.reserve(tree.Names.size());
    for (const std::string& name : tree.Names) otuOf.push_back(otus.Find(name));
    return otuOf;
}

bool GroupMask(const ParsedTree& tree, std::size_t group, const std::vector<std::optional<std::size_t>>& otuOf,
               std::size_t nOTU, OTUSet& mask, std::string& unknownName) {
    // The mask starts from nOTU clear bits. On the first member with no OTU the function stops,
    // and mask then holds only the members seen before it.
    mask = OTUSet(nOTU);
    for (std::size_t member : tree.Groups[group].Members()) {
        if (!otuOf[member]) {
            unknownName = tree.Names[member];
            return false;
        }
        mask.Set(*otuOf[member]);
    }
    return true;
}

namespace {

// A tree of one name is that name however many brackets hold it: "((A):1)T;" reads as "A;".
bool OfOneName(const ParsedTree& tree) { return tree.Names.size() == 1; }

// The masks of a tree's groups in the order they close, each made from its sub-groups' masks and
// its own leaves, so that a tree costs (groups x OTUs / 64) word operations. visit(group, mask,
// known, repeat): known is false when a member is not an OTU (such members are left out of the
// mask); repeat when the mask equals one of a sub-group's (a group around one group). A tree of one
// name has no group to visit.
template <class Visit>
void WalkGroups(const ParsedTree& tree, const std::vector<std::optional<std::size_t>>& otuOf, std::size_t nOTU,
                Visit visit) {
    if (OfOneName(tree)) return;
    struct Done {
        std::size_t first, count, members;
        bool known;
        OTUSet mask;
    };
    std::vector<Done> done;  // groups whose enclosing group has not closed yet, in text order
    for (std::size_t g = 0; g < tree.Groups.size(); ++g) {
        const TreeGroup& group = tree.Groups[g];
        // Groups arrive in closing order and cover contiguous name ranges, so the closed groups
        // starting at or after this group's First are exactly its sub-groups. In "(A,(B,C))",
        // (B,C) (First 1) closes first; the outer group (First 0) then moves c from 1 to 0 and
        // takes it in.
        std::size_t c = done.size();
        while (c > 0 && done[c - 1].first >= group.First) --c;
        // The first sub-group's mask is moved in rather than copied, so its bits are already set.
        // That is why the loop below ORs only the sub-groups after index c.
        Done cur{group.First, group.Count, 0, true, c < done.size() ? std::move(done[c].mask) : OTUSet(nOTU)};
        const bool hadChild = c < done.size();
        // largest is the member count of the biggest sub-group, used to detect a group that wraps
        // a single group.
        std::size_t largest = 0;
        std::size_t pos = group.First;
        // Adds the direct leaves from pos up to end, the names that lie in no sub-group. A name
        // with no OTU clears known instead of setting a bit.
        const auto leavesUpTo = [&](std::size_t end) {
            for (; pos < end; ++pos) {
                if (otuOf[pos]) cur.mask.Set(*otuOf[pos]);
                else cur.known = false;
            }
        };
        for (std::size_t k = c; k < done.size(); ++k) {
            leavesUpTo(done[k].first);
            if (k > c) cur.mask.Or(done[k].mask);
            cur.known = cur.known && done[k].known;
            largest = std::max(largest, done[k].members);
            // Skips past the sub-group's name range, so its names are not added a second time as
            // leaves.
            pos = done[k].first + done[k].count;
        }
        leavesUpTo(group.First + group.Count);
        // The sub-groups are now enclosed by cur, which replaces them on the stack.
        done.resize(c);
        cur.members = cur.mask.Count();
        // A sub-group's mask is a subset of the group's, so equal member counts mean equal masks,
        // as in "((A,B))".
        visit(g, cur.mask, cur.known, hadChild && largest == cur.members);
        done.push_back(std::move(cur));
    }
}

// The first member of the group that is not an OTU.
std::string FirstUnknown(const ParsedTree& tree, std::size_t g, const std::vector<std::optional<std::size_t>>& otuOf) {
    for (std::size_t member : tree.Groups[g].Members())
        if (!otuOf[member]) return tree.Names[member];
    // Returns an empty string when every member is an OTU.
    return {};
}

}  // namespace

TreeClusterResult TreeClusters(const ParsedTree& tree, ClusterList& list, const OTUList& otus) {
    TreeClusterResult result;
    const auto otuOf = TreeOTUIndices(tree, otus);
    // A tree of one name has no group to hold a foreign name; the tree itself stands for it. One
    // of the OTUs alone is no tree of the set either.
    if (OfOneName(tree)) {
        // A single known name marks the tree, and a single foreign name counts as one unknown
        // cluster. Either way WalkGroups visits nothing for this tree.
        if (otuOf.front()) {
            result.OneName = true;
        } else {
            result.Unknown = 1;
            result.UnknownName = tree.Names.front();
        }
    }
    WalkGroups(tree, otuOf, otus.Count(), [&](std::size_t g, const OTUSet& mask, bool known, bool repeat) {
        if (!known) {
            // Only the first unknown group's name is kept; later ones are only counted.
            if (result.Unknown++ == 0) result.UnknownName = FirstUnknown(tree, g, otuOf);
            return;
        }
        // Skipping repeats makes a mask count once per tree even when brackets wrap it twice.
        if (!repeat && list.AddCluster(mask) == 255) ++result.Refused;
    });
    return result;
}

bool TreeClusterIndices(const ParsedTree& tree, const ClusterList& list, const OTUList& otus,
                        std::vector<std::size_t>& indices, std::string& reason) {
    indices.clear();
    const auto otuOf = TreeOTUIndices(tree, otus);
    bool ok = true;
    WalkGroups(tree, otuOf, otus.Count(), [&](std::size_t g, const OTUSet& mask, bool known, bool repeat) {
        // After the first failure later groups are ignored, so reason describes the first problem.
        if (!ok || repeat) return;
        if (!known) {
            reason = "FindClusterInList: Inconsistent array of OTUs (" + FirstUnknown(tree, g, otuOf) + ")";
            ok = false;
            return;
        }
        const auto k = list.Find(mask);
        if (!k) {
            reason = "FindClusterInList Failed -- Cluster not in list";
            ok = false;
            return;
        }
        // Indices come in group closing order, one per non-repeat group.
        indices.push_back(*k);
    });
    return ok;
}

std::uint8_t AddClusterB(ClusterList& clusters, const OTUSet& mask) {
    // An empty mask is not added and counts as one failure. The result of AddCluster is not looked
    // at.
    if (!mask.Any()) return 1;
    clusters.AddCluster(mask);
    return 0;
}

std::size_t TreeClustersB(const ParsedTree& tree, const OTUList& otus, ClusterList& clusters) {
    std::size_t failed = 0;
    // known is ignored here. Foreign names were simply left out of the mask, so a group made only
    // of foreign names yields an empty mask and a failure.
    WalkGroups(tree, TreeOTUIndices(tree, otus), otus.Count(), [&](std::size_t, const OTUSet& mask, bool, bool repeat) {
        if (!repeat) failed += AddClusterB(clusters, mask);
    });
    return failed;
}

bool TreeClusterIndicesNEW(const ParsedTree& tree, const ClusterList& clusters, const OTUList& otus,
                           std::vector<std::size_t>& indices) {
    indices.clear();
    bool ok = true;
    WalkGroups(tree, TreeOTUIndices(tree, otus), otus.Count(), [&](std::size_t, const OTUSet& mask, bool, bool repeat) {
        if (!ok || repeat) return;
        // A mask that was never added, such as an empty one, makes the whole call false.
        const auto k = clusters.Find(mask);
        if (k) indices.push_back(*k);
        else ok = false;
    });
    return ok;
}

namespace {

std::string MaskText(const OTUSet& mask) {
    // One character per OTU, '0' by default and '1' for members.
    std::string row(mask.Size(), '0');
    row.reserve(mask.Size() + 12);
    mask.ForEach([&](std::size_t i) { row[i] = '1'; });
    return row;
}

}  // namespace

std::string ClusterRow(const TTrSetCluster& cluster) {
    return MaskText(cluster.Mask) + " " + UIntToStr(cluster.Count) + "x";
}

// k is 1-based; at() throws std::out_of_range for 0 or for k beyond the end.
std::string ClusterRowB(const ATrSetCluster& clusters, std::size_t k) { return ClusterRow(clusters.at(k - 1)); }

std::string ClusterRowR(const TTrSetCluster& cluster) {
    return MaskText(cluster.Mask) + " " + UIntToStr(cluster.Count) + "x @r= " + UIntToStr(cluster.RValue);
}

// Example with nOTU 12 and maxPower 4: the powers 10^4 to 10^2 are skipped because 12 does not
// exceed them. The tens line is "000000000111" and the units line "123456789012".
AString OTUNumberRuler(std::size_t nOTU, unsigned maxPower) {
    AString lines;
    // p runs from maxPower down to 0; the post-decrement test avoids wrapping the unsigned
    // counter.
    for (unsigned p = maxPower + 1; p-- > 0;) {
        std::uint64_t power = 1;
        for (unsigned i = 0; i < p; ++i) power *= 10;
        if (p > 0 && nOTU <= power) continue;
        std::string line;
        line.reserve(nOTU);
        // The digit of OTU number i at this power.
        for (std::size_t i = 1; i <= nOTU; ++i) line.push_back(static_cast<char>('0' + (i / power) % 10));
        lines.push_back(std::move(line));
    }
    return lines;
}

AString OTUListText(const AString& names) {
    AString lines;
    lines.reserve(names.size() + 1);
    // Numbering is 1-based; the empty line pushed after the loop ends the block, and ClusterReport
    // may drop it.
    for (std::size_t i = 0; i < names.size(); ++i) lines.push_back("OTU #" + UIntToStr(i + 1) + "= " + names[i]);
    lines.emplace_back();
    return lines;
}

int WriteOTUList(const std::string& fileName, const AString& names) {
    Ttf text;
    text.SetLines(OTUListText(names));
    return text.SaveToFile(fileName, true);
}

std::string ShareText(std::size_t count, std::size_t trees) {
    // With no trees the share is 0 instead of a division by zero. For count 3 of 4 trees the text
    // is 75 with two decimals in width 5, then " %".
    const Extended share = trees == 0 ? 0.0L : static_cast<Extended>(count) / static_cast<Extended>(trees);
    return ExtToStrF(share * 100.0L, 5, 2) + " %";
}
