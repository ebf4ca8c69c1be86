// Consensus trees and the cluster matrix against R's ape (consensus, prop.part, prop.clades,
// read.tree) on fixed-seed sets of random trees. Skipped when Rscript is not installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/r_oracle.h"
#include "support/temp_dir.h"
#include "support/utf8.h"
#include "tree_test_util.h"
#include "trees/cluster_matrix.h"
#include "trees/consensus.h"
#include "trees/tree_reading.h"

namespace {

// Lines "key rest" of R's output, grouped by key.
std::map<std::string, std::set<std::string>> Keyed(const std::string& output) {
    std::map<std::string, std::set<std::string>> out;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        const std::size_t blank = line.find(' ');
        if (blank != std::string::npos) out[line.substr(0, blank)].insert(line.substr(blank + 1));
    }
    return out;
}

using Cluster = std::set<std::string>;

std::string Joined(const Cluster& c) {
    std::string text;
    for (const std::string& name : c) text += (text.empty() ? "" : ",") + name;
    return text;
}

// Clusters of a tree line, joined, with their labels when asked ("A,B 75").
std::set<std::string> LineClusters(const std::string& line, bool withLabels) {
    ParsedTree tree;
    std::string reason;
    EXPECT_TRUE(ParseTreeLine(line, tree, reason)) << line << ": " << reason;
    std::set<std::string> out;
    for (std::size_t g = 0; g < tree.Groups.size(); ++g) {
        Cluster c;
        for (std::size_t m : tree.Groups[g].Members()) c.insert(tree.Names[m]);
        out.insert(Joined(c) + (withLabels ? " " + tree.GroupLabels[g] : ""));
    }
    return out;
}

// Random binary trees over n OTUs.
std::string RandomTreeFile(std::mt19937& gen, std::size_t n, std::size_t count) {
    std::string file;
    for (std::size_t t = 0; t < count; ++t) {
        std::vector<std::string> parts;
        for (std::size_t i = 0; i < n; ++i) parts.push_back("t" + std::to_string(i + 1));
        // A few swaps away from one order, so that the trees share clusters in all proportions.
        for (std::size_t s = gen() % 3; s > 0; --s) {
            const std::size_t i = gen() % (n - 1);
            std::swap(parts[i], parts[i + 1]);
        }
        for (std::size_t step = 0; parts.size() > 1; ++step) {
            // Mostly the same joins, so that the trees share clusters in all proportions.
            const std::size_t at = gen() % 6 == 0 ? gen() % (parts.size() - 1) : step % (parts.size() - 1);
            parts[at] = "(" + parts[at] + ":0.1," + parts[at + 1] + ":0.2)";
            parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(at + 1));
        }
        file += parts[0] + "Rep" + std::to_string(t + 1) + ";\r\n";
    }
    return file;
}

// Appends a tree of the names over random distances per seed to the text of a tree file, as the
// tree commands write them: neighbour joining for seed 4, UPGMA otherwise; false when one failed.
bool AppendTrees(const AString& names, const std::vector<std::uint32_t>& seeds,
                 const std::function<std::string(std::uint32_t)>& title, std::string& file) {
    for (std::uint32_t seed : seeds) {
        TDistAnalysis a = RandomEuclidean(SilentReporter(), names.size(), 3, seed);
        a.OTUNames = names;
        if (!a.BuildTree(seed == 4 ? TreeKind::NJ : TreeKind::UPGMA, title(seed))) return false;
        file += (seed == 4 ? a.DendrogramText() : a.StoredTree) + "\r\n";
    }
    return true;
}

class ConsensusOracle : public ::testing::Test {
protected:
    void SetUp() override {
        rscript_ = FindRscript();
        if (rscript_.empty()) GTEST_SKIP() << "Rscript is not installed";
    }
    std::string rscript_;
};

TEST_F(ConsensusOracle, ConsensusClustersAndSupportMatchApe) {
    std::mt19937 gen(7031);
    const std::vector<std::uint32_t> thresholds{50, 60, 67, 75, 90, 100};
    for (const std::size_t count : {7u, 12u, 15u}) {
        TempDir dir;
        const std::string file = dir.Write("trees.ph", RandomTreeFile(gen, 6 + count % 4, count));
        std::string script =
            "suppressMessages(library(ape))\ntr <- read.tree('trees.ph')\nn <- length(tr)\n"
            "clades <- function(key, phy) { pp <- prop.part(phy); lab <- attr(pp, 'labels');\n"
            "  for (c in pp) cat(key, paste(sort(lab[c]), collapse=','), '\\n', sep=' ') }\n";
        std::map<std::uint32_t, std::string> ours;
        std::size_t kept = 0;
        for (std::uint32_t t : thresholds) {
            TTrees trees;
            trees.RoundMode = 2;
            ConsensusResult result;
            Reporter reporter;
            ASSERT_TRUE(trees.Consensus(reporter, t, true, file, result)) << t;
            kept += LineClusters(result.Text, false).size();
            EXPECT_TRUE(result.Match);
            ours[t] = result.Text;
            const std::string p = t == 100 ? "1" : "0." + std::to_string(t);
            const std::string key = "p" + std::to_string(t);
            const std::string mine = dir.Write("mine" + std::to_string(t) + ".ph", result.Text + "\r\n");
            script += "clades('" + key + "', consensus(tr, p=" + p + ", rooted=TRUE))\n";
            // Our line read back by ape: its clades, and each clade's support in the trees.
            script += "m <- read.tree('" + mine + "')\nclades('back" + std::to_string(t) +
                      "', m)\n"
                      "pc <- prop.clades(m, tr, rooted=TRUE)\npp <- prop.part(m); lab <- attr(pp, 'labels')\n"
                      "for (k in seq_along(pp)) cat('support" +
                      std::to_string(t) +
                      "', paste(sort(lab[pp[[k]]]), collapse=','), ceiling(100 * pc[k] / n - 1e-9), '\\n')\n";
        }
        const auto r = Keyed(RunR(dir, rscript_, script));
        // The sets are varied enough to keep more than the whole set at most thresholds.
        EXPECT_GT(kept, thresholds.size() + 2) << count;
        for (std::uint32_t t : thresholds) {
            const std::set<std::string> clusters = LineClusters(ours[t], false);
            const std::string key = std::to_string(t);
            EXPECT_EQ(clusters, r.count("p" + key) ? r.at("p" + key) : std::set<std::string>{})
                << count << " trees at " << t << " %: " << ours[t];
            EXPECT_EQ(clusters, r.count("back" + key) ? r.at("back" + key) : std::set<std::string>{}) << ours[t];
            // Our labels are 100 * count / trees rounded up; ape counts the clades itself.
            EXPECT_EQ(LineClusters(ours[t], true),
                      r.count("support" + key) ? r.at("support" + key) : std::set<std::string>{})
                << ours[t];
        }
    }
}

TEST_F(ConsensusOracle, ClusterMatrixMatchesPropPart) {
    std::mt19937 gen(99);
    TempDir dir;
    const std::size_t count = 9;
    const std::string file = dir.Write("trees.ph", RandomTreeFile(gen, 7, count));
    Reporter reporter;
    TreeClusterMatrix m;
    ASSERT_TRUE(Trees2Bin(reporter, file, m));
    // Our clusters in order of first appearance, from the first method's reading of the trees.
    TreeLines lines;
    std::vector<ParsedTree> trees;
    ASSERT_TRUE(ReadTreeFile(reporter, file, lines) && ParseTreeLines(reporter, file, lines, trees));
    std::vector<Cluster> order;
    for (const ParsedTree& tree : trees) {
        for (const auto& group : tree.Groups) {
            Cluster c;
            for (std::size_t i : group.Members()) c.insert(tree.Names[i]);
            if (std::find(order.begin(), order.end(), c) == order.end()) order.push_back(c);
        }
    }
    ASSERT_EQ(order.size(), m.Clusters);
    std::set<std::string> ourColumns;
    for (std::size_t k = 0; k < m.Clusters; ++k) {
        std::string holders;
        for (std::size_t t = 0; t < m.Trees; ++t)
            if (m.Matrix[k * m.Trees + t] == 1) holders += (holders.empty() ? "" : ",") + std::to_string(t + 1);
        ourColumns.insert(Joined(order[k]) + " " + holders);
    }
    const std::string script = R"(
suppressMessages(library(ape))
tr <- read.tree('trees.ph')
pp <- prop.part(tr); lab <- attr(pp, 'labels')
key <- function(c) paste(sort(lab[c]), collapse=',')
for (c in pp) {
  k <- key(c)
  holders <- which(sapply(tr, function(phy) { q <- prop.part(phy); l <- attr(q, 'labels');
    any(sapply(q, function(d) paste(sort(l[d]), collapse=',') == k)) }))
  cat('col', k, paste(holders, collapse=','), '\n')
}
cat('number', length(pp), '\n')
)";
    const auto r = Keyed(RunR(dir, rscript_, script));
    std::set<std::string> theirs;
    EXPECT_EQ(ourColumns, r.count("col") ? r.at("col") : std::set<std::string>{});
    ASSERT_TRUE(r.count("number"));
    EXPECT_EQ(*r.at("number").begin(), std::to_string(m.Clusters));
}

// Names holding the characters of the tree text, in trees the program writes: ape reads the tree
// file and the consensus line to the same names and clusters as the program does.
TEST_F(ConsensusOracle, QuotedNamesReadInApe) {
    const AString names{"a,b", "c(d)", "e;f", "g:h", "x y(1)", "plain", "(z)", "k:1,2"};
    TempDir dir;
    std::string file;
    ASSERT_TRUE(AppendTrees(
        names, {3, 4, 5}, [](std::uint32_t seed) { return "T(" + std::to_string(seed) + ")"; }, file));
    const std::string trees = dir.Write("trees.ph", file);
    Reporter reporter;
    TTrees options;
    ConsensusResult result;
    ASSERT_TRUE(options.Consensus(reporter, 50, true, trees, result)) << file;
    EXPECT_TRUE(result.Match);
    const std::string mine = dir.Write("mine.ph", result.Text + "\r\n");
    TreeClusterMatrix m;
    ASSERT_TRUE(Trees2Bin(reporter, trees, m));
    EXPECT_EQ(m.TreeNames, (AString{"T(3)", "T(4)", "T(5)"}));

    const std::string script = R"(
suppressMessages(library(ape))
unq <- function(x) gsub("^'|'$", "", x)
show <- function(key, phy) { pp <- prop.part(phy); lab <- unq(attr(pp, 'labels'))
  for (c in pp) cat(key, paste(sort(lab[c]), collapse='|'), '\n') }
tr <- read.tree('trees.ph')
for (k in seq_along(tr)) { cat('tips', k, paste(sort(unq(tr[[k]]$tip.label)), collapse='|'), '\n'); show(paste0('tree', k), tr[[k]]) }
show('mine', read.tree('mine.ph'))
)";
    const auto r = Keyed(RunR(dir, rscript_, script));
    AString sorted = names;
    std::sort(sorted.begin(), sorted.end());
    std::string joined;
    for (const std::string& n : sorted) joined += (joined.empty() ? "" : "|") + n;
    ASSERT_TRUE(r.count("tips")) << file;
    EXPECT_EQ(r.at("tips"), (std::set<std::string>{"1 " + joined, "2 " + joined, "3 " + joined})) << file;
    const auto clusters = [](const std::string& line) {
        ParsedTree tree;
        std::string reason;
        EXPECT_TRUE(ParseTreeLine(line, tree, reason)) << line << ": " << reason;
        std::set<std::string> out;
        for (const auto& group : tree.Groups) {
            AString members;
            for (std::size_t i : group.Members()) members.push_back(tree.Names[i]);
            std::sort(members.begin(), members.end());
            std::string text;
            for (const std::string& n : members) text += (text.empty() ? "" : "|") + n;
            out.insert(text);
        }
        return out;
    };
    EXPECT_EQ(clusters(result.Text), r.count("mine") ? r.at("mine") : std::set<std::string>{}) << result.Text;
    for (std::size_t k = 0; k < 3; ++k) {
        const std::string line = file.substr(0, file.find("\r\n"));
        file.erase(0, file.find("\r\n") + 2);
        // NJ trees are unrooted: ape roots them at the same place the text does.
        EXPECT_EQ(clusters(line), r.at("tree" + std::to_string(k + 1))) << line;
    }
}

// Names holding blanks (leading, trailing, inside), tabs, brackets, control characters, bytes that
// are not UTF-8 and quotes, in the tree file (UPGMA and NJ) and the consensus file the program
// writes: ape reads both files without error and gives back the same names, and the same clusters
// as the program reads. Names go to R and back as hex bytes, so that no blank or byte is lost on
// the way. ape 5.7 gives NA for a label with a doubled quote ('it''s') while the rest of the file
// reads; the script asks whether this ape does, and where it does not, such names are expected
// as NA.
TEST_F(ConsensusOracle, NamesWithBlanksQuotesAndControlCharactersReadInApe) {
    // The last two are longer than the 20 characters a tree file keeps, in letters of several bytes.
    const std::string zurich = "Z\xc3\xbcrich_Z\xc3\xbcrich_Z\xc3\xbcrich";
    const std::string cjk = kTenChineseCharacters;
    const AString names{"Pop 1",
                        " lead",
                        "trail ",
                        "a\tb",
                        "[sq]",
                        "c\x01d",
                        "e\x7f",
                        "\xe9t",
                        "M\xc3\xbcller",
                        "it's",
                        "plain",
                        zurich + "_Z\xc3\xbc",
                        cjk + "abcdefghijk"};
    AString written = names;  // as the tree file carries them
    written[11] = zurich;
    written[12] = cjk + "abcdefghij";
    TempDir dir;
    std::string file;
    // The first tree twice, so that the consensus holds its clusters.
    ASSERT_TRUE(AppendTrees(
        names, {3, 4, 3}, [](std::uint32_t seed) { return "T " + std::to_string(seed); }, file));
    const std::string trees = dir.Write("outtree.ph", file);
    Reporter reporter;
    TTrees options;
    ConsensusResult result;
    ASSERT_TRUE(options.Consensus(reporter, 50, true, trees, result)) << file;
    EXPECT_TRUE(result.Match);
    EXPECT_EQ(reporter.ErrorCount(), 0u);
    // Both lines, as the consensus command writes them.
    const std::string consensus = result.Text + "\r\n" + result.TextB + "\r\n";
    dir.Write("constree.ph", consensus);

    const std::string script = R"(
suppressMessages(library(ape))
enc <- function(x) {
  x <- gsub("^'|'$", "", x, useBytes = TRUE); x <- gsub("''", "'", x, fixed = TRUE, useBytes = TRUE)
  vapply(x, function(s) if (is.na(s)) "NA" else paste(charToRaw(s), collapse = ""), "")
}
q <- read.tree(text = "('a''b',c);")$tip.label[1]
cat("doubled", as.integer(!is.na(q) && enc(q) == enc("a'b")), "\n")
for (f in c("outtree.ph", "constree.ph")) {
  tr <- read.tree(f)
  for (k in seq_along(tr)) {
    phy <- tr[[k]]
    cat("tips", f, k, paste(sort(enc(phy$tip.label), method = "radix"), collapse = ","), "\n")
    pp <- prop.part(phy); lab <- enc(attr(pp, "labels"))
    for (c in pp) cat(paste0("clade:", f, ":", k), paste(sort(lab[c], method = "radix"), collapse = ","), "\n")
  }
}
)";
    const auto r = Keyed(RunR(dir, rscript_, script));
    ASSERT_TRUE(r.count("doubled")) << RunR(dir, rscript_, script);
    const bool doubled = *r.at("doubled").begin() == "1";
    // A name as ape gives it back, in hex.
    const auto hex = [&](const std::string& name) {
        if (!doubled && name.find('\'') != std::string::npos) return std::string("NA");
        static const char* digits = "0123456789abcdef";
        std::string text;
        for (char c : name) {
            const auto byte = static_cast<unsigned char>(c);
            text += digits[byte >> 4];
            text += digits[byte & 15];
        }
        return text;
    };
    const auto joined = [&](AString members) {
        for (std::string& m : members) m = hex(m);
        std::sort(members.begin(), members.end());
        std::string text;
        for (const std::string& m : members) text += (text.empty() ? "" : ",") + m;
        return text;
    };
    const std::string tips = joined(written);
    EXPECT_EQ(r.count("tips") ? r.at("tips") : std::set<std::string>{},
              (std::set<std::string>{"outtree.ph 1 " + tips, "outtree.ph 2 " + tips, "outtree.ph 3 " + tips,
                                     "constree.ph 1 " + tips, "constree.ph 2 " + tips}))
        << file << consensus;
    // The clusters of each line as the program reads them; NJ trees are unrooted, and ape roots
    // them where the text does.
    const auto check = [&](const std::string& f, const std::string& lines) {
        std::size_t k = 0;
        for (std::size_t start = 0, end; (end = lines.find("\r\n", start)) != std::string::npos; start = end + 2) {
            ParsedTree tree;
            std::string reason;
            ASSERT_TRUE(ParseTreeLine(lines.substr(start, end - start), tree, reason)) << reason;
            AString sorted = tree.Names;
            std::sort(sorted.begin(), sorted.end());
            AString expected = written;
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(sorted, expected) << "the program's own reading of " << f;
            std::set<std::string> ours;
            for (const auto& group : tree.Groups) {
                AString members;
                for (std::size_t i : group.Members()) members.push_back(tree.Names[i]);
                ours.insert(joined(members));
            }
            const std::string key = "clade:" + f + ":" + std::to_string(++k);
            EXPECT_EQ(ours, r.count(key) ? r.at(key) : std::set<std::string>{}) << lines.substr(start, end - start);
        }
    };
    check("outtree.ph", file);
    check("constree.ph", consensus);
    if (!doubled) std::cout << "[ note ] this ape gives NA for a label with a doubled quote\n";
}

}  // namespace
