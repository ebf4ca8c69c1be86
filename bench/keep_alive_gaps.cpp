// How long the window goes without its keep-alive hook during the long commands. Each command runs
// as the menu runs it, on generated data; the longest stretch from the command's start to its end
// without a call is printed per command, with where it began. At the hook's real interval that is
// what the user sees (a stretch is at least the interval); at interval 0 every look at the clock
// calls the hook, which shows the longest step itself. Not a benchmark: the times depend on the
// machine.
//
//     keep_alive_gaps [threads] [scale] [filter] [interval]
//
// threads: the number of threads the program computes with (default 1); scale: a factor on the
// numbers of individuals, replicates and trees (default 1, the sizes below); filter: only the
// commands whose name contains it; interval: the hook's interval in milliseconds (default 100, the
// program's).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench_data.h"
#include "foundation/keep_alive.h"
#include "foundation/random.h"
#include "foundation/thread_pool.h"
#include "popgen/data/codes.h"
#include "shell/analysis_commands.h"
#include "shell/commands.h"
#include "shell/consensus_commands.h"
#include "shell/export_commands.h"
#include "shell/global_dataset.h"
#include "shell/hybrid_commands.h"
#include "shell/population_commands.h"
#include "shell/replicate_commands.h"
#include "shell/settings.h"
#include "shell/shannon_commands.h"
#include "shell/tree_commands.h"
#include "shell/ui_port.h"
#include "support/band_rows.h"

namespace {

using Clock = std::chrono::steady_clock;

// Answers every question Yes (so reports are written) and notes the hook's calls and the errors.
class ProbeUi : public UiPort {
public:
    int ShowMessageBox(std::string_view text, std::string_view caption, int style) override {
        if (caption == "Error") errors.emplace_back(text);
        return style == kQuestionYesNo ? kAnswerYes : kAnswerOk;
    }
    void SetMessageLines(const MessageLines&) override {}
    void SetStatusPanel(std::size_t, std::string_view) override {}
    void KeepWindowsAlive() override { calls.push_back(Clock::now()); }

    std::vector<Clock::time_point> calls;
    std::vector<std::string> errors;
};

struct Command {
    std::string name;
    std::function<void()> setup;  // not timed
    std::function<void()> run;
};

double Scale = 1.0;
std::filesystem::path Folder;

std::size_t Scaled(std::size_t n) { return std::max<std::size_t>(2, static_cast<std::size_t>(std::lround(n * Scale))); }

std::string InFolder(const char* name) { return (Folder / name).string(); }

// n individuals by `loci` loci (missing cells at the given per cent) in `groups` groups of
// consecutive individuals, as the global data set with its working layer current.
void LoadBands(std::size_t n, std::size_t loci, unsigned missingPercent, std::size_t groups) {
    const BenchBands b = MakeBenchBands(n, loci, missingPercent, kBenchSeedMissing);
    std::vector<std::string> rows(n, std::string(loci, '0'));
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t l = 0; l < loci; ++l) rows[i][l] = static_cast<char>('0' + b.cells[i * loci + l]);
    RowGroups list;
    for (std::size_t g = 0; g < groups; ++g) {
        std::vector<std::size_t> members;
        const PieceRange range = PieceOf(n, groups, g);
        for (std::size_t i = range.begin; i < range.end; ++i) members.push_back(i + 1);
        list.emplace_back("AllData/Pop" + std::to_string(g + 1), std::move(members));
    }
    ResetDataSet();
    SetOriginalRows(*DataSet, rows, list);
    DataSet->RestoreOriginalMatrix();
    RandSeed = 1;
}

// `trees` trees of the same `leaves` names, as a bootstrap series gives them: each tree is one of 30
// variants of a random tree, a twentieth of its leaves swapped with others, so that clusters repeat
// and their number stays within what a consensus counts.
void WriteTrees(const std::string& fileName, std::size_t trees, std::size_t leaves) {
    std::uint64_t state = 7;
    const auto next = [&state](std::size_t n) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::size_t>((state >> 33) % n);
    };
    // The base tree: random pairs joined until one is left; node k < leaves is leaf k.
    std::vector<std::pair<std::size_t, std::size_t>> inner;
    std::vector<std::size_t> open(leaves);
    for (std::size_t k = 0; k < leaves; ++k) open[k] = k;
    while (open.size() > 1) {
        const std::size_t a = next(open.size());
        const std::size_t left = open[a];
        open[a] = open.back();
        open.pop_back();
        const std::size_t b = next(open.size());
        inner.emplace_back(left, open[b]);
        open[b] = leaves + inner.size() - 1;
    }
    std::ofstream out(fileName, std::ios::binary);
    std::vector<std::vector<std::size_t>> variants(30, std::vector<std::size_t>(leaves));
    for (std::vector<std::size_t>& label : variants) {
        for (std::size_t k = 0; k < leaves; ++k) label[k] = k;
        for (std::size_t s = 0; s < leaves / 20; ++s) std::swap(label[next(leaves)], label[next(leaves)]);
    }
    for (std::size_t t = 0; t < trees; ++t) {
        const std::vector<std::size_t>& label = variants[next(variants.size())];
        std::string text;
        const std::function<void(std::size_t)> write = [&](std::size_t node) {
            if (node < leaves) {
                text += "T" + std::to_string(label[node] + 1);
                return;
            }
            text += '(';
            write(inner[node - leaves].first);
            text += ',';
            write(inner[node - leaves].second);
            text += ')';
        };
        write(open[0]);
        out << text << ";\r\n";
    }
}

std::vector<Command> Commands() {
    const auto bands = [](std::size_t n, std::size_t loci, std::size_t groups) {
        return [=] { LoadBands(Scaled(n), loci, 10, groups); };
    };
    const auto withMatrix = [](std::size_t n) {
        return [=] {
            LoadBands(Scaled(n), 100, 10, 2);
            CmdCalculateMatrix(Treatment::Standard, Coefficient::Jaccard, Transformation::OneMinusS, 6.0L, 100, false,
                               false);
        };
    };
    const auto trees = [] { WriteTrees(InFolder("trees.ph"), Scaled(1000), Scaled(1500)); };
    const auto std_ = Treatment::Standard;
    const auto avg = Treatment::Average;
    const auto d1s = Transformation::OneMinusS;
    const auto replicates = [](std::int32_t n) {
        return static_cast<std::int32_t>(std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(n * Scale))));
    };

    std::vector<Command> list;
    list.push_back({"NJ bootstrap series, 5 replicates (1800 x 100)", bands(1800, 100, 2), [=] {
                        CmdBootstrapTrees(TreeKind::NJ, std_, Coefficient::Jaccard, d1s, replicates(5), 6.0L, 100);
                    }});
    for (const Coefficient c : {Coefficient::Jaccard, Coefficient::Dice, Coefficient::SMC, Coefficient::NeiLi,
                                Coefficient::Euclidean, Coefficient::SqEuclidean})
        list.push_back({"Average " + CoeffToStr(c) + " matrix, 100 draws (2000 x 100)", bands(2000, 100, 2),
                        [=] { CmdCalculateMatrix(avg, c, d1s, 6.0L, 100, false, false); }});
    list.push_back({"UPGMA tree (8000)", withMatrix(8000), [] { CmdBuildUPGMA(); }});
    list.push_back({"NJ tree (8000)", withMatrix(8000), [] { CmdBuildNJ(); }});
    list.push_back({"hybrid index (8000 x 100, parents of 2000)", bands(8000, 100, 4),
                    [] { CmdMLHybridIndex(1, 2, 0, true, 0.5f); }});
    list.push_back({"reallocation (8000 x 1000, 4 pops)", bands(8000, 1000, 4),
                    [] { CmdMLPopReallocation({}, true, 2.0L, 1e-5L, true, 0.5f); }});
    // Every group but AllData, both sections: many small groups, each its own engine call.
    list.push_back({"Shannon t-tests, 2500 bootstraps (2000 x 200, 100 pops)", [=] {
                        LoadBands(Scaled(2000), 200, 10, 100);
                        SHReplicates = replicates(2500);
                    },
                    [] {
                        AByte selection(DataSet->Groups.size(), 1);
                        selection[0] = 0;
                        CmdShannonTTests(selection, {}, {.Bowman = true, .Bootstrap = true});
                    }});
    list.push_back({"averaged UPGMA trees, 3 (800 x 100)", bands(800, 100, 2), [=] {
                        CmdMultipleAvgTrees(TreeKind::UPGMA, Coefficient::Jaccard, d1s, replicates(3), 6.0L, 100);
                    }});
    list.push_back({"averaged NJ trees, 3 (800 x 100)", bands(800, 100, 2),
                    [=] { CmdMultipleAvgTrees(TreeKind::NJ, Coefficient::Jaccard, d1s, replicates(3), 6.0L, 100); }});
    list.push_back({"Average bootstrap UPGMA trees, 3 (800 x 100)", bands(800, 100, 2), [=] {
                        CmdBootstrapTrees(TreeKind::UPGMA, avg, Coefficient::Jaccard, d1s, replicates(3), 6.0L, 100);
                    }});
    list.push_back({"bootstrapped population trees, 600 (2000 x 200, 40 pops)", bands(2000, 200, 40), [=] {
                        CmdBootstrapPopTree(TreeKind::UPGMA, FreqMethod::BayesianAmongPopulations, PopDistance::Chord,
                                            replicates(600), true, 0.5f);
                    }});
    list.push_back({"AMOVA locus by locus (1000 x 200, 10 pops)", bands(1000, 200, 10),
                    [=] { CmdAMOVA(1, std_, Coefficient::Jaccard, d1s, 6.0L, 100, 0, true); }});
    list.push_back({"pairwise PhiST, Average (450 x 100, 9 pops)", bands(450, 100, 9),
                    [=] { CmdPairwisePhiST(avg, Coefficient::Jaccard, d1s, 6.0L, 100, true, 0.5f); }});
    list.push_back({"pairwise PhiST, Average (450 x 100, 2 pops)", bands(450, 100, 2),
                    [=] { CmdPairwisePhiST(avg, Coefficient::Jaccard, d1s, 6.0L, 100, true, 0.5f); }});
    list.push_back({"pairwise PhiST, Standard (2000 x 100, 20 pops)", bands(2000, 100, 20),
                    [=] { CmdPairwisePhiST(std_, Coefficient::Jaccard, d1s, 6.0L, 100, true, 0.5f); }});
    list.push_back({"strict consensus (1000 trees of 1500 leaves)", trees,
                    [] { CmdStrictConsensus(InFolder("trees.ph"), InFolder("constree.ph")); }});
    list.push_back({"majority consensus (1000 trees of 1500 leaves)", trees,
                    [] { CmdMajorityConsensus(true, InFolder("trees.ph"), InFolder("constree.ph"), 50.0f); }});
    list.push_back(
        {"cluster matrix (1000 trees of 1500 leaves)", trees, [] { CmdTreesToBinaryMatrix(InFolder("trees.ph")); }});
    list.push_back(
        {"PHYLIP distance export (2000)", withMatrix(2000), [] { CmdExportPhylipDist(InFolder("phylip.txt")); }});
    list.push_back({"matrix written to the analysis file (2000)", bands(2000, 100, 2),
                    [=] { CmdCalculateMatrix(std_, Coefficient::Jaccard, d1s, 6.0L, 100, true, true); }});
    return list;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
    const std::size_t threads = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1;
    if (argc > 2) Scale = std::strtod(argv[2], nullptr);
    const std::string filter = argc > 3 ? argv[3] : "";
    const double interval = argc > 4 ? std::strtod(argv[4], nullptr) : 100.0;
    if (threads == 0 || !(Scale > 0.0) || !(interval >= 0.0)) {
        std::fprintf(stderr, "usage: keep_alive_gaps [threads] [scale] [filter] [interval]\n");
        return 2;
    }
    Folder = std::filesystem::temp_directory_path() / ("tesk_keep_alive_gaps_" + std::to_string(getpid()));
    std::filesystem::create_directories(Folder);

    ProbeUi ui;
    UiPort* const previous = SetUiPort(&ui);
    RestoreDefaultSettings();
    AnalysisFileName = InFolder("analysis.txt");
    TreeFileName = InFolder("outtree.ph");
    OverwriteMode = 2;  // every report rewrites its file
    SetThreadCount(threads);
    SetKeepAliveInterval(std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::duration<double, std::milli>(interval)));

    std::printf("threads %zu, scale %g, interval %g ms\n%-60s %9s %9s %8s  %s\n", threads, Scale, interval, "command",
                "longest", "from", "total", "hook calls");
    bool allRan = true;
    for (const Command& c : Commands()) {
        if (c.name.find(filter) == std::string::npos) continue;
        c.setup();
        ui.calls.clear();
        ui.errors.clear();
        const Clock::time_point start = Clock::now();
        RunCommand(c.run);  // as the menu runs it: the command starts with the windows just served
        const Clock::time_point end = Clock::now();
        std::vector<Clock::time_point> points{start};
        points.insert(points.end(), ui.calls.begin(), ui.calls.end());
        points.push_back(end);
        Clock::duration longest{};
        Clock::time_point from = start;
        for (std::size_t k = 1; k < points.size(); ++k)
            if (points[k] - points[k - 1] > longest) {
                longest = points[k] - points[k - 1];
                from = points[k - 1];
            }
        std::printf("%-60s %8.3fs %8.3fs %7.2fs  %zu", c.name.c_str(), Seconds(longest), Seconds(from - start),
                    Seconds(end - start), ui.calls.size());
        for (const std::string& e : ui.errors) {
            std::printf("  ERROR: %s", e.c_str());
            allRan = false;
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    FreeDataSet();
    SetUiPort(previous);
    std::filesystem::remove_all(Folder);
    return allRan ? 0 : 1;
}
