/*
 * Drives the data-loading shell commands through a CommandTest fixture and checks what they leave
 * behind: the status-bar panels, the globals for the input file and its layout, the current data
 * set, the error boxes and the files written. Each test calls the Cmd functions directly, then
 * reads the fixture's recorded UI (boxes, dialogs, panel changes, last status line) and the global
 * state. The fixture's ui must be told beforehand which boxes and file-parameter dialogs to expect
 * and how to answer them, so each Expect call comes before the command that raises it. Failing
 * loads are checked by comparing the DataSet pointer with the one taken before, which shows that
 * the previous data set was kept rather than rebuilt.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <functional>
#include <stdexcept>

#include "command_fixture.h"
#include "popgen/distance/distance_matrix.h"
#include "shell/analysis_commands.h"
#include "shell/data_commands.h"
#include "shell/file_params.h"
#include "shell/reporting.h"
#include "shell/tree_commands.h"
#include "support/allocation_limit.h"

TESK_DEFINE_ALLOCATION_LIMIT()

namespace {

// The trailing slash lets file names be appended directly, and InputDir is expected to equal this
// string exactly, slash included.
const std::string kExamples = std::string(TESK_SOURCE_DIR) + "/examples/";
const std::string kFingerprints = kExamples + "fingerprints.txt";

class LoadCommands : public CommandTest {
protected:
    // Being a void helper, a failed ASSERT_EQ here returns only from this function, so the calling
    // test runs on with whatever was loaded.
    void LoadExample() {
        CmdLoadInputFile(kFingerprints);
        ASSERT_EQ(LastLine(), "Loading File: " + kFingerprints + " ...done.");
    }
};

// The road a user takes: load the example, every matrix, both trees and the PCoA, with the results
// in the analysis file and the tree file.
TEST_F(LoadCommands, FromTheExampleFileToTreesAndOrdination) {
    LoadExample();  // its valid file specification line is trusted: no dialog
    EXPECT_EQ(ui.fileParamDialogs, 0);
    EXPECT_EQ(Panel(MessageArea::PanelFile), "fingerprints.txt");
    EXPECT_EQ(Panel(MessageArea::PanelDataMatrix), "Original matrix [40 x 120]");
    EXPECT_EQ(Panel(MessageArea::PanelState), "Idle");
    EXPECT_EQ(InputFileName, kFingerprints);
    EXPECT_EQ(InputDir, kExamples);
    EXPECT_EQ(ProjectName, "fingerprints.txt");
    EXPECT_EQ(ui.quickSelectionUpdates, 1);
    // The example file defines seven groups, and the first of them, AllData, stands for the whole
    // data set.
    ASSERT_EQ(DataSet->Groups.size(), 7u);
    EXPECT_EQ(DataSet->Groups[0].Name, "AllData");

    // Four treatments times six coefficients gives 24 matrices; CodeOf maps each small integer to
    // its enum value, and the trace names the combination when one of them fails.
    for (std::uint8_t treatment = 0; treatment < 4; ++treatment) {
        for (std::uint8_t coefficient = 0; coefficient < 6; ++coefficient) {
            const Treatment t = CodeOf<Treatment>(treatment);
            const Coefficient c = CodeOf<Coefficient>(coefficient);
            SCOPED_TRACE(SimMethodToStr(true, t, c) + CoeffToStr(c));
            CmdCalculateMatrix(t, c, CodeOf<Transformation>(DistTransformation), NeiLiR, JCRandomDraws, false, true);
            EXPECT_TRUE(LastLine().ends_with("Distance matrix...done.")) << LastLine();
            EXPECT_EQ(Panel(MessageArea::PanelDistMatrix), SimMethodToStr(true, t, c) + CoeffToStr(c));
            // Checks every entry of the packed matrix, so a single NaN or infinity from any method
            // fails the test at that combination.
            for (Extended d : DataSet->GetCurrLayer().DistMatrix) ASSERT_TRUE(std::isfinite(d));
        }
    }
    // None of the 24 calculations raised a box.
    EXPECT_TRUE(ui.boxes.empty());

    // The loop ends on treatment 3 and coefficient 5, so Standard Jaccard is computed again and
    // the tree titles in outtree.ph are expected to carry "StdJaccard".
    CmdCalculateMatrix(Treatment::Standard, Coefficient::Jaccard, CodeOf<Transformation>(DistTransformation), NeiLiR,
                       JCRandomDraws, false, true);
    CmdBuildUPGMA();
    EXPECT_EQ(LastLine(), "Building UPGMA tree...done.");
    CmdBuildNJ();
    EXPECT_EQ(LastLine(), "Building NJ tree...done.");
    CmdPCoA(true);
    EXPECT_EQ(LastLine(), "Performing PCoA...done. Starting PCoA Viewer.");
    ASSERT_EQ(ui.viewers.size(), 1u);
    ASSERT_TRUE(ui.viewers[0].has_value());
    EXPECT_EQ(ui.viewers[0]->OTUNames.size(), 44u);  // 40 individuals and 4 centroids
    EXPECT_EQ(ui.viewers[0]->Centroids, 4);
    EXPECT_EQ(ui.viewers[0]->Groups.size(), 7u);

    // Both trees go to the same file, UPGMA first and NJ second, so only the NJ title can end the
    // file; the titles are matched literally as the tree command writes them.
    const std::string trees = File(dir.Path("outtree.ph"));
    EXPECT_NE(trees.find("N1_01:"), std::string::npos);
    EXPECT_NE(trees.find(")UPMGAStdJaccard;\r\n"), std::string::npos);
    EXPECT_TRUE(trees.ends_with(")NJStdJaccard;\r\n"));
    const std::string analysis = File(dir.Path("analysis.txt"));
    EXPECT_NE(analysis.find("Distances"), std::string::npos);
    EXPECT_NE(analysis.find("Principal Coordinate Analysis"), std::string::npos);
    // Each individual counts in its first group: North (group 1) and South (group 4) hold them all.
    EXPECT_NE(analysis.find("Centoid_3"), std::string::npos);
    EXPECT_EQ(analysis.find("Centoid_4"), std::string::npos);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(LoadCommands, UntrustedSpecLinePrefillsTheDialog) {
    // With TrustSpecs off, even a valid specification line opens the dialog. The ambiguity
    // character and the layout are first set to values the line does not hold, so the checks
    // inside the callback prove that the dialog opens prefilled from the line and not from
    // leftovers.
    TrustSpecs = 0;
    AmbiguityChar = 'x';
    IndInColumns = 0;
    ui.ExpectFileParamDialog(false, [] {
        EXPECT_EQ(AmbiguityChar, '?');
        EXPECT_EQ(IndInColumns, 1);
    });
    LoadExample();
    EXPECT_EQ(ui.fileParamDialogs, 1);
}

TEST_F(LoadCommands, CancelledDialogKeepsThePreviousData) {
    LoadExample();
    const TPopGenDataSet* previous = DataSet.get();
    // The file has no specification line, so the dialog is the only source of the layout;
    // answering it with cancel leads to the "No data loaded." box.
    const std::string plain = dir.Write("plain.txt", "A B\r\n1 0\r\n*\r\n");
    ui.ExpectFileParamDialog(true);
    ui.ExpectBox(kAnswerOk, "Error");
    CmdLoadInputFile(plain);
    EXPECT_EQ(ui.boxes.back().text, "No data loaded.");
    // The cancel is recorded in FileParamCancelled, and the data set, the input file name and the
    // pointer all stay as the example left them.
    EXPECT_EQ(FileParamCancelled, 1);
    EXPECT_EQ(DataSet.get(), previous);
    EXPECT_EQ(InputFileName, kFingerprints);
}

// A first line meant as the file specification line that cannot be read whole is named with the
// file, and the layout is asked for as for a file without the line: cancelled (a closed dialog
// answers the same), nothing is loaded and the previous data stay.
TEST_F(LoadCommands, UnreadableSpecLineIsReportedAndTheDialogDecides) {
    LoadExample();
    const TPopGenDataSet* previous = DataSet.get();
    // The same groups body follows each bad line, so any case that got past the line would load
    // two groups.
    const std::string body = "\r\nA B\r\n1 0\r\n*\r\n[Groups]\r\nG=A;\r\n*\r\n";
    const struct {
        const char* line;
        const char* fault;
    } cases[] = {
        {"<TESK 10?}{*:c+,i+,l-,d+,a+>", "The block does not begin with \"<TESK:\""},
        {"<TESX:10?}{*:c+,i+,l-,d+,a+>", "The block does not begin with \"<TESK:\""},
        {"<tesk:10?}{*:c+,i+,l-,d+,a+>", "The block does not begin with \"<TESK:\""},
        {"<TESK:10?}{*:c+,i+,l-,d+,a+", "No '>' closes the block"},
        {"<<TESK:10?}{*:c+,i+,l-,d+,a+>", "The line holds more than one '<' or '>'"},
        {"<TESK:10?}{*c+,i+,l-,d+,a+>", "No ':' follows the symbols"},
        {"<TESK:10?}{**:c+,i+,l-,d+,a+>", "More than six symbols stand between the colons"},
        {"<TESK:10?}{*:c+,i+,l-,d+,a+,x+>", "Unknown flag \"x+\""},
        {"<TESK:10?}{*:c+,i+,l-,d+.a+>", "Unknown flag \"d+.a+\""},
        {"<TESK:10?}{*:c+,i+,L-,d+,a+>", "Unknown flag \"L-\""},
        {"<TESK:10?}{*:c+,i+,l-,d+,a*>", "Unknown flag \"a*\""},
        {"<TESK:10?}{*:c+,i+,l-,d+>", "Flag \"a\" is missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Every case rewrites bad.txt, so the file shown in the expected error is the same path
        // each time.
        const std::string file = dir.Write("bad.txt", c.line + body);
        // Three answers are queued in order: the box naming the unreadable line, the dialog
        // (cancelled), then the box for nothing loaded.
        ui.ExpectBox(kAnswerOk, "Error");
        ui.ExpectFileParamDialog(true);
        ui.ExpectBox(kAnswerOk, "Error");
        const std::size_t errors = Errors().size();
        CmdLoadInputFile(file);
        // Exactly two errors per case: the line fault, then the refusal; the expected message
        // joins the fault text with its full stop.
        ASSERT_EQ(Errors().size(), errors + 2);
        EXPECT_EQ(Errors()[errors], "File specification line could not be read:\r\n" + file + "\r\n" + c.fault + ".");
        EXPECT_EQ(Errors()[errors + 1], "No data loaded.");
        EXPECT_EQ(DataSet.get(), previous);
        EXPECT_EQ(InputFileName, kFingerprints);
        // A cancelled load writes no progress line, so the status still shows the earlier load of
        // the example.
        EXPECT_EQ(LastLine(), "Loading File: " + kFingerprints + " ...done.");
    }
    // One dialog per case proves that no bad line was taken as trusted.
    EXPECT_EQ(ui.fileParamDialogs, static_cast<int>(std::size(cases)));

    // Confirmed, the dialog's layout loads the file, the groups with it.
    IncludeGroups = 0;
    // This line lacks only flag a. With IncludeGroups at 0 the groups load only because the dialog
    // callback switches them on, which gives AllData plus G, two groups.
    const std::string file = dir.Write("missing.txt", "<TESK:10?}{*:c+,i+,l-,d+>" + body);
    ui.ExpectBox(kAnswerOk, "Error");
    ui.ExpectFileParamDialog(false, [] { IncludeGroups = 1; });
    CmdLoadInputFile(file);
    EXPECT_EQ(LastLine(), "Loading File: " + file + " ...done.");
    ASSERT_TRUE(DataSet);
    EXPECT_EQ(DataSet->Groups.size(), 2u);
}

// Lines the reader takes whole are trusted as before: fewer symbols, flags in any order with blanks.
TEST_F(LoadCommands, ValidSpecLinesLoadWithoutTheDialog) {
    const std::string body = "\r\nA B\r\n1 0\r\n*\r\n[Groups]\r\nG=A;\r\n*\r\n";
    // The three lines are accepted as written: a complete one, one with a shorter symbol part, and
    // one with blanks, flags out of order, c given twice and a trailing comma.
    for (const char* line :
         {"<TESK:10?}{*:c+,i+,l-,d+,a+>", "<TESK:10?:c+,i+,l-,d+,a+>", "<TESK:10?}{*: a+ , d+, l-,i+,c-,c+,>"}) {
        SCOPED_TRACE(line);
        // Reset to 0 each time, so the two groups that load show that the line itself, not a
        // leftover global, turned them on.
        IncludeGroups = 0;
        const std::string file = dir.Write("good.txt", line + body);
        CmdLoadInputFile(file);
        EXPECT_EQ(LastLine(), "Loading File: " + file + " ...done.");
        ASSERT_TRUE(DataSet);
        EXPECT_EQ(DataSet->Groups.size(), 2u);
    }
    EXPECT_EQ(ui.fileParamDialogs, 0);
    EXPECT_TRUE(ui.boxes.empty());
}

// A name the loader refuses (here a NUL byte, which tree files drop) fails the load, and the data
// set loaded before stays.
TEST_F(LoadCommands, NameWithANulByteFailsTheLoad) {
    using namespace std::string_literals;
    LoadExample();
    const TPopGenDataSet* previous = DataSet.get();
    const std::string file =
        dir.Write("nul.txt", "<TESK:10?}{*:c+,i+,l-,d+,a+>\r\nA B\r\n1 0\r\n*\r\n[Groups]\r\nG\0=A;\r\n*\r\n"s);
    ui.ExpectBox(kAnswerOk, "Error");
    CmdLoadInputFile(file);
    // The message shows the NUL byte as #0.
    EXPECT_EQ(Errors().back(), "Name not allowed:\r\nGroup name \"G#0\" holds #0 (a NUL byte)");
    EXPECT_EQ(LastLine(), "Loading File: " + file + " ...failed.");
    EXPECT_EQ(DataSet.get(), previous);
    EXPECT_EQ(InputFileName, kFingerprints);
}

TEST_F(LoadCommands, MissingFileIsRefusedBeforeAnything) {
    // The missing file is refused with a box before anything is read, yet ProjectName already
    // shows the file name. The status line keeps "Welcome" and no data set is made.
    ui.ExpectBox(kAnswerOk, "Error");
    CmdLoadInputFile(dir.Path("none.txt"));
    EXPECT_EQ(ui.boxes.back().text, "Input file does not exist");
    EXPECT_EQ(ProjectName, "none.txt");
    EXPECT_EQ(LastLine(), "Welcome");
    EXPECT_FALSE(DataSet);
}

TEST_F(LoadCommands, FailedLoadKeepsThePreviousDataAndPanels) {
    LoadExample();
    const TPopGenDataSet* previous = DataSet.get();
    // The four panels are captured as text before the failed load, so the loop below can check
    // that none of them changed.
    const std::string panels[] = {Panel(0), Panel(1), Panel(2), Panel(3)};
    // Two individuals of the same name.
    const std::string bad = dir.Write("bad.txt", "<TESK:10?}{*:c+,i+,l-,d+,a+>\r\nA A\r\n1 0\r\n0 1\r\n*\r\n");
    ui.AllowBoxes("Error");
    CmdLoadInputFile(bad);
    EXPECT_EQ(LastLine(), "Loading File: " + bad + " ...failed.");
    EXPECT_FALSE(Errors().empty());
    EXPECT_EQ(DataSet.get(), previous);
    EXPECT_TRUE(DataSet->HasData());
    EXPECT_EQ(InputFileName, kFingerprints);
    for (std::size_t p = 0; p < 4; ++p) EXPECT_EQ(Panel(p), panels[p]);
    EXPECT_EQ(Panel(MessageArea::PanelState), "Idle");
}

// Every load builds a new data set first; when even that fails for want of memory, each load keeps
// the data set the user had.
TEST_F(LoadCommands, ANewDataSetThatCannotBeMadeKeepsThePreviousOne) {
    LoadExample();
    const TPopGenDataSet* previous = DataSet.get();
    const std::string distances = kExamples + "distances.txt";
    // The clipboard holds loadable data, so the clipboard case fails only for want of memory.
    ui.clipboard = "A B\r\n1 0\r\n0 1\r\n";
    ui.AllowBoxes("Error");
    const struct {
        const char* what;
        std::function<void()> load;
    } loads[] = {
        {"data file", [] { CmdLoadInputFile(kFingerprints); }},
        {"count data", [] { CmdImportCountData(kExamples + "counts.tsv", 1, 10, "NA"); }},
        {"distance matrix", [&distances] { CmdImportDistanceMatrix(distances, NegativeDistances::Keep); }},
        {"clipboard", [] { CmdLoadFromClipboard(); }},
    };
    for (const auto& c : loads) {
        SCOPED_TRACE(c.what);
        // The clipboard load asks for the layout before it builds the data set, so its dialog must
        // be expected, answered with OK.
        if (std::string(c.what) == "clipboard") ui.ExpectFileParamDialog(false);
        const std::size_t errors = Errors().size();
        {
            // The guard lives only inside these braces, so the checks below run without the
            // refusal.
            const RefuseAllocationsOfSize refuse(sizeof(TPopGenDataSet));
            EXPECT_TRUE(RunCommand(c.load));
        }
        // The clipboard case records two errors: "Out of memory" first, then one more.
        ASSERT_EQ(Errors().size(), errors + (std::string(c.what) == "clipboard" ? 2 : 1));
        EXPECT_EQ(Errors()[errors], "Out of memory");
        EXPECT_EQ(DataSet.get(), previous);
        EXPECT_TRUE(DataSet->HasData());
        // Still the example's 40 individuals, so the old data set was neither replaced nor
        // emptied.
        EXPECT_EQ(DataSet->Layers[0].NInd, 40u);
    }
    // The distance import was the last of the loads to write a progress line; the clipboard load
    // after it adds none.
    EXPECT_EQ(LastLine(), "Importing distance matrix from file: " + distances + "...failed.");
    EXPECT_EQ(InputFileName, kFingerprints);
}

// A load that brings no new data (a line not read whole and the dialog cancelled or closed, a sound
// line over data the loader refuses, a line not trusted and the dialog cancelled) leaves the input
// format as it found it: the data still loaded save to the same file, their groups and locus sets
// included, and fields typed into the dialog before Cancel are dropped too; so does a clipboard load.
// The other imports keep the format as well, and so does a load that an exception ends.
TEST_F(LoadCommands, LoadWithoutNewDataKeepsTheLayout) {
    // Holds one group and one locus set, so a byte-for-byte comparison of saved files also covers
    // both.
    const std::string kept = dir.Write("kept.txt",
                                       "<TESK:10?}{*:c+,i+,l-,d+,a+>\r\nA B C\r\n1 0 ?\r\n0 1 1\r\n*\r\n"
                                       "[Groups]\r\nNorth=A,B;\r\n*\r\n[LocusSets]\r\nFirst=Locus1;\r\n*\r\n");
    CmdLoadInputFile(kept);
    ASSERT_EQ(LastLine(), "Loading File: " + kept + " ...done.");
    const TPopGenDataSet* previous = DataSet.get();
    // The layout snapshot is compared with == after each case, and SetFileParams restores it
    // before the next one.
    const FileParamRecord layout = GetFileParams();
    const std::string before = dir.Path("before.txt");
    CmdSaveDataMatrix(before);
    // The saved form lays the sets out with blanks after '=' and ',', and the comparison below
    // relies on this exact text.
    ASSERT_NE(File(before).find("[Groups]\r\nNorth= A, B;\r\n*\r\n\r\n[LocusSets]\r\nFirst= Locus1;\r\n*"),
              std::string::npos)
        << File(before);

    const auto attempt = [this](const std::string& bytes) { CmdLoadInputFile(dir.Write("attempt.txt", bytes)); };
    // Stands for fields typed into the dialog before it is cancelled or fails; none of these
    // values may survive.
    const auto typed = [] {
        PresenceChar = 'p';
        EndOfDataChar = '#';
        WriteDefaultSets = 1;
        AmbiguityNegative = 1;
    };
    // A readable specification line whose symbols do not match the digits of some bodies below,
    // which gives the "Unknown data character" case.
    const std::string sound = "<TESK:XY?}{*:c+,i+,l-,d+,a->\r\n";
    const std::string refused = "No data loaded.";
    const std::string repeated = "Individual names are not unique:\r\n\r\nA";
    const struct {
        const char* what;
        std::function<void()> load;
        // Only the last error is compared, since some cases raise more than one.
        std::string error;  // the last error shown; none when empty
    } cases[] = {
        {"mistyped line, Cancel",
         [&] {
             ui.ExpectFileParamDialog(true);
             attempt("<TESK:10?}{*:c+,i+,l-,d+,a-,x+>\r\nA B\r\n1 0\r\n*\r\n");
         },
         refused},
        {"mistyped line, fields typed, dialog closed",
         [&] {
             ui.ExpectFileParamDialog(true, typed);
             attempt("<TESK:ab?][#:c-,i-,l+,d-,a-,x+>\r\nL1 ab\r\n#\r\n");
         },
         refused},
        {"sound line, names that repeat", [&] { attempt(sound + "A A\r\nX Y\r\n*\r\n"); }, repeated},
        {"sound line, rows of different lengths", [&] { attempt(sound + "A B\r\nX Y\r\nX\r\n*\r\n"); },
         "Loading data failed (2): Unexpected data line length\r\nX"},
        {"sound line, too few symbols for the cells", [&] { attempt(sound + "A B\r\n1 0\r\n*\r\n"); },
         "Loading data failed (3): Unknown data character: 1"},
        {"sound line not trusted, Cancel",
         [&] {
             // TrustSpecs is set back inside the lambda so that later cases read the line as
             // trusted again.
             TrustSpecs = 0;
             // The dialog opens prefilled with PresenceChar 'X', taken from the line.
             ui.ExpectFileParamDialog(true, [] { EXPECT_EQ(PresenceChar, 'X'); });
             attempt(sound + "A B\r\nX Y\r\n*\r\n");
             TrustSpecs = 1;
         },
         refused},
        {"sound line not trusted, fields typed, OK, names that repeat",
         [&] {
             TrustSpecs = 0;
             ui.ExpectFileParamDialog(false, [] { WriteDefaultSets = 1; });
             attempt(sound + "A A\r\nX Y\r\n*\r\n");
             TrustSpecs = 1;
         },
         repeated},
        {"count data refused",
         [&] { CmdImportCountData(dir.Write("bad.tsv", "\tI1\tI2\r\nL1\t3\tlots\r\n"), 1, 10, "NA"); },
         "Error importing data (2): Not a valid number:\r\nlots"},
        {"distance matrix refused",
         [&] {
             CmdImportDistanceMatrix(dir.Write("bad.dst", "Title\r\nA B\r\n0\r\nnot-a-number 0\r\n*\r\n"),
                                     NegativeDistances::Keep);
         },
         "Not a valid number:\r\nnot-a-number"},
        // The dialog itself fails after fields were typed (a shortage while it builds, say): the
        // exception ends the command, and the layout is put back on the way out.
        {"mistyped line, fields typed, the dialog throws",
         [&] {
             // The callback throws after typing, so the fields are changed when the exception
             // leaves the dialog.
             ui.ExpectFileParamDialog(false, [&] {
                 typed();
                 throw std::runtime_error("The dialog failed");
             });
             // RunCommand reports the exception as false, and the exception's text becomes the
             // last error.
             EXPECT_FALSE(RunCommand([&] { attempt("<TESK:10?}{*:c+,i+,l-,d+,a-,x+>\r\nA B\r\n1 0\r\n*\r\n"); }));
         },
         "The dialog failed"},
        {"clipboard, fields typed, the dialog throws",
         [&] {
             ui.ExpectFileParamDialog(false, [&] {
                 typed();
                 throw std::runtime_error("The dialog failed");
             });
             EXPECT_FALSE(RunCommand([] { CmdLoadFromClipboard(); }));
         },
         "The dialog failed"},
        {"clipboard, fields typed, Cancel",
         [&] {
             // A cancelled clipboard load raises no error, so the empty string skips the error
             // check.
             ui.ExpectFileParamDialog(true, typed);
             CmdLoadFromClipboard();
         },
         ""},
        {"clipboard, fields typed, OK, refused",
         [&] {
             ui.ExpectFileParamDialog(false, [] { WriteDefaultSets = 1; });
             CmdLoadFromClipboard();
         },
         "Failed to load data from clipboard"},
    };
    // The clipboard holds the repeated name A, so the clipboard case answered OK still fails to
    // load.
    ui.clipboard = "A A\r\n1 0\r\n";
    ui.AllowBoxes("Error");
    const std::string after = dir.Path("after.txt");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetFileParams(layout);  // each case on its own, whatever the one before left
        const std::size_t errors = Errors().size();
        c.load();
        if (!c.error.empty()) {
            ASSERT_GT(Errors().size(), errors);
            EXPECT_EQ(Errors().back(), c.error);
        }
        EXPECT_EQ(DataSet.get(), previous);
        EXPECT_TRUE(GetFileParams() == layout);
        CmdSaveDataMatrix(after);
        // The saved bytes match the save before the cases, groups and locus sets included.
        EXPECT_EQ(File(after), File(before));
    }
    // Dialogs open in the two mistyped-line cases, the two untrusted-line cases, the mistyped line
    // whose dialog throws and the three clipboard cases: eight in all.
    EXPECT_EQ(ui.fileParamDialogs, 8);
}

TEST_F(LoadCommands, CountDataBecomeBands) {
    CmdImportCountData(kExamples + "counts.tsv", 1, 10, "NA");
    EXPECT_EQ(LastLine(), "Importing count data from file: " + kExamples + "counts.tsv ...done.");
    // The first number counts individuals (the example shows 40 with NInd 40), so the counts file
    // gives 12 individuals by 30 columns.
    EXPECT_EQ(Panel(MessageArea::PanelDataMatrix), "Original matrix [12 x 30]");
    EXPECT_EQ(Panel(MessageArea::PanelFile), "counts.tsv");
    EXPECT_EQ(Panel(MessageArea::PanelState), "Idle");
    EXPECT_EQ(InputFileName, dir.Path("input.txt"));  // the menu handler stores the name

    const TPopGenDataSet* previous = DataSet.get();
    // "lots" is not a number, so the import fails at its second line, as the error in the layout
    // test also shows.
    const std::string bad = dir.Write("bad.tsv", "\tI1\tI2\r\nL1\t3\tlots\r\n");
    ui.AllowBoxes("Error");
    CmdImportCountData(bad, 1, 10, "NA");
    EXPECT_EQ(LastLine(), "Importing count data from file: " + bad + " ...failed.");
    EXPECT_EQ(DataSet.get(), previous);
    EXPECT_EQ(Panel(MessageArea::PanelDataMatrix), "Original matrix [12 x 30]");
}

TEST_F(LoadCommands, ClipboardLoad) {
    ui.ExpectBox(kAnswerOk, "Error");
    CmdLoadFromClipboard();
    // With the clipboard empty, only the box is raised and no dialog is opened.
    EXPECT_EQ(ui.boxes.back().text, "No suitable data was found on the clipboard");

    ui.clipboard = "A B C\r\n1 0 1\r\n0 ? 1\r\n";
    ui.ExpectFileParamDialog(true);
    CmdLoadFromClipboard();  // cancelled: nothing more
    EXPECT_FALSE(DataSet);
    // After the cancel the box count is still one, and no data set exists.
    EXPECT_EQ(ui.boxes.size(), 1u);

    // A clipboard load has no file, so InputDir is taken from AppPath.
    AppPath = "/opt/tesk/";
    ui.ExpectFileParamDialog(false);
    CmdLoadFromClipboard();
    EXPECT_EQ(LastLine(), "Data loaded from clipboard");
    ASSERT_TRUE(DataSet);
    EXPECT_EQ(DataSet->DataFileName, "Clipboard data");
    EXPECT_EQ(Panel(MessageArea::PanelFile), "Clipboard data");
    // Three names, A B C, on the first line and two data rows give 3 individuals by 2.
    EXPECT_EQ(Panel(MessageArea::PanelDataMatrix), "Original matrix [3 x 2]");
    EXPECT_EQ(InputDir, "/opt/tesk/");

    const TPopGenDataSet* previous = DataSet.get();
    ui.clipboard = "A A\r\n1 0\r\n";
    ui.ExpectFileParamDialog(false);
    ui.AllowBoxes("Error");
    CmdLoadFromClipboard();
    EXPECT_EQ(Errors().back(), "Failed to load data from clipboard");
    EXPECT_EQ(DataSet.get(), previous);
}

TEST_F(LoadCommands, SavedMatrixLoadsBackTheSame) {
    LoadExample();
    ASSERT_TRUE(DataSet->SelectGroup(2));  // a selection is saved as it stands
    const TDSLayer saved = DataSet->GetCurrLayer();
    const std::string copy = dir.Path("copy.txt");
    CmdSaveDataMatrix(copy);
    EXPECT_EQ(LastLine(), "Saved DataMatrix to " + copy);
    EXPECT_EQ(Panel(MessageArea::PanelState), "Idle");
    // rfind from position 0 tests for a prefix: the saved file starts with the specification line.
    EXPECT_EQ(File(copy).rfind("<TESK:10?}{*:c+,i+,l-,d+,a+>", 0), 0u);

    // Loading the copy replaces the data set, so the layer is read again and compared with the
    // copy taken before saving.
    CmdLoadInputFile(copy);
    EXPECT_EQ(LastLine(), "Loading File: " + copy + " ...done.");
    const TDSLayer& loaded = DataSet->GetCurrLayer();
    EXPECT_EQ(loaded.NInd, saved.NInd);
    EXPECT_EQ(loaded.Matrix, saved.Matrix);
    EXPECT_EQ(loaded.IndNames, saved.IndNames);
}

// A new data set, or a rebuilt working layer, holds no distance matrix: the status bar and the tree
// titles must not keep naming the matrix of the data that were replaced.
TEST_F(LoadCommands, NewDataForgetTheOldDistanceMatrix) {
    // Each step computes Standard Jaccard first, so that every replacement below has a named
    // matrix to forget.
    const auto computed = [this] {
        CmdCalculateMatrix(Treatment::Standard, Coefficient::Jaccard, Transformation::OneMinusS, NeiLiR, JCRandomDraws,
                           false, true);
        ASSERT_EQ(Panel(MessageArea::PanelDistMatrix), "StdJaccard");
    };
    // A forgotten matrix shows on the panel, empties DistMatrixName and makes UPGMA refuse with
    // its box.
    const auto forgotten = [this] {
        EXPECT_EQ(Panel(MessageArea::PanelDistMatrix), "No distance matrix");
        EXPECT_EQ(DistMatrixName, "");
        ui.ExpectBox(kAnswerOk, "Error");
        CmdBuildUPGMA();
        EXPECT_EQ(ui.boxes.back().text, "Need to perform Dis(Similarity) calculation first!\r\n(Or import distance matrix.)");
    };
    // The imported distance matrix is the first to be forgotten, once the example loads over it.
    CmdImportDistanceMatrix(kExamples + "distances.txt", NegativeDistances::Ask);
    LoadExample();
    forgotten();

    computed();
    CmdImportCountData(kExamples + "counts.tsv", 1, 10, "NA");
    forgotten();

    computed();
    ui.clipboard = "A B C D\n1 0 1 1\n0 1 1 0\n";
    ui.ExpectFileParamDialog(false);
    CmdLoadFromClipboard();
    forgotten();

    computed();
    // Restoring the original matrix rebuilds the working layer, which drops its distance matrix
    // too.
    CmdRestoreOriginalMatrix();
    forgotten();
}

TEST_F(LoadCommands, FailedSaveClaimsNothing) {
    ui.AllowBoxes("Error");
    // Saving with no data fails; the second save fails on a missing folder. Neither one writes a
    // status line.
    CmdSaveDataMatrix(dir.Path("x.txt"));
    EXPECT_EQ(Errors().back(), "No data loaded");
    LoadExample();
    CmdSaveDataMatrix(dir.Path("missing/x.txt"));
    EXPECT_EQ(Errors().size(), 2u);
    EXPECT_EQ(LastLine(), "Loading File: " + kFingerprints + " ...done.");
    EXPECT_EQ(Panel(MessageArea::PanelState), "Idle");
}

class DistanceImport : public CommandTest {
protected:
    std::string NegativeFile() {
        // A lower triangle with its diagonal, in which A and B stand at -0.5.
        return dir.Write("neg.txt", "Title\r\nA B C\r\n0\r\n-0.5 0\r\n1 2 0\r\n*\r\n");
    }
    // Reads the entry at the second row and first column, B against A, which the file sets to
    // -0.5.
    Extended AB() const { return GetDist(*DataSet, 2, 1); }
};

TEST_F(DistanceImport, ImportedDistancesFeedTheTrees) {
    const std::string name = kExamples + "distances.txt";
    DistMatrixName = "StdJaccard";  // left by a matrix of the previous data
    CmdImportDistanceMatrix(name, NegativeDistances::Ask);
    EXPECT_EQ(LastLine(), "Importing distance matrix from file: " + name + "...done.");
    // The import brings distances only, so the data-matrix panel shows that no data are loaded.
    EXPECT_EQ(Panel(MessageArea::PanelDataMatrix), "No data loaded");
    EXPECT_EQ(Panel(MessageArea::PanelDistMatrix), "User imported distances");
    EXPECT_EQ(Panel(MessageArea::PanelState), "Idle");
    EXPECT_EQ(DistTransformation, 3);
    EXPECT_EQ(ui.quickSelectionUpdates, 1);  // the previous data set's groups are gone
    CmdBuildUPGMA();
    EXPECT_EQ(LastLine(), "Building UPGMA tree...done.");
    EXPECT_NE(File(TreeFileName).find("Sample8:"), std::string::npos);
    // The tree does not claim the coefficient of an earlier matrix.
    EXPECT_TRUE(File(TreeFileName).ends_with(")UPMGA;\r\n")) << File(TreeFileName);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(DistanceImport, NegativeValuesByMode) {
    const std::string name = NegativeFile();
    // BatchAnswer does not suppress this question: the box is still raised and answered by the
    // queue.
    BatchAnswer = 1;  // the question is asked all the same
    ui.ExpectBox(kAnswerNo, "Distance matrix");
    CmdImportDistanceMatrix(name, NegativeDistances::Ask);
    EXPECT_EQ(ui.boxes.back().text, "Distance matrix contains negative values.\r\nReplace by zeroes?");
    EXPECT_EQ(AB(), -0.5L);
    ui.ExpectBox(kAnswerYes, "Distance matrix");
    CmdImportDistanceMatrix(name, NegativeDistances::Ask);
    EXPECT_EQ(AB(), 0.0L);
    CmdImportDistanceMatrix(name, NegativeDistances::Replace);
    EXPECT_EQ(AB(), 0.0L);
    CmdImportDistanceMatrix(name, NegativeDistances::Keep);
    EXPECT_EQ(AB(), -0.5L);
    // Only the two Ask imports raised a box; Replace and Keep decide without asking.
    EXPECT_EQ(ui.boxes.size(), 2u);
    EXPECT_TRUE(LastLine().ends_with("...done."));
}

TEST_F(DistanceImport, FailedImportKeepsThePreviousData) {
    // A data set made of imported distances, which both failed imports must leave in place.
    CmdImportDistanceMatrix(NegativeFile(), NegativeDistances::Keep);
    const TPopGenDataSet* previous = DataSet.get();
    ui.AllowBoxes("Error");
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"not a number", "Title\r\nA B\r\n0\r\nnot-a-number 0\r\n*\r\n"},
        // Its trees would name one leaf twice, and the consensus refuses such a tree file.
        {"a label twice", "Title\r\nA B A\r\n0\r\n1 0\r\n1 1 0\r\n*\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bad = dir.Write("bad.txt", c.bytes);
        // Zeroed before each case, so a failed import that changed the transformation would show.
        DistTransformation = 0;
        const std::size_t errors = Errors().size();
        CmdImportDistanceMatrix(bad, NegativeDistances::Ask);
        EXPECT_EQ(LastLine(), "Importing distance matrix from file: " + bad + "...failed.");
        EXPECT_EQ(Errors().size(), errors + 1);
        EXPECT_EQ(DataSet.get(), previous);
        EXPECT_EQ(DistTransformation, 0);
        EXPECT_EQ(Panel(MessageArea::PanelState), "Idle");
    }
    // The last case fails on the repeated label A.
    EXPECT_EQ(Errors().back(), "Individual names are not unique:\r\n\r\nA");
}

// Undefined values import (they are not negative, so nothing is asked); the trees and the
// ordination refuse them with their message instead of building on them.
TEST_F(DistanceImport, UndefinedValuesImportAndTheTreesRefuseThem) {
    const std::string name =
        dir.Write("nan.txt", "Title\r\nA B C D\r\n        NaN \r\n0.5 0\r\n1 NaN 0\r\n1 1 1 0\r\n");
    CmdImportDistanceMatrix(name, NegativeDistances::Ask);
    EXPECT_EQ(LastLine(), "Importing distance matrix from file: " + name + "...done.");
    // The entry of C against B is NaN and imports as it stands.
    EXPECT_TRUE(std::isnan(GetDist(*DataSet, 3, 2)));
    EXPECT_TRUE(ui.boxes.empty());
    ui.AllowBoxes("Error");
    const struct {
        const char* what;
        std::function<void()> command;
        std::string progress;
    } commands[] = {
        {"UPGMA", [] { CmdBuildUPGMA(); }, "Building UPGMA tree..."},
        {"NJ", [] { CmdBuildNJ(); }, "Building NJ tree..."},
        {"PCoA", [] { CmdPCoA(false); }, "Performing PCoA..."},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.what);
        c.command();
        EXPECT_EQ(LastLine(), c.progress + "failed.");
        ASSERT_FALSE(Errors().empty());
        // Each command names itself at the start of the same refusal text.
        EXPECT_EQ(Errors().back(),
                  std::string(c.what) + ": the distance matrix holds a value that is not a finite number");
    }
}

}  // namespace
