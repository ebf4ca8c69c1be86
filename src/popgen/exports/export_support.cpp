/*
 * Holds the helpers that the format writers share. They check a layer's band cells, adapt names to
 * what a format can carry, derive companion file names and save with error reporting. An
 * ExportNames object is fed names through Fit or FitAll and collects every change and every clash
 * as it goes. Report then turns what it collected into one warning, so it belongs after all names
 * are fitted. AbsentMembers works the same way for group members that the layer lacks.
 */
#include "popgen/exports/export_support.h"

#include <algorithm>
#include <map>

#include "foundation/file_io.h"
#include "foundation/strings.h"
#include "foundation/text_file.h"

bool BandCellsValid(TPopGenDataSet& ds, const TDSLayer& layer, const std::string& dataError) {
    // An empty matrix passes, and the error is reported at most once per call.
    const bool valid = std::all_of(layer.Matrix.begin(), layer.Matrix.end(),
                                   [](std::uint8_t c) { return c == kPresent || c == kAbsent || c == kMissing; });
    if (!valid) ds.ReportError(dataError);
    return valid;
}

std::string ExportNames::Fit(const std::string& name) {
    std::string fitted = name;
    // The cut comes before the character replacement; replacing '_' one char for one keeps the
    // byte count within maxBytes_.
    if (maxBytes_ > 0) fitted = CutToBytes(fitted, maxBytes_);
    for (char& c : fitted)
        if (!fits_(c)) c = '_';
    // A name is recorded only the first time it changes, so a repeated name appears once in the
    // warning.
    if (fitted != name && std::find_if(changes_.begin(), changes_.end(),
                                       [&](const auto& c) { return c.first == name; }) == changes_.end())
        changes_.emplace_back(name, fitted);
    return fitted;
}

AString ExportNames::FitAll(const AString& names) {
    AString fitted;
    fitted.reserve(names.size());
    // The pointers refer to the elements of names, which stay in place for the whole loop.
    // Identical repeated names share a fitted name without being a clash. Only different originals
    // count: "a b" and "a_b" both give "a_b" with IsTokenChar.
    std::map<std::string, const std::string*> origin;  // fitted name -> the first name giving it
    for (const std::string& name : names) {
        fitted.push_back(Fit(name));
        const auto [at, fresh] = origin.emplace(fitted.back(), &name);
        if (!fresh && *at->second != name &&
            std::find(clashes_.begin(), clashes_.end(), fitted.back()) == clashes_.end())
            clashes_.push_back(fitted.back());
    }
    return fitted;
}

void ExportNames::Report(TPopGenDataSet& ds) const {
    // Distinct names can clash only if at least one of them changed, so an empty changes_ also
    // means there are no clashes.
    if (changes_.empty()) return;
    AString changes, clashes;
    for (const auto& [from, to] : changes_) changes.push_back("\"" + from + "\" -> \"" + to + "\"");
    for (const std::string& clash : clashes_) clashes.push_back("\"" + clash + "\"");
    std::string text = "Names changed for the " + format_ + " file:" + ListedLines(changes);
    if (!clashes.empty())
        text += "\r\nDifferent names became the same; rename them before exporting:" + ListedLines(clashes);
    ds.ReportWarning(text);
}

bool IsTokenChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    // Control characters, the blank and DEL are excluded. Bytes from 128 up, such as UTF-8 parts,
    // count as token characters.
    return u > ' ' && u != 127;
}

std::string DerivedFileName(const std::string& fileName, std::string_view text) {
    // Only '/' marks a folder. Examples: "out/data.txt" with "_x" gives "out/data_x.txt", and
    // "out.d/data" gives "out.d/_xdata", since its only dot lies before the file name.
    const std::size_t slash = fileName.find_last_of('/');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = fileName.find_last_of('.');
    std::string derived = fileName;
    if (dot != std::string::npos && dot >= start) derived.insert(dot, text);
    else derived.insert(start, text);
    return derived;
}

bool SaveExportFile(TPopGenDataSet& ds, const Ttf& lines, const std::string& fileName) {
    // The false argument rewrites the file rather than appending; 0 means success.
    const int rc = lines.SaveToFile(fileName, false);
    if (rc == 0) return true;
    ds.ReportError("Could not write the file:\r\n" + fileName + "\r\n" + FileErrorText(rc));
    return false;
}

void AbsentMembers::Report(TPopGenDataSet& ds, std::string_view format) const {
    if (names_.empty()) return;
    ds.ReportWarning("Group members not in the current data were left out of the " + std::string(format) +
                     " file:" + ListedLines(names_));
}
