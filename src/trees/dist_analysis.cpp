/*
 * Builds a distance analysis from the current layer of a data set, checks its input, builds a
 * UPGMA or NJ tree from it, renders tree text, and reports principal coordinates. MakeDistAnalysis
 * must come first: it replaces the layer's analysis with a fresh one holding copies of the layer's
 * distance matrix, names and undefined-pair count. The tree builders then read that state, and NJ
 * calls CheckInput before it runs. GroupCentroids and ClearOrdination share OTUNames and Coords,
 * and NOTU marks where the real OTUs end and any appended centroid rows begin.
 */
#include "trees/dist_analysis.h"

#include <algorithm>
#include <cstddef>
#include <memory>

#include "foundation/file_io.h"
#include "foundation/keep_alive.h"
#include "foundation/number_text.h"
#include "popgen/data/dataset.h"
#include "trees/tree_text.h"

std::string TreeKindName(TreeKind kind) {
    switch (kind) {
        case TreeKind::UPGMA: return "UPGMA";
        case TreeKind::NJ: return "NJ";
    }
    // Reached only for a value outside the two enumerators, such as an integer cast to TreeKind.
    return {};
}

PackedMatrix ZeroDiagonalCopy(const PackedMatrix& matrix, std::size_t n) {
    PackedMatrix copy(matrix);
    // PairIndex is 1-based, and the loop stops once a diagonal index falls past the copy's size,
    // so a short matrix is zeroed only as far as it reaches.
    for (std::size_t i = 1; i <= n && PairIndex(i, i) < copy.size(); ++i) copy[PairIndex(i, i)] = 0.0L;
    return copy;
}

namespace {

// Copied a block at a time: half a gigabyte (8,000 individuals) in one go is a long stretch
// without a step.
PackedMatrix CopyInSteps(const PackedMatrix& from) {
    // 2^18 = 262,144 cells per step, so a 600,000-cell matrix is copied in three inserts of
    // 262,144, 262,144 and 75,712 cells, with a KeepAlive call before each.
    constexpr std::size_t kBlock = std::size_t{1} << 18;
    PackedMatrix to;
    to.reserve(from.size());
    for (std::size_t k = 0; k < from.size(); k += kBlock) {
        KeepAlive();
        const auto first = from.begin() + static_cast<std::ptrdiff_t>(k);
        to.insert(to.end(), first, first + static_cast<std::ptrdiff_t>(std::min(kBlock, from.size() - k)));
    }
    return to;
}

}  // namespace

TDistAnalysis& MakeDistAnalysis(TPopGenDataSet& dataSet) {
    TDSLayer& layer = dataSet.GetCurrLayer();
    // The old analysis is released before the new matrix copy is allocated.
    layer.Analysis.reset();
    auto analysis = std::make_shared<TDistAnalysis>(dataSet.Reporting(), dataSet.ValueSize);
    analysis->NOTU = layer.NInd;
    // A layer without a matrix gets an all-zero one of PackedSize(NInd) cells, so the size check
    // in CheckInput still passes.
    analysis->Dist = layer.DistMatrix.empty() ? PackedMatrix(PackedSize(layer.NInd), 0.0L)
                                              : CopyInSteps(layer.DistMatrix);
    analysis->OTUNames = layer.IndNames;
    analysis->UndefinedPairs = layer.UndefinedPairs;
    layer.Analysis = analysis;
    return *analysis;
}

void TDistAnalysis::ClearTrees() {
    StoredTree.clear();
    FreeDendrogram(Tree);
}

void TDistAnalysis::ClearOrdination() {
    // Names past NOTU are only ever the centroid rows that GroupCentroids appends.
    if (OTUNames.size() > NOTU) OTUNames.resize(NOTU);  // drop appended centroids
    NPosEigen = 0;
    FirstEigen = 0.0L;
    SumPosEigen = 0.0L;
    EigenPercents.clear();
    Coords.clear();
    Centroids.clear();
}

AString TDistAnalysis::TreeLabels() const {
    AString labels;
    labels.reserve(OTUNames.size());
    for (const std::string& name : OTUNames) labels.push_back(TreeName(name));
    return labels;
}

bool TDistAnalysis::CheckInput(std::string_view method, const char* mismatchMessage) const {
    // The checks run in this order (shape, then undefined pairs, then non-finite values), and only
    // the first failure is reported.
    if (OTUNames.size() != NOTU || Dist.size() != PackedSize(NOTU)) {
        Reporting().Error(mismatchMessage);
        return false;
    }
    if (UndefinedPairs > 0) {
        // For example, UndefinedPairs of 1 reads "1 pair of individuals has" and 3 reads "3 pairs
        // of individuals have".
        Reporting().Error(std::string(method) + ": " + UIntToStr(UndefinedPairs) +
                          (UndefinedPairs == 1 ? " pair of individuals has" : " pairs of individuals have") +
                          " no defined NeiLi distance (-1.0 in the matrix).\r\n"
                          "Choose another coefficient, or another r for NeiLi.");
        return false;
    }
    // The diagonal is not read, whatever it holds.
    if (CountNonFinite(Dist, NOTU).OffDiagonal > 0) {
        Reporting().Error(std::string(method) + ": the distance matrix holds a value that is not a finite number");
        return false;
    }
    return true;
}

bool TDistAnalysis::BuildTree(TreeKind kind, std::string_view title) {
    switch (kind) {
        case TreeKind::UPGMA: return UPGMA(title);
        case TreeKind::NJ: return NJ(title);
        default:
            // The old tree is cleared so that a stale one does not survive a failed request.
            ClearTrees();
            Reporting().Error("Unknown tree type to build");
            return false;
    }
}

std::string TDistAnalysis::DendrogramText() const { return TreeRecordText(Reporting(), Tree); }

bool TDistAnalysis::TreeText(TreeKind kind, bool nonPhylip, std::string& text) const {
    if (nonPhylip) {
        Reporting().Error("Currently cannot handle non-phylip tree formats");
        return false;
    }
    switch (kind) {
        // UPGMA text is the stored string, while NJ text is rendered from the dendrogram on each
        // call.
        case TreeKind::UPGMA: text = StoredTree; return true;
        case TreeKind::NJ: text = DendrogramText(); return true;
        default:
            text.clear();
            Reporting().Error("Unknown tree format");
            return false;
    }
}

std::size_t TDistAnalysis::GroupCentroids(std::span<const std::int32_t> groups, bool append) {
    // Returns 0 and clears Centroids when there is nothing to average, but a negative group id
    // (next loop) returns 0 and leaves the previous Centroids in place.
    if (groups.empty() || Coords.size() != groups.size() || Coords.front().empty()) {
        Centroids.clear();
        return 0;
    }
    std::int32_t highest = 0;
    for (const std::int32_t g : groups) {
        if (g < 0) return 0;  // an OTU in no group: nothing changes
        if (g > highest) highest = g;
    }
    // The group count is the highest id plus one. With groups {0, 2, 0}, three centroids are made:
    // centroid 0 is the mean of rows 0 and 2, centroid 1 stays all zeros, and centroid 2 equals
    // row 1.
    const std::size_t groupCount = static_cast<std::size_t>(highest) + 1;
    const std::size_t columns = Coords.front().size();
    Centroids.assign(groupCount, AExt(columns, 0.0L));
    std::vector<std::size_t> counts(groupCount, 0);
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const auto g = static_cast<std::size_t>(groups[i]);
        ++counts[g];
        // A row shorter than the first row adds only to the columns it has, yet it still counts
        // towards its group's divisor.
        for (std::size_t k = 0; k < columns && k < Coords[i].size(); ++k) Centroids[g][k] += Coords[i][k];
    }
    for (std::size_t g = 0; g < groupCount; ++g) {
        if (counts[g] == 0) continue;
        for (Extended& x : Centroids[g]) x /= static_cast<Extended>(counts[g]);
    }
    // Appended rows extend OTUNames and Coords past NOTU, and ClearOrdination trims the names
    // back.
    if (append) {
        for (std::size_t g = 0; g < groupCount; ++g) {
            OTUNames.push_back("Centoid_" + UIntToStr(g));
            Coords.push_back(Centroids[g]);
        }
    }
    return groupCount;
}

AString TDistAnalysis::PCoAReportLines(std::size_t maxCoordinates) const {
    // Coordinates per row are capped at both limits; for example, maxCoordinates 5 with 3 positive
    // eigenvalues shows 3.
    const std::size_t shown = std::min(maxCoordinates, NPosEigen);
    AString lines;
    lines.emplace_back();
    lines.emplace_back("Principal Coordinate Analysis");
    lines.emplace_back();
    lines.push_back("Number of positive eigenvalues: " + UIntToStr(NPosEigen));
    lines.push_back("First eigenvalue: " + ExtToStr(FirstEigen));
    lines.push_back("Sum of positive eigenvalues: " + ExtToStr(SumPosEigen));
    lines.emplace_back("Eigenvalues (as percentages of the sum of positive eigenvalues)");
    for (std::size_t k = 0; k < NPosEigen && k < EigenPercents.size(); ++k) {
        lines.push_back(ExtToStr(EigenPercents[k]));
    }
    lines.emplace_back();
    lines.emplace_back("PCoA coordinates");
    // Appended centroid rows are printed like OTUs, and a name without a Coords row prints alone.
    for (std::size_t i = 0; i < OTUNames.size(); ++i) {
        std::string line = OTUNames[i] + " ";
        if (i < Coords.size()) {
            for (std::size_t k = 0; k < shown && k < Coords[i].size(); ++k) {
                line += ExtToStr(Coords[i][k]);
                line += ' ';
            }
        }
        lines.push_back(std::move(line));
    }
    lines.emplace_back();
    return lines;
}

int TDistAnalysis::WritePCoAReport(const std::string& fileName, std::size_t maxCoordinates,
                                   bool rewrite) const {
    std::string text;
    for (const std::string& line : PCoAReportLines(maxCoordinates)) {
        text += line;
        text += "\r\n";
    }
    return WriteTextFile(fileName, text, !rewrite);
}
