// The data file as the load command reads it: the file specification line of the first line sets
// the layout, then the loader reads the file with it. A loaded file saved as the save command
// saves it (the file specification line of the layout in force first) must read back the same by the
// same route. The load command itself, on the same file, leaves the input format as it found it
// when it brings no new data, and the layout of the line when it loads.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "shell/data_commands.h"
#include "shell/file_params.h"
#include "shell/global_dataset.h"

namespace {

// The layout the load command would read the file with: the settings, changed by the file's
// file specification line when it has one (a file without one, or with one not read whole, would
// show the dialog, whose OK keeps the settings).
FileParamRecord LayoutOf(const std::string& file) {
    std::string block;
    if (ExtractSpecBlock(ReadFirstLine(file), block)) ParseSpecBlock(block);
    return GetFileParams();
}

// The command with no data loaded before: the silent port cancels the dialog that a file without a
// line, or with one not read whole, brings up; the loader refuses what it cannot read.
void CheckLoadCommand(const std::string& file) {
    fuzz::ResetShell();
    const FileParamRecord before = GetFileParams();
    CmdLoadInputFile(file);
    const bool loaded = DataSet != nullptr;
    const FileParamRecord after = GetFileParams();
    FreeDataSet();
    if (!loaded) {
        fuzz::Check(after == before, "a load that brought no new data changed the input format");
        return;
    }
    fuzz::ResetShell();
    fuzz::Check(after == LayoutOf(file), "a load left another input format than its file specification line's");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::ResetShell();
    const std::string file = fuzz::Scratch().Write("input.txt", std::string(reinterpret_cast<const char*>(data), size));
    CheckLoadCommand(file);
    fuzz::ResetShell();
    const FileParamRecord params = LayoutOf(file);
    fuzz::CheckBandReader(
        "LoadDataFile", params, WriteSpecBlock(PackFileParams()),
        [&](TPopGenDataSet& ds) { return LoadDataFile(ds, file, params); },
        [&params](fuzz::CountingDataSet& again, const std::string& saved) {
            const FileParamRecord layout = LayoutOf(saved);
            fuzz::Check(layout == params, "the saved file specification line gives another layout");
            fuzz::Check(SpecLineFault(ReadFirstLine(saved)).empty(), "the saved first line is read with a fault");
            return LoadDataFile(again.ds, saved, layout);
        });
    return 0;
}
