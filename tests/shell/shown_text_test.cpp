// Text that a message or a status panel shows cut is cut at whole characters: a UTF-8 name, line
// or file name never ends in part of a character, while bytes that are not UTF-8 (and ASCII) are
// cut one by one, as before.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/reporter.h"
#include "popgen/data/data_import.h"
#include "popgen/data/dataset.h"
#include "popgen/data/name_rules.h"
#include "shell/file_params.h"
#include "shell/message_area.h"
#include "shell/settings.h"
#include "support/temp_dir.h"

namespace {

std::string Times(const std::string& text, std::size_t n) {
    std::string s;
    for (std::size_t k = 0; k < n; ++k) s += text;
    return s;
}

// The one error a call on a fresh data set reports ("" for none, the errors joined for more).
std::string ErrorOf(const std::function<void(TPopGenDataSet&)>& call) {
    std::vector<std::string> errors;
    Reporter reporter([&](const std::string& m) { errors.push_back(m); });
    TPopGenDataSet ds(reporter);
    call(ds);
    std::string text;
    for (const std::string& e : errors) text += (text.empty() ? "" : " | ") + e;
    return text;
}

TEST(ShownText, MessagesAndPanelsCutAtWholeCharacters) {
    RestoreDefaultSettings();
    const std::string e = "\xc3\xa9";                       // one character of two bytes
    const std::string beijing = "\xe5\x8c\x97\xe4\xba\xac";  // two characters of three bytes
    const std::string latin1 = "\xe9";                      // a byte that is no UTF-8: one character
    const std::string ten = Times("\xe5\x8c\x97", 10);      // ten characters, 30 bytes
    TempDir dir;
    const auto duplicates = [](const std::string& name, std::size_t copies) {
        return ErrorOf([&](TPopGenDataSet& ds) {
            ReportDuplicateNames(ds, AString(copies, name), NameKind::Individual);
        });
    };
    const auto loadedText = [](const std::string& text) {
        return ErrorOf([&](TPopGenDataSet& ds) { LoadDataFromText(ds, text, GetFileParams()); });
    };
    const auto countImport = [&dir](const std::string& bytes) {
        return ErrorOf([&](TPopGenDataSet& ds) {
            ImportCountData(ds, dir.Write("counts.tsv", bytes), 0, 1, "?", GetFileParams());
        });
    };
    const auto filePanel = [](const std::string& fileName) {
        MessageArea area;
        area.SetStatusFileName(fileName);
        return area.PanelText(MessageArea::PanelFile);
    };
    const auto treesPanel = [](const std::string& text) {
        MessageArea area;
        area.SetStatusTrees(text);
        return area.PanelText(MessageArea::PanelTrees);
    };
    const struct {
        const char* what;
        std::string shown;
        std::string expected;
    } cases[] = {
        {"a name past 100 characters", ShownName(std::string(99, 'a') + e + "z"), std::string(99, 'a') + e + "..."},
        {"a name of 40 characters in 120 bytes", ShownName(Times("\xe5\x8c\x97", 40)), Times("\xe5\x8c\x97", 40)},
        {"bytes that are no UTF-8", ShownName(Times(latin1, 101)), Times(latin1, 100) + "..."},
        {"repeated names past 100 characters", duplicates(beijing, 40),
         "Individual names are not unique:\r\n\r\n" + Times(beijing + ", ", 25) + "..."},
        {"repeated names of 70 characters in 190 bytes", duplicates(ten, 4),
         "Individual names are not unique:\r\n\r\n" + ten + Times(", " + ten, 5)},
        {"a data line past 200 characters", loadedText("A B C\n1 0 x" + Times(e, 250) + "\n"),
         "Loading data failed (2): Unexpected data line length\r\n10x" + Times(e, 197) + "..."},
        {"a count past 200 characters", countImport("a\tb\nL1\t0\tx" + Times(e, 250) + "\n"),
         "Error importing data (2): Not a valid number:\r\nx" + Times(e, 199) + "..."},
        {"a file name past 25 characters", filePanel("/data/" + Times(e, 30)), ".." + Times(e, 25)},
        {"a file name of bytes that are no UTF-8", filePanel("/data/" + Times(latin1, 30)), ".." + Times(latin1, 25)},
        {"a tree name past 14 characters", treesPanel(Times(beijing, 10)), ".." + Times(beijing, 7)},
        {"a flag past 20 characters", SpecLineFault("<TESK:10?}{*:c+,i+,l-,d+,a+,x" + Times(e, 25) + ">"),
         "Unknown flag \"x" + Times(e, 19) + "...\""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.shown, c.expected) << c.what;
    RestoreDefaultSettings();
}

}  // namespace
