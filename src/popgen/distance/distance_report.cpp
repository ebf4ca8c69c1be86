/*
 * Turns a layer's packed lower-triangle matrices into text blocks and saves them to the analysis
 * output file in one write. MatrixToText lays down each block at a running line index, and
 * WriteReport or WriteDistanceBlock chain the blocks into one Ttf buffer. Each builder runs inside
 * CompletesInMemory, so running out of memory while building becomes an ENOMEM result. The file is
 * saved once, through Saved, and only a successful save leads to the warning about names the
 * report's import cannot give back.
 */
#include "popgen/distance/distance_report.h"

#include <algorithm>
#include <cerrno>

#include "foundation/keep_alive.h"
#include "foundation/memory_guard.h"
#include "foundation/number_text.h"
#include "foundation/strings.h"
#include "popgen/data/data_import.h"
#include "popgen/data/name_rules.h"
#include "popgen/distance/distance_matrix.h"

std::size_t MaxIndNameLength(const TDSLayer& layer) {
    std::size_t longest = 0;
    for (const std::string& name : layer.IndNames) longest = std::max(longest, name.size());
    return longest;
}

// The buffer is grown to index + n + 4 lines before anything is set, so SetLine never writes past
// its end. Values are taken from the packed matrix in storage order, one more per row: for n = 3,
// row 1 takes k = 0, row 2 takes k = 1..2 and row 3 takes k = 3..5. Each row therefore holds the
// lower triangle with its diagonal. When k runs past matrix.size(), the remaining values are left
// out, not read.
void MatrixToText(const TDSLayer& layer, Ttf& buffer, std::size_t& index, const PackedMatrix& matrix,
                  const std::string& title, std::size_t width) {
    const std::size_t n = layer.NInd;
    if (buffer.Count() < index + n + 4) buffer.AddEmpty(index + n + 4 - buffer.Count());
    buffer.SetLine(index, title);
    std::string header;
    for (std::size_t i = 0; i < n; ++i) {
        // An individual beyond the name list still gets a column, as blanks of the given width, so
        // later columns stay aligned.
        const std::string name = i < layer.IndNames.size() ? layer.IndNames[i] : std::string();
        header += name;
        if (name.size() < width) header.append(width - name.size(), ' ');
        header += ' ';
    }
    buffer.SetLine(index + 2, header);
    std::size_t k = 0;
    for (std::size_t r = 1; r <= n; ++r) {
        KeepAlive();
        std::string row;
        for (std::size_t c = 1; c <= r; ++c, ++k)
            if (k < matrix.size()) row += MatrixValueToStr(matrix[k], 11, 10) + ' ';
        buffer.SetLine(index + 2 + r, row);
    }
    index += n + 4;
}

namespace {

// One warning naming what the import of the report will not give back, the first 20 names of it;
// none when every name comes back.
void WarnNamesNotReadBack(Reporter& reporter, const AString& names) {
    // lost is empty when every name comes back; then nothing is reported.
    const AString lost = DistLabelsNotReadBack(names);
    if (lost.empty()) return;
    AString shown;
    for (const std::string& name : lost) shown.push_back("\"" + ShownName(name) + "\"");
    reporter.Warning(
        "These names will not read back from the distance report, where names are separated by blanks and must "
        "differ:" +
        ListedLines(shown));
}

// The save's result, and the warning on the names once the report is written.
int Saved(Reporter& reporter, const TDSLayer& layer, const Ttf& report, const std::string& fileName, bool append) {
    // A failed save returns its code with no warning, because there is then no report to read
    // back.
    const int result = report.SaveToFile(fileName, append);
    if (result == 0) WarnNamesNotReadBack(reporter, layer.IndNames);
    return result;
}

}  // namespace

int WriteDistanceBlock(Reporter& reporter, const TDSLayer& layer, const std::string& title, const std::string& fileName,
                       bool append) {
    int result = 0;
    // The lambda passes the save's result out through result; when CompletesInMemory returns
    // false, ENOMEM replaces it.
    if (!CompletesInMemory([&] {
            Ttf report;
            report.AddEmpty(layer.NInd + 4);
            // The column width is never below 12, so a short name still leaves room for the value
            // under it.
            const std::size_t width = std::max<std::size_t>(MaxIndNameLength(layer), 12);
            std::size_t index = 0;
            MatrixToText(layer, report, index, layer.DistMatrix, title, width);
            result = Saved(reporter, layer, report, fileName, append);
        }))
        return ENOMEM;
    return result;
}

namespace {

// "... for 7 pairs of individuals (lower bound in the matrix). The first 5: #2, #1; #3, #1; ..."
std::string NoDrawLine(const NoDrawPairs& d) {
    std::string line = "No random draw between the bounds of the Average coefficient for " + UIntToStr(d.Count) +
                       (d.Count == 1 ? " pair" : " pairs") + " of individuals (lower bound in the matrix)";
    // Example: Count 7 with 5 listed pairs gives ". The first 5:" followed by " #2, #1; #3, #1;
    // ...". When every pair is listed, only ":" is added.
    line += d.Count > d.First.size() ? ". The first " + UIntToStr(d.First.size()) + ":" : ":";
    for (std::size_t k = 0; k < d.First.size(); ++k)
        line += (k == 0 ? " #" : "; #") + UIntToStr(d.First[k].first) + ", #" + UIntToStr(d.First[k].second);
    return line;
}

int WriteReport(Reporter& reporter, const TDSLayer& layer, const DistReportOptions& o, const std::string& fileName,
                bool append) {
    // When neither matrix is asked for, no file is written and no warning is given.
    if (!o.Similarities && !o.Distances) return 0;
    const bool average = o.Mode == Treatment::Average;
    const std::string suffix = average ? " (" + UIntToStr(o.Draws) + " random draws)" : std::string();
    // An Average run adds the variance and SD blocks. With both matrices asked for that makes 4
    // blocks, and for n = 10 the buffer is pre-sized to 4 × 14 = 56 lines.
    std::size_t blocks = average ? 2 : 0;
    if (o.Similarities) ++blocks;
    if (o.Distances) ++blocks;
    Ttf report;
    report.AddEmpty(blocks * (layer.NInd + 4));
    const std::size_t width = std::max<std::size_t>(MaxIndNameLength(layer), 12);
    const std::string method = SimMethodToStr(false, o.Mode, o.Coeff) + " " + CoeffToStr(o.Coeff);
    std::size_t index = 0;
    if (o.Similarities) MatrixToText(layer, report, index, layer.RawMatrix, method + " coefficients" + suffix, width);
    if (average) {
        MatrixToText(layer, report, index, layer.VarMatrix,
                     "Variance on " + CoeffToStr(o.Coeff) + " coefficients" + suffix, width);
        MatrixToText(layer, report, index, layer.SDMatrix,
                     "StdDev on " + CoeffToStr(o.Coeff) + " coefficients" + suffix, width);
    }
    // The run brought the transformation into line with the coefficient; the title must name the
    // one the matrix holds, not a code left over from a distance import.
    if (o.Distances)
        MatrixToText(layer, report, index, layer.DistMatrix,
                     "Distances " + DistXFToStr(NormalizedTransform(o.Coeff, o.Transform)) + " (" + method +
                         " coefficients)" + suffix,
                     width);
    // The no-draw line goes after the last block, outside the pre-sized lines.
    if (average && layer.NoDraws.Count > 0) report.Add(NoDrawLine(layer.NoDraws));
    return Saved(reporter, layer, report, fileName, append);
}

}  // namespace

int WriteDistanceReport(Reporter& reporter, const TDSLayer& layer, const DistReportOptions& options,
                        const std::string& fileName, bool append) {
    // The report is built in memory: for a large matrix its text can outgrow the matrix itself,
    // and a report that does not fit is a failed write.
    int result = 0;
    // Both paths return through result or ENOMEM, so a caller sees a memory failure as a failed
    // write.
    if (CompletesInMemory([&] { result = WriteReport(reporter, layer, options, fileName, append); })) return result;
    return ENOMEM;
}

int OutputDistances2File(const TPopGenDataSet& ds, Treatment mode, Coefficient coefficient, Transformation transform,
                         const DistFileOutput& output) {
    // The fields follow DistReportOptions' declaration order: mode, coefficient, transform, draws,
    // similarities, distances.
    const DistReportOptions options{mode, coefficient, transform, ds.AvgDraws, output.Similarities, output.Distances};
    return WriteDistanceReport(ds.Reporting(), ds.GetCurrLayer(), options, ds.OutputFileName, output.Append);
}
