// The tree builders keep the window served: the check of the matrix, the start of the clustering
// and every merge or join are KeepAlive steps, and what the hook does meanwhile (here: builds
// another tree on the same thread) changes no tree.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <string>

#include "foundation/keep_alive.h"
#include "tree_test_util.h"
#include "trees/dist_analysis.h"

namespace {

std::string TreeOf(TDistAnalysis& analysis, TreeKind kind) {
    EXPECT_TRUE(analysis.BuildTree(kind, "T"));
    std::string text;
    EXPECT_TRUE(analysis.TreeText(kind, false, text));
    return text;
}

TEST(TreeKeepAlive, EveryRowAndMergeIsAStepAndTheHookChangesNoTree) {
    // Below the size where the pair search of neighbour joining is split into pieces (which are
    // steps of their own), so that only the loops of the builders count.
    constexpr std::size_t n = 300;
    const struct {
        TreeKind kind;
        std::size_t steps;  // rows checked, rows of the start, merges or joins
    } cases[] = {{TreeKind::UPGMA, n + n + (n - 1)}, {TreeKind::NJ, n + n + (n - 3)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(TreeKindName(c.kind));
        TDistAnalysis analysis = RandomEuclidean(SilentReporter(), n, 3, 5);
        TDistAnalysis other = RandomEuclidean(SilentReporter(), 12, 2, 6);
        const std::string alone = TreeOf(analysis, c.kind);
        const std::chrono::nanoseconds interval = SetKeepAliveInterval(std::chrono::nanoseconds(0));
        std::size_t calls = 0;
        std::string served;
        {
            const KeepAliveScope scope([&] {
                ++calls;
                TreeOf(other, c.kind);
            });
            served = TreeOf(analysis, c.kind);
        }
        SetKeepAliveInterval(interval);
        EXPECT_EQ(served, alone);
        EXPECT_GE(calls, c.steps / kKeepAliveMostStride);
    }
}

}  // namespace
