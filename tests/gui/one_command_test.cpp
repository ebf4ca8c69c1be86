// Commands run one at a time. A command asked for by a route that the held-back input does not
// cover (a desktop's global menu or an accessibility action, which reach the program as calls, not
// as keys or clicks) while another runs, in its boxes, its dialogs or its waits for other programs,
// runs once that one has returned, as a whole command of its own.
#include <QAction>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <string>

#include "foundation/os_facts.h"
#include "foundation/scope_exit.h"
#include "gui/file_param_dialog.h"
#include "gui/held_input.h"
#include "gui/main_window.h"
#include "gui/qt_url_fetcher.h"
#include "gui_test_util.h"
#include "local_server.h"
#include "popgen/data/codes.h"
#include "shell/analysis_commands.h"
#include "shell/commands.h"
#include "shell/data_commands.h"
#include "shell/global_dataset.h"
#include "shell/population_commands.h"
#include "shell/r_commands.h"
#include "shell/settings.h"
#include "shell/url_fetcher.h"
#include "shell/version_check.h"
#include "shell/viewer_commands.h"

namespace {

// Calls ask as a desktop's global menu does: posted to the program, taken by the next event loop
// that runs, which is the running command's box, dialog or wait.
void AskMeanwhile(std::function<void()> ask) { QMetaObject::invokeMethod(qApp, std::move(ask), Qt::QueuedConnection); }

// Runs what was asked for and not yet taken, while what it refers to still lives: a check that
// failed leaves it queued.
void FlushAskedFor() { QCoreApplication::sendPostedEvents(); }

QString Lines(const TMainPrg& window) {
    QStringList lines;
    for (std::size_t i = 0; i < MessageArea::kLineCount; ++i) lines << window.MessageLine(i);
    return lines.join(QLatin1Char('|'));
}

// The example data with from changed to to; an empty to drops the line that starts with from.
QByteArray Example(const QByteArray& from = {}, const QByteArray& to = {}) {
    QByteArray text = ReadAll(ExampleFile()).toUtf8();
    if (from.isEmpty()) return text;
    if (!to.isEmpty()) return text.replace(from, to);
    const qsizetype start = text.indexOf("\n" + from) + 1;
    return start > 0 ? text.remove(start, text.indexOf('\n', start) + 1 - start) : text;
}

}  // namespace

class OneCommandTest : public QObject {
    Q_OBJECT

private slots:
    // A load asked for while a command's box is open runs once that command has returned: the
    // command's report comes from its own data set, which the load replaces only afterwards.
    void aLoadAskedForInABoxRunsAfterTheCommand_data() {
        QTest::addColumn<QString>("caption");
        QTest::newRow("Average matrix, the output file exists") << QStringLiteral("Output file exists");
        QTest::newRow("population distance, names that will not read back") << QStringLiteral("Warning");
    }

    void aLoadAskedForInABoxRunsAfterTheCommand() {
        QFETCH(QString, caption);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        UseOutputIn(dir);
        const QString first = dir.filePath(QStringLiteral("first.txt")), second = dir.filePath(QStringLiteral("second.txt"));
        const bool average = caption == QStringLiteral("Output file exists");
        // Two populations of one name do not read back from the distance report.
        QVERIFY(WriteFile(first, Example("AllData/South/S1=", "AllData/South/N1=")));
        QVERIFY(WriteFile(second, Example("N1_01", "Other_01")));
        ShownMainWindow shown;
        TMainPrg& window = shown.window;
        RunCommand([&] { CmdLoadInputFile(first.toStdString()); });
        QVERIFY(DataSet != nullptr);
        if (average) {
            QVERIFY(WriteFile(QString::fromStdString(AnalysisFileName), "before\r\n"));
            OverwriteMode = 0;
        }

        const ScopeExit flush(FlushAskedFor);
        AskMeanwhile([&] { RunCommand([&] { CmdLoadInputFile(second.toStdString()); }); });
        QString text, shownCaption;
        AnswerNextMessageBox(average ? QMessageBox::Yes : QMessageBox::Ok, &text, &shownCaption);
        RunCommand([&] {
            if (average)
                CmdCalculateMatrix(Treatment::Average, Coefficient::Jaccard, Transformation::OneMinusS, 6.0L, 5, false,
                                   true);
            else
                CmdPopulationDistance(PopDistance::Chord, FreqMethod::SquareRoot, false, 0.5f, true);
        });
        QVERIFY2(shownCaption == caption, qPrintable(Lines(window) + ReadAll(QString::fromStdString(AnalysisFileName))));
        if (!average) QVERIFY2(text.startsWith(QStringLiteral("These names will not read back")), qPrintable(text));

        // The report holds the first data set: every individual (population) of it.
        const QString report = ReadAll(QString::fromStdString(AnalysisFileName));
        QVERIFY2(report.contains(average ? QStringLiteral("N1_01") : QStringLiteral("S2           N1")), qPrintable(report));
        QVERIFY(!report.contains(QStringLiteral("Other_01")));
        if (average) QVERIFY(report.startsWith(QStringLiteral("before\r\n")));
        // The load ran after it, as a command of its own.
        const int commandLine = LineOf(window, QStringLiteral("Calculating"), true);
        const int loadLine = LineOf(window, QStringLiteral("Loading File: %1 ...done.").arg(second));
        QVERIFY2(commandLine >= 0 && window.MessageLine(static_cast<std::size_t>(commandLine)).endsWith(QStringLiteral("...done.")),
                 qPrintable(Lines(window)));
        QVERIFY2(loadLine > commandLine, qPrintable(Lines(window)));
        QVERIFY(DataSet != nullptr);
        QCOMPARE(QString::fromStdString(DataSet->DataFileName), second);
    }

    // A command asked for while another waits for a program (the desktop's viewer opener, Rscript)
    // or a web page runs once the wait is over and the command has returned.
    void aCommandAskedForDuringAWaitRunsAfterIt_data() {
        QTest::addColumn<QString>("wait");
        QTest::newRow("viewer opener") << QStringLiteral("opener");
        QTest::newRow("Rscript") << QStringLiteral("Rscript");
        QTest::newRow("version page") << QStringLiteral("page");
    }

    void aCommandAskedForDuringAWaitRunsAfterIt() {
        QFETCH(QString, wait);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        UseOutputIn(dir);
        ShownMainWindow shown;
        TMainPrg& window = shown.window;
        QVERIFY(WriteFile(QString::fromStdString(AnalysisFileName), "report\r\n"));
        // Stand-ins that take a while and say when they are done.
        const QString done = dir.filePath(QStringLiteral("done"));
        const QByteArray touch = "sleep 0.3\ntouch '" + done.toLocal8Bit() + "'";
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", dir.path().toLocal8Bit() + ":" + path);
        const ExecWaitHook hook = SetExecWaitHook(ServeWindowsWithoutInput);
        const std::string url = VersionCheckUrl;
        LocalServer server(Http("200 OK", "1.00\r\n"), Serve::Late);
        SetUrlFetcher(FetchUrlWithQt);
        std::function<bool()> waitIsOver = [&] { return QFile::exists(done); };
        std::function<void()> command;
        if (wait == QStringLiteral("opener")) {
            QVERIFY(WriteScript(dir.filePath(QStringLiteral("xdg-open")), touch));
            command = [] { CmdViewAnalysisFile(); };
        } else if (wait == QStringLiteral("Rscript")) {
            QVERIFY(WriteScript(dir.filePath(QStringLiteral("xdg-open")), "exit 0"));
            // Writes the plot, the third argument.
            QVERIFY(WriteScript(dir.filePath(QStringLiteral("Rscript")), touch + "\nprintf plot > \"$3\""));
            QVERIFY(WriteFile(dir.filePath(QStringLiteral("plot.R")), "# a script\n"));
            RscriptPath = dir.filePath(QStringLiteral("Rscript")).toStdString();
            RScriptFileName = dir.filePath(QStringLiteral("plot.R")).toStdString();
            RPlotFileName = dir.filePath(QStringLiteral("plot.pdf")).toStdString();
            command = [] { CmdPlotWithR(); };
        } else {
            VersionCheckUrl = server.Url();
            waitIsOver = [&] { return server.answered; };
            AnswerNextMessageBox(QMessageBox::Ok);
            command = [] { CmdCheckForNewVersion(); };
        }

        bool ran = false, afterTheWait = false;
        const ScopeExit flush(FlushAskedFor);
        AskMeanwhile([&] {
            RunCommand([&] {
                ran = true;
                afterTheWait = waitIsOver();
                WriteMsg("Asked for meanwhile");
            });
        });
        RunCommand(command);
        qputenv("PATH", path);
        SetExecWaitHook(hook);
        SetUrlFetcher({});
        VersionCheckUrl = url;
        QVERIFY(ran);
        QVERIFY(afterTheWait);
        // Its line is its own: the waiting command ended its line before.
        QVERIFY(LineOf(window, QStringLiteral("Asked for meanwhile")) >= 0);
    }

    // A quick selection asked for while a command runs that rebuilds the quick menus names its
    // group: it selects that group where the new data set has it, and says so where it is gone.
    void aQuickSelectionPutOffNamesItsGroup_data() {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<bool>("gone");
        // A group before it is dropped: it has another place in the list.
        QTest::newRow("moved") << QByteArray("AllData/North/N1=") << QByteArray() << false;
        QTest::newRow("gone") << QByteArray("AllData/South/S2=") << QByteArray("AllData/South/S3=") << true;
    }

    void aQuickSelectionPutOffNamesItsGroup() {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(bool, gone);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        UseOutputIn(dir);
        ShownMainWindow shown;
        TMainPrg& window = shown.window;
        LoadExample(window);
        QVERIFY(DataSet != nullptr && DataSet->Groups.size() > 5);
        // The last group, AllData/South/S2.
        const std::size_t index = DataSet->Groups.size() - 1;
        const QString name = QString::fromStdString(DataSet->Groups[index].Name);
        QAction* item = window.findChild<QAction*>(QStringLiteral("SelectGroupOnly1Item%1").arg(index));
        QVERIFY(item != nullptr);

        const QString second = dir.filePath(QStringLiteral("second.txt"));
        QVERIFY(WriteFile(second, Example(from, to)));
        TrustSpecs = 0;  // the file-parameter dialog: the load's own event loop
        OnNextModal<TFileParamDialog>([](TFileParamDialog* d) { ClickButton(d, "OKBtn"); });
        const ScopeExit flush(FlushAskedFor);
        QMetaObject::invokeMethod(item, &QAction::trigger, Qt::QueuedConnection);
        RunCommand([&] { CmdLoadInputFile(second.toStdString()); });

        const int loadLine = LineOf(window, QStringLiteral("Loading File: %1 ...done.").arg(second));
        QVERIFY(loadLine >= 0);
        const QString said = gone ? QStringLiteral("Group %1 no longer exists: nothing selected").arg(name)
                                  : QStringLiteral("Group selected: %1").arg(name);
        QVERIFY2(LineOf(window, said) > loadLine, qPrintable(Lines(window)));
        if (!gone) {
            QVERIFY(DataSet->Groups[index].Name != name.toStdString());
            QCOMPARE(DataSet->CurLayer, kSelectionLayer);
        }
    }
};

QTEST_MAIN(OneCommandTest)
#include "one_command_test.moc"
