// File menu items that ask more than a file name: Save DataMatrix runs the file-parameter dialog
// after the save dialog, Import from count data the count-import form.
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>
#include <string>
#include <vector>

#include "gui/count_import_dialog.h"
#include "gui/file_dialogs.h"
#include "gui/file_param_dialog.h"
#include "gui/main_window.h"
#include "gui/qt_ui_port.h"
#include "gui_test_util.h"
#include "shell/command_line.h"
#include "shell/global_dataset.h"
#include "shell/program_files.h"
#include "shell/reporting.h"
#include "shell/settings.h"

namespace {

// A window with its port installed, file dialogs answered with `answer`; settings and data reset
// afterwards.
struct MenuFixture {
    // Members are built in this order and destroyed in reverse, so the port wraps an existing
    // window and is uninstalled before the window it points at is destroyed.
    TMainPrg window;
    QtUiPort port{window};
    InstalledPort installed{port};

    explicit MenuFixture(const QString& answer) {
        RestoreDefaultSettings();
        OverwriteMode = 2;
        // The answer is captured by value and returned to every file dialog, whatever its caption
        // or filter, until the destructor clears it.
        SetFileDialogAnswer([answer](const std::string&, const std::string&) { return answer.toStdString(); });
    }
    ~MenuFixture() {
        // Cleared first so that a later test never receives this fixture's file name; this runs
        // before the members are destroyed, so the port is still installed while the data set is
        // freed.
        SetFileDialogAnswer(nullptr);
        FreeDataSet();
        RestoreDefaultSettings();
    }
    // The item is looked up by its object name; trigger() runs it synchronously, so any modal
    // dialog it opens must already have been answered by OnNextModal or by a file-dialog answer.
    void Trigger(const char* item) { window.Action(QString::fromLatin1(item))->trigger(); }
    // The newest line of the message area.
    QString LastLine() const {
        // Walks down from the last index and stops after index 0 without unsigned wrap-around;
        // with a count of 3 it visits 2, 1, 0 and returns the first line that is not empty.
        for (std::size_t i = MessageArea::kLineCount; i-- > 0;)
            if (!window.MessageLine(i).isEmpty()) return window.MessageLine(i);
        return {};
    }
};

// Both paths are fixed at compile time from the source tree, so the tests do not depend on the
// current folder.
const QString kExample = QStringLiteral(TESK_SOURCE_DIR "/examples/fingerprints.txt");
const QString kCounts = QStringLiteral(TESK_SOURCE_DIR "/examples/counts.tsv");

}  // namespace

class FileMenuTest : public QObject {
    Q_OBJECT

private slots:
    // Saves, exports and the file-name items open in the working folder, where the files go, not
    // in the program's folder.
    void saveDialogsOpenInTheWorkingFolder() {
        MenuFixture menu(kExample);
        // Saving needs a data set, because saveWithoutDataIsRefused shows that Save DataMatrix is
        // refused without one.
        menu.Trigger("Load1");
        QVERIFY(DataSet != nullptr);
        // A program folder that differs from the working folder, so a dialog opening in the
        // program's folder fails the comparison.
        AppPath = "/opt/tesk/";
        std::vector<std::string> folders;
        // Replaces the fixed answer: each dialog's folder is recorded and the dialog is cancelled,
        // so no item writes a file.
        SetFileDialogScript([&folders](const FileDialogRequest& request) {
            folders.push_back(request.Folder);
            return SaveChoice{};  // cancelled
        });
        const std::vector<const char*> items = {"SaveDataMatrix1",
                                                "SelectAnalysisOutputFile1",
                                                "SelectTreeOutputFile1",
                                                "SelectConsensusTreeInputFile1",
                                                "SelectConsensusTreeOutputFile1",
                                                "SelectLogFile1",
                                                "Nexus1",
                                                "ArlequinProject1",
                                                "TabdelimitedtextR1",
                                                "GenePop1",
                                                "NTSyspc1",
                                                "ListofOTUs1",
                                                "SynTax1",
                                                "HickoryNexus1",
                                                "AFLPDat1",
                                                "AFLPop1"};
        for (const char* item : items) menu.Trigger(item);
        // Each item must open exactly one file dialog, or the pairing of folders to items below is
        // off.
        QCOMPARE(folders.size(), items.size());
        for (std::size_t i = 0; i < items.size(); ++i)
            QCOMPARE(folders[i] + " " + items[i], WorkingFolder() + " " + items[i]);
        QVERIFY(WorkingFolder().ends_with('/'));
    }

    // "tesk data.txt" started in the data's folder: the name is read against that folder, and the
    // next Load dialog opens there with the name that its Open button then finds.
    void aFileNamedOnTheCommandLineIsWhereTheNextLoadOpens() {
        QTemporaryDir dir;
        QVERIFY(QFile::copy(kExample, dir.filePath(QStringLiteral("data.txt"))));
        // Compared as a canonical path because the temporary folder's path may hold links.
        const QString folder = QDir(dir.path()).canonicalPath();
        const QString started = QDir::currentPath();
        QVERIFY(QDir::setCurrent(folder));
        // Built after the folder change; its constructor restores the default settings, so this
        // must come before the command line sets the input file.
        MenuFixture menu{QString()};
        AppPath = "/opt/tesk/";  // the program lies elsewhere
        const std::optional<int> exitCode = ProcessCommandLine("data.txt");
        // The folder is restored before any check, because a failing QVERIFY returns at once and
        // would leave the process in the deleted temporary folder.
        QVERIFY(QDir::setCurrent(started));
        QVERIFY(!exitCode.has_value());
        const QString file = folder + QStringLiteral("/data.txt");
        QVERIFY(DataSet != nullptr);

        // Filled by the script when the Load dialog opens, so its folder and name can be checked
        // after the cancel.
        FileDialogRequest asked;
        SetFileDialogScript([&asked](const FileDialogRequest& request) {
            asked = request;
            return SaveChoice{};  // cancelled
        });
        menu.Trigger("Load1");
        QCOMPARE(QString::fromStdString(asked.Folder), folder + QLatin1Char('/'));
        // The dialog reads its preselected name against the folder it opens in.
        QCOMPARE(QFileInfo(QDir(QString::fromStdString(asked.Folder)), QString::fromStdString(asked.Name))
                     .absoluteFilePath(),
                 file);
        QCOMPARE(QString::fromStdString(InputDir), folder + QLatin1Char('/'));
        QCOMPARE(QString::fromStdString(InputFileName), file);
        QCOMPARE(menu.LastLine(), QStringLiteral("Loading File: %1 ...done.").arg(file));
    }

    void saveWithoutDataIsRefused() {
        QTemporaryDir dir;
        const QString target = dir.path() + QStringLiteral("/saved.txt");
        MenuFixture menu(target);
        // Makes sure no data set is left, whatever state the program starts in.
        FreeDataSet();
        QString text;
        // Registered before the trigger, because the box opens and blocks inside trigger().
        AnswerNextMessageBox(QMessageBox::Ok, &text);
        menu.Trigger("SaveDataMatrix1");
        QCOMPARE(text, QStringLiteral("No data loaded"));
        QVERIFY(!QFile::exists(target));
    }

    void saveCancelledInTheFileParameterDialogWritesNothing() {
        QTemporaryDir dir;
        MenuFixture menu(kExample);
        menu.Trigger("Load1");
        QVERIFY(DataSet != nullptr);

        const QString target = dir.path() + QStringLiteral("/saved.txt");
        // Overrides the fixture's answer, which is the example file used for loading, so the save
        // goes to the temporary folder.
        SetFileDialogAnswer([target](const std::string&, const std::string&) { return target.toStdString(); });
        bool ambiguityNegativeShown = false;
        OnNextModal<TFileParamDialog>([&ambiguityNegativeShown](TFileParamDialog* d) {
            ambiguityNegativeShown = d->AmbiguityNegativeBox->isVisible();
            ClickButton(d, "CancelBtn");
        });
        menu.Trigger("SaveDataMatrix1");
        // The option box must be visible while the dialog is open; this is read inside the
        // callback, before Cancel closes the dialog.
        QVERIFY(ambiguityNegativeShown);
        QVERIFY(!QFile::exists(target));

        // The same save confirmed with OK does write the file, which shows that the cancel alone
        // kept it from being written.
        OnNextModal<TFileParamDialog>([](TFileParamDialog* d) { ClickButton(d, "OKBtn"); });
        menu.Trigger("SaveDataMatrix1");
        QVERIFY(QFile::exists(target));
        QCOMPARE(menu.LastLine(), QStringLiteral("Saved DataMatrix to ") + target);
    }

    void countImportCancelledLoadsNothingAndConfirmedUsesTheEnteredThresholds() {
        MenuFixture menu(kCounts);
        OnNextModal<TCntDataImportForm>([](TCntDataImportForm* f) { ClickButton(f, "CancelBtn"); });
        menu.Trigger("Importfromcountdata1");
        // After a cancel there is either no data set or one that has no file name.
        QVERIFY(DataSet == nullptr || DataSet->DataFileName.empty());

        OnNextModal<TCntDataImportForm>([](TCntDataImportForm* f) {
            // The thresholds are typed as text and must arrive in CountAbsenceMax and
            // CountPresenceMin as integers.
            f->AbsenceEdit->setText(QStringLiteral("2"));
            f->PresenceEdit->setText(QStringLiteral("20"));
            ClickButton(f, "OKBtn");
        });
        menu.Trigger("Importfromcountdata1");
        QCOMPARE(CountAbsenceMax, 2);
        QCOMPARE(CountPresenceMin, 20);
        QVERIFY(DataSet != nullptr);
        QCOMPARE(QString::fromStdString(DataSet->DataFileName), kCounts);
        QCOMPARE(QString::fromStdString(InputFileName), kCounts);
        QCOMPARE(menu.LastLine(), QStringLiteral("Importing count data from file: %1 ...done.").arg(kCounts));
        // The file panel shows only the base name, not the full path.
        QCOMPARE(menu.window.StatusPanel(MessageArea::PanelFile), QStringLiteral("counts.tsv"));
    }
};

// Q_OBJECT in a .cpp file needs the moc output included at its end.
QTEST_MAIN(FileMenuTest)
#include "file_menu_test.moc"
