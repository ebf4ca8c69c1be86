// The long commands keep the window served all along: every draw, replicate, locus, pair of
// groups, tree, rotation, merge and written row is a step that calls KeepAlive, so the hook is
// reached however the work is shaped, not only where a parallel run hands out its pieces. Each
// loop is checked on its own, by the site of the calls that reach the hook: a loop that loses its
// call is not hidden by the others of the command.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "command_fixture.h"
#include "foundation/keep_alive.h"
#include "foundation/packed_matrix.h"
#include "foundation/scope_exit.h"
#include "foundation/thread_pool.h"
#include "popgen/analyses/amova.h"
#include "popgen/distance/pair_count.h"
#include "shell/analysis_commands.h"
#include "shell/consensus_commands.h"
#include "shell/export_commands.h"
#include "shell/hybrid_commands.h"
#include "shell/population_commands.h"
#include "shell/replicate_commands.h"
#include "shell/shannon_commands.h"
#include "shell/tree_commands.h"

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

// Regions R1 and R2 of two populations of `size` each, consecutive individuals.
RowGroups Regions(std::size_t size) {
    RowGroups groups;
    for (std::size_t r = 0; r < 2; ++r) {
        std::vector<std::size_t> region;
        for (std::size_t p = 0; p < 2; ++p) {
            std::vector<std::size_t> members;
            for (std::size_t i = 1; i <= size; ++i) members.push_back((2 * r + p) * size + i);
            region.insert(region.end(), members.begin(), members.end());
            groups.emplace_back("AllData/R" + std::to_string(r + 1) + "/P" + std::to_string(2 * r + p + 1),
                                std::move(members));
        }
        groups.emplace_back("AllData/R" + std::to_string(r + 1), std::move(region));
    }
    return groups;
}

// A loop of the engine, named by the file and the function its KeepAlive calls stand in, and the
// least number of its steps in the command (known after the run). Every call of the function counts,
// so a function of several loops is given the steps of them all.
struct Loop {
    std::string_view file;
    std::string_view function;
    std::function<std::size_t()> steps;
};

// The function's name as the site gives it, qualified ("AmovaSums::SSDT"): what stands before the
// first parenthesis, after the return type.
std::string_view FunctionName(std::string_view signature) {
    signature = signature.substr(0, signature.find('('));
    const std::size_t blank = signature.rfind(' ');
    return blank == std::string_view::npos ? signature : signature.substr(blank + 1);
}

// The loop's function is named whole, so that the calls of ShannonVarSD and GrpShannonVarSD, say,
// are counted apart.
bool Holds(const Loop& loop, const std::source_location& site) {
    const std::string_view file = site.file_name();
    const std::string_view name = FunctionName(site.function_name());
    return file.ends_with("/" + std::string(loop.file)) &&
           (name == loop.function || (name.ends_with(loop.function) &&
                                      name.substr(0, name.size() - loop.function.size()).ends_with("::")));
}

std::size_t Count(const std::string& text, char c) { return static_cast<std::size_t>(std::ranges::count(text, c)); }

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

    struct Case {
        const char* command;
        std::function<void()> setUp;  // not counted
        std::function<void()> run;
        std::vector<Loop> loops;
    };

    // Every call looks at the clock and calls the hook, so each step of a loop reaches it once; the
    // hook counts the calls of each loop by their site.
    void ExpectEveryStepReachesTheHook(const std::vector<Case>& cases) {
        const std::chrono::nanoseconds interval = SetKeepAliveInterval(std::chrono::nanoseconds(0));
        const std::uint32_t stride = SetKeepAliveMostStride(1);
        const ScopeExit restore([interval, stride] {
            SetKeepAliveInterval(interval);
            SetKeepAliveMostStride(stride);
        });
        for (const Case& c : cases) {
            c.setUp();
            std::vector<std::size_t> calls(c.loops.size(), 0);
            ui.onKeepAlive = [&] {
                const std::source_location site = KeepAliveSite();
                for (std::size_t k = 0; k < c.loops.size(); ++k)
                    if (Holds(c.loops[k], site)) ++calls[k];
            };
            c.run();
            ui.onKeepAlive = nullptr;
            ASSERT_TRUE(Errors().empty()) << c.command << ": " << Errors().front();
            EXPECT_EQ(LastLine().find("failed."), std::string::npos) << c.command << ": " << LastLine();
            for (std::size_t k = 0; k < c.loops.size(); ++k) {
                const Loop& loop = c.loops[k];
                const std::size_t steps = loop.steps();
                EXPECT_GE(steps, 1u) << c.command;
                EXPECT_GE(calls[k], steps) << c.command << ": " << loop.file << " " << loop.function
                                           << " reached the hook " << calls[k] << " times for " << steps << " steps";
            }
        }
    }

    static std::function<std::size_t()> Steps(std::size_t count) {
        return [count] { return count; };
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

    // `count` individuals and their Standard Jaccard distances.
    std::function<void()> WithMatrix(std::size_t count) {
        return [this, count] {
            SetData(Rows(count, 64, "0119", 5));
            CmdCalculateMatrix(Treatment::Standard, jaccard, d1s, 6.0L, 5, false, false);
        };
    }

    static constexpr Transformation d1s = Transformation::OneMinusS;
    static constexpr Coefficient jaccard = Coefficient::Jaccard;
    const std::string treeFile = dir.Path("trees.ph");
};

TEST_F(KeepAliveCommands, EveryStepOfALongCommandReachesTheHook) {
    const auto n = Steps;
    // Present or missing only: every pair's Average bounds differ, so every pair draws.
    const std::vector<std::string> missing = Rows(32, 16, "19", 1);
    const std::vector<std::string> bands = Rows(36, 16, "0119", 2);
    // Reading the tree file and the first method's count of the clusters, a tree a step.
    const auto treeLoops = [&](std::size_t trees) {
        return std::vector<Loop>{{"tree_reading.cpp", "ParseTreeLines", n(trees)},
                                 {"consensus.cpp", "FirstMethodClusters", n(trees)}};
    };
    const auto also = [](std::vector<Loop> loops, const std::vector<Loop>& more) {
        loops.insert(loops.end(), more.begin(), more.end());
        return loops;
    };
    // Both methods, and a report row per cluster of each.
    const auto consensusLoops =
        also(treeLoops(320), {{"consensus.cpp", "ConsensusB", n(320)}, {"consensus.cpp", "ClusterReport", n(2)}});
    // The squared distances cached a row a step, the total and the populations' sums a row a step.
    const auto amovaLoops = [&](std::size_t rows) {
        return std::vector<Loop>{{"amova_sums.cpp", "AmovaDistances::AmovaDistances", n(rows)},
                                 {"amova_sums.cpp", "AmovaSums::SSDT", n(rows)},
                                 {"amova_sums.cpp", "AmovaSums::SSDOf", n(rows)}};
    };
    const std::vector<Case> cases = {
        {"NJ bootstrap trees: replicates",
         [&] { SetData(bands); },
         [&] { CmdBootstrapTrees(TreeKind::NJ, Treatment::Standard, jaccard, d1s, 40, 6.0L, 10); },
         {{"thread_pool.cpp", "ParallelPieces", n(40)}}},
        {"Average matrix: drawn pairs",
         [&] { SetData(missing); },
         [&] { CmdCalculateMatrix(Treatment::Average, jaccard, d1s, 6.0L, 5, false, false); },
         {{"distance_matrix.cpp", "AverageInPieces", DrawnPairs}}},
        {"averaged trees: replicates, drawn pairs of each",
         [&] { SetData(missing); },
         [&] { CmdMultipleAvgTrees(TreeKind::UPGMA, jaccard, d1s, 3, 6.0L, 5); },
         {{"tree_series.cpp", "MultiAvgTrees", n(3)}, {"distance_matrix.cpp", "AverageInPieces", n(3 * Pairs(32))}}},
        {"Average bootstrap trees: replicates",
         [&] { SetData(missing); },
         [&] { CmdBootstrapTrees(TreeKind::UPGMA, Treatment::Average, jaccard, d1s, 3, 6.0L, 5); },
         {{"tree_series.cpp", "BsTrees", n(3)}}},
        {"bootstrapped population trees: replicates",
         [&] { SetData(bands, Groups(3, 12)); },
         [&] {
             CmdBootstrapPopTree(TreeKind::UPGMA, FreqMethod::BayesianAmongPopulations, PopDistance::Chord, 200, true,
                                 0.5f);
         },
         {{"tree_series.cpp", "BsPopTrees", n(200)}}},
        {"AMOVA locus by locus: loci, and the sums of each", [&] { SetData(Rows(24, 200, "01", 3), Groups(3, 8)); },
         [&] {
             ui.ExpectBox(kAnswerYes, "AMOVA");
             CmdAMOVA(1, Treatment::Standard, Coefficient::Euclidean, Transformation::D, 6.0L, 10, 0, true);
         },
         also({{"amova.cpp", "LocusByLocus", [] { return DataSet->GetCurrLayer().Amova->AnalysedLoci.size(); }}},
              amovaLoops(200 * 24))},
        {"AMOVA of regions: permutations, and the sums of each", [&] { SetData(Rows(48, 16, "01", 6), Regions(12)); },
         [&] {
             ui.ExpectBox(kAnswerYes, "AMOVA");
             CmdAMOVA(2, Treatment::Standard, jaccard, d1s, 6.0L, 10, 50, false);
         },
         also({{"amova.cpp", "ObservedAndPermuted", n(50)}, {"amova_sums.cpp", "AmovaSums::SSDUnit", n(50 * 48)}},
              amovaLoops(48))},
        {"AMOVA of weighted distances: rows",
         [&] {
             SetData(Rows(48, 16, "01", 7), Groups(4, 12));
             SetWeightingScheme(*DataSet, Weighting::State);
         },
         [&] {
             ui.ExpectBox(kAnswerYes, "AMOVA");
             CmdAMOVA(1, Treatment::Standard, jaccard, d1s, 6.0L, 10, 0, false);
         },
         {{"amova_sums.cpp", "AmovaDistances::AmovaDistances", n(48)}}},
        {"pairwise PhiST, Standard: pairs of groups",
         [&] { SetData(bands, Groups(12, 3)); },
         [&] {
             ui.ExpectBox(kAnswerYes, "Pairwise PhiST distance");
             CmdPairwisePhiST(Treatment::Standard, jaccard, d1s, 6.0L, 5, true, 0.5f);
         },
         {{"pairwise_phist.cpp", "ComputePhiST", n(Pairs(12))}}},
        {"pairwise PhiST, Average: pairs of groups",
         [&] { SetData(missing, Groups(16, 2)); },
         [&] {
             ui.ExpectBox(kAnswerYes, "Pairwise PhiST distance");
             CmdPairwisePhiST(Treatment::Average, jaccard, d1s, 6.0L, 5, true, 0.5f);
         },
         {{"pairwise_phist.cpp", "ComputePhiST", n(Pairs(16))}}},
        {"Shannon bootstrap: replicates",
         [&] { SetData(bands); },
         [&] {
             ui.ExpectBox(kAnswerNo);  // the result is not written
             CmdBootstrapShannon({}, 64, {});
         },
         {{"shannon.cpp", "BootstrapLoop", n(64)}}},
        {"strict consensus: trees, cluster rows", [&] { dir.Write("trees.ph", Trees(320)); },
         [&] { CmdStrictConsensus(treeFile, dir.Path("constree.ph")); }, consensusLoops},
        {"majority consensus: trees, cluster rows", [&] { dir.Write("trees.ph", Trees(320)); },
         [&] { CmdMajorityConsensus(true, treeFile, dir.Path("constree.ph"), 50.0f); }, consensusLoops},
        {"cluster matrix: trees", [&] { dir.Write("trees.ph", Trees(320)); }, [&] { CmdTreesToBinaryMatrix(treeFile); },
         also(treeLoops(320), {{"cluster_matrix.cpp", "Trees2BinMatrix", n(320)}})},
        {"PHYLIP distance export: rows, written lines",
         WithMatrix(320),
         [&] { CmdExportPhylipDist(dir.Path("phylip.txt")); },
         {{"matrix_exports.cpp", "ExportPhylipDistMatrix", n(320)}, {"file_io.cpp", "WriteStrings", n(320)}}},
        {"matrices written to the analysis file: rows, written lines",
         [&] { SetData(Rows(320, 8, "0119", 4)); },
         [&] { CmdCalculateMatrix(Treatment::Standard, jaccard, d1s, 6.0L, 5, true, true); },
         {{"distance_report.cpp", "MatrixToText", n(2 * 320)}, {"file_io.cpp", "WriteStrings", n(2 * 320)}}},
        // A rotation changes two rows: a full matrix takes at least n / 2 of them.
        {"PCoA: centring, rotations, eigenvectors, coordinates",
         WithMatrix(96),
         [&] { CmdPCoA(false); },
         {{"pcoa.cpp", "CentredMatrix", n(4 * 96)},
          {"jacobi.cpp", "JacobiSolver::JacobiSolver", n(96)},
          {"jacobi.cpp", "JacobiSolver::Run", n(96 / 2)},
          {"jacobi.cpp", "JacobiSolver::Take", n(96 / 32 + 95)},
          {"pcoa.cpp", "TDistAnalysis::PCoA", n(1)}}},
    };
    ExpectEveryStepReachesTheHook(cases);
}

// Every group but AllData.
AByte AllButAllData() {
    AByte selection(DataSet->Groups.size(), 1);
    selection[0] = 0;
    return selection;
}

// Commands that spend their time in one loop: UPGMA's merges, the hybrid index of each individual,
// the reallocation's groups, and the t-tests' groups (an engine call each).
TEST_F(KeepAliveCommands, EveryMergeIndividualAndGroupReachesTheHook) {
    const auto n = Steps;
    const std::vector<Case> cases = {
        // A node a merge; the rows of the matrix as its copy is made, checked and clustered at first.
        {"UPGMA tree: merges",
         WithMatrix(300),
         [] { CmdBuildUPGMA(); },
         {{"upgma.cpp", "UPGMA", [] { return Count(TreeLines().back(), '('); }},
          {"upgma.cpp", "Clustering", n(300)},
          {"packed_matrix.h", "ForEachPackedPair", n(300)},
          {"dist_analysis.cpp", "CopyInSteps", n(1)}}},
        // A join each but the last three; the rows of the square matrix as it is built.
        {"NJ tree: joins",
         WithMatrix(300),
         [] { CmdBuildNJ(); },
         {{"neighbour_joining.cpp", "NJRun::Run", n(297)}, {"neighbour_joining.cpp", "SquareNJMatrix", n(300)}}},
        {"hybrid index: individuals and loci",
         [&] { SetData(Rows(120, 32, "01", 8), Groups(3, 40)); },
         [] { CmdMLHybridIndex(1, 2, 0, true, 0.5f); },
         {{"hybrid_index.cpp", "MLHybridIndices", [] { return DataSet->GetCurrLayer().NInd; }},
          {"hybrid_index.cpp", "StateMatrix", n(32)}}},
        // A locus and a group in the reallocation itself, every individual for each group.
        {"reallocation: groups",
         [&] { SetData(Rows(120, 32, "01", 9), Groups(40, 3)); },
         [] { CmdMLPopReallocation({}, true, 2.0L, 1e-5L, true, 0.5f); },
         {{"pop_alloc.cpp", "PopAlloc", n(32 + 40)}, {"pop_alloc.cpp", "PopReAllocLogLik", n(40 * 120)}}},
        // Each group's three stages, and at least a locus of each group's index.
        {"Shannon t-tests, Bowman: groups",
         [&] { SetData(Rows(120, 32, "01", 10), Groups(40, 3)); },
         [] { CmdShannonTTests(AllButAllData(), {}, {.Bowman = true}); },
         {{"shannon.cpp", "GrpShannonVarSD", n(3 * 40)}, {"shannon.cpp", "ShannonVarSD", n(40)}}},
        {"Shannon t-tests, bootstrapped: groups",
         [&] {
             SetData(Rows(120, 32, "01", 11), Groups(40, 3));
             SHReplicates = 4;
         },
         [] { CmdShannonTTests(AllButAllData(), {}, {.Bootstrap = true}); },
         {{"shannon.cpp", "GrpBsShannonVarSD", n(40)}}},
    };
    ExpectEveryStepReachesTheHook(cases);
}

}  // namespace
