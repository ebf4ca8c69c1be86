/*
 * Exercises the command layer through the CommandTest fixture's fake UI, temporary directory and
 * recorded error boxes. RunCommand runs a callable as a command: it returns false and reports the
 * error when anything escapes, and it puts off any command asked for while another runs.
 * CommandRun keeps the progress line and status panel of one command: its steps (Run, Calculate,
 * Transfer, Write) each set an activity and return a success flag, and its end appends "done." or
 * "failed." and sets the panel back to Idle. Keep-alive repaints during engine calls, the switch
 * back to all data and the file-parameter dialog are checked too.
 */
#include "shell/commands.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <new>
#include <optional>
#include <stdexcept>

#include "command_fixture.h"
#include "foundation/keep_alive.h"
#include "foundation/scope_exit.h"
#include "foundation/text_file.h"
#include "numeric/jacobi.h"
#include "shell/analysis_commands.h"
#include "shell/data_commands.h"
#include "shell/reporting.h"
#include "shell/tree_commands.h"
#include "support/allocation_limit.h"
#include "trees/tree_records.h"

namespace {

using Commands = CommandTest;

// RunCommand returns true when the callable returns and false when anything escapes it. Each
// escape adds one error box: a standard exception shows its own text, a thrown int shows
// "Unexpected error" and bad_alloc shows "Out of memory", so ErrorCounter reaches 3.
TEST_F(Commands, WrapperReportsAnEscapingExceptionAndReturnsToIdle) {
    ui.AllowBoxes("Error");
    EXPECT_TRUE(RunCommand([] { SetStatusCalculating(); }));
    EXPECT_EQ(Panel(MessageArea::PanelState), "Calculating");
    EXPECT_TRUE(Errors().empty());

    // The analysis file is opened before the failing command (0 means success) so the checks below
    // can see that the failure closes it.
    ASSERT_EQ(OpenTextOut(AnalysisFile, AnalysisFileName, true), 0);
    EXPECT_FALSE(RunCommand([] {
        SetStatusBusyIO();
        FreqOutBuffer = std::make_unique<Ttf>();
        throw std::runtime_error("Disk <b>full</b>");
    }));
    // After the failure the state panel is back to Idle from "Busy: I/O", and the buffer the
    // command set is released.
    EXPECT_EQ(Panel(MessageArea::PanelState), "Idle");
    EXPECT_FALSE(AnalysisFile.IsOpen());
    EXPECT_FALSE(FreqOutBuffer);
    EXPECT_FALSE(RunCommand([] { throw 42; }));
    EXPECT_FALSE(RunCommand([] { throw std::bad_alloc(); }));
    // The message is shown as the plain text it is.
    EXPECT_EQ(Errors(), (std::vector<std::string>{"Disk <b>full</b>", "Unexpected error", "Out of memory"}));
    EXPECT_EQ(ErrorCounter, 3);
}

// A CommandRun that unwinds without Finish appends "failed." to its line. One already finished
// keeps its "done.", and a throw with no CommandRun leaves the last line untouched, yet each of
// the three is still reported.
TEST_F(Commands, AnExceptionEndsAnUnfinishedProgressLineWithFailed) {
    ui.AllowBoxes("Error");
    EXPECT_FALSE(RunCommand([] {
        CommandRun run("Working...");
        throw std::runtime_error("interrupted");
    }));
    EXPECT_EQ(LastLine(), "Working...failed.");
    EXPECT_FALSE(RunCommand([] {
        CommandRun run("Again...");
        run.Finish();
        throw std::runtime_error("after the end");
    }));
    EXPECT_EQ(LastLine(), "Again...done.");
    EXPECT_FALSE(RunCommand([] { throw std::runtime_error("without a line"); }));
    EXPECT_EQ(LastLine(), "Again...done.");
    EXPECT_EQ(Errors().size(), 3u);
}

// A command whose final "done." does not fit in memory says so instead of ending silently.
TEST_F(Commands, AShortageWhileEndingTheLineIsReported) {
    ui.AllowBoxes("Error");
    // The 200 KiB progress text is allowed while no limit is set. Once the limit is 100 KiB, the
    // end of the run cannot build the longer "done." line. The shortage is reported and the line
    // stays as it was, while RunCommand still returns true.
    const std::string progress(200 * 1024, 'x');
    EXPECT_TRUE(RunCommand([&] {
        // Declared before run so that it is destroyed after it: the limit is still in force while
        // run's end builds the "done." line.
        std::optional<RefuseLargeAllocations> refuse;
        CommandRun run(progress);
        EXPECT_TRUE(run.Run([] { return true; }));
        refuse.emplace(100 * 1024);  // appending "done." needs a line longer than the progress text
    }));
    EXPECT_EQ(Errors(), std::vector<std::string>{"Out of memory"});
    EXPECT_EQ(LastLine(), progress);
}

// While a long engine call runs the window repaints now and then, showing the command at work.
TEST_F(Commands, ALongEngineCallKeepsTheWindowShowingTheCommandAtWork) {
    // A zero interval makes every keep-alive check repaint. ScopeExit puts the previous interval
    // back even when an assertion returns early.
    const auto interval = SetKeepAliveInterval(std::chrono::nanoseconds(0));
    const ScopeExit restore([interval] { SetKeepAliveInterval(interval); });
    struct Shown {
        std::string state, line;
    };
    std::vector<Shown> shown;
    ui.onKeepAlive = [&] { shown.push_back({Panel(MessageArea::PanelState), LastLine()}); };
    PCoAAutostart = 0;
    SetExampleData();
    // The distance matrix is built first so PCoA has input; shown is cleared afterwards so only
    // the repaints during PCoA are checked.
    CmdCalculateMatrix(Treatment::Standard, Coefficient::Jaccard, Transformation::OneMinusS, NeiLiR, JCRandomDraws,
                       false, false);
    shown.clear();
    CmdPCoA(false);
    EXPECT_EQ(LastLine(), "Performing PCoA...done.");
    ASSERT_FALSE(shown.empty());
    // Every repaint saw the Calculating state and the progress line still without its "done.".
    for (const Shown& s : shown) {
        EXPECT_EQ(s.state, "Calculating");
        EXPECT_EQ(s.line, "Performing PCoA...");
    }
    // Outside an engine call the loops keep nothing alive.
    const int calls = ui.keepAlives;
    // A 3x3 matrix with one off-diagonal entry, diagonalised by JacobiEigen outside any command,
    // must not change the keep-alive count.
    ExtMatrix a(3);
    a(0, 1) = 1.0L;
    ExtMatrix vectors(3);
    AExt values(3);
    EXPECT_EQ(JacobiEigen(a, 0, 2, vectors, values, 1e-12L, 1000), 0);
    EXPECT_EQ(ui.keepAlives, calls);
}

// No command starts inside another one's pause for repainting; it runs once that one has returned.
TEST_F(Commands, ACommandAskedForWhileTheWindowRepaintsIsPutOff) {
    const auto interval = SetKeepAliveInterval(std::chrono::nanoseconds(0));
    const ScopeExit restore([interval] { SetKeepAliveInterval(interval); });
    // started begins true, so the later EXPECT_FALSE proves that the hook did call RunCommand and
    // was refused.
    bool ran = false, started = true;
    ui.onKeepAlive = [&] {
        // The empty check lets the hook ask only once, even though every keep-alive repaints.
        if (ui.laterCommands.empty()) started = RunCommand([&] { ran = true; });
    };
    {
        CommandRun run("Working...");
        EXPECT_TRUE(run.Transfer([] {
            KeepAlive();
            return true;
        }));
        EXPECT_FALSE(ran);
    }
    // The command asked for during the repaint was put off (RunCommand returned false) and queued
    // in laterCommands. Running it by hand afterwards is what finally sets ran.
    EXPECT_FALSE(started);
    EXPECT_EQ(LastLine(), "Working...done.");
    ASSERT_EQ(ui.laterCommands.size(), 1u);
    EXPECT_TRUE(RunCommand(ui.laterCommands.front()));
    EXPECT_TRUE(ran);
}

// Commands run one at a time: those asked for while one runs wait until it has returned, then run
// in the order asked, each whole (one that throws is reported and the next still runs), and so do
// those asked for while a put-off one runs.
TEST_F(Commands, CommandsAskedForWhileOneRunsRunAfterItInTheOrderAsked) {
    // Each nested RunCommand returns false at once and is queued. After the first command returns,
    // the queue runs in the order asked. The second's exception is reported while the third still
    // runs. The fifth, asked for inside the third, joins the queue behind the fourth.
    ui.AllowBoxes("Error");
    std::vector<std::string> order;
    EXPECT_TRUE(RunCommand([&] {
        order.push_back("first begins");
        EXPECT_FALSE(RunCommand([&] {
            order.push_back("second");
            throw std::runtime_error("second failed");
        }));
        EXPECT_FALSE(RunCommand([&] {
            order.push_back("third");
            EXPECT_FALSE(RunCommand([&] { order.push_back("fifth"); }));
        }));
        EXPECT_FALSE(RunCommand([&] { order.push_back("fourth"); }));
        order.push_back("first ends");
    }));
    EXPECT_EQ(order, (std::vector<std::string>{"first begins", "first ends", "second", "third", "fourth", "fifth"}));
    EXPECT_EQ(Errors(), std::vector<std::string>{"second failed"});
    // Nothing is left over for the next command.
    order.clear();
    EXPECT_TRUE(RunCommand([&] { order.push_back("next"); }));
    EXPECT_EQ(order, std::vector<std::string>{"next"});
}

// A port whose status bar fails once when the given state is shown.
class FailingStatusUi : public FakeUiPort {
public:
    // The port throws once, when the state panel is set to the given text. The text is recorded by
    // the base port before the throw.
    explicit FailingStatusUi(std::string state) : state_(std::move(state)) {}
    void SetStatusPanel(std::size_t panel, std::string_view text) override {
        FakeUiPort::SetStatusPanel(panel, text);
        if (panel == MessageArea::PanelState && text == state_) {
            // Cleared before the throw, so the same state shown again, for instance by the
            // cleanup, passes.
            state_.clear();
            throw std::runtime_error("status bar gone");
        }
    }

private:
    std::string state_;
};

// The load fails when its status turns "Busy: I/O". The line ends "failed.", the one box carries
// the port's message, and the previous data set and input file name are kept. The panel still ends
// Idle because the cleanup's "Idle" no longer throws.
TEST_F(Commands, InterruptedLoadEndsFailedAndKeepsTheData) {
    SetExampleData();
    const TPopGenDataSet* previous = DataSet.get();
    const std::string file = std::string(TESK_SOURCE_DIR) + "/examples/fingerprints.txt";
    FailingStatusUi failing("Busy: I/O");
    failing.AllowBoxes("Error");
    EXPECT_FALSE(RunCommand([&file] { CmdLoadInputFile(file); }));
    EXPECT_EQ(LastLine(), "Loading File: " + file + " ...failed.");
    ASSERT_EQ(failing.boxes.size(), 1u);
    EXPECT_EQ(failing.boxes[0].text, "status bar gone");
    EXPECT_EQ(DataSet.get(), previous);
    EXPECT_EQ(InputFileName, dir.Path("input.txt"));
    EXPECT_EQ(Panel(MessageArea::PanelState), "Idle");
}

// Calculate shows "Calculating" and Transfer shows "Busy: I/O". Finish returns true and may be
// called again without adding a second "done.".
TEST_F(Commands, AnEngineStepFailsOnItsResultOrAnyErrorReportedMeanwhile) {
    SetExampleData();
    ui.AllowBoxes("Error");
    {
        CommandRun run("Quiet...");
        EXPECT_TRUE(run.Calculate([] { return true; }));
        EXPECT_EQ(Panel(MessageArea::PanelState), "Calculating");
        EXPECT_TRUE(run.Finish());
        EXPECT_TRUE(run.Finish());  // once only
    }
    EXPECT_EQ(LastLine(), "Quiet...done.");
    EXPECT_EQ(Panel(MessageArea::PanelState), "Idle");

    const struct {
        const char* what;
        std::function<bool()> call;
    } failing[] = {
        {"result", [] { return false; }},
        {"data set",
         [] {
             DataSet->ReportError("engine");
             return true;
         }},
        {"tree code",
         [] {
             ProgramReporter().Error("tree");
             return true;
         }},
        {"shortage", []() -> bool { throw std::bad_alloc(); }},
    };
    // Each case makes Transfer return false and ends the line "failed.": a plain false result, an
    // error reported through the data set, one through ProgramReporter, and bad_alloc. The plain
    // false reports nothing, so only three errors are recorded. The case texts have no "...",
    // giving lines such as "shortagefailed.".
    for (const auto& c : failing) {
        SCOPED_TRACE(c.what);
        {
            CommandRun run(c.what);
            EXPECT_FALSE(run.Transfer(c.call));
            EXPECT_EQ(Panel(MessageArea::PanelState), "Busy: I/O");
            EXPECT_TRUE(run.Run([] { return true; }));  // a later step does not undo the verdict
        }
        EXPECT_EQ(LastLine(), std::string(c.what) + "failed.");
        EXPECT_EQ(Panel(MessageArea::PanelState), "Idle");
    }
    EXPECT_EQ(Errors(), (std::vector<std::string>{"engine", "tree", "Out of memory"}));

    // Without a progress text nothing is appended, and without an activity the panel is left alone.
    SetStatusCalculating();
    {
        // A run with no text and no activity leaves the last line as the previous case left it,
        // and the panel as Calculating, even though its step fails.
        CommandRun run;
        EXPECT_FALSE(run.Run([] { return false; }));
    }
    EXPECT_EQ(LastLine(), "shortagefailed.");
    EXPECT_EQ(Panel(MessageArea::PanelState), "Calculating");
}

// Fail turns the verdict to failed without showing any error box, and the later successful Run
// does not change it.
TEST_F(Commands, FailEndsTheRunFailedWithoutAReport) {
    {
        CommandRun run("Checking...");
        EXPECT_TRUE(run.Calculate([] { return true; }));
        run.Fail();
        EXPECT_FALSE(run.Succeeded());
        EXPECT_TRUE(run.Run([] { return true; }));  // a later step does not undo the verdict
    }
    EXPECT_EQ(LastLine(), "Checking...failed.");
    EXPECT_EQ(Panel(MessageArea::PanelState), "Idle");
    EXPECT_TRUE(Errors().empty());
}

// With group 2 selected, the switch shows a "Switching to AllData" warning and goes back to layer
// 1. Once ShowWarnings is 0 the same switch is silent, so the box count stays 1.
TEST_F(Commands, SwitchToAllDataLeavesASelectionWithAWarning) {
    SetExampleData();
    SwitchToAllData();  // already the whole data set: nothing to say
    ASSERT_TRUE(DataSet->SelectGroup(2));
    ASSERT_EQ(DataSet->CurLayer, 2);
    ui.ExpectBox(kAnswerOk, "Warning");
    SwitchToAllData();
    EXPECT_EQ(DataSet->CurLayer, 1);
    EXPECT_EQ(ui.boxes.back().text, "Switching to AllData");

    ShowWarnings = 0;
    ASSERT_TRUE(DataSet->SelectGroup(1));
    SwitchToAllData();
    EXPECT_EQ(DataSet->CurLayer, 1);
    EXPECT_EQ(ui.boxes.size(), 1u);
}

// EditFileParams returns true and sets FileParamCancelled to 1 when the dialog is cancelled, and
// false and 0 when it is not.
TEST_F(Commands, FileParameterDialogRecordsCancel) {
    ui.ExpectFileParamDialog(true);
    EXPECT_TRUE(EditFileParams());
    EXPECT_EQ(FileParamCancelled, 1);
    ui.ExpectFileParamDialog(false);
    EXPECT_FALSE(EditFileParams());
    EXPECT_EQ(FileParamCancelled, 0);
}

// With OverwriteMode 0, the first write of a command to an existing file asks once. No means
// rewrite (append false). Later writes to that file in the same command append without asking, a
// file that does not exist gets append true, and Output::Append forces appending.
TEST_F(Commands, WriteDecidesTheOutputRuleOncePerFileAndNamesAFailedFile) {
    OverwriteMode = 0;  // ask about an existing file
    const std::string a = dir.Write("a.txt", "old\r\n");
    const std::string b = dir.Path("b.txt");
    std::vector<std::string> appends;
    // Builds a writer that logs the file name and the append flag it was given, and returns 0 for
    // success.
    const auto record = [&](const std::string& name) {
        return [&appends, name](bool append) {
            appends.push_back(name + (append ? " append" : " rewrite"));
            return 0;
        };
    };
    {
        CommandRun run("Writing...");
        ui.ExpectBox(kAnswerNo, "Output file exists");  // No: rewrite
        EXPECT_TRUE(run.Write(a, record("a")));
        EXPECT_TRUE(run.Write(a, record("a")));  // the same command's next write appends, unasked
        EXPECT_TRUE(run.Write(b, record("b")));  // a new file: created, then appended to
        EXPECT_TRUE(run.Write(a, record("a"), CommandRun::Output::Append));
    }
    EXPECT_EQ(appends, (std::vector<std::string>{"a rewrite", "a append", "b append", "a append"}));
    EXPECT_EQ(LastLine(), "Writing...done.");
    {
        // A new CommandRun forgets the earlier choice and asks again; Yes means append.
        CommandRun run;  // the next command decides again
        ui.ExpectBox(kAnswerYes, "Output file exists");
        EXPECT_TRUE(run.Write(a, record("a")));
    }
    EXPECT_EQ(appends.back(), "a append");

    ui.AllowBoxes("Error");
    OverwriteMode = 1;
    {
        CommandRun run("Failing...");
        // A writer's nonzero result fails the step. An errno value is reported with strerror's
        // text, and -1 with "Not all bytes could be written."; both messages name the file.
        EXPECT_FALSE(run.Write(b, [](bool) { return ENOSPC; }));
        EXPECT_FALSE(run.Write(b, [](bool) { return -1; }));
    }
    EXPECT_EQ(LastLine(), "Failing...failed.");
    ASSERT_EQ(Errors().size(), 2u);
    EXPECT_EQ(Errors()[0], "Could not write to file:\r\n" + b + "\r\n" + std::string(std::strerror(ENOSPC)));
    EXPECT_EQ(Errors()[1], "Could not write to file:\r\n" + b + "\r\nNot all bytes could be written.");
}

}  // namespace
