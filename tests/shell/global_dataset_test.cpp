/*
 * Tests the shell's global data set and the helpers built on it. ResetDataSet makes a fresh data
 * set that takes the analysis file name as its output file, and sends engine errors and warnings
 * to message boxes. The availability checks answer from the current layer's data and distance
 * matrix, and complain only on request. Label arrays cut names to twenty UTF-8 characters and hold
 * at most kMaxLabels names. The fixture frees the data set and restores default settings around
 * each test, so globals a test changes do not reach the next one.
 */
#include "shell/global_dataset.h"

#include <gtest/gtest.h>

#include <string>

#include "shell/settings.h"
#include "support/fake_ui_port.h"
#include "support/utf8.h"

namespace {

class GlobalDataSet : public ::testing::Test {
protected:
    void SetUp() override {
        // Settings are restored before and after each test, because tests set globals such as
        // AnalysisFileName, BatchAnswer and GroupPathFormat directly.
        RestoreDefaultSettings();
        FreeDataSet();
    }
    void TearDown() override {
        FreeDataSet();
        RestoreDefaultSettings();
    }

    // A data set with a 2 x 2 band matrix in layer 1, current.
    void LoadSmallData() {
        ResetDataSet();
        // An ASSERT in this void helper ends only the helper, so a failed allocation still lets
        // the calling test go on and fail later.
        ASSERT_TRUE(DataSet->AllocLayerMatrix(1, 2, 2));
        DataSet->DataLoaded = 1;
        DataSet->CurLayer = 1;
    }

    // The fake records every box shown; ExpectBox gives the answer and caption for a box the next
    // call must show.
    FakeUiPort ui;
};

TEST_F(GlobalDataSet, ResetInstallsTheShellsReportingAndOutputFile) {
    AnalysisFileName = "results.txt";
    // A nonzero BatchAnswer lets Ask return without a box, which is why the box count below stays
    // at the error and the warning.
    BatchAnswer = 1;
    ResetDataSet();
    ASSERT_TRUE(DataSet);
    EXPECT_EQ(DataSet->OutputFileName, "results.txt");
    EXPECT_EQ(DataSet->ValueSize, 16);
    ui.ExpectBox(kAnswerOk, "Error");
    DataSet->ReportError("engine error");
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "engine error");
    // One ReportError raises both the shell's global ErrorCounter and the data set's own
    // ErrorCount.
    EXPECT_EQ(ErrorCounter, 1);
    EXPECT_EQ(DataSet->ErrorCount(), 1u);
    ui.ExpectBox(kAnswerOk, "Warning");
    DataSet->ReportWarning("engine warning");
    // The batch answer reaches the engine's questions without a box.
    EXPECT_EQ(DataSet->Ask("Retry?", "Error", kQuestionYesNo), kAnswerYes);
    EXPECT_EQ(ui.boxes.size(), 2u);

    TPopGenDataSet* first = DataSet.get();
    first->DataFileName = "old.txt";
    // A second ResetDataSet replaces the data set, so a file name set on the old one is not
    // carried over.
    ResetDataSet();
    EXPECT_TRUE(DataSet->DataFileName.empty());
    FreeDataSet();
    EXPECT_FALSE(DataSet);
}

TEST_F(GlobalDataSet, DataAvailableByFlags) {
    struct Case {
        bool data, dist, withDist, want;
    };
    // Data is loaded in every case, so the answer depends on the distance matrix and the flags
    // asked for: with Data and Dist both set and no matrix the answer is false, and asking for
    // neither is false even with a matrix.
    const Case cases[] = {
        {1, 0, false, true}, {0, 1, false, false}, {1, 1, false, false},
        {0, 1, true, true},  {1, 1, true, true},   {0, 0, true, false},
    };
    LoadSmallData();
    ui.AllowBoxes("Error");
    for (const Case& c : cases) {
        // Any non-empty DistMatrix on the current layer counts as a distance matrix present.
        DataSet->Layers[1].DistMatrix.assign(c.withDist ? 3 : 0, 0.0L);
        const std::size_t boxes = ui.boxes.size();
        EXPECT_EQ(DataAvailable({.Data = c.data, .Dist = c.dist}), c.want) << int(c.data) << int(c.dist);
        EXPECT_EQ(ui.boxes.size(), boxes);  // silent unless asked
        EXPECT_EQ(DataAvailable({.Data = c.data, .Dist = c.dist, .Complain = true}), c.want);
        // With Complain set, each false answer adds exactly one "No data loaded" box and each true
        // answer adds none.
        EXPECT_EQ(ui.boxes.size(), boxes + (c.want ? 0 : 1));
        if (!c.want) {
            EXPECT_EQ(ui.boxes.back().text, "No data loaded");
        }
    }
}

// SetUp has freed the data set, so every query runs with a null DataSet and answers false.
TEST_F(GlobalDataSet, NoDataSetMeansNoData) {
    EXPECT_FALSE(DataAvailable({.Data = true}));
    EXPECT_FALSE(LayerDataAvailable(0, {.Data = true}));
    EXPECT_FALSE(HasGroups(0));
    ui.ExpectBox(kAnswerOk, "Error");
    EXPECT_FALSE(NeedData());
    EXPECT_EQ(ui.boxes.back().text, "No data loaded");
}

TEST_F(GlobalDataSet, LayerDataAvailable) {
    LoadSmallData();
    EXPECT_TRUE(LayerDataAvailable(1, {.Data = true, .Complain = true}));
    // An index past the last layer is refused without a box even with Complain, whereas layer 0
    // below does complain.
    EXPECT_FALSE(LayerDataAvailable(6, {.Data = true, .Complain = true}));  // silently
    EXPECT_TRUE(ui.boxes.empty());
    ui.ExpectBox(kAnswerOk, "Error");
    EXPECT_FALSE(LayerDataAvailable(0, {.Data = true, .Complain = true}));
    DataSet->Layers[0].DistMatrix.assign(1, 0.0L);
    EXPECT_TRUE(LayerDataAvailable(0, {.Dist = true}));
    EXPECT_FALSE(LayerDataAvailable(0, {.Data = true, .Dist = true}));
}

TEST_F(GlobalDataSet, GroupsAndTheirNames) {
    ResetDataSet();
    // With two groups, HasGroups holds for 1 but not for 2.
    DataSet->Groups = {{"AllData", {"a", "b"}, 0, 2, {1, 1}}, {"South/Lake/P1", {"b"}, 0, 1, {0, 1}}};
    EXPECT_TRUE(HasGroups(1));
    EXPECT_FALSE(HasGroups(2));
    EXPECT_TRUE(GroupContainsName("b", DataSet->Groups, 1));
    EXPECT_FALSE(GroupContainsName("a", DataSet->Groups, 1));
    // Matching is case-sensitive, and an index past the last group finds nothing.
    EXPECT_FALSE(GroupContainsName("B", DataSet->Groups, 1));
    EXPECT_FALSE(GroupContainsName("b", DataSet->Groups, 2));
    EXPECT_EQ(GroupDisplayName("South/Lake/P1"), "South/Lake/P1");
    // Under the default setting the whole path is shown; with 0 only the part after the last slash
    // is shown.
    GroupPathFormat = 0;
    EXPECT_EQ(GroupDisplayName("South/Lake/P1"), "P1");
    EXPECT_EQ(GroupDisplayName("AllData"), "AllData");
    EXPECT_EQ(LastPathPart("a/b"), "b");
}

TEST_F(GlobalDataSet, MarkNamesInList) {
    AByte bits{1, 1, 1, 1, 1};
    // The bits take the first list's length, so the five ones shrink to three, and "a" and "c" are
    // marked: 2.
    EXPECT_EQ(MarkNamesInList(bits, {"a", "b", "c"}, {"c", "x", "a"}), 2u);
    EXPECT_EQ(bits, (AByte{1, 0, 1}));
    // "A" and "a" differ, so nothing is marked and the bits shrink to one zero.
    EXPECT_EQ(MarkNamesInList(bits, {"A"}, {"a"}), 0u);
    EXPECT_EQ(bits, (AByte{0}));
}

// Labels keep their first 20 characters, whole UTF-8 characters counted as one.
TEST_F(GlobalDataSet, LabelArraysCutNamesToTwenty) {
    const std::string cjk = kTenChineseCharacters;
    const std::string zurich = "Z\xc3\xbcrich_Z\xc3\xbcrich_Z\xc3\xbcrich";
    struct Case {
        std::string name;
        std::string label;
    };
    // "Abcdefghijklmnopqrs" plus a two-byte é is twenty characters in 21 bytes, so the cut keeps
    // the é whole. Each "Zürich" is six characters, so three of them with two underscores make
    // twenty.
    const std::vector<Case> cases = {{"abcdefghijklmnopqrstuvwxy", "abcdefghijklmnopqrst"},
                                     {"short", "short"},
                                     {"Abcdefghijklmnopqrs\xc3\xa9_x", "Abcdefghijklmnopqrs\xc3\xa9"},
                                     {zurich + "_x", zurich},
                                     {cjk + cjk + cjk, cjk + cjk}};
    TLabelArray labels;
    AString names;
    for (const Case& c : cases) names.push_back(c.name);
    ASSERT_TRUE(MakeLabelArray(labels, names));
    ASSERT_EQ(labels.Count(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(labels[i], cases[i].label) << cases[i].name;
    ASSERT_TRUE(MakeLabelArray(labels, {"only"}));  // replaces, not appends
    EXPECT_EQ(labels.Count(), 1u);
    FreeLabelPtrs(labels);
    EXPECT_TRUE(labels.empty());
}

TEST_F(GlobalDataSet, MoreThan65535LabelsAreRefused) {
    TLabelArray labels;
    AString names(kMaxLabels, "n");
    ASSERT_TRUE(MakeLabelArray(labels, names));
    EXPECT_EQ(labels.Count(), kMaxLabels);
    ui.ExpectBox(kAnswerOk, "Error");
    // A full array refuses one more label with an error box and keeps its count.
    EXPECT_FALSE(AddLabelPtr(labels, "one more"));
    EXPECT_EQ(labels.Count(), kMaxLabels);
    names.push_back("n");
    ui.ExpectBox(kAnswerOk, "Error");
    // A list one over the limit is refused, and the array it held before is left empty.
    EXPECT_FALSE(MakeLabelArray(labels, names));
    EXPECT_TRUE(labels.empty());
}

}  // namespace
