// The long commands keep the window served all along: every draw, replicate, locus, pair of
// groups, tree and written row is a step that calls KeepAlive, so the hook is reached however the
// work is shaped, not only where a parallel run hands out its pieces.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "command_fixture.h"
#include "foundation/keep_alive.h"
#include "foundation/packed_matrix.h"
#include "foundation/scope_exit.h"
#include "foundation/thread_pool.h"
#include "popgen/analyses/amova.h"
#include "shell/analysis_commands.h"
#include "shell/consensus_commands.h"
#include "shell/export_commands.h"
#include "shell/population_commands.h"
#include "shell/replicate_commands.h"

namespace {

// n rows of `loci` cells drawn from the symbols, the same for every run.
std::vector<std::string> Rows(std::size_t n, std::size_t loci, const std::string& symbols, std::uint32_t seed) {
    std::vector<std::string> rows(n, std::string(loci, '0'));
    for (std::string& row : rows)
        for (char& cell : row) {
            seed = seed * 1664525u + 1013904223u;
            cell = symbols[(seed >> 16) % symbols.size()];
        }
    return rows;
}

// `count` groups of `size` consecutive individuals, one level below AllData.
RowGroups Groups(std::size_t count, std::size_t size) {
    RowGroups groups;
    for (std::size_t g = 0; g < count; ++g) {
        std::vector<std::size_t> members;
        for (std::size_t i = 1; i <= size; ++i) members.push_back(g * size + i);
        groups.emplace_back("AllData/P" + std::to_string(g + 1), std::move(members));
    }
    return groups;
}

// `count` trees of six leaves, of a few shapes.
std::string Trees(std::size_t count) {
    const char* const shapes[] = {"((A,B),(C,D),(E,F));", "((A,B),((C,D),E),F);", "(((A,C),B),(D,E),F);",
                                  "((A,B),(C,(D,E,F)));"};
    std::string text;
    for (std::size_t t = 0; t < count; ++t) text += shapes[(t * 7 + t / 3) % 4] + std::string("\r\n");
    return text;
}

std::size_t Pairs(std::size_t n) { return n * (n - 1) / 2; }

class KeepAliveCommands : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        SetThreadCount(1);  // every step on the thread that serves the window
        ui.AllowBoxes("TEST");
    }
    void TearDown() override {
        SetThreadCount(0);
        CommandTest::TearDown();
    }

    // Off-diagonal pairs of the current layer whose Average similarity was drawn (a spread).
    static std::size_t DrawnPairs() {
        std::size_t drawn = 0;
        const TDSLayer& layer = DataSet->GetCurrLayer();
        ForEachPackedPair(layer.NInd, [&](std::size_t i, std::size_t j, std::size_t k) {
            if (i != j && layer.VarMatrix[k] > 0.0L) ++drawn;
            return true;
        });
        return drawn;
    }
};

TEST_F(KeepAliveCommands, EveryStepOfALongCommandReachesTheHook) {
    const std::chrono::nanoseconds interval = SetKeepAliveInterval(std::chrono::nanoseconds(0));
    const ScopeExit restore([interval] { SetKeepAliveInterval(interval); });
    const auto d1s = Transformation::OneMinusS;
    const auto jaccard = Coefficient::Jaccard;
    // Present or missing only: every pair's Average bounds differ, so every pair draws.
    const std::vector<std::string> missing = Rows(32, 16, "19", 1);
    const std::vector<std::string> bands = Rows(36, 16, "0119", 2);
    const std::string treeFile = dir.Path("trees.ph");

    struct Case {
        const char* command;
        std::function<void()> setUp;  // not counted
        std::function<void()> run;
        std::function<std::size_t()> steps;  // known after the run
        bool writing = false;                // counts only while the report is written
    };
    const std::vector<Case> cases = {
        {"NJ bootstrap trees: replicates", [&] { SetData(bands); },
         [&] { CmdBootstrapTrees(TreeKind::NJ, Treatment::Standard, jaccard, d1s, 40, 6.0L, 10); },
         [] { return std::size_t{40}; }},
        {"Average matrix: drawn pairs", [&] { SetData(missing); },
         [&] { CmdCalculateMatrix(Treatment::Average, jaccard, d1s, 6.0L, 5, false, false); },
         [] { return DrawnPairs(); }},
        {"averaged trees: drawn pairs of each replicate", [&] { SetData(missing); },
         [&] { CmdMultipleAvgTrees(TreeKind::UPGMA, jaccard, d1s, 2, 6.0L, 5); }, [] { return 2 * Pairs(32); }},
        {"Average bootstrap trees: drawn pairs of each replicate", [&] { SetData(missing); },
         [&] { CmdBootstrapTrees(TreeKind::UPGMA, Treatment::Average, jaccard, d1s, 2, 6.0L, 5); },
         [] { return 2 * Pairs(32); }},
        {"bootstrapped population trees: replicates", [&] { SetData(bands, Groups(3, 12)); },
         [&] {
             CmdBootstrapPopTree(TreeKind::UPGMA, FreqMethod::BayesianAmongPopulations, PopDistance::Chord, 200, true,
                                 0.5f);
         },
         [] { return std::size_t{200}; }},
        {"AMOVA locus by locus: loci", [&] { SetData(Rows(24, 200, "01", 3), Groups(3, 8)); },
         [&] {
             ui.ExpectBox(kAnswerYes, "AMOVA");
             CmdAMOVA(1, Treatment::Standard, Coefficient::Euclidean, Transformation::D, 6.0L, 10, 0, true);
         },
         [] { return DataSet->GetCurrLayer().Amova->AnalysedLoci.size(); }},
        {"pairwise PhiST, Standard: pairs of groups", [&] { SetData(bands, Groups(12, 3)); },
         [&] {
             ui.ExpectBox(kAnswerYes, "Pairwise PhiST distance");
             CmdPairwisePhiST(Treatment::Standard, jaccard, d1s, 6.0L, 5, true, 0.5f);
         },
         [] { return Pairs(12); }},
        {"pairwise PhiST, Average: pairs of groups", [&] { SetData(missing, Groups(16, 2)); },
         [&] {
             ui.ExpectBox(kAnswerYes, "Pairwise PhiST distance");
             CmdPairwisePhiST(Treatment::Average, jaccard, d1s, 6.0L, 5, true, 0.5f);
         },
         [] { return Pairs(16); }},
        {"strict consensus: trees", [&] { dir.Write("trees.ph", Trees(320)); },
         [&] { CmdStrictConsensus(treeFile, dir.Path("constree.ph")); }, [] { return std::size_t{320}; }},
        {"majority consensus: trees", [&] { dir.Write("trees.ph", Trees(320)); },
         [&] { CmdMajorityConsensus(true, treeFile, dir.Path("constree.ph"), 50.0f); },
         [] { return std::size_t{320}; }},
        {"cluster matrix: trees", [&] { dir.Write("trees.ph", Trees(320)); }, [&] { CmdTreesToBinaryMatrix(treeFile); },
         [] { return std::size_t{320}; }},
        {"PHYLIP distance export: rows",
         [&] {
             SetData(Rows(320, 8, "0119", 4));
             CmdCalculateMatrix(Treatment::Standard, jaccard, d1s, 6.0L, 5, false, false);
         },
         [&] { CmdExportPhylipDist(dir.Path("phylip.txt")); }, [] { return std::size_t{320}; }},
        {"matrices written to the analysis file: rows", [&] { SetData(Rows(320, 8, "0119", 4)); },
         [&] { CmdCalculateMatrix(Treatment::Standard, jaccard, d1s, 6.0L, 5, true, true); },
         [] { return std::size_t{320}; }, true},
    };
    for (const Case& c : cases) {
        c.setUp();
        std::size_t calls = 0;
        ui.onKeepAlive = [&] {
            if (!c.writing || Panel(MessageArea::PanelState) == "Busy: I/O") ++calls;
        };
        c.run();
        ui.onKeepAlive = nullptr;
        ASSERT_TRUE(Errors().empty()) << c.command << ": " << Errors().front();
        EXPECT_EQ(LastLine().find("failed."), std::string::npos) << c.command << ": " << LastLine();
        const std::size_t steps = c.steps();
        EXPECT_GE(steps, 40u) << c.command;
        // With the interval at zero every look at the clock calls the hook: a loop that calls
        // KeepAlive once a step reaches it at least steps / kKeepAliveMostStride times, one without
        // it not at all.
        EXPECT_GE(calls * kKeepAliveMostStride, steps)
            << c.command << ": " << calls << " calls for " << steps << " steps";
    }
}

}  // namespace
