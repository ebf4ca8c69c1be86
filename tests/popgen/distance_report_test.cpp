/*
 * Tests the writer of distance reports, which turns the matrices that a distance run leaves in the
 * current layer into titled text blocks with CR LF line ends. Each block is a title, a blank line,
 * a header of names, the lower-triangle rows and a closing blank. The Reports fixture loads band
 * rows into a BandDataSet and points its output name into a temporary folder. Each test runs
 * CalcDistMatrix or CalcDistances before OutputDistances2File, because the writer reads what that
 * run stored. WriteDistanceReport, WriteDistanceBlock and MatrixToText are also called directly on
 * hand-built layers, with a Reporter collecting the warning about names that the distance import
 * cannot read back.
 */
#include "popgen/distance/distance_report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "band_fixture.h"
#include "foundation/number_text.h"
#include "foundation/packed_matrix.h"
#include "foundation/random.h"
#include "foundation/strings.h"
#include "popgen/distance/coefficients.h"
#include "popgen/distance/distance_matrix.h"
#include "support/temp_dir.h"

namespace {

std::string Slurp(const std::string& path) { return TempDir::Read(path); }

// Splits text at each CR LF and drops the separators, so "a", CR LF, CR LF gives "a" and an empty
// line, and an empty text gives no lines. Text after the last CR LF is not returned; the
// expectation below fails the test instead, so every report line, the last one included, must end
// in CR LF.
std::vector<std::string> SplitCRLF(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    // The search resumes at from, just past the previous separator, so adjacent separators give
    // empty lines rather than being merged.
    for (std::size_t p = text.find("\r\n"); p != std::string::npos; p = text.find("\r\n", from)) {
        lines.push_back(text.substr(from, p - from));
        from = p + 2;
    }
    EXPECT_EQ(from, text.size()) << "every line ends with CR LF";
    return lines;
}

// Each test gets a fresh data set and temporary folder, so no report file exists before the test
// writes one.
class Reports : public ::testing::Test {
protected:
    BandDataSet b;
    TempDir dir;
    void SetUp() override {
        // Three individuals of four band cells in layer 1, named alpha, b and gamma; the expected
        // numbers below are computed from these rows.
        b.SetRows({"1101", "1001", "0110"}, 1, {"alpha", "b", "gamma"});
        b.ds.OutputFileName = dir.Path("analysis.txt");
    }
};

TEST_F(Reports, StandardRunBlocksInOrderWithExactLayout) {
    // Codes 0, 0, 0 select the treatment, coefficient and transformation that the titles call
    // Standard, Jaccard and d=1-s; the writer is given the same codes again.
    ASSERT_TRUE(CalcDistMatrix(b.ds, RunOptions(0, 0, 0, 6.0L, 100), ProgramRandom()));
    ASSERT_EQ(OutputDistances2File(b.ds, CodeOf<Treatment>(0), CodeOf<Coefficient>(0), CodeOf<Transformation>(0),
                                   {.Similarities = true, .Distances = true}),
              0);
    // Each name is left-aligned in 12 columns and followed by a blank, the same 13-column step
    // that each 12-character value and its blank take in the rows.
    const std::string header = "alpha        b            gamma        ";
    // Row i holds i values with the diagonal last. Jaccard of 1101 and 1001 is 2 shared bands over
    // 3 present, 0.6666666667; of 1101 and 0110 it is 1 over 4, 0.25; of 1001 and 0110 it is 0
    // over 4. The distance block holds 1 - s of each.
    const std::vector<std::string> expected = {
        "Standard Jaccard coefficients",
        "",
        header,
        "1.0000000000 ",
        "0.6666666667 1.0000000000 ",
        "0.2500000000 0.0000000000 1.0000000000 ",
        "",
        "Distances d=1-s (Standard Jaccard coefficients)",
        "",
        header,
        "0.0000000000 ",
        "0.3333333333 0.0000000000 ",
        "0.7500000000 1.0000000000 0.0000000000 ",
        "",
    };
    EXPECT_EQ(SplitCRLF(Slurp(b.ds.OutputFileName)), expected);
    // The writer leaves the data set without a report buffer once the file is saved.
    EXPECT_FALSE(b.ds.ReportBuf);
}

// With neither block requested the call still returns 0 but creates no file, not even an empty
// one.
TEST_F(Reports, NothingToWriteTouchesNoFile) {
    ASSERT_TRUE(CalcDistMatrix(b.ds, RunOptions(0, 0, 0, 6.0L, 100), ProgramRandom()));
    EXPECT_EQ(OutputDistances2File(b.ds, CodeOf<Treatment>(0), CodeOf<Coefficient>(0), CodeOf<Transformation>(0),
                                   {.Similarities = false, .Distances = false}),
              0);
    EXPECT_FALSE(std::filesystem::exists(b.ds.OutputFileName));
}

TEST_F(Reports, AverageRunWritesSpreadBlocksEvenWithoutSimilarities) {
    // The 9 cells are missing, so this Average run of 100 draws gives the affected pairs a spread.
    b.SetRows({"1191", "1001", "0190"}, 1, {"alpha", "b", "gamma"});
    // A fixed seed makes the draws, and so the compared rows, repeatable.
    RandSeed = 8;
    ASSERT_TRUE(CalcDistances(b.ds, RunOptions(3, 2, 0, 6.0L, 100), ProgramRandom()));
    ASSERT_EQ(OutputDistances2File(b.ds, CodeOf<Treatment>(3), CodeOf<Coefficient>(2), CodeOf<Transformation>(0),
                                   {.Distances = true}),
              0);
    const auto lines = SplitCRLF(Slurp(b.ds.OutputFileName));
    // Variance, standard deviation and distance blocks of 7 lines each; Similarities is false, yet
    // the spread blocks are still written.
    ASSERT_EQ(lines.size(), 3u * 7);
    EXPECT_EQ(lines[0], "Variance on SMC coefficients (100 random draws)");
    EXPECT_EQ(lines[7], "StdDev on SMC coefficients (100 random draws)");
    EXPECT_EQ(lines[14], "Distances d=1-s (Average SMC coefficients) (100 random draws)");
    EXPECT_EQ(lines[3], "0.0000000000 ");  // a complete diagonal pair has no spread
    // Each block holds its own matrix: row 2 of the variance, SD and distance blocks.
    const TDSLayer& l = b.ds.GetCurrLayer();
    // Row 2 of a packed lower triangle is entries 1 and 2, the pairs (2, 1) and (2, 2), formatted
    // like the report: width 11, 10 decimals, then a blank.
    const auto row2 = [](const PackedMatrix& m) {
        return ExtToStrF(m[1], 11, 10) + " " + ExtToStrF(m[2], 11, 10) + " ";
    };
    // A nonzero variance for pair (2, 1) keeps the three rows from being equal, so each line is
    // shown to come from its own matrix.
    ASSERT_GT(l.VarMatrix[1], 0.0L);
    EXPECT_EQ(lines[4], row2(l.VarMatrix));
    EXPECT_EQ(lines[11], row2(l.SDMatrix));
    EXPECT_EQ(lines[18], row2(l.DistMatrix));
}

// Pair (2, 1) shares locus 1 (weight 1), differs at locus 2 (weight 5) and has one cell missing at
// locus 3 (weight 1e-12): its Jaccard lies in [1/(6 + 1e-12), 1/6], closer than one step of the
// generator, so no draw is accepted.
TEST_F(Reports, AverageSimilarityWithoutADrawKeepsItsLowerBoundAndIsListed) {
    // Individual 2 is 109, so the pair has the shared, differing and missing locus described
    // above; the locus weights make the missing cell count almost nothing.
    b.SetRows({"110", "109"}, 1, {"alpha", "b"});
    b.ds.WeightingScheme = Weighting::Loci;
    b.ds.GetCurrLayer().Weights = {1.0L, 5.0L, 1e-12L};
    // Codes 0, 1 and 2 are the Jaccard, Dice and SMC coefficients of the report titles; each must
    // leave the pair without an accepted draw.
    for (const int coeff : {0, 1, 2}) {
        // The seed is reset on each pass, so the check below sees whether this run alone used a
        // random number.
        RandSeed = 8;
        ASSERT_TRUE(CalcDistances(b.ds, RunOptions(3, coeff, 0, 6.0L, 100), ProgramRandom()));
        EXPECT_EQ(RandSeed, 8u) << "no pair drew";
        const TDSLayer& l = b.ds.GetCurrLayer();
        // The kernels of treatments 1 and 2 give the two bounds of pair (2, 1) directly; the
        // assertion shows they differ, so keeping the lower one is a real choice.
        const KernelSource src = KernelSourceOf(b.ds, ProgramRandom());
        const Coefficient c = CodeOf<Coefficient>(static_cast<std::uint8_t>(coeff));
        const Extended lo = KernelProc(CodeOf<Treatment>(1), c)(src, 2, 1);
        ASSERT_LT(lo, KernelProc(CodeOf<Treatment>(2), c)(src, 2, 1));
        // With no draw, the raw similarity is the lower bound, the distance stays within 0 and 1,
        // the variance is zero and the pair is counted once.
        EXPECT_EQ(l.RawMatrix[1], lo) << coeff;
        EXPECT_GE(l.DistMatrix[1], 0.0L);
        EXPECT_LE(l.DistMatrix[1], 1.0L);
        EXPECT_EQ(l.VarMatrix[1], 0.0L);
        EXPECT_EQ(l.NoDraws.Count, 1u) << coeff;
    }
    // Written under coefficient 2, the last run, the report ends with a line naming the single
    // pair, in the singular.
    ASSERT_EQ(OutputDistances2File(b.ds, CodeOf<Treatment>(3), CodeOf<Coefficient>(2), CodeOf<Transformation>(0),
                                   {.Similarities = true, .Distances = true}),
              0);
    const auto lines = SplitCRLF(Slurp(b.ds.OutputFileName));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(),
              "No random draw between the bounds of the Average coefficient for 1 pair of individuals (lower bound in "
              "the matrix): #2, #1");
}

// The no-draw line is built from the layer's record alone: seven pairs give the plural, the count
// and the first five pairs, (2, 1) to (6, 1).
TEST(NoDrawLine, CountsEveryPairAndListsTheFirstFive) {
    TDSLayer layer;
    layer.NInd = 1;
    layer.IndNames = {"a"};
    // A single individual with one-value matrices is enough for the writer to emit its blocks
    // ahead of the closing line.
    layer.RawMatrix = layer.DistMatrix = layer.VarMatrix = layer.SDMatrix = {1.0L};
    // Records the pairs (2, 1) through (8, 1), seven in all.
    for (std::size_t i = 2; i <= 8; ++i) layer.NoDraws.Record(i, 1);
    TempDir dir;
    const DistReportOptions options{CodeOf<Treatment>(3), CodeOf<Coefficient>(0), CodeOf<Transformation>(0), 10, true,
                                    true};
    Reporter reporter;
    ASSERT_EQ(WriteDistanceReport(reporter, layer, options, dir.Path("r.txt"), false), 0);
    const auto lines = SplitCRLF(Slurp(dir.Path("r.txt")));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(),
              "No random draw between the bounds of the Average coefficient for 7 pairs of individuals (lower bound in "
              "the matrix). The first 5: #2, #1; #3, #1; #4, #1; #5, #1; #6, #1");
}

TEST_F(Reports, TitlesNameTreatmentOneAsMaximumForADistance) {
    // Treatment 1 with coefficient 4 and transformation 3; the titles below read these as Maximum,
    // Euclidean and d'=d.
    ASSERT_TRUE(CalcDistMatrix(b.ds, RunOptions(1, 4, 3, 6.0L, 100), ProgramRandom()));
    ASSERT_EQ(OutputDistances2File(b.ds, CodeOf<Treatment>(1), CodeOf<Coefficient>(4), CodeOf<Transformation>(3),
                                   {.Similarities = true, .Distances = true}),
              0);
    const auto lines = SplitCRLF(Slurp(b.ds.OutputFileName));
    EXPECT_EQ(lines[0], "Maximum Euclidean coefficients");
    EXPECT_EQ(lines[7], "Distances d'=d (Maximum Euclidean coefficients)");
}

TEST_F(Reports, DistanceTitleNamesTheTransformationTheMatrixHolds) {
    // A code of 3 left by a distance import: the Jaccard run stores 1 - s, and says so.
    ASSERT_TRUE(CalcDistMatrix(b.ds, RunOptions(0, 0, 3, 6.0L, 100), ProgramRandom()));
    ASSERT_EQ(OutputDistances2File(b.ds, CodeOf<Treatment>(0), CodeOf<Coefficient>(0), CodeOf<Transformation>(3),
                                   {.Distances = true}),
              0);
    const auto lines = SplitCRLF(Slurp(b.ds.OutputFileName));
    // Only the distance block is written: title, blank, header, three rows and blank.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "Distances d=1-s (Standard Jaccard coefficients)");
    EXPECT_EQ(lines[3], "0.0000000000 ");
}

TEST_F(Reports, WideNamesWidenOnlyTheHeaderAndNegativeValuesKeepTheirSign) {
    // A 20-character name widens the header columns to 20 plus a blank, and the short name x is
    // padded to match; the value rows keep their 13-column step.
    b.SetRows({"1100", "0011"}, 1, {"a_name_of_20_chars__", "x"});
    ASSERT_TRUE(CalcDistMatrix(b.ds, RunOptions(0, 3, 3, 6.0L, 100), ProgramRandom()));  // no shared band: -1.0 (kept)
    ASSERT_TRUE(b.errors.empty());
    ASSERT_EQ(OutputDistances2File(b.ds, CodeOf<Treatment>(0), CodeOf<Coefficient>(3), CodeOf<Transformation>(3),
                                   {.Distances = true}),
              0);
    const auto lines = SplitCRLF(Slurp(b.ds.OutputFileName));
    // Two individuals: title, blank, header, two rows and blank.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[2], "a_name_of_20_chars__ x                    ");
    EXPECT_EQ(lines[4], "-1.0000000000 0.0000000000 ");
}

// Dice of individuals without bands is 0/0. It was written as "-nan", which no reader of the
// report took; now it is "NaN" in the width of the numbers (R reads it as NaN, so does the import).
TEST_F(Reports, UndefinedCoefficientsAreWrittenAsNaNInTheColumnWidth) {
    // Two individuals without any band and one with two bands; coefficient 1 is Dice, as the
    // titles show.
    b.SetRows({"0000", "0000", "1100"}, 1, {"alpha", "b", "gamma"});
    ASSERT_TRUE(CalcDistMatrix(b.ds, RunOptions(0, 1, 0, 6.0L, 100), ProgramRandom()));
    ASSERT_EQ(OutputDistances2File(b.ds, CodeOf<Treatment>(0), CodeOf<Coefficient>(1), CodeOf<Transformation>(0),
                                   {.Similarities = true, .Distances = true}),
              0);
    const auto lines = SplitCRLF(Slurp(b.ds.OutputFileName));
    ASSERT_EQ(lines.size(), 14u);
    // NaN is right-aligned in 11 columns, the width the values are formatted with, followed by a
    // blank.
    EXPECT_EQ(lines[3], "        NaN ");
    EXPECT_EQ(lines[4], "        NaN         NaN ");
    // Gamma against either empty individual has no shared band but two present, so Dice is 0;
    // gamma with itself gives 1.
    EXPECT_EQ(lines[5], "0.0000000000 0.0000000000 1.0000000000 ");
    // Undefined similarities stay NaN after 1 - s in the distance block.
    EXPECT_EQ(lines[11], "        NaN         NaN ");
    EXPECT_EQ(lines[12], "1.0000000000 1.0000000000 0.0000000000 ");
}

TEST_F(Reports, AppendKeepsEarlierReportsAndRewriteReplacesThem) {
    // The first call rewrites the file with the similarity block; the second, with Append, adds
    // the distance block after it, 14 lines in all.
    ASSERT_TRUE(CalcDistMatrix(b.ds, RunOptions(0, 1, 0, 6.0L, 100), ProgramRandom()));
    ASSERT_EQ(OutputDistances2File(b.ds, CodeOf<Treatment>(0), CodeOf<Coefficient>(1), CodeOf<Transformation>(0),
                                   {.Similarities = true}),
              0);
    ASSERT_EQ(OutputDistances2File(b.ds, CodeOf<Treatment>(0), CodeOf<Coefficient>(1), CodeOf<Transformation>(0),
                                   {.Distances = true, .Append = true}),
              0);
    auto lines = SplitCRLF(Slurp(b.ds.OutputFileName));
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[0], "Standard Dice coefficients");
    EXPECT_EQ(lines[7], "Distances d=1-s (Standard Dice coefficients)");
    // Without Append the file is replaced and holds only the distance block's 7 lines.
    ASSERT_EQ(OutputDistances2File(b.ds, CodeOf<Treatment>(0), CodeOf<Coefficient>(1), CodeOf<Transformation>(0),
                                   {.Distances = true}),
              0);
    EXPECT_EQ(SplitCRLF(Slurp(b.ds.OutputFileName)).size(), 7u);
}

TEST_F(Reports, LeftoverBufferLinesDoNotTrailTheReport) {
    ASSERT_TRUE(CalcDistMatrix(b.ds, RunOptions(0, 0, 0, 6.0L, 100), ProgramRandom()));
    // A leftover buffer with lines of its own; the report must start from an empty buffer
    // regardless.
    b.ds.ReportBuf = std::make_shared<Ttf>();
    b.ds.ReportBuf->AddStrings({"stale 1", "stale 2"});
    ASSERT_EQ(OutputDistances2File(b.ds, CodeOf<Treatment>(0), CodeOf<Coefficient>(0), CodeOf<Transformation>(0),
                                   {.Similarities = true}),
              0);
    const std::string text = Slurp(b.ds.OutputFileName);
    EXPECT_EQ(text.find("stale"), std::string::npos);
    EXPECT_EQ(SplitCRLF(text).size(), 7u);
}

TEST_F(Reports, FailedSaveIsReturned) {
    ASSERT_TRUE(CalcDistMatrix(b.ds, RunOptions(0, 0, 0, 6.0L, 100), ProgramRandom()));
    // A folder that does not exist makes the save fail, and the nonzero result is passed back to
    // the caller.
    b.ds.OutputFileName = dir.Path("no such folder/analysis.txt");
    EXPECT_NE(OutputDistances2File(b.ds, CodeOf<Treatment>(0), CodeOf<Coefficient>(0), CodeOf<Transformation>(0),
                                   {.Similarities = true, .Distances = true}),
              0);
}

// First line of the warning; each name it lists follows on its own CR LF line, in quotes.
constexpr const char* kNotReadBack =
    "These names will not read back from the distance report, where names are separated by blanks and must differ:";

// The import splits the header at blanks, tabs and line breaks, and refuses a name twice or with a
// NUL byte: a report whose names it cannot give back names them in one warning once it is written,
// the distance report and the single block of the PhiST and population reports alike. The report
// stays as it was.
TEST(ReportNames, NamesTheImportCannotGiveBackAreNamedInOneWarning) {
    // Each case gives four names and the text expected after the warning's first line; a tab is
    // listed as #9 and a NUL byte as #0, and a name used several times is listed once.
    const struct {
        const char* what;
        AString names;
        std::string listed;  // behind the warning's first line; none when empty
    } cases[] = {
        {"ordinary names", {"alpha", "b*", "{c};=", "Z\xC3\xBCrich"}, ""},
        {"a blank inside", {"North pop", "b", "c", "d"}, "\r\n\"North pop\""},
        {"a tab inside", {"a", "b\tc", "d", "e"}, "\r\n\"b#9c\""},
        {"blanks and tabs at the ends", {" a", "b\t", "c", "d "}, "\r\n\" a\"\r\n\"b#9\"\r\n\"d \""},
        {"an empty name", {"a", "", "c", "d"}, "\r\n\"\""},
        {"a name twice", {"a", "b", "a", "a"}, "\r\n\"a\""},
        {"a NUL byte", {"a", std::string("b\0", 2), "c", "d"}, "\r\n\"b#0\""},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TDSLayer layer;
        layer.IndNames = c.names;
        layer.NInd = c.names.size();
        // The distances do not matter here; every packed entry is 0.5.
        layer.DistMatrix.assign(PackedSize(layer.NInd), 0.5L);
        std::vector<std::string> warnings;
        // The reporter passes each warning to this handler, so the test sees exactly what was
        // warned.
        Reporter reporter({}, [&](const std::string& m) { warnings.push_back(m); });
        const std::vector<std::string> expected =
            c.listed.empty() ? std::vector<std::string>{} : std::vector<std::string>{kNotReadBack + c.listed};
        // The header line still starts with the first name as given, padded to 12 columns plus a
        // blank, whether or not it was warned about.
        ASSERT_EQ(WriteDistanceReport(reporter, layer, DistReportOptions{}, dir.Path("r.txt"), false), 0);
        EXPECT_EQ(warnings, expected);
        EXPECT_EQ(SplitCRLF(Slurp(dir.Path("r.txt")))[2].substr(0, 13), PadRight(c.names[0], ' ', 12) + " ");
        warnings.clear();
        // The single titled block used for PhiST and population reports checks the same names and
        // gives the same warning.
        ASSERT_EQ(WriteDistanceBlock(reporter, layer, "PhiST", dir.Path("b.txt"), false), 0);
        EXPECT_EQ(warnings, expected);
    }
}

// One warning for the blocks of an Average run; a long list ends in a count of the rest; a report
// that could not be written warns of nothing.
TEST_F(Reports, OneWarningPerReportWithABoundedList) {
    std::vector<std::string> warnings;
    b.reporter.SetWarningHandler([&](const std::string& m) { warnings.push_back(m); });
    // 25 individuals with identical rows; each is renamed with a blank inside, so none of the 25
    // reads back.
    b.SetRows(std::vector<std::string>(25, "1011"));
    TDSLayer& layer = b.ds.GetCurrLayer();
    for (std::size_t i = 0; i < layer.NInd; ++i) layer.IndNames[i] = "I " + std::to_string(i + 1);
    // An Average run of 10 draws, whose report holds four blocks that share one warning.
    ASSERT_TRUE(CalcDistances(b.ds, RunOptions(3, 0, 0, 6.0L, 10), ProgramRandom()));
    ASSERT_EQ(OutputDistances2File(b.ds, CodeOf<Treatment>(3), CodeOf<Coefficient>(0), CodeOf<Transformation>(0),
                                   {.Similarities = true, .Distances = true}),
              0);
    std::string expected = kNotReadBack;
    // The list stops at 20 names and counts the other 5.
    for (int i = 1; i <= 20; ++i) expected += "\r\n\"I " + std::to_string(i) + "\"";
    expected += "\r\n... and 5 more";
    EXPECT_EQ(warnings, std::vector<std::string>{expected});
    // Four blocks of 25 rows, each with a title, blank, header and closing blank: 116 lines.
    EXPECT_EQ(SplitCRLF(Slurp(b.ds.OutputFileName)).size(), 4 * (25 + 4u));

    warnings.clear();
    // With an unwritable path the failure is returned and no warning is given.
    b.ds.OutputFileName = dir.Path("no such folder/analysis.txt");
    EXPECT_NE(OutputDistances2File(b.ds, CodeOf<Treatment>(3), CodeOf<Coefficient>(0), CodeOf<Transformation>(0),
                                   {.Distances = true}),
              0);
    EXPECT_TRUE(warnings.empty());
}

TEST(MatrixBlocks, WriteIntoABufferAndAdvanceTheIndex) {
    BandDataSet b;
    // Two individuals, p and q, in layer 3; layer 4 stays empty, so its longest name is 0.
    b.SetRows({"11", "10"}, 3, {"p", "q"});
    EXPECT_EQ(MaxIndNameLength(b.ds.Layers[3]), 1u);
    EXPECT_EQ(MaxIndNameLength(b.ds.Layers[4]), 0u);
    Ttf buffer;
    buffer.AddEmpty(12);
    buffer.SetLine(1, "kept");
    std::size_t index = 0;
    // Writes from index: the title, then the next line left untouched, then a header with names
    // padded to the given width 3 plus a blank, one row per individual and a closing blank. The
    // index advances by the individual count plus 4, here 6.
    MatrixToText(b.ds.Layers[3], buffer, index, PackedMatrix{1.0L, 0.5L, 0.25L}, "first", 3);
    EXPECT_EQ(index, 6u);
    // An empty matrix still writes the title, header and closing blank and advances index by 6,
    // leaving the row lines empty.
    MatrixToText(b.ds.Layers[3], buffer, index, PackedMatrix{}, "second", 3);  // no values: rows stay empty
    EXPECT_EQ(index, 12u);
    EXPECT_EQ(buffer.Lines, (AString{"first", "kept", "p   q   ", "1.0000000000 ", "0.5000000000 0.2500000000 ",
                                     "", "second", "", "p   q   ", "", "", ""}));
}

}  // namespace
