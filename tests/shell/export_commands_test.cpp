/*
 * Runs the shell export commands on small in-memory data sets set up by the CommandTest fixture
 * and checks what they report and write: the last status line, the error list, the files created
 * and the answers queued for their questions. Data come from SetData (one string per individual,
 * with groups as paths to 1-based member lists) or SetExampleData. Questions an export asks must
 * be queued with ui.ExpectBox in the order they are asked, before the call. A few tests then run a
 * tree command on the same layer to check what an export says about a tree built from it.
 */
#include "shell/export_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "command_fixture.h"
#include "foundation/packed_matrix.h"
#include "shell/message_area.h"
#include "shell/reporting.h"
#include "shell/tree_commands.h"

namespace {

class ExportCommands : public CommandTest {
protected:
    // The example's individuals in two populations of the first hierarchy level.
    void SetPopulationData() {
        // Eight individuals of 18 characters each; North holds members 1 to 4 and South members 5
        // to 8.
        SetData({"110100111010011019", "110110101010011010", "100101111011011110", "110101111010111011",
                 "011011010101100111", "011011000101101101", "011111010101100191", "111011010100100101"},
                {{"AllData/North", {1, 2, 3, 4}}, {"AllData/South", {5, 6, 7, 8}}});
    }
};

TEST_F(ExportCommands, SimpleExportsWriteTheFileAndSaySo) {
    SetPopulationData();
    struct Case {
        std::function<void(const std::string&)> command;
        std::string file;
        std::string message;  // before the name
        std::string suffix;   // after it
    };
    // The status line must equal message, name and suffix joined, so the name sits in the middle.
    const std::vector<Case> cases = {
        {[](const std::string& n) { CmdExportNTSYS(n); }, "x.nts", "Data exported to NTSYSpc file ", ""},
        {[](const std::string& n) { CmdExportOTUList(n); }, "otu.txt", "Exported list of OTU names to file ", ""},
        {[](const std::string& n) { CmdExportSynTax(n); }, "syntax.txt", "Exported SynTax data to ",
         ". Label files also written."},
        {[](const std::string& n) { CmdExportStructure(n, true, 2); }, "s.txt", "Data exported to structure file ", ""},
        {[](const std::string& n) { CmdExportArlequin(n, '?'); }, "a.arp", "Exported Arlequin Project file ", ""},
        {[](const std::string& n) { CmdExportHickoryNexus(n); }, "h.nex",
         "Data exported to Nexus (ALLELES block) file ", ""},
    };
    for (const Case& c : cases) {
        const std::string name = dir.Path(c.file);
        c.command(name);
        EXPECT_EQ(LastLine(), c.message + name + c.suffix);
        EXPECT_TRUE(std::filesystem::exists(name)) << c.file;
        EXPECT_EQ(Panel(MessageArea::PanelState), "Idle");
    }
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ExportCommands, AFailedWriteIsReportedAndNeverCalledExported) {
    SetExampleData();
    ui.AllowBoxes("Error");
    // The folder does not exist, so the write fails and the system's reason ends the error
    // message.
    const std::string name = dir.Path("no folder/x.nts");
    CmdExportNTSYS(name);
    // A failed plain export leaves the status line untouched, so it is never called exported.
    EXPECT_EQ(LastLine(), "Welcome");
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0], "Could not write the file:\r\n" + name + "\r\nNo such file or directory");

    // An export with a progress line ends that line with "failed." instead.
    CmdExportRTable(name);
    EXPECT_EQ(LastLine(), "Exporting data to R (tab-delimited table) file " + name + "...failed.");
    EXPECT_EQ(Panel(MessageArea::PanelState), "Idle");
}

TEST_F(ExportCommands, ProgressExportsEndDone) {
    SetExampleData();
    const std::string r = dir.Path("r.tsv");
    CmdExportRTable(r);
    EXPECT_EQ(LastLine(), "Exporting data to R (tab-delimited table) file " + r + "...done.");
    const std::string d = dir.Path("d.txt");
    // The vector holds one entry per group, marking which are selected: {0, 1, 1} selects two,
    // which is enough.
    CmdExportDfdist(d, {0, 1, 1}, true, 0.5f, 2);
    EXPECT_EQ(LastLine(), "Exporting dfdist data to " + d + " ...done.");
    const std::string b = dir.Path("b.txt");
    CmdExportBayeScan(b, {0, 1, 1}, false, 0.5f, 2);
    EXPECT_EQ(LastLine(), "Exporting BayeScan data to " + b + " ...done.");
    EXPECT_TRUE(std::filesystem::exists(b));
}

TEST_F(ExportCommands, QuestionsOfGenePopAndAFLPDat) {
    SetData({"10", "01"});
    const std::string g = dir.Path("g.txt");
    ui.ExpectBox(kAnswerNo, "Export to GenePop");  // No: absences as 0/0
    CmdExportGenePop(g);
    EXPECT_NE(File(g).find("I1, 0100 0202 "), std::string::npos);
    // BatchAnswer gives the other answer without a box, and absences then come out as 0/0; it is
    // reset to 0 so later questions raise boxes again.
    BatchAnswer = 1;  // the question goes through AskUser
    CmdExportGenePop(g);
    EXPECT_NE(File(g).find("I1, 0100 0200 "), std::string::npos);
    BatchAnswer = 0;

    const std::string a = dir.Path("a.txt");
    // Without groups the header has only the locus columns; with the example's groups, the answer
    // Yes puts a pop column first.
    CmdExportAFLPDat(a);  // no groups: no question, no populations
    EXPECT_EQ(File(a).substr(0, 8), "x\tL1\tL2\r");
    SetExampleData();
    ui.ExpectBox(kAnswerYes, "Export to AFLPDat");
    CmdExportAFLPDat(a);
    EXPECT_EQ(File(a).substr(0, 5), "x\tpop");
    EXPECT_EQ(LastLine(), "Exporting data to AFLPDat file " + a + "...done.");
}

TEST_F(ExportCommands, Refusals) {
    ui.AllowBoxes("Error");
    const std::string name = dir.Path("x.txt");
    CmdExportNexus(name, '1', '?', '0');
    CmdExportPhylipDist(name);
    SetExampleData();
    CmdExportDfdist(name, {0, 1, 0}, true, 0.5f, 2);
    CmdExportBayeScan(name, {1}, true, 0.5f, 2);
    CmdExportPhylipDist(name);
    CmdExportHickoryNexus(name);
    // One error per refused call, in call order: with {0, 1, 0} and {1} only one group is
    // selected, PHYLIP has no matrix yet, and the example defines no groups for Hickory.
    EXPECT_EQ(Errors(), (std::vector<std::string>{
                            "No data loaded", "No data loaded", "Need to have at least 2 groups selected!",
                            "Need to have at least 2 groups selected!", "No (dis)similarity matrix in memory.",
                            "You need to have groups (i.e., populations) defined."}));
    EXPECT_FALSE(std::filesystem::exists(name));
    EXPECT_EQ(LastLine(), "Welcome");
}

TEST_F(ExportCommands, PhylipExportsTheMatrixOfTheCurrentLayer) {
    SetData({"10", "01"});
    // A packed lower triangle with diagonal: 2 individuals need 3 entries, the 0.5 standing for I1
    // against I2.
    DataSet->GetCurrLayer().DistMatrix = {0.0L, 0.5L, 0.0L};
    const std::string name = dir.Path("dist.txt");
    CmdExportPhylipDist(name);
    // The whole square is written, each name padded to ten characters and each value given ten
    // decimals.
    EXPECT_EQ(File(name), "2\r\nI1         0.0000000000 0.5000000000\r\nI2         0.5000000000 0.0000000000\r\n");
    EXPECT_EQ(LastLine(), "Distance matrix (lower diagonale) for PHYLIP exported to " + name);
    // Idle came before the message.
    const auto& changes = ui.panelChanges;
    ASSERT_FALSE(changes.empty());
    // The last panel change is "Idle", so the state was reset before the status message was
    // written.
    EXPECT_EQ(changes.back().text, "Idle");
}

// A distance export says how many values of the matrix it wrote are not finite, and whether that
// stops a tree, which the tree command bears out; its message is the plain one when all are finite
// or the NEXUS file has no DISTANCES block.
TEST_F(ExportCommands, DistanceExportsCountTheValuesThatAreNotFinite) {
    const Extended nan = std::numeric_limits<Extended>::quiet_NaN();
    const Extended inf = std::numeric_limits<Extended>::infinity();
    struct Case {
        const char* what;
        PackedMatrix matrix;
        int nexusDistances;  // the answer to the NEXUS question; 0 for the PHYLIP export
        std::string note;    // behind the plain message
        bool treeRefused;
    };
    // For three individuals the packed entries run (1,1), (2,1), (2,2), (3,1), (3,2), (3,3), so
    // entries 0, 2 and 5 lie on the diagonal.
    const std::vector<Case> cases = {
        {"PHYLIP, off the diagonal",
         {0.0L, nan, 0.0L, 0.5L, 0.25L, 0.0L},
         0,
         ". 1 value of the distance matrix is not finite (NaN, Inf or -Inf): a tree built from it is refused.",
         true},
        {"PHYLIP, on the diagonal",
         {nan, 0.5L, -nan, 0.5L, 0.25L, 0.0L},
         0,
         ". 2 values of the distance matrix are not finite (NaN, Inf or -Inf), on its diagonal, which trees do not "
         "read.",
         false},
        {"PHYLIP, all finite", {0.0L, 0.5L, 0.0L, 0.5L, 0.25L, 0.0L}, 0, "", false},
        {"NEXUS with distances",
         {0.0L, inf, 0.0L, -inf, 0.25L, 0.0L},
         kAnswerYes,
         ". 2 values of the distance matrix are not finite (NaN, Inf or -Inf): a tree built from it is refused.",
         true},
        {"NEXUS without distances", {0.0L, inf, 0.0L, -inf, 0.25L, 0.0L}, kAnswerNo, "", true},
    };
    ui.AllowBoxes("Error");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetData({"10", "01", "11"});
        // Each case starts from fresh data, so the matrix set here is the only one in the layer.
        DataSet->GetCurrLayer().DistMatrix = c.matrix;
        const std::string name = dir.Path("d.txt");
        if (c.nexusDistances != 0) {
            // The NEXUS export asks three questions in this order; only the third, whether to
            // write distances, varies.
            ui.ExpectBox(kAnswerYes, "Data export");
            ui.ExpectBox(kAnswerYes, "DataType");
            ui.ExpectBox(c.nexusDistances, "Nexus Data Export");
            CmdExportNexus(name, '1', '?', '0');
            EXPECT_EQ(LastLine(), "Data exported to nexus file " + name + c.note);
        } else {
            CmdExportPhylipDist(name);
            EXPECT_EQ(LastLine(), "Distance matrix (lower diagonale) for PHYLIP exported to " + name + c.note);
        }
        CmdBuildUPGMA();
        EXPECT_EQ(LastLine(), c.treeRefused ? "Building UPGMA tree...failed." : "Building UPGMA tree...done.");
    }
}

}  // namespace

namespace {

TEST_F(ExportCommands, HindexRefusesIdenticalParentsAndWritesBothFiles) {
    ui.AllowBoxes("Error");
    SetData({"10", "01", "11"}, {{"AllData/A", {1}}, {"AllData/B", {2}}, {"AllData/T", {3}}});
    const std::string name = dir.Path("h.txt");
    // With both parents unchosen (-1), the two are the same.
    CmdExportHindex(name, -1, -1, 3, 0.5f);
    // A parent left at -1 counts as group 1, so pairing it with 1 is refused too.
    CmdExportHindex(name, 1, -1, 3, 0.5f);  // nothing chosen counts as group 1
    EXPECT_EQ(Errors(), (std::vector<std::string>{"Cannot proceed. Parents selected are identical",
                                                  "Cannot proceed. Parents selected are identical"}));
    CmdExportHindex(name, 1, 2, 3, 0.5f);
    // The two extra files take the suffix before the extension: h.txt gives h_indiv.txt and
    // h_parents.txt.
    EXPECT_EQ(LastLine(), "Exported Hindex files to " + name + " plus \"_indiv\"/\"_parents\" suffixes");
    EXPECT_TRUE(std::filesystem::exists(dir.Path("h_indiv.txt")));
    EXPECT_TRUE(std::filesystem::exists(dir.Path("h_parents.txt")));
}

TEST_F(ExportCommands, AflpopNeedsGroups) {
    ui.AllowBoxes("Error");
    SetData({"10", "01"});
    const std::string name = dir.Path("aflpop_.txt");
    CmdExportAFLPOP(name, 0.5L);
    // Data without groups are refused, and no file is written.
    EXPECT_EQ(Errors(), std::vector<std::string>{"No groups defined"});
    SetData({"10", "01"}, {{"AllData/A", {1}}, {"AllData/B", {2}}});
    CmdExportAFLPOP(name, 0.5L);
    // One file per group, named by joining the base name and the group name before the extension:
    // aflpop_ and A give aflpop_A.txt.
    EXPECT_EQ(LastLine(), "Exporting data AFLPOP data to files based on " + name + "...done.");
    EXPECT_TRUE(std::filesystem::exists(dir.Path("aflpop_A.txt")));
    EXPECT_TRUE(std::filesystem::exists(dir.Path("aflpop_B.txt")));
}

}  // namespace
