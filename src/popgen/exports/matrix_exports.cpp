/*
 * Writes the current layer to files for other programs. SynTax, NTSYSpc and tab-delimited R tables
 * take the band data, PHYLIP takes the distance matrix, and a plain list takes the names. Each
 * writer validates first, builds all its lines in a Ttf and saves through SaveExportFile. Band
 * writers put one row per locus with the individuals across. Name changes go through an
 * ExportNames object whose Report is called before the save, so the warning is shown even when the
 * save then fails.
 */
#include "popgen/exports/matrix_exports.h"

#include <string_view>
#include <unordered_map>

#include "foundation/keep_alive.h"
#include "foundation/number_text.h"
#include "foundation/strings.h"
#include "foundation/text_file.h"
#include "popgen/exports/export_support.h"

namespace {

// A field of a tab-delimited table that R reads back as it stands (read.delim quotes with '"').
bool IsTableChar(char c) { return c != '\t' && c != '\r' && c != '\n' && c != '"'; }

}  // namespace

// The data file is saved first. A missing name list is reported only afterwards, so a false result
// can leave the data file, and perhaps the individual label file, already written.
bool ExportSynTax(TPopGenDataSet& ds, const std::string& fileName) {
    const TDSLayer& layer = ds.GetCurrLayer();
    if (!BandCellsValid(ds, layer, "Data Error. Could not complete saving of data file")) return false;
    Ttf data;
    data.Add("TESK_Data");
    data.Add(UIntToStr(layer.NLoci) + " " + UIntToStr(layer.NInd));
    for (std::size_t l = 1; l <= layer.NLoci; ++l) {
        std::string row;
        // Cells are addressed 1-based as (individual, locus), and a missing cell becomes -1.
        for (std::size_t i = 1; i <= layer.NInd; ++i) row += CellSymbol(layer.Cell(i, l), "1 ", "0 ", "-1 ");
        data.Add(std::move(row));
    }
    data.Add("");
    if (!SaveExportFile(ds, data, fileName)) return false;

    if (layer.IndNames.empty()) {
        ds.ReportError("No individual names. Could not export indiv labels");
        return false;
    }
    Ttf indLabels;
    indLabels.Add(UIntToStr(layer.IndNames.size()));
    indLabels.AddStrings(layer.IndNames);
    if (!SaveExportFile(ds, indLabels, DerivedFileName(fileName, "_indivlabels"))) return false;

    if (layer.LocNames.empty()) {
        ds.ReportError("No locus names. Could not export  locus labels");
        return false;
    }
    Ttf locLabels;
    locLabels.Add(UIntToStr(layer.LocNames.size()));
    locLabels.AddStrings(layer.LocNames);
    return SaveExportFile(ds, locLabels, DerivedFileName(fileName, "_rowlabels"));
}

bool ExportNTSYS(TPopGenDataSet& ds, const std::string& fileName) {
    const TDSLayer& layer = ds.GetCurrLayer();
    if (!BandCellsValid(ds, layer, "Data Error. Could not complete genepop export of data file")) return false;
    // Fit is used here rather than FitAll, so names that become the same are not reported as
    // clashing. Locus and individual changes are listed in one warning.
    ExportNames fit("NTSYSpc", IsTokenChar);
    Ttf tf;
    tf.Add("\"TESK exported data");
    // The -9 in this line is the same code the rows write for a missing cell.
    tf.Add("1 " + UIntToStr(layer.NLoci) + "L " + UIntToStr(layer.NInd) + "L 1 -9");
    std::string line;
    for (const std::string& name : layer.LocNames) line += fit.Fit(name) + " ";
    tf.Add(std::move(line));
    line.clear();
    for (const std::string& name : layer.IndNames) line += fit.Fit(name) + " ";
    tf.Add(std::move(line));
    for (std::size_t l = 1; l <= layer.NLoci; ++l) {
        std::string row;
        for (std::size_t i = 1; i <= layer.NInd; ++i) row += CellSymbol(layer.Cell(i, l), "1  ", "0  ", "-9 ");
        tf.Add(std::move(row));
    }
    fit.Report(ds);
    return SaveExportFile(ds, tf, fileName);
}

bool ExportRTable(TPopGenDataSet& ds, const std::string& fileName) {
    const TDSLayer& layer = ds.GetCurrLayer();
    if (!BandCellsValid(ds, layer, "Data Error. Could not complete export to R table file")) return false;
    ExportNames fit("R table", IsTableChar);
    Ttf tf;
    std::string header;
    // The header has one field fewer than each row. With that shape, R's read.delim takes the
    // first column, the locus names, as row names.
    for (std::size_t i = 0; i < layer.IndNames.size(); ++i) header += (i > 0 ? "\t" : "") + fit.Fit(layer.IndNames[i]);
    tf.Add(std::move(header));
    for (std::size_t l = 1; l <= layer.NLoci; ++l) {
        // A locus beyond the name list gets an empty first field, so its values stay in their
        // columns.
        std::string row = l <= layer.LocNames.size() ? fit.Fit(layer.LocNames[l - 1]) : std::string();
        for (std::size_t i = 1; i <= layer.NInd; ++i) {
            row += '\t';
            row += CellSymbol(layer.Cell(i, l), "1", "0", "NA");
        }
        tf.Add(std::move(row));
    }
    fit.Report(ds);
    return SaveExportFile(ds, tf, fileName);
}

bool ExportPhylipDistMatrix(TPopGenDataSet& ds, const std::string& fileName, NonFiniteValues* notFinite) {
    const TDSLayer& layer = ds.GetCurrLayer();
    // The size check compares the matrix with the name count when names exist, so a matrix built
    // for a different set of individuals is refused.
    const std::size_t n = layer.IndNames.empty() ? layer.NInd : layer.IndNames.size();
    if (layer.DistMatrix.empty() || layer.DistMatrix.size() != PackedSize(n)) {
        ds.ReportError("No distance matrix in memory. Could not export phylip matrix");
        return false;
    }
    if (layer.IndNames.empty()) {
        ds.ReportError("No individual names. Could not export phylip matrix");
        return false;
    }
    ExportNames fit("PHYLIP", IsTokenChar, kPhylipNameLength);
    Ttf tf;
    tf.Add(UIntToStr(n));
    std::unordered_map<std::string, std::size_t> seen;
    AString clashes;  // each field that more than one row has, once
    for (std::size_t i = 1; i <= n; ++i) {
        KeepAlive();
        std::string row = fit.Fit(layer.IndNames[i - 1]);
        // The count reaches exactly 2 only once per fitted name, so each clash is listed once.
        // Unlike FitAll, this also catches identical original names.
        if (++seen[row] == 2) clashes.push_back("\"" + row + "\"");
        // Fit has already cut the name to kPhylipNameLength bytes, so padding makes the name field
        // exactly that wide.
        row.resize(kPhylipNameLength, ' ');
        // Every row writes all n values through PairIndex, so the file holds the full square
        // matrix rather than the stored triangle.
        for (std::size_t j = 1; j <= n; ++j) row += " " + MatrixValueToStr(layer.DistMatrix[PairIndex(i, j)], 11, 10);
        tf.Add(std::move(row));
    }
    fit.Report(ds);
    if (!clashes.empty())
        ds.ReportWarning("These names are the same in the first " + UIntToStr(kPhylipNameLength) +
                         " bytes that PHYLIP reads:" + ListedLines(clashes));
    if (!SaveExportFile(ds, tf, fileName)) return false;
    // notFinite is filled only after a successful save and may be null.
    if (notFinite) *notFinite = CountNonFinite(layer.DistMatrix, n);
    return true;
}

bool ExportOTUList(TPopGenDataSet& ds, const std::string& fileName) {
    const TDSLayer& layer = ds.GetCurrLayer();
    if (layer.IndNames.empty()) {
        ds.ReportError("No individual names. Could not export OTU list");
        return false;
    }
    Ttf tf;
    // One name per line, with no count line, unlike the SynTax label files.
    tf.AddStrings(layer.IndNames);
    return SaveExportFile(ds, tf, fileName);
}
