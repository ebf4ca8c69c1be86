/*
 * Tests the exporters that write a data set's band matrix or distance matrix in other programs'
 * formats. Each takes the data set and a file name and returns false, with one error collected by
 * the fixture, when names, a distance matrix or valid cells are lacking or the file cannot be
 * written. ExportFixture builds the data in layer 1, collects errors and warnings, and supplies
 * answers to the writers' questions; written files are compared as CR LF text. Distance exports
 * also report, through warnings, the PHYLIP names they change or merge. Through an optional
 * NonFiniteValues they report how many values that are not finite they wrote.
 */
#include "popgen/exports/matrix_exports.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <limits>

#include "export_fixture.h"
#include "foundation/text_file.h"
#include "popgen/distance/distance_matrix.h"
#include "popgen/exports/export_support.h"
#include "popgen/exports/nexus_export.h"
#include "popgen/exports/popgen_exports.h"
#include "support/utf8.h"

namespace {

// Three individuals, three loci, one missing cell.
void SmallData(ExportFixture& f) { f.Set({"109", "001", "111"}); }

// The suffix goes before the extension of the last path component only; a dot in a folder name is
// not an extension, and a name without an extension gets the suffix in front.
TEST(ExportSupport, DerivedNamesChangeOnlyTheLastPathComponent) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"data.txt", "data_indiv.txt"},
        {"out/run.v2/data", "out/run.v2/_indivdata"},
        {"out/run.v2/data.txt", "out/run.v2/data_indiv.txt"},
        {"a.b.c", "a.b_indiv.c"},
        {"noext", "_indivnoext"},
    };
    for (const auto& [name, derived] : cases) EXPECT_EQ(DerivedFileName(name, "_indiv"), derived) << name;
}

TEST(MatrixExports, SynTaxWritesDataAndTwoLabelFiles) {
    ExportFixture f;
    SmallData(f);
    ASSERT_TRUE(ExportSynTax(f.ds, f.Path("syntax.txt")));
    // One row per locus and one column per individual, after the data name and two counts; the
    // missing cell of individual 1 at locus 3 is written as -1.
    EXPECT_EQ(f.Read("syntax.txt"), Crlf({"TESK_Data", "3 3", "1 0 1 ", "0 0 1 ", "-1 1 1 ", ""}));
    // Each label file starts with the number of labels that follow.
    EXPECT_EQ(f.Read("syntax_indivlabels.txt"), Crlf({"3", "I1", "I2", "I3"}));
    EXPECT_EQ(f.Read("syntax_rowlabels.txt"), Crlf({"3", "L1", "L2", "L3"}));
    EXPECT_TRUE(f.errors.empty());
}

// Individual names are needed for the label files only: the data file is still written, the label
// files are not, and the result is false.
TEST(MatrixExports, SynTaxWithoutIndividualNamesKeepsTheDataFileOnly) {
    ExportFixture f;
    SmallData(f);
    f.ds.Layers[1].IndNames.clear();
    EXPECT_FALSE(ExportSynTax(f.ds, f.Path("s.txt")));
    EXPECT_EQ(f.errors, std::vector<std::string>{"No individual names. Could not export indiv labels"});
    EXPECT_TRUE(std::filesystem::exists(f.Path("s.txt")));
    EXPECT_FALSE(std::filesystem::exists(f.Path("s_indivlabels.txt")));
    EXPECT_FALSE(std::filesystem::exists(f.Path("s_rowlabels.txt")));
}

TEST(MatrixExports, NtsysRTableAndOtuList) {
    ExportFixture f;
    SmallData(f);
    ASSERT_TRUE(ExportNTSYS(f.ds, f.Path("x.nts")));
    // NTSYS writes missing as -9, with each value left-aligned in three columns; the R table
    // writes NA, separates by tabs and starts each row with the locus name.
    EXPECT_EQ(f.Read("x.nts"), Crlf({"\"TESK exported data", "1 3L 3L 1 -9", "L1 L2 L3 ", "I1 I2 I3 ", "1  0  1  ",
                                     "0  0  1  ", "-9 1  1  "}));
    ASSERT_TRUE(ExportRTable(f.ds, f.Path("x.tsv")));
    EXPECT_EQ(f.Read("x.tsv"), Crlf({"I1\tI2\tI3", "L1\t1\t0\t1", "L2\t0\t0\t1", "L3\tNA\t1\t1"}));
    ASSERT_TRUE(ExportOTUList(f.ds, f.Path("otu.txt")));
    EXPECT_EQ(f.Read("otu.txt"), Crlf({"I1", "I2", "I3"}));
    EXPECT_TRUE(f.errors.empty());
    EXPECT_TRUE(f.warnings.empty());
}

// A cell value of 2 is invalid for every band writer; each fails with its own message and leaves
// no file behind.
TEST(MatrixExports, AnInvalidCellStopsEveryBandWriterAndWritesNothing) {
    struct Case {
        const char* file;
        std::function<bool(TPopGenDataSet&, const std::string&)> writer;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"a", ExportSynTax, "Data Error. Could not complete saving of data file"},
        {"b", ExportNTSYS, "Data Error. Could not complete genepop export of data file"},
        {"c", ExportRTable, "Data Error. Could not complete export to R table file"},
        {"d", [](TPopGenDataSet& ds, const std::string& n) { return ExportGenePop(ds, n, false); },
         "Data Error. Could not complete genepop export of data file"},
        {"e", [](TPopGenDataSet& ds, const std::string& n) { return ExportAFLPDat(ds, n, false); },
         "Data Error. Could not complete export to AFLPDat data file"},
        {"f", [](TPopGenDataSet& ds, const std::string& n) { return ExportNexus(ds, n, '1', '?', '0'); },
         "Data Error. Could not complete saving of data file(2)"},
    };
    for (const Case& c : cases) {
        ExportFixture f;
        SmallData(f);
        // Sets one cell of the band matrix to 2, a value that none of these writers accepts.
        f.ds.Layers[1].Matrix[4] = 2;
        EXPECT_FALSE(c.writer(f.ds, f.Path(c.file)));
        EXPECT_EQ(f.errors, std::vector<std::string>{c.error});
        EXPECT_FALSE(std::filesystem::exists(f.Path(c.file))) << c.file;
    }
}

TEST(MatrixExports, AFailedWriteNamesTheFileAndTheReason) {
    ExportFixture f;
    SmallData(f);
    const std::string name = f.Path("missing folder/x.tsv");
    EXPECT_FALSE(ExportRTable(f.ds, name));
    EXPECT_EQ(f.errors,
              std::vector<std::string>{"Could not write the file:\r\n" + name + "\r\nNo such file or directory"});
    f.errors.clear();
    // On Linux, /dev/full accepts the open and fails every write with no space left, so this error
    // comes from writing rather than opening; the check runs only where that device exists.
    if (std::filesystem::exists("/dev/full")) {
        EXPECT_FALSE(ExportOTUList(f.ds, "/dev/full"));
        ASSERT_EQ(f.errors.size(), 1u);
        EXPECT_EQ(f.errors[0], "Could not write the file:\r\n/dev/full\r\nNo space left on device");
    }
}

// PHYLIP's name field is 10 bytes: a name keeps the whole characters that fit and is padded with
// blanks to 10 bytes, so that a UTF-8 name is never split.
TEST(MatrixExports, PhylipWritesASquareMatrixWithTenCharacterNames) {
    // Each of these characters is three bytes in UTF-8, so four take 12 bytes and three take 9,
    // which fit the 10-byte field with one blank.
    const std::string cjk4 = std::string(kTenChineseCharacters).substr(0, 12);  // four characters
    const std::string cjk3 = cjk4.substr(0, 9);
    // Twelve bytes that are not UTF-8; each counts as one character, so the field keeps the first
    // 10.
    const std::string latin1(12, '\xe9');
    struct Case {
        AString names;
        AString fields;  // the 10-byte name fields of the rows
        std::vector<std::string> warnings;
    };
    // Blanks in names become underscores. Z\xc3\xbcrich_Z\xc3\xbcrich keeps Z, the two-byte
    // \xc3\xbc, rich, _ and Z, 9 bytes, because the next two-byte character would need 11. Names
    // that end up equal after truncation get a second warning naming the shared field.
    const std::vector<Case> cases = {
        {{"a", "a long name 1", "a long name 2"},
         {"a         ", "a_long_nam", "a_long_nam"},
         {"Names changed for the PHYLIP file:\r\n\"a long name 1\" -> \"a_long_nam\"\r\n"
          "\"a long name 2\" -> \"a_long_nam\"",
          "These names are the same in the first 10 bytes that PHYLIP reads:\r\n\"a_long_nam\""}},
        {{"Z\xc3\xbcrich_Z\xc3\xbcrich", cjk4 + "A", cjk4 + "B"},
         {"Z\xc3\xbcrich_Z ", cjk3 + " ", cjk3 + " "},
         {"Names changed for the PHYLIP file:\r\n\"Z\xc3\xbcrich_Z\xc3\xbcrich\" -> \"Z\xc3\xbcrich_Z\"\r\n\"" + cjk4 +
              "A\" -> \"" + cjk3 + "\"\r\n\"" + cjk4 + "B\" -> \"" + cjk3 + "\"",
          "These names are the same in the first 10 bytes that PHYLIP reads:\r\n\"" + cjk3 + "\""}},
        {{latin1, "Z\xc3\xbcrich", cjk3},  // bytes that are not UTF-8 are one character each
         {latin1.substr(0, 10), "Z\xc3\xbcrich   ", cjk3 + " "},
         {"Names changed for the PHYLIP file:\r\n\"" + latin1 + "\" -> \"" + latin1.substr(0, 10) + "\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names[0]);
        ExportFixture f;
        f.Set({"10", "01", "11"}, {}, c.names);
        TDSLayer& layer = f.ds.Layers[1];
        // Packed lower triangle (1,1), (2,1), (2,2), (3,1), (3,2), (3,3); PHYLIP writes it as a
        // full square, so 0.5 appears in both row 1 and row 2.
        layer.DistMatrix = {0.0L, 0.5L, 0.0L, 0.25L, 0.125L, 0.0L};
        ASSERT_TRUE(ExportPhylipDistMatrix(f.ds, f.Path("dist.txt")));
        EXPECT_EQ(f.Read("dist.txt"), Crlf({"3", c.fields[0] + " 0.0000000000 0.5000000000 0.2500000000",
                                            c.fields[1] + " 0.5000000000 0.0000000000 0.1250000000",
                                            c.fields[2] + " 0.2500000000 0.1250000000 0.0000000000"}));
        // Every name field is exactly the PHYLIP length of 10 bytes, however many bytes its
        // characters take.
        for (const std::string& field : c.fields) EXPECT_EQ(field.size(), kPhylipNameLength) << field;
        EXPECT_EQ(f.warnings, c.warnings);
    }
}

// However many names share their field, the warning fits a message box on the screen: each field
// that several names share once, the first 20 of them, and the count of the rest.
TEST(MatrixExports, PhylipNamesEachSharedFieldOnceAndCountsTheRest) {
    AString names;
    // Fifty names share the field Population, and 24 pairs, GrpNN_long_a and GrpNN_long_b, each
    // share GrpNN_long: 25 shared fields in all.
    for (int i = 10; i < 60; ++i) names.push_back("Population_North_Ind_" + std::to_string(i));
    for (int g = 10; g < 34; ++g)
        for (const char* end : {"a", "b"}) names.push_back("Grp" + std::to_string(g) + "_long_" + end);
    ExportFixture f;
    f.Set(std::vector<std::string>(names.size(), "10"), {}, names);
    f.ds.Layers[1].DistMatrix.assign(PackedSize(names.size()), 0.0L);
    ASSERT_TRUE(ExportPhylipDistMatrix(f.ds, f.Path("dist.txt")));
    std::string expected = "These names are the same in the first 10 bytes that PHYLIP reads:\r\n\"Population\"";
    // Population plus Grp10 to Grp28 make the 20 listed; Grp29 to Grp33 are the 5 counted.
    for (int g = 10; g < 29; ++g) expected += "\r\n\"Grp" + std::to_string(g) + "_long\"";
    // The first warning lists the names changed by truncation; the second lists the shared fields.
    ASSERT_EQ(f.warnings.size(), 2u);
    EXPECT_EQ(f.warnings[1], expected + "\r\n... and 5 more");
}

// Distances that are not finite go out as the distance report writes them, right-aligned in the
// value's width of 11; the library's "-nan", "inf" and "-inf" read back nowhere. Each writer counts
// them once the file is written: the square PHYLIP matrix a pair once, as the matrix holds it.
TEST(MatrixExports, DistanceExportsSpellValuesThatAreNotFiniteAsTheReport) {
    const Extended nan = std::numeric_limits<Extended>::quiet_NaN();
    const Extended inf = std::numeric_limits<Extended>::infinity();
    // (2, 1) is the undefined value of a run, whose sign bit is set; (3, 3) is on the diagonal.
    const PackedMatrix matrix = {0.0L, DistNaN(), 0.0L, inf, -inf, nan};
    struct Case {
        const char* what;
        std::function<bool(TPopGenDataSet&, const std::string&, NonFiniteValues*)> writer;
        std::vector<std::string> rows;  // the matrix as written
        std::size_t first;              // the line of its first row
    };
    const std::vector<Case> cases = {
        {"PHYLIP",
         [](TPopGenDataSet& ds, const std::string& n, NonFiniteValues* c) { return ExportPhylipDistMatrix(ds, n, c); },
         {"I1         0.0000000000         NaN         Inf", "I2                 NaN 0.0000000000        -Inf",
          "I3                 Inf        -Inf         NaN"},
         1},
        {"NEXUS",
         [](TPopGenDataSet& ds, const std::string& n, NonFiniteValues* c) {
             return ExportNexus(ds, n, '1', '?', '0', c);
         },
         {"0.0000000000 ", "        NaN 0.0000000000 ", "        Inf        -Inf         NaN "},
         24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExportFixture f;
        SmallData(f);
        f.ds.Layers[1].DistMatrix = matrix;
        f.answers = {kAnswerYes, kAnswerYes, kAnswerYes};  // NEXUS: with the DISTANCES block
        NonFiniteValues count;
        ASSERT_TRUE(c.writer(f.ds, f.Path("d.txt"), &count));
        Ttf written;
        written.LoadLines(f.Path("d.txt"));
        ASSERT_GE(written.Count(), c.first + c.rows.size());
        const AString rows(written.Lines.begin() + static_cast<std::ptrdiff_t>(c.first),
                           written.Lines.begin() + static_cast<std::ptrdiff_t>(c.first + c.rows.size()));
        EXPECT_EQ(rows, c.rows);
        // Four entries are not finite, three of them off the diagonal; PHYLIP counts each pair
        // once, though it writes it twice.
        EXPECT_EQ(count.All, 4u);
        EXPECT_EQ(count.OffDiagonal, 3u);
    }
}

// Only a DISTANCES block that was written counts; the finite values of a matrix count nothing.
TEST(MatrixExports, NothingIsCountedWhenNoValueThatIsNotFiniteIsWritten) {
    ExportFixture f;
    SmallData(f);
    f.ds.Layers[1].DistMatrix = {0.0L, std::numeric_limits<Extended>::quiet_NaN(), 0.0L, 0.5L, 0.25L, 0.0L};
    // The third answer declines the DISTANCES block, so the NaN in the matrix is never written and
    // nothing is counted.
    f.answers = {kAnswerYes, kAnswerYes, kAnswerNo};
    // Starting from 7 shows that each writer resets the counts rather than adding to them.
    NonFiniteValues count{7, 7};
    ASSERT_TRUE(ExportNexus(f.ds, f.Path("x.nex"), '1', '?', '0', &count));
    EXPECT_EQ(count.All, 0u);
    EXPECT_EQ(f.Read("x.nex").find("DISTANCES"), std::string::npos);
    // With the NaN replaced, every value is finite and PHYLIP counts nothing.
    f.ds.Layers[1].DistMatrix[1] = 0.5L;
    count = {7, 7};
    ASSERT_TRUE(ExportPhylipDistMatrix(f.ds, f.Path("d.txt"), &count));
    EXPECT_EQ(count.All, 0u);
    EXPECT_EQ(count.OffDiagonal, 0u);
}

TEST(MatrixExports, PhylipAndOtuListRefuseWhatTheyCannotWrite) {
    ExportFixture f;
    SmallData(f);
    // SmallData holds no distance matrix, so PHYLIP refuses for that first; with a matrix but no
    // names it refuses for the names, as does the OTU list, and no file is created.
    EXPECT_FALSE(ExportPhylipDistMatrix(f.ds, f.Path("d.txt")));
    f.ds.Layers[1].IndNames.clear();
    f.ds.Layers[1].DistMatrix.assign(6, 0.0L);
    EXPECT_FALSE(ExportPhylipDistMatrix(f.ds, f.Path("d.txt")));
    EXPECT_FALSE(ExportOTUList(f.ds, f.Path("o.txt")));
    EXPECT_EQ(f.errors, (std::vector<std::string>{"No distance matrix in memory. Could not export phylip matrix",
                                                  "No individual names. Could not export phylip matrix",
                                                  "No individual names. Could not export OTU list"}));
    EXPECT_FALSE(std::filesystem::exists(f.Path("d.txt")));
}

TEST(MatrixExports, RTableOfALayerWithoutIndividualsHasAnEmptyHeader) {
    ExportFixture f;
    SmallData(f);
    TDSLayer& layer = f.ds.Layers[1];
    // A layer with no individuals: the header row is empty and each locus row holds only its name.
    layer.NInd = 0;
    layer.NCells = 0;
    layer.Matrix.clear();
    layer.IndNames.clear();
    ASSERT_TRUE(ExportRTable(f.ds, f.Path("r.tsv")));
    EXPECT_EQ(f.Read("r.tsv"), Crlf({"", "L1", "L2", "L3"}));
}

}  // namespace
