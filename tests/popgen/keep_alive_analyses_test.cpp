// The hybrid index, the reallocation and Shannon's index of groups keep the window served: every
// individual, locus, group and stage of a group's work is a KeepAlive step, and what the hook does
// meanwhile (here: Shannon's index of another data set on the same thread) changes no result.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/keep_alive.h"
#include "foundation/random.h"
#include "grouped_bands.h"
#include "popgen/analyses/hybrid_index.h"
#include "popgen/analyses/pop_alloc.h"
#include "popgen/analyses/shannon.h"

namespace {

constexpr std::size_t kGroups = 4, kGroupSize = 50, kLoci = 40;

// kGroups groups of kGroupSize consecutive individuals over kLoci loci, a few cells missing.
void LoadRandomGroups(GroupedBands& data, std::uint32_t seed) {
    RandomStream random(seed);
    std::vector<std::string> rows(kGroups * kGroupSize, std::string(kLoci, '0'));
    for (std::string& row : rows)
        for (char& cell : row) cell = "0101019"[random.Random(7)];
    std::vector<std::pair<std::string, std::vector<std::size_t>>> groups;
    for (std::size_t g = 0; g < kGroups; ++g) {
        groups.emplace_back("P" + std::to_string(g + 1), std::vector<std::size_t>{});
        for (std::size_t i = 0; i < kGroupSize; ++i) groups.back().second.push_back(g * kGroupSize + i);
    }
    data.Load(rows, groups);
}

struct Case {
    const char* name;
    std::size_t steps;  // at least
    std::function<AExt(TPopGenDataSet&)> run;  // the numbers of the result
};

std::vector<Case> Cases() {
    return {
        {"hybrid index", kLoci + kGroups * kGroupSize,  // the loci of the tested data, then its individuals
         [](TPopGenDataSet& ds) {
             RandomStream random(3);
             TMLHybridIndexResults r;
             EXPECT_TRUE(MLHybridIndex(ds, 1, 2, 0, true, 0.5L, 1000, 1e-6L, random, r));
             AExt numbers = r.H;
             for (const AExt* v : {&r.LowerBound, &r.UpperBound, &r.LnL}) numbers.insert(numbers.end(), v->begin(), v->end());
             return numbers;
         }},
        {"reallocation", kLoci + kGroups + kGroups * kGroups * kGroupSize,  // loci, groups, individuals of each
         [](TPopGenDataSet& ds) {
             TPopAllocResults r;
             EXPECT_TRUE(PopAlloc(ds, {}, {2.0L, 0.5L, true, 1e-5L}, r));
             AExt numbers = r.Diff;
             for (const AExt& row : r.LogLik) numbers.insert(numbers.end(), row.begin(), row.end());
             return numbers;
         }},
        {"Shannon's index of each group", kGroups * (3 + kLoci),  // the stages and loci of each group
         [](TPopGenDataSet& ds) {
             RandomStream random(4);
             AExt numbers;
             for (std::size_t g = 1; g <= kGroups; ++g) {
                 ShannonValue v;
                 EXPECT_TRUE(GrpShannonVarSD(ds, g, {.ReplaceMissing = true}, true, random, v));
                 numbers.insert(numbers.end(), {v.H, v.Variance});
             }
             return numbers;
         }},
    };
}

TEST(AnalysisKeepAlive, EveryStepReachesTheHookAndTheHookChangesNoResult) {
    GroupedBands other;
    LoadRandomGroups(other, 2);
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        GroupedBands data;
        LoadRandomGroups(data, 1);
        const AExt alone = c.run(data.ds);
        const std::chrono::nanoseconds interval = SetKeepAliveInterval(std::chrono::nanoseconds(0));
        std::size_t calls = 0;
        AExt served;
        {
            const KeepAliveScope scope([&] {
                ++calls;
                RandomStream random(5);
                ShannonValue v;
                EXPECT_TRUE(GrpShannonVarSD(other.ds, 1, {.ReplaceMissing = true}, true, random, v));
            });
            served = c.run(data.ds);
        }
        SetKeepAliveInterval(interval);
        EXPECT_EQ(served, alone);
        EXPECT_TRUE(data.errors.empty());
        EXPECT_GE(calls, c.steps / kKeepAliveMostStride);
    }
}

}  // namespace
