/*
 * Carries out the data-matrix filters, band profiles and set selections on the global DataSet,
 * each inside a CommandRun, then updates the message area and the status panels. RunRemoval holds
 * the sequence every removal shares; a RemovalTexts value per command only picks the wording.
 * SelectSet and SelectNamedSet take a SetChoice of member pointers, so groups and locus sets share
 * one path. ShowSelectionStatus refreshes both panels from the current layer and is called after
 * changes that altered the data or its selection.
 */
#include "shell/filter_commands.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>

#include "foundation/number_text.h"
#include "foundation/random.h"
#include "popgen/analyses/band_profiles.h"
#include "popgen/data/filters.h"
#include "shell/commands.h"
#include "shell/global_dataset.h"
#include "shell/message_area.h"
#include "shell/reporting.h"
#include "shell/ui_port.h"

namespace {

constexpr int kMbIconInformation = 0x40;

// What one removal command says.
struct RemovalTexts {
    const char* removedPhrase;  // after "Removing " n
    bool withThreshold;         // the phrase goes on with the threshold and `afterThreshold`
    const char* afterThreshold;
    const char* none;  // nothing removed; with the threshold when `noneWithThreshold`
    bool noneWithThreshold;
    const char* summary;  // after n in the summary box
    const char* caption;
};

using Filter = std::function<std::size_t(TPopGenDataSet&, std::size_t target)>;

// Thresholds are fractions, so 0.25 is shown as the text ExtToStr gives for 25.
std::string Pct(Extended threshold) { return ExtToStr(threshold * 100.0L); }

// Shared body of every removal command. The filter gets the current layer index as its target and
// returns how many individuals or loci it removed.
void RunRemoval(const RemovalTexts& t, bool showSummary, Extended threshold, const Filter& filter) {
    if (!NeedData()) return;
    TPopGenDataSet& ds = *DataSet;
    std::size_t n = 0;
    CommandRun run;
    // A refusal (everything would go, a broken matrix) has been reported by the engine.
    if (!run.Calculate([&] {
            // n is set inside the calculation and used only after Calculate has succeeded.
            n = filter(ds, ds.CurLayer);
            return true;
        }))
        return;
    // Finished before the message, so the run's own status change comes first.
    run.Finish();
    std::string msg;
    // Example with CmdRemoveIndivMissing at threshold 0.25: n = 3 gives "Removing 3 individuals
    // with >" + Pct(0.25) + "% missing data". n = 0 gives "No individuals removed with >" +
    // Pct(0.25) + "% missing data"; that command is the only one whose none text carries the
    // threshold.
    if (n > 0) {
        msg = "Removing " + UIntToStr(n) + t.removedPhrase;
        if (t.withThreshold) msg += Pct(threshold) + t.afterThreshold;
    } else {
        msg = t.none;
        if (t.noneWithThreshold) msg += Pct(threshold) + "% missing data";
    }
    WriteMsg(msg);
    // The data-matrix panel is refreshed even when nothing was removed; the distance-matrix name
    // and panel change only when something was.
    UpdateStatusDataMatrix();
    if (n > 0) {
        // The matrix of the old size is gone with the removed rows or columns.
        DistMatrixName.clear();
        ShowSelectionStatus();
    }
    // The box is shown for n = 0 too, for example as "0 individuals removed.".
    if (showSummary) MsgBox(UIntToStr(n) + t.summary, t.caption, kMessageOk | kMbIconInformation);
}

// fixed chooses FixedBandProfile over AdditiveBandProfile. Either fills layer kDerivedLayer, whose
// size the panel then shows.
void RunProfile(bool fixed, bool showBox) {
    if (!NeedData()) return;
    TPopGenDataSet& ds = *DataSet;
    // Fewer than two entries in Groups ends the command without any message.
    if (ds.Groups.size() < 2) return;
    // A profile describes the groups of the working data, not a selection of it.
    SwitchToAllData();
    CommandRun run;
    if (!run.Calculate([&] { return fixed ? FixedBandProfile(ds) : AdditiveBandProfile(ds); })) return;
    run.Finish();
    // The profile's own size is read from the derived layer the calculation filled.
    const TDSLayer& p = ds.Layers[kDerivedLayer];
    SetStatusDataMatrix(MatrixSizeText(fixed ? "Fixed Profile " : "Additive Profile ", p.NInd, p.NLoci));
    // The new matrix has no distance matrix yet, so the panel is set directly instead of through
    // ShowSelectionStatus.
    SetStatusDistMatrix("No distance matrix");
    WriteMsg(fixed ? "Generated Fixed Band Profile" : "Generated Additive Band Profile");
    if (showBox)
        MsgBox(fixed ? "Fixed Band Profile generated. This is now your current datamatrix"
                     : "Additive Band Profile generated. This is now your current datamatrix",
               fixed ? "Fixed Band Profile" : "Additive Band Profile", kMessageOk | kMbIconInformation);
}

// Choosing a group or a locus set: the list, its selection and what the command says.
struct SetChoice {
    // Member pointers let kGroupChoice and kLocusSetChoice drive the same code, one with
    // Groups/SelectGroup and the other with LocusSets/SelectLocusSet.
    TFilterArray TPopGenDataSet::*sets;
    bool (TPopGenDataSet::*select)(std::size_t);
    const char* noSuchSet;
    const char* wholeSelected;  // entry 0, every individual or locus
    const char* setSelected;    // followed by the set's name
    const char* setGone;        // followed by the set's name
};

void SelectSet(const SetChoice& choice, std::int32_t index) {
    if (!NeedData()) return;
    TPopGenDataSet& ds = *DataSet;
    // A negative index and one past the end give the same error. Index 0, the whole list, passes
    // whenever the list has any entry.
    if (index < 0 || static_cast<std::size_t>(index) >= (ds.*choice.sets).size()) {
        ShowError(choice.noSuchSet);
        return;
    }
    const auto k = static_cast<std::size_t>(index);
    CommandRun run;
    // If the data set's select returns false, the command ends with no message and no panel
    // update.
    if (!run.Run([&] { return (ds.*choice.select)(k); })) return;
    run.Finish();
    // Example: k = 2 among the groups gives "Group selected: " plus the name of Groups[2]. k = 0
    // gives the whole-data text with no name.
    WriteMsg(k == 0 ? std::string(choice.wholeSelected) : choice.setSelected + (ds.*choice.sets)[k].Name);
    ShowSelectionStatus();
}

// The set of that name, looked for at the index it had when the user chose it, then among the rest:
// a command that ran meanwhile may have removed or moved it.
void SelectNamedSet(const SetChoice& choice, std::size_t index, const std::string& name) {
    // With no data set the lookup is skipped and the set is reported as gone.
    const TFilterArray* sets = DataSet ? &((*DataSet).*choice.sets) : nullptr;
    // Trace for index 2, name "B": if entry 2 is still "B" it is kept. Otherwise the first entry
    // named "B" is taken, so duplicate names resolve to the lowest index. If there is none, index
    // becomes size() and the gone message follows.
    if (sets != nullptr && !(index < sets->size() && (*sets)[index].Name == name)) {
        const auto found = std::find_if(sets->begin(), sets->end(), [&](const auto& set) { return set.Name == name; });
        index = found != sets->end() ? static_cast<std::size_t>(found - sets->begin()) : sets->size();
    }
    if (sets == nullptr || index >= sets->size()) {
        WriteMsg(choice.setGone + name + " no longer exists: nothing selected");
        return;
    }
    // SelectSet checks for data again and reports through its own messages.
    SelectSet(choice, static_cast<std::int32_t>(index));
}

const SetChoice kGroupChoice{&TPopGenDataSet::Groups, &TPopGenDataSet::SelectGroup,
                             "Selection of group failed: no such group", "Entire data set (AllData) selected",
                             "Group selected: ", "Group "};
const SetChoice kLocusSetChoice{&TPopGenDataSet::LocusSets, &TPopGenDataSet::SelectLocusSet,
                                "Selection of group failed: no such locus set", "Entire locus set (AllLoci) selected",
                                "LocusSet selected: ", "Locus set "};

}  // namespace

// Does nothing without a data set. The number shown is CurLayer, for example "Distance matrix (2)"
// when layer 2 is current and holds a matrix.
void ShowSelectionStatus() {
    if (!DataSet) return;
    UpdateStatusDataMatrix();
    const std::size_t layer = DataSet->CurLayer;
    SetStatusDistMatrix(DataSet->GetCurrLayer().DistMatrix.empty() ? std::string("No distance matrix")
                                                                   : "Distance matrix (" + UIntToStr(layer) + ")");
}

void CmdReplaceMissingData(Extended fraction) {
    if (!NeedData()) return;
    TPopGenDataSet& ds = *DataSet;
    CommandRun run;
    // Writes into the derived layer whichever layer is current, drawing from the program's random
    // source.
    if (!run.Calculate([&] { return ReplaceMissingData(ds, kDerivedLayer, fraction, ProgramRandom()); })) return;
    run.Finish();
    WriteMsg("Replaced missing data (?) with 0s and 1s.");
    ShowSelectionStatus();
}

void CmdRemoveIndivMissing(bool showSummary, Extended threshold) {
    // Each filter lambda captures threshold by reference. RunRemoval calls it before returning, so
    // the reference is still valid when used.
    RunRemoval({" individuals with >", true, "% missing data", "No individuals removed with >", true,
                " individuals removed.", "Data removal..."},
               showSummary, threshold,
               [&](TPopGenDataSet& ds, std::size_t t) { return RemoveIndMD(ds, t, threshold); });
}

void CmdRemoveIndivFreqBelow(bool showSummary, Extended threshold) {
    RunRemoval({" individuals with <", true, "% band frequency", "No individuals removed with current cutoff value",
                false, " individuals removed.", "Data removal..."},
               showSummary, threshold,
               [&](TPopGenDataSet& ds, std::size_t t) { return RemoveIndLowFreq(ds, t, threshold); });
}

void CmdRemoveIndivFreqAbove(bool showSummary, Extended threshold) {
    RunRemoval({" individuals with >", true, "% band frequency", "No individuals removed with current cutoff value",
                false, " individuals removed.", "Data removal..."},
               showSummary, threshold,
               [&](TPopGenDataSet& ds, std::size_t t) { return RemoveIndHighFreq(ds, t, threshold); });
}

void CmdRemoveLociMissing(bool showSummary, Extended threshold) {
    RunRemoval({" loci with >", true, "% missing data", "No loci to remove with current cutoff value", false,
                " loci removed.", "Data removal..."},
               showSummary, threshold,
               [&](TPopGenDataSet& ds, std::size_t t) { return RemoveLocMD(ds, t, threshold); });
}

void CmdRemoveMonomorphic(bool showSummary) {
    // The 0 passed as threshold never reaches the text, since withThreshold and noneWithThreshold
    // are both false.
    RunRemoval({" monomorphic loci", false, "", "No monomorphic loci", false,
                " monomorphic loci removed from data matrix.", "Data removal"},
               showSummary, 0.0L, [](TPopGenDataSet& ds, std::size_t t) { return RemoveMonomorphicLoci(ds, t); });
}

void CmdRemoveMonoPresences(bool showSummary) {
    RunRemoval(
        {" monomorphic loci composed of band presences.", false, "", "No monomorphic loci composed of band presences",
         false, " monomorphic loci (band presences) removed from data matrix.", "Data removal"},
        showSummary, 0.0L, [](TPopGenDataSet& ds, std::size_t t) { return RemoveMonomorphicPresences(ds, t); });
}

void CmdRemoveMonoAbsences(bool showSummary) {
    RunRemoval({" monomorphic loci composed of band absences.", false, "",
                "No monomorphic loci composed of band absences to remove", false,
                " monomorphic loci (band absences) removed from data matrix.", "Data removal"},
               showSummary, 0.0L, [](TPopGenDataSet& ds, std::size_t t) { return RemoveMonomorphicAbsences(ds, t); });
}

void CmdRemoveLociFreqAbove(bool showSummary, Extended threshold) {
    RunRemoval({" loci with >", true, "% band presences", "No loci removed with current cutoff value", false,
                " loci removed.", "Data removal..."},
               showSummary, threshold,
               [&](TPopGenDataSet& ds, std::size_t t) { return RemoveLocHighFreq(ds, t, threshold); });
}

void CmdRemoveLociFreqBelow(bool showSummary, Extended threshold) {
    RunRemoval({" loci with <", true, "% band presences", "No loci removed with current cutoff value", false,
                " loci removed.", "Data removal..."},
               showSummary, threshold,
               [&](TPopGenDataSet& ds, std::size_t t) { return RemoveLocLowFreq(ds, t, threshold); });
}

void CmdRemoveLociMoreMissing(bool showSummary) {
    RunRemoval({" loci with more missing data than presences", false, "",
                "No loci with more missing data than presences", false, " loci removed.", "Data removal..."},
               showSummary, 0.0L, [](TPopGenDataSet& ds, std::size_t t) { return RemoveLocMoreMDThanBands(ds, t); });
}

void CmdSelectGroup(std::int32_t index) { SelectSet(kGroupChoice, index); }
void CmdSelectLocusSet(std::int32_t index) { SelectSet(kLocusSetChoice, index); }

void CmdSelectNamedGroup(std::size_t index, const std::string& name) { SelectNamedSet(kGroupChoice, index, name); }
void CmdSelectNamedLocusSet(std::size_t index, const std::string& name) {
    SelectNamedSet(kLocusSetChoice, index, name);
}

// false makes RunProfile build the additive profile, true the fixed one.
void CmdAdditiveBandProfile(bool showBox) { RunProfile(false, showBox); }
void CmdFixedBandProfile(bool showBox) { RunProfile(true, showBox); }
