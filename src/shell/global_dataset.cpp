/*
 * Owns the single global DataSet and the checks commands make before touching it: whether data, a
 * distance matrix or groups exist, with an optional "No data loaded" error. The remaining
 * functions are name helpers. They test group membership, shorten group paths for display, and
 * mark which names of one list occur in another. They also fill the tree label array up to
 * kMaxLabels entries, each cut to kLabelLength characters.
 */
#include "shell/global_dataset.h"

#include <unordered_set>

#include "foundation/strings.h"
#include "shell/reporting.h"
#include "shell/settings.h"

std::unique_ptr<TPopGenDataSet> DataSet;

std::unique_ptr<TPopGenDataSet> NewDataSet() {
    auto ds = std::make_unique<TPopGenDataSet>(ProgramReporter());
    // The analysis file name is taken once, when the data set is created.
    ds->OutputFileName = AnalysisFileName;
    return ds;
}

void ResetDataSet() {
    DataSet.reset();  // the old one goes first: two data sets need not fit in memory together
    DataSet = NewDataSet();
}

void FreeDataSet() { DataSet.reset(); }

namespace {

bool LayerHas(const TDSLayer& layer, DataNeeds needs) {
    // Asking for neither data nor a distance matrix counts as not available.
    if (!needs.Data && !needs.Dist) return false;
    if (needs.Data && !layer.HasMatrix()) return false;
    if (needs.Dist && layer.DistMatrix.empty()) return false;
    return true;
}

bool Answer(bool ok, DataNeeds needs) {
    if (!ok && needs.Complain) ShowError("No data loaded");
    return ok;
}

}  // namespace

bool DataAvailable(DataNeeds needs) {
    bool ok = false;
    // With both Data and Dist set, both must hold; with neither, ok stays false.
    if (DataSet && (needs.Data || needs.Dist)) {
        ok = true;
        // The data test is the data set's own: data loaded and a band matrix in the current layer.
        if (needs.Data) ok = DataSet->HasData();
        // The distance test looks at the current layer only.
        if (needs.Dist) ok = ok && !DataSet->GetCurrLayer().DistMatrix.empty();
    }
    return Answer(ok, needs);
}

bool LayerDataAvailable(std::size_t layer, DataNeeds needs) {
    // An out-of-range layer returns false without the error, even when Complain is set.
    if (layer >= kLayerCount) return false;
    const bool ok = DataSet && LayerHas(DataSet->Layers[layer], needs);
    return Answer(ok, needs);
}

bool NeedData() { return DataAvailable({.Data = true, .Complain = true}); }

// n counts entries including entry 0, so HasGroups(1) is true only for two or more.
bool HasGroups(std::size_t n) { return DataSet && DataSet->Groups.size() > n; }

bool GroupContainsName(std::string_view name, const TFilterArray& groups, std::size_t index) {
    // An out-of-range index gives false; members are compared as exact strings.
    if (index >= groups.size()) return false;
    for (const std::string& member : groups[index].Members)
        if (member == name) return true;
    return false;
}

std::string LastPathPart(std::string_view s) { return StrAfterLastSlash(s); }

std::string GroupDisplayName(std::string_view name) {
    // GroupPathFormat 1 shows the full name; any other value shows what follows the last slash.
    return GroupPathFormat == 1 ? std::string(name) : LastPathPart(name);
}

// bits gets one entry per name of namesA, set to 1 where namesB holds that name. For example, A =
// {a, b, a} and B = {a} give {1, 0, 1} and return 2, since a repeated name counts each time.
std::size_t MarkNamesInList(AByte& bits, const AString& namesA, const AString& namesB) {
    const std::unordered_set<std::string> lookup(namesB.begin(), namesB.end());
    bits.assign(namesA.size(), 0);
    std::size_t found = 0;
    for (std::size_t k = 0; k < namesA.size(); ++k) {
        if (lookup.count(namesA[k]) != 0) {
            bits[k] = 1;
            ++found;
        }
    }
    return found;
}

bool MakeLabelArray(TLabelArray& labels, const AString& names) {
    // The array is emptied first, so a refused list leaves it empty.
    FreeLabelPtrs(labels);
    if (names.size() > kMaxLabels) {
        ShowError("Too many names for a tree: " + std::to_string(names.size()) + " (at most " +
                  std::to_string(kMaxLabels) + ")");
        return false;
    }
    // The result of AddLabelPtr is not checked; after the size test and the clearing, it cannot
    // reach the limit.
    for (const std::string& name : names) AddLabelPtr(labels, name);
    return true;
}

bool AddLabelPtr(TLabelArray& labels, std::string_view label) {
    if (labels.labels_.size() >= kMaxLabels) {
        ShowError("Too many names for a tree: at most " + std::to_string(kMaxLabels));
        return false;
    }
    // Each label is cut to kLabelLength characters before it is stored.
    labels.labels_.push_back(CutToCharacters(label, kLabelLength));
    return true;
}

void FreeLabelPtrs(TLabelArray& labels) { labels.labels_.clear(); }
