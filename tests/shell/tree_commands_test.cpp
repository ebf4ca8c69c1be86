/*
 * Tests of the UPGMA, NJ and PCoA commands run through the CommandTest fixture. Each test sets
 * data, usually computes a Jaccard matrix, runs commands, then checks the last message line, the
 * boxes raised, the tree or analysis file and the status panels. Globals such as DataSet,
 * DistMatrixName, TreeFileName, OverwriteMode, PCoAAutostart and ShowWarnings carry state between
 * calls. A distance matrix must exist before any of the three commands runs, and a refused command
 * writes nothing.
 */
#include "shell/tree_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>

#include "command_fixture.h"
#include "popgen/distance/distance_matrix.h"
#include "shell/analysis_commands.h"
#include "shell/viewer_record.h"
#include "support/utf8.h"
#include "trees/dist_analysis.h"
#include "trees/tree_reading.h"
#include "trees/tree_text.h"

namespace {

// The text each of the three commands reports when the current layer has no distance matrix yet.
const char kNeedMatrix[] = "Need to perform Dis(Similarity) calculation first!\r\n(Or import distance matrix.)";

class TreeCommands : public CommandTest {
protected:
    // Standard treatment, Jaccard coefficient and the 1-S transformation give the matrix name
    // "StdJaccard", which the tree lines below end with.
    void ComputeJaccard() {
        CmdCalculateMatrix(Treatment::Standard, Coefficient::Jaccard, Transformation::OneMinusS, NeiLiR, JCRandomDraws,
                           false, false);
        ASSERT_EQ(DistMatrixName, "StdJaccard");
    }
    // Runs UPGMA, NJ and the PCoA on a matrix they must refuse; each ends "failed." and writes nothing.
    void ExpectTreesAndPCoARefused() {
        // The three refusals each raise an error box; they are allowed first so the fixture
        // accepts them.
        ui.AllowBoxes("Error");
        CmdBuildUPGMA();
        EXPECT_EQ(LastLine(), "Building UPGMA tree...failed.");
        CmdBuildNJ();
        EXPECT_EQ(LastLine(), "Building NJ tree...failed.");
        CmdPCoA(false);
        EXPECT_EQ(LastLine(), "Performing PCoA...failed.");
        EXPECT_EQ(File(TreeFileName), "");
    }
};

TEST_F(TreeCommands, BothTreesGoToTheTreeFileTitledByTheMatrix) {
    SetExampleData();
    ComputeJaccard();
    CmdBuildUPGMA();
    EXPECT_EQ(LastLine(), "Building UPGMA tree...done.");
    CmdBuildNJ();
    EXPECT_EQ(LastLine(), "Building NJ tree...done.");
    // One line per tree written, in command order: UPGMA first, then NJ.
    const auto lines = TreeLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].front(), '(');
    // The label after the last parenthesis is the method tag, spelled as it stands, followed by
    // the matrix name.
    EXPECT_TRUE(lines[0].ends_with(")UPMGAStdJaccard;")) << lines[0];
    EXPECT_TRUE(lines[1].ends_with(")NJStdJaccard;")) << lines[1];
    for (const std::string name : {"I1:", "I4:", "I8:"}) {
        EXPECT_NE(lines[0].find(name), std::string::npos);
        EXPECT_NE(lines[1].find(name), std::string::npos);
    }
    // The trees panel shows ".." and the last 14 characters of the tree file name, the cut the
    // status panel applies.
    EXPECT_EQ(Panel(MessageArea::PanelTrees), ".." + TreeFileName.substr(TreeFileName.size() - 14));
    EXPECT_EQ(Panel(MessageArea::PanelState), "Idle");
    EXPECT_TRUE(ui.boxes.empty());
}

// Names that agree in the 20 characters a tree file keeps are named once, before the tree is
// written; the tree is written all the same. Characters are counted, not bytes: names of UTF-8
// text are cut at whole characters, and the tree file is UTF-8 text that reads back to the cuts.
TEST_F(TreeCommands, NamesTheCutMakesEqualAreToldBeforeTheTreeIsWritten) {
    // 27 bytes of three-byte characters give nine whole characters.
    const std::string cjk9 = std::string(kTenChineseCharacters).substr(0, 27);  // nine characters
    struct Case {
        AString names;
        AString written;  // the names the tree file carries
        std::string warning;
    };
    // In the first case a 21-character name cut to 20 equals another name. In the second, every
    // name fits in 20 characters: "Zürich_Zürich_Zürich" is 20 characters in 23 bytes, and cjk9
    // plus one character is 10 characters in 30 bytes. Only the é name loses its "_x".
    const std::vector<Case> cases = {
        {{"Population number 10", "I2", "Population number 101", "I4"},
         {"Population number 10", "I2", "Population number 10", "I4"},
         "Tree files carry the first 20 characters of a name; these names become equal:\r\n\"Population number "
         "10\" and \"Population number 101\" (as \"Population number 10\")"},
        {{"Abcdefghijklmnopqrs\xc3\xa9_x", "Z\xc3\xbcrich_Z\xc3\xbcrich_Z\xc3\xbcrich", cjk9 + "\xe4\xb8\x80",
          cjk9 + "\xe4\xba\x8c"},
         {"Abcdefghijklmnopqrs\xc3\xa9", "Z\xc3\xbcrich_Z\xc3\xbcrich_Z\xc3\xbcrich", cjk9 + "\xe4\xb8\x80",
          cjk9 + "\xe4\xba\x8c"},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names[0]);
        ui.boxes.clear();
        std::filesystem::remove(TreeFileName);
        SetData({"1100", "1110", "0111", "1011"});
        // Only layers holding exactly as many names as the case are renamed, so the names line up
        // with the four individuals.
        for (TDSLayer& layer : DataSet->Layers)
            if (layer.IndNames.size() == c.names.size()) layer.IndNames = c.names;
        ComputeJaccard();
        ui.AllowBoxes("Warning");
        CmdBuildUPGMA();
        EXPECT_EQ(LastLine(), "Building UPGMA tree...done.");
        CmdBuildNJ();
        EXPECT_EQ(LastLine(), "Building NJ tree...done.");
        std::vector<std::string> warnings;
        for (const auto& box : ui.boxes)
            if (box.caption == "Warning") warnings.push_back(box.text);
        const std::vector<std::string> expectedWarnings =
            c.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.warning, c.warning};
        EXPECT_EQ(warnings, expectedWarnings);
        const auto lines = TreeLines();
        ASSERT_EQ(lines.size(), 2u);
        AString expected = c.written;
        std::sort(expected.begin(), expected.end());
        // Each name must appear in its Newick form followed by ":", the start of its branch
        // length.
        for (const std::string& line : lines) {
            EXPECT_TRUE(IsUtf8(line)) << line;
            for (const std::string& name : c.written)
                EXPECT_NE(line.find(NewickName(name) + ":"), std::string::npos) << name;
            if (!c.warning.empty()) continue;  // a tree naming an OTU twice is no tree to read
            ParsedTree tree;
            std::string reason;
            ASSERT_TRUE(ParseTreeLine(line, tree, reason)) << line << ": " << reason;
            AString read = tree.Names;
            std::sort(read.begin(), read.end());
            EXPECT_EQ(read, expected) << line;
        }
    }
}

TEST_F(TreeCommands, AMatrixWithUndefinedNeiLiPairsIsRefusedWithTheirCount) {
    // I1 and I2 share no band with I3, I4 and I5: six undefined Nei-Li distances.
    SetData({"110000", "110000", "001111", "000111", "001011"});
    ShowWarnings = 0;  // the run's own list of the pairs is not the point here
    // The "D" transformation of Nei-Li leaves -1.0 for pairs with no shared band; those pairs make
    // the trees and the PCoA refuse.
    CmdCalculateMatrix(Treatment::Standard, Coefficient::NeiLi, Transformation::D, NeiLiR, JCRandomDraws, false, false);
    ASSERT_EQ(DistMatrixName, "StdNeiLi");
    ExpectTreesAndPCoARefused();
    const std::string tail =
        " pairs of individuals have no defined NeiLi distance (-1.0 in the matrix).\r\n"
        "Choose another coefficient, or another r for NeiLi.";
    // Each command reports the same count, 2 × 3 = 6 pairs, behind its own name.
    EXPECT_EQ(Errors(), (std::vector<std::string>{"UPGMA: 6" + tail, "NJ: 6" + tail, "PCoA: 6" + tail}));
}

TEST_F(TreeCommands, RewriteModeReplacesTheTreeFile) {
    SetExampleData();
    ComputeJaccard();
    CmdBuildUPGMA();
    // By default a second build adds a line, as the first test shows with two trees; mode 2
    // replaces the file, so only one tree remains.
    OverwriteMode = 2;
    CmdBuildUPGMA();
    EXPECT_EQ(TreeLines().size(), 1u);
}

TEST_F(TreeCommands, EachCommandNeedsADistanceMatrix) {
    ui.AllowBoxes("Error");
    SetExampleData();
    CmdBuildUPGMA();
    CmdBuildNJ();
    CmdPCoA(false);
    EXPECT_EQ(Errors(), (std::vector<std::string>(3, kNeedMatrix)));
    // A refused command writes no "Building..." line, so the welcome line stays last.
    EXPECT_EQ(LastLine(), "Welcome");
    FreeDataSet();
    // With the data set freed, the same missing-matrix error is still reported.
    CmdBuildUPGMA();
    EXPECT_EQ(Errors().back(), kNeedMatrix);
}

TEST_F(TreeCommands, NeighbourJoiningNeedsFourIndividuals) {
    SetData({"1100", "1110", "0111"});
    ComputeJaccard();
    ui.ExpectBox(kAnswerOk, "Error");
    CmdBuildNJ();
    // With three individuals NJ is refused and the tree file stays empty; the fourth individual
    // below lets it run.
    EXPECT_EQ(ui.boxes.back().text, "Need to have more than 3 individuals to perform NJ!");
    EXPECT_FALSE(TempDir::Read(TreeFileName).size());

    SetData({"1100", "1110", "0111", "1011"});
    ComputeJaccard();
    CmdBuildNJ();
    EXPECT_EQ(LastLine(), "Building NJ tree...done.");
}

TEST_F(TreeCommands, FailedBuildWritesNoTreeAndKeepsThePanels) {
    SetExampleData();
    ComputeJaccard();
    // One NaN cell, the pair of individuals 3 and 1, is enough for all three commands to refuse.
    DataSet->GetCurrLayer().DistMatrix[PairIndex(3, 1)] = std::numeric_limits<Extended>::quiet_NaN();
    ExpectTreesAndPCoARefused();
    EXPECT_EQ(Errors().size(), 3u);
    EXPECT_EQ(File(AnalysisFileName), "");
    EXPECT_EQ(Panel(MessageArea::PanelTrees), panelsBefore[MessageArea::PanelTrees]);
    EXPECT_EQ(Panel(MessageArea::PanelState), "Idle");
}

TEST_F(TreeCommands, UnwritableTreeFileIsReportedAsFailure) {
    SetExampleData();
    ComputeJaccard();
    // The directory "missing" is never created, so the tree file cannot be written and the build
    // ends "failed."
    TreeFileName = dir.Path("missing/outtree.ph");
    ui.ExpectBox(kAnswerOk, "Error");
    CmdBuildUPGMA();
    EXPECT_EQ(LastLine(), "Building UPGMA tree...failed.");
    EXPECT_EQ(Panel(MessageArea::PanelTrees), panelsBefore[MessageArea::PanelTrees]);
}

TEST_F(TreeCommands, PCoAReportGoesToTheAnalysisFile) {
    SetExampleData();
    ComputeJaccard();
    // With autostart off, no viewer opens; the end of the test checks that.
    PCoAAutostart = 0;
    CmdPCoA(false);
    EXPECT_EQ(LastLine(), "Performing PCoA...done.");
    const std::string plain = File(AnalysisFileName);
    EXPECT_NE(plain.find("I8"), std::string::npos);
    EXPECT_EQ(plain.find("Centoid"), std::string::npos);
    ASSERT_TRUE(DataSet->GetCurrLayer().Analysis);
    EXPECT_EQ(DataSet->GetCurrLayer().Analysis->Coords.size(), 8u);

    // Centroids are added here: the 8 individuals plus one centroid per group, 10 rows in all.
    // "Centoid" is the spelling the report uses.
    CmdPCoA(true);
    EXPECT_EQ(LastLine(), "Performing PCoA...done.");
    // In the default mode the second report follows the first in the file, so only the part after
    // the first is checked.
    const std::string withCentroids = File(AnalysisFileName).substr(plain.size());
    EXPECT_NE(withCentroids.find("Centoid_1"), std::string::npos);
    EXPECT_NE(withCentroids.find("Centoid_0"), std::string::npos);
    EXPECT_EQ(DataSet->GetCurrLayer().Analysis->Coords.size(), 10u);

    // Rewrite mode replaces what the file held.
    OverwriteMode = 2;
    CmdPCoA(false);
    // Rewrite mode leaves only the plain report written by this call.
    EXPECT_EQ(File(AnalysisFileName), plain);
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_TRUE(ui.viewers.empty());
}

TEST_F(TreeCommands, PCoAWithAutostartOpensTheViewerOnTheResult) {
    // Group A holds individuals 1 and 2, group B holds 3 and 4.
    SetData({"1100", "1110", "0111", "1011"}, {{"A", {1, 2}}, {"B", {3, 4}}});
    ComputeJaccard();
    CmdPCoA(true);
    EXPECT_EQ(LastLine(), "Performing PCoA...done. Starting PCoA Viewer.");
    ASSERT_EQ(ui.viewers.size(), 1u);
    ASSERT_TRUE(ui.viewers[0].has_value());
    const TPCoAViewerRec& rec = *ui.viewers[0];
    const TDistAnalysis& analysis = *DataSet->GetCurrLayer().Analysis;
    // The centroid rows follow the individuals, numbered from 0.
    EXPECT_EQ(rec.OTUNames, (AString{"I1", "I2", "I3", "I4", "Centoid_0", "Centoid_1"}));
    EXPECT_EQ(rec.Coords, analysis.Coords);
    EXPECT_EQ(rec.EigenPercents, analysis.EigenPercents);
    EXPECT_EQ(rec.Centroids, 2);
    EXPECT_TRUE(rec.IncludeTrailing);
    ASSERT_EQ(rec.Groups.size(), DataSet->Groups.size());
    EXPECT_EQ(rec.Groups[1].Name, "A");

    // A failed PCoA opens no viewer.
    DataSet->GetCurrLayer().DistMatrix[PairIndex(3, 1)] = std::numeric_limits<Extended>::quiet_NaN();
    ui.AllowBoxes("Error");
    CmdPCoA(false);
    EXPECT_EQ(LastLine(), "Performing PCoA...failed.");
    // The refused PCoA adds no viewer; the count stays at the one opened before.
    EXPECT_EQ(ui.viewers.size(), 1u);
}

TEST_F(TreeCommands, PCoAWithAnUngroupedIndividualAddsNoCentroids) {
    // The fifth individual belongs to no group, so no centroid is added and the coordinates cover
    // only the five individuals.
    SetData({"1100", "1110", "0111", "1011", "1001"}, {{"A", {1, 2}}, {"B", {3, 4}}});
    ComputeJaccard();
    PCoAAutostart = 0;
    CmdPCoA(true);
    EXPECT_EQ(LastLine(), "Performing PCoA...done.");
    EXPECT_EQ(DataSet->GetCurrLayer().Analysis->Coords.size(), 5u);
    EXPECT_EQ(File(AnalysisFileName).find("Centoid"), std::string::npos);
}

}  // namespace
