/*
 * Runs the export commands on the global DataSet. Each command checks that data is loaded, plus
 * groups or a distance matrix where the format needs them, and asks any question first. It then
 * wraps its format writer in a Writer closure. SimpleExport runs that closure through a CommandRun
 * transfer and writes a message only when the writer succeeded. ProgressExport puts up a progress
 * line and leaves the outcome text to the run. Distance-bearing exports pass a NonFiniteValues
 * that the writer fills, and NotFiniteNote turns it into an extra sentence.
 */
#include "shell/export_commands.h"

#include <algorithm>
#include <functional>

#include "foundation/number_text.h"
#include "foundation/packed_matrix.h"
#include "foundation/random.h"
#include "popgen/exports/count_exports.h"
#include "popgen/exports/matrix_exports.h"
#include "popgen/exports/nexus_export.h"
#include "popgen/exports/popgen_exports.h"
#include "shell/commands.h"
#include "shell/global_dataset.h"
#include "shell/message_area.h"
#include "shell/reporting.h"
#include "shell/ui_port.h"

namespace {

using Writer = std::function<bool(TPopGenDataSet&)>;

// What the message of a distance export adds when the matrix written holds values that are not
// finite; nothing when it holds none. The diagonal alone does not stop a tree.
std::string NotFiniteNote(const NonFiniteValues& count) {
    // All counts every non-finite value and OffDiagonal the ones off the diagonal. For example,
    // All = 2 and OffDiagonal = 0 give ". 2 values of the distance matrix are not finite (NaN, Inf
    // or -Inf), on its diagonal, which trees do not read."
    if (count.All == 0) return {};
    return ". " + UIntToStr(count.All) +
           (count.All == 1 ? " value of the distance matrix is" : " values of the distance matrix are") +
           " not finite (NaN, Inf or -Inf)" +
           (count.OffDiagonal > 0 ? ": a tree built from it is refused."
                                  : ", on its diagonal, which trees do not read.");
}

// "Busy: I/O", the writer, the message when the file was written, "Idle". A writer that fills
// notFinite adds what it counted to the message.
void SimpleExport(const Writer& writer, const std::string& message, const NonFiniteValues* notFinite = nullptr) {
    CommandRun run;
    // The message and any note appear only when Transfer returns true. The note is built inside
    // the if, after the writer ran, so the counts it reads are already filled.
    if (run.Transfer([&] { return writer(*DataSet); }))
        WriteMsg(message + (notFinite ? NotFiniteNote(*notFinite) : ""));
}

// The progress line, the writer, then "done." or "failed."; busyFirst shows "Busy: I/O" before
// the progress line.
void ProgressExport(const Writer& writer, const std::string& progress, bool busyFirst) {
    // Set before the CommandRun is built, so the busy status comes ahead of the run's progress
    // line.
    if (busyFirst) SetStatusBusyIO();
    CommandRun run(progress);
    run.Transfer([&] { return writer(*DataSet); });
}

bool TwoGroupsSelected(const AByte& selection) {
    // Only entries equal to 1 count. {1, 0, 1} passes, {1, 0, 0} shows the error, and other
    // nonzero values do not count.
    if (std::count(selection.begin(), selection.end(), std::uint8_t{1}) >= 2) return true;
    ShowError("Need to have at least 2 groups selected!");
    return false;
}

}  // namespace

void CmdExportNexus(const std::string& fileName, char presenceChar, char ambiguityChar, char absenceChar) {
    if (!NeedData()) return;
    // The nexus writer fills this and SimpleExport reads it afterwards, so it has to live across
    // the whole SimpleExport call.
    NonFiniteValues notFinite;
    SimpleExport(
        [&](TPopGenDataSet& ds) {
            return ExportNexus(ds, fileName, presenceChar, ambiguityChar, absenceChar, &notFinite);
        },
        "Data exported to nexus file " + fileName, &notFinite);
}

void CmdExportArlequin(const std::string& fileName, char ambiguityChar) {
    if (!NeedData()) return;
    SimpleExport([&](TPopGenDataSet& ds) { return ExportArlequin(ds, fileName, ambiguityChar); },
                 "Exported Arlequin Project file " + fileName);
}

void CmdExportGenePop(const std::string& fileName) {
    if (!NeedData()) return;
    // Either answer writes the file; a closed box chose neither encoding.
    const int answer =
        AskUser("Should absences be encoded as 0/? rather than 0/0 ?", "Export to GenePop", kQuestionYesNo);
    if (!UserChose(answer)) return;
    // No keeps 0/0 for absences (true); Yes asks for 0/? (false).
    const bool absentAsHomozygote = answer == kAnswerNo;
    SimpleExport([&](TPopGenDataSet& ds) { return ExportGenePop(ds, fileName, absentAsHomozygote); },
                 "Data exported to GenePop file " + fileName);
}

void CmdExportNTSYS(const std::string& fileName) {
    if (!NeedData()) return;
    SimpleExport([&](TPopGenDataSet& ds) { return ExportNTSYS(ds, fileName); },
                 "Data exported to NTSYSpc file " + fileName);
}

void CmdExportOTUList(const std::string& fileName) {
    if (!NeedData()) return;
    SimpleExport([&](TPopGenDataSet& ds) { return ExportOTUList(ds, fileName); },
                 "Exported list of OTU names to file " + fileName);
}

void CmdExportSynTax(const std::string& fileName) {
    if (!NeedData()) return;
    SimpleExport([&](TPopGenDataSet& ds) { return ExportSynTax(ds, fileName); },
                 "Exported SynTax data to " + fileName + ". Label files also written.");
}

void CmdExportStructure(const std::string& fileName, bool withPopulation, std::uint8_t ploidy) {
    if (!NeedData()) return;
    SimpleExport([&](TPopGenDataSet& ds) { return ExportStructure(ds, fileName, withPopulation, ploidy); },
                 "Data exported to structure file " + fileName);
}

void CmdExportHickoryNexus(const std::string& fileName) {
    if (!NeedData()) return;
    // This export always passes '?' as its ambiguity character; the command takes no character
    // from the caller.
    SimpleExport([&](TPopGenDataSet& ds) { return ExportHickory(ds, fileName, '?'); },
                 "Data exported to Nexus (ALLELES block) file " + fileName);
}

void CmdExportDfdist(const std::string& fileName, const AByte& selection, bool useMissing, float mdFraction,
                     std::uint8_t roundMode) {
    // The data check comes first, so with no data only "No data loaded" is shown and the group
    // count is not tested.
    if (!NeedData() || !TwoGroupsSelected(selection)) return;
    // The writer reads this local copy of the selection.
    const AByte groups = selection;
    ProgressExport(
        [&](TPopGenDataSet& ds) { return ExportDfDist(ds, fileName, groups, useMissing, mdFraction, roundMode); },
        "Exporting dfdist data to " + fileName + " ...", false);
}

void CmdExportBayeScan(const std::string& fileName, const AByte& selection, bool useMissing, float mdFraction,
                       std::uint8_t roundMode) {
    if (!NeedData() || !TwoGroupsSelected(selection)) return;
    const AByte groups = selection;
    ProgressExport(
        [&](TPopGenDataSet& ds) { return ExportBayeScan(ds, fileName, groups, useMissing, mdFraction, roundMode); },
        "Exporting BayeScan data to " + fileName + " ...", false);
}

void CmdExportAFLPDat(const std::string& fileName) {
    if (!NeedData()) return;
    // The question is asked only when Groups has more than one entry. Otherwise population
    // information is left out without asking. When asked, only an agreeing answer includes it.
    const bool withPopulation = HasGroups(1) && UserAgreed(AskUser("Should population information be exported?",
                                                                   "Export to AFLPDat", kQuestionYesNo));
    ProgressExport([&](TPopGenDataSet& ds) { return ExportAFLPDat(ds, fileName, withPopulation); },
                   "Exporting data to AFLPDat file " + fileName + "...", true);
}

void CmdExportRTable(const std::string& fileName) {
    if (!NeedData()) return;
    ProgressExport([&](TPopGenDataSet& ds) { return ExportRTable(ds, fileName); },
                   "Exporting data to R (tab-delimited table) file " + fileName + "...", true);
}

void CmdExportPhylipDist(const std::string& fileName) {
    // Unlike the other exports this does not call NeedData, so no band matrix is required. A data
    // set whose current layer holds only a distance matrix can still be written.
    if (!DataSet) {
        ShowError("No data loaded");
        return;
    }
    // Only the current layer is looked at; a distance matrix in another layer does not count.
    if (DataSet->GetCurrLayer().DistMatrix.empty()) {
        ShowError("No (dis)similarity matrix in memory.");
        return;
    }
    CommandRun run;
    NonFiniteValues notFinite;
    const bool written = run.Transfer([&] { return ExportPhylipDistMatrix(*DataSet, fileName, &notFinite); });
    run.Finish();  // "Idle" before the message
    if (written)
        WriteMsg("Distance matrix (lower diagonale) for PHYLIP exported to " + fileName + NotFiniteNote(notFinite));
}

void CmdExportHindex(const std::string& fileName, std::int32_t parent1, std::int32_t parent2, std::int32_t testGroup,
                     float mdFraction) {
    if (!NeedData()) return;
    // A negative index stands for group 1. For example, parent1 = -1 and parent2 = 1 both map to 1
    // and are refused as identical.
    const auto group = [](std::int32_t index) { return static_cast<std::size_t>(index < 0 ? 1 : index); };
    if (group(parent1) == group(parent2)) {
        ShowError("Cannot proceed. Parents selected are identical");
        return;
    }
    SimpleExport(
        [&](TPopGenDataSet& ds) {
            // The test group goes through the same mapping, so a negative testGroup also becomes
            // group 1.
            return ExportHINDEX(ds, fileName, group(parent1), group(parent2), group(testGroup), mdFraction,
                                ProgramRandom());
        },
        "Exported Hindex files to " + fileName + " plus \"_indiv\"/\"_parents\" suffixes");
}

void CmdExportAFLPOP(const std::string& fileName, Extended mdFraction) {
    if (!NeedData()) return;
    // HasGroups(1) needs more than one entry in Groups. With only the whole-data entry, nothing is
    // written.
    if (!HasGroups(1)) {
        ShowError("No groups defined");
        return;
    }
    ProgressExport([&](TPopGenDataSet& ds) { return ExportAFLPOP(ds, fileName, mdFraction, ProgramRandom()); },
                   "Exporting data AFLPOP data to files based on " + fileName + "...", true);
}
