/*
 * Exercises the plot3d coordinate text format in both directions: parsing lines into points with
 * reported errors, reading and writing files, and rendering points to text. Parse feeds lines to
 * ParseCoordinateLines through a Reporter whose callback collects each message, so a test can
 * compare the points and the exact error texts together. ExportedAndImported writes points to a
 * temporary file, reads them back and hands out the written text. Round-trip tests use that text
 * to check that rendering the returned points reproduces it byte for byte.
 */
#include "plot3d/coordinate_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

// Concatenates text the given number of times, giving an empty string for zero; used to build
// labels of a known character count from multi-byte sequences.
std::string Repeated(const std::string& text, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += text;
    return out;
}

struct Parsed {
    a3dsymbol points;
    std::vector<std::string> errors;
};

Parsed Parse(const AString& lines) {
    Parsed result;
    // The callback captures result by reference and appends each message, so errors fill in while
    // ParseCoordinateLines runs.
    Reporter reporter([&result](const std::string& m) { result.errors.push_back(m); });
    result.points = ParseCoordinateLines(reporter, lines);
    return result;
}

// The points written to a file and read back without an error; text receives the file's text.
a3dsymbol ExportedAndImported(const a3dsymbol& points, std::string& text) {
    TempDir dir;
    const std::string name = dir.Path("coords.txt");
    EXPECT_EQ(WriteCoordinateFile(name, points), 0);
    a3dsymbol back;
    Reporter reporter;
    EXPECT_TRUE(ReadCoordinateFile(reporter, name, back));
    // A true return alone is not enough: a read that succeeds while reporting errors must still
    // fail the test.
    EXPECT_EQ(reporter.ErrorCount(), 0u);
    text = TempDir::Read(name);
    return back;
}

TEST(CoordinateImport, FieldsSeparatedByTabsBlanksAndCommas) {
    // Comma, blank, tab and runs of blanks all separate fields. The colour name RED gives
    // 0x0000FF, so red sits in the low byte. Size 2 and ShowLabel 1 are set although the line has
    // no fields for them.
    const Parsed p = Parse({"1.5,2 3\tA   5  ,RED"});
    ASSERT_EQ(p.points.size(), 1u);
    EXPECT_TRUE(p.errors.empty());
    const t3dsymbol& s = p.points[0];
    EXPECT_EQ(s.X, 1.5f);
    EXPECT_EQ(s.Y, 2.0f);
    EXPECT_EQ(s.Z, 3.0f);
    EXPECT_EQ(s.Label, "A");
    EXPECT_EQ(s.ShowLabel, 1);
    EXPECT_EQ(s.Shape, kShapeTriangleUp);
    EXPECT_EQ(s.Size, 2);
    EXPECT_EQ(s.Colour, 0x0000FFu);
}

TEST(CoordinateImport, OptionalFieldsAndTheirDefaults) {
    struct Case {
        const char* line;
        std::uint16_t shape, size;
        PlotColour colour;
        std::uint8_t showLabel;
        std::vector<std::string> errors;
    };
    // Size and ShowLabel stay 0 without a label and become 2 and 1 once one is present. A numeric
    // colour is read as a signed 32-bit value, so -1 gives 0xFFFFFFFF and 65280 gives 0x00FF00. A
    // bad shape reports one error and leaves Shape at 0, yet the colour after it is still read.
    // Fields past the colour are ignored.
    const Case cases[] = {
        {"1 2 3", 0, 0, 0, 0, {}},
        {" ,1\t2 3, ", 0, 0, 0, 0, {}},  // leading and trailing separators are dropped
        {"1 2 3 L", 0, 0, 0, 1, {}},
        {"1 2 3 L 261", 261, 2, 0, 1, {}},
        {"1 2 3 L 5 purple", 5, 2, 0, 1, {}},  // an unknown colour name is black
        {"1 2 3 L 5 lgreen", 5, 2, 0x00FF00, 1, {}},
        {"1 2 3 L 5 -1", 5, 2, 0xFFFFFFFF, 1, {}},
        {"1 2 3 L 5 65280", 5, 2, 0x00FF00, 1, {}},
        {"1 2 3 L x 255", 0, 2, 255, 1, {"Not a valid 16-bit value: x"}},
        {"1 2 3 L 70000 255", 0, 2, 255, 1, {"Not a valid 16-bit value: 70000"}},
        {"1 2 3 L -1 255", 0, 2, 255, 1, {"Not a valid 16-bit value: -1"}},
        {"1 2 3 L 5 1 extra fields", 5, 2, 1, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const Parsed p = Parse({c.line});
        ASSERT_EQ(p.points.size(), 1u);
        EXPECT_EQ(p.points[0].X, 1.0f);
        EXPECT_EQ(p.points[0].Z, 3.0f);
        EXPECT_EQ(p.points[0].Shape, c.shape);
        EXPECT_EQ(p.points[0].Size, c.size);
        EXPECT_EQ(p.points[0].Colour, c.colour);
        EXPECT_EQ(p.points[0].ShowLabel, c.showLabel);
        EXPECT_EQ(p.errors, c.errors);
    }
}

TEST(CoordinateImport, BadLinesAreReportedAndKeepTheirPoint) {
    // Lines with too few fields or a bad number still yield a point, and the number error quotes
    // the whole line. In "1 nan 3 B" the field before the bad one keeps its value and the label is
    // still read: X 1, Y 0, label B. Values beyond float range and hexadecimal are refused.
    const Parsed p = Parse({"1 2", "", "1 nan 3 B", "1e39 2 3", "0x1 2 3", "4 5 6"});
    ASSERT_EQ(p.points.size(), 5u);  // the empty line is no point
    EXPECT_EQ(p.errors, (std::vector<std::string>{"Line contains < 3 arguments", "Not a valid number: 1 nan 3 B",
                                                  "Not a valid number: 1e39 2 3", "Not a valid number: 0x1 2 3"}));
    EXPECT_EQ(p.points[0].X, 0.0f);
    EXPECT_EQ(p.points[0].Label, "");
    EXPECT_EQ(p.points[1].X, 1.0f);
    EXPECT_EQ(p.points[1].Y, 0.0f);
    EXPECT_EQ(p.points[1].Label, "B");
    EXPECT_EQ(p.points[2].X, 0.0f);
    EXPECT_EQ(p.points[4].Z, 6.0f);
}

TEST(CoordinateImport, HeaderLinesAreDropped) {
    // Both leading lines that hold markers are dropped without an error, while the later line
    // ending in LABELX is an ordinary point with that label.
    const Parsed p = Parse({"x LABELX", "LABELY LABELZ", "1 2 3 LABELX", "4 5 6"});
    EXPECT_TRUE(p.errors.empty());
    ASSERT_EQ(p.points.size(), 2u);
    EXPECT_EQ(p.points[0].Label, "LABELX");  // only the first line with a marker is a header
    EXPECT_EQ(p.points[1].X, 4.0f);
    // One header line with all three markers is the only header.
    const Parsed q = Parse({"LABELX LABELY LABELZ", "1 2 3 LABELY", "4 5 6 LABELZ"});
    ASSERT_EQ(q.points.size(), 2u);
    EXPECT_EQ(q.points[1].Label, "LABELZ");
}

TEST(CoordinateImport, AFloodOfErrorsEndsInOneCount) {
    // Each of the 25 "bad" lines gives a point and an error. Messages stop at
    // kMaxReportedImportErrors and one summary line counts the rest, so its 15 is 25 less the cap.
    const Parsed p = Parse(AString(25, "bad"));
    EXPECT_EQ(p.points.size(), 25u);
    ASSERT_EQ(p.errors.size(), kMaxReportedImportErrors + 1);
    EXPECT_EQ(p.errors.back(), "More errors in this file not shown: 15");
}

TEST(CoordinateImport, AnUnreadableOrEmptyFileLeavesThePointsAlone) {
    TempDir dir;
    a3dsymbol points(2);
    Reporter reporter;
    EXPECT_FALSE(ReadCoordinateFile(reporter, dir.Path("missing.txt"), points));
    EXPECT_FALSE(ReadCoordinateFile(reporter, dir.Root().string(), points));
    // Blank CRLF lines or a header alone hold no point, so the read returns false and leaves the
    // two points as they were.
    EXPECT_FALSE(ReadCoordinateFile(reporter, dir.Write("empty.txt", "\r\n\r\n"), points));
    EXPECT_FALSE(ReadCoordinateFile(reporter, dir.Write("header.txt", "LABELX LABELY LABELZ\n"), points));
    EXPECT_EQ(points.size(), 2u);
    EXPECT_EQ(reporter.ErrorCount(), 0u);
    // A read that finds a point replaces the contents: two points become one, not three.
    ASSERT_TRUE(ReadCoordinateFile(reporter, dir.Write("one.txt", "1 2 3\r\n"), points));
    EXPECT_EQ(points.size(), 1u);
}

TEST(CoordinateExport, WritesFiveDecimalsTabsAndCrLf) {
    a3dsymbol points(2);
    points[0].X = 1.5f;
    points[0].Y = -0.25f;
    points[0].Z = 100.0f;
    points[0].Label = "N1_01";
    points[0].Shape = 261;
    points[0].Colour = 0xFFFFFFFF;
    points[1].Colour = 0x00FF00;
    // Each point is one CRLF-ended line of six tab-separated fields: three coordinates with five
    // decimals, the label, the shape and the colour as a signed 32-bit number. So 0xFFFFFFFF
    // prints -1 and 0x00FF00 prints 65280. An empty label prints as two quotes, and Size is not
    // written.
    EXPECT_EQ(CoordinateFileText(points),
              "1.50000\t-0.25000\t100.00000\tN1_01\t261\t-1\r\n"
              "0.00000\t0.00000\t0.00000\t\"\"\t0\t65280\r\n");
    EXPECT_EQ(CoordinateFileText({}), "");
}

TEST(CoordinateExport, ExportThenImportGivesTheSamePoints) {
    // Built from two-byte sequences to reach kMaxLabelLength characters, so the reader must count
    // characters, not bytes, to keep it whole; cjk does the same with three-byte sequences.
    const std::string longest = Repeated("\xc3\xa9", kMaxLabelLength);  // 255 characters in 510 bytes
    const std::string cjk = Repeated("\xe5\x8c\x97", kMaxLabelLength);
    const std::vector<std::string> labels = {
        "plain", "two words", "a,b\tc", "", "MY LABELX", "\"\"\"\"", "Z\xc3\xbcrich Z\xc3\xbcrich", longest, cjk};
    a3dsymbol points(labels.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        points[i].X = 0.125f * static_cast<float>(i);
        points[i].Y = -3.0f;
        points[i].Z = 12345.5f;
        points[i].Label = labels[i];
        points[i].Shape = static_cast<std::uint16_t>(i == 1 ? 261 : i);
        // 0x80000000 sets the top bit, so the signed decimal form of the colour must read back to
        // the same unsigned value.
        points[i].Colour = i == 2 ? 0xFF00FF : 0x80000000u;
        points[i].Size = 7;
    }
    std::string text;
    const a3dsymbol back = ExportedAndImported(points, text);
    ASSERT_EQ(back.size(), points.size());
    // Export turns blanks, tabs and commas inside a label into underscores, since each would split
    // the field on import; quotes and multi-byte characters pass unchanged.
    const std::vector<std::string> expectedLabels = {
        "plain", "two_words", "a_b_c", "", "MY_LABELX", "\"\"\"\"", "Z\xc3\xbcrich_Z\xc3\xbcrich", longest, cjk};
    for (std::size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(back[i].X, points[i].X);
        EXPECT_EQ(back[i].Y, points[i].Y);
        EXPECT_EQ(back[i].Z, points[i].Z);
        EXPECT_EQ(back[i].Label, expectedLabels[i]);
        EXPECT_EQ(back[i].Shape, points[i].Shape);
        EXPECT_EQ(back[i].Colour, points[i].Colour);
        // Size 7 is not in the file, so every imported point gets the labelled defaults, Size 2
        // and ShowLabel 1.
        EXPECT_EQ(back[i].Size, 2);
        EXPECT_EQ(back[i].ShowLabel, 1);
    }
    EXPECT_EQ(CoordinateFileText(back), text);
}

// The empty label is written as two quotes; a label of quotes only gets two more, so neither is
// taken for the other on the way back.
TEST(CoordinateExport, EmptyAndQuoteLabelsStayApart) {
    struct Case {
        std::string label;
        std::string field;
    };
    // At full length its field is two quotes longer than any label may be, yet it must read back
    // as the same kMaxLabelLength quotes.
    const std::string q255(kMaxLabelLength, '"');
    const std::vector<Case> cases = {
        {"", "\"\""},       {"\"", "\""},       {"\"\"", "\"\"\"\""},  {"\"\"\"", "\"\"\"\"\""},
        {"a\"\"", "a\"\""}, {"\"x\"", "\"x\""}, {q255, q255 + "\"\""},
    };
    a3dsymbol points(cases.size());
    std::string expected;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        points[i].Label = cases[i].label;
        expected += "0.00000\t0.00000\t0.00000\t" + cases[i].field + "\t0\t0\r\n";
    }
    const std::string text = CoordinateFileText(points);
    EXPECT_EQ(text, expected);
    AString lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    const Parsed p = Parse(lines);
    EXPECT_TRUE(p.errors.empty());
    ASSERT_EQ(p.points.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(p.points[i].Label, cases[i].label) << i;
    // A hand-made field of more quotes than a label holds is cut like any long label.
    EXPECT_EQ(Parse({"1 2 3 " + std::string(300, '"')}).points[0].Label, q255);
}

// A label longer than a point holds keeps its first 255 characters, whole UTF-8 characters
// counted as one and any other byte as one.
TEST(CoordinateImport, LongLabelsAreCutAtWholeCharacters) {
    struct Case {
        std::string field;
        std::string label;
    };
    const std::vector<Case> cases = {
        {std::string(300, 'x'), std::string(kMaxLabelLength, 'x')},
        {Repeated("\xc3\xbc", 300), Repeated("\xc3\xbc", kMaxLabelLength)},
        {Repeated("\xf0\x9f\x8c\xb2", 256), Repeated("\xf0\x9f\x8c\xb2", kMaxLabelLength)},
        {std::string(254, 'x') + "\xc3\xa9\xc3\xa9", std::string(254, 'x') + "\xc3\xa9"},
        {std::string(300, '\xe9'), std::string(kMaxLabelLength, '\xe9')},
    };
    for (const Case& c : cases) {
        const Parsed p = Parse({"1 2 3 " + c.field});
        ASSERT_EQ(p.points.size(), 1u);
        EXPECT_EQ(p.points[0].Label, c.label) << c.field;
    }
}

// Exported and imported again, a label comes back as it was, however many quotes it is made of,
// and the file written again is the same.
TEST(CoordinateExport, QuoteLabelsComeBackAsExported) {
    std::vector<std::string> labels = {"a\"\"\"\"", "\"\"\"\"a", "\"x\""};
    // Counts around one, two and the length limit: at 254 and 255 quotes, the two quotes added on
    // export take the field past kMaxLabelLength.
    for (const std::size_t n : {0u, 1u, 2u, 3u, 4u, 5u, 254u, 255u}) labels.push_back(std::string(n, '"'));
    ASSERT_EQ(labels.back().size(), kMaxLabelLength);
    a3dsymbol points(labels.size());
    for (std::size_t i = 0; i < labels.size(); ++i) points[i].Label = labels[i];
    std::string text;
    const a3dsymbol back = ExportedAndImported(points, text);
    ASSERT_EQ(back.size(), labels.size());
    for (std::size_t i = 0; i < labels.size(); ++i) EXPECT_EQ(back[i].Label, labels[i]) << i;
    EXPECT_EQ(CoordinateFileText(back), text);
}

TEST(CoordinateExport, AWriteFailureIsReturned) {
    TempDir dir;
    EXPECT_NE(WriteCoordinateFile(dir.Path("no/such/folder.txt"), a3dsymbol(1)), 0);
}

}  // namespace
