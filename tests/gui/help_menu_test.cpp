// The Help menu and the R items of the View menu, through the real window and port; the web check
// against a local HTTP server (never the internet).
#include <QAction>
#include <QClipboard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <chrono>
#include <memory>

#include "gui/main_window.h"
#include "gui/qt_ui_port.h"
#include "gui/qt_url_fetcher.h"
#include "gui_test_util.h"
#include "local_server.h"
#include "shell/help_commands.h"
#include "shell/program_identity.h"
#include "shell/settings.h"
#include "shell/url_fetcher.h"
#include "shell/version_check.h"

namespace {

// Owns a main window, a QtUiPort over it and an InstalledPort for that port. Members are built in
// declaration order and destroyed in reverse, so the port exists before it is installed and is
// uninstalled before the window goes. RestoreDefaultSettings is called on both entry and exit, so
// the settings globals a test changes are put back before the next test's fixture.
struct MenuFixture {
    TMainPrg window;
    QtUiPort port{window};
    InstalledPort installed{port};

    MenuFixture() { RestoreDefaultSettings(); }
    ~MenuFixture() { RestoreDefaultSettings(); }
    // Finds the item by object name and requires it to exist and be enabled before firing it. A
    // failing QVERIFY2 here returns only from Trigger, so the calling test goes on but is already
    // marked failed.
    void Trigger(const char* item) {
        QAction* action = window.Action(QString::fromLatin1(item));
        QVERIFY2(action != nullptr && action->isEnabled(), item);
        action->trigger();
    }
};

}  // namespace

class HelpMenuTest : public QObject {
    Q_OBJECT

private slots:
    void aboutVersionAndCitationBoxes() {
        MenuFixture menu;
        QString text, caption;
        // The answer and the capture are armed before the trigger, because the box is raised
        // during trigger().
        AnswerNextMessageBox(QMessageBox::Ok, &text, &caption);
        menu.Trigger("About1");
        QCOMPARE(caption, QStringLiteral("About this program"));
        QVERIFY(text.contains(QStringLiteral("2003-2013")));

        AnswerNextMessageBox(QMessageBox::Ok, &text, &caption);
        menu.Trigger("Version1");
        QCOMPARE(caption, QStringLiteral("TESK Version"));
        QVERIFY(text.contains(QString::fromStdString("Version " + ProgramVersion)));

        // The clipboard is preset so that answering No can be seen to leave it alone; answering
        // Yes then replaces it with CitationText.
        QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
        AnswerNextMessageBox(QMessageBox::No, &text, &caption);
        menu.Trigger("Citation1");
        QCOMPARE(caption, QStringLiteral("Citation"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
        AnswerNextMessageBox(QMessageBox::Yes);
        menu.Trigger("Citation1");
        QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromStdString(CitationText));
    }

    void missingFilesAreReported() {
        MenuFixture menu;
        // A fresh temporary directory holds no files, so every path built from it below names a
        // file that does not exist.
        QTemporaryDir dir;
        const std::string folder = dir.path().toStdString();
        struct Case {
            const char* item;
            std::function<void()> arrange;
            QString expected;
        };
        const std::vector<Case> cases = {
            {"HelpFile1", [&] { HelpFileName = folder + "/none.pdf"; },
             QString::fromStdString("Help file (" + folder + "/none.pdf) not found.")},
            {"LastRPlot1", [&] { RPlotFileName = folder + "/none.pdf"; },
             QString::fromStdString("No file to view: " + folder + "/none.pdf")},
            {"PlotwithRandView1", [&] { RscriptPath = folder + "/Rscript"; },
             QString::fromStdString("R script interpreter " + folder +
                                    "/Rscript cannot be run: it is missing or not executable")},
        };
        // Each case changes its setting before firing the item. The error box is expected with
        // caption Error and the exact text, path included.
        for (const Case& c : cases) {
            c.arrange();
            QString text, caption;
            AnswerNextMessageBox(QMessageBox::Ok, &text, &caption);
            menu.Trigger(c.item);
            QCOMPARE(caption, QStringLiteral("Error"));
            QCOMPARE(text, c.expected);
        }
    }

    void webCheckAgainstALocalServer() {
        MenuFixture menu;
        const std::string previousUrl = VersionCheckUrl;
        // The menu command fetches through the Qt fetcher so that it reaches the local server;
        // both the URL and the fetcher are put back at the end.
        SetUrlFetcher(FetchUrlWithQt);
        struct Case {
            const char* label;
            QByteArray response;
            QString caption;
            QString contains;
        };
        const std::vector<Case> cases = {
            {"newer", Http("200 OK", "9.00\r\nPlease update\r\n"), QStringLiteral("Most recent TESK Version"),
             QStringLiteral("NEWER")},
            {"same", Http("200 OK", QByteArray::fromStdString(ProgramVersion) + "\n"),
             QStringLiteral("Most recent TESK Version"), QStringLiteral("TESK is up to date.")},
            {"malformed", Http("200 OK", "<html>oops</html>"), QStringLiteral("Most recent TESK Version"),
             QStringLiteral("Cannot retrieve/parse version information from the web")},
            {"missing", Http("404 Not Found", "no such file"), QStringLiteral("Error"),
             QStringLiteral("Retrieving information from the web failed")},
        };
        for (const Case& c : cases) {
            // A new server per case listens on a port of its own, so the URL is set again for
            // every case.
            LocalServer server(c.response, Serve::Whole);
            VersionCheckUrl = server.Url();
            QString text, caption;
            AnswerNextMessageBox(QMessageBox::Ok, &text, &caption);
            menu.Trigger("Checkfornewversion1");
            QVERIFY2(caption == c.caption, c.label);
            QVERIFY2(text.contains(c.contains), qPrintable(QString::fromLatin1(c.label) + ": " + text));
        }
        // The progress line is accepted in either the first or the last of the six message lines.
        QVERIFY(menu.window.MessageLine(0).contains(QStringLiteral("Checking newest TESK version")) ||
                menu.window.MessageLine(5).contains(QStringLiteral("Checking newest TESK version")));
        VersionCheckUrl = previousUrl;
        SetUrlFetcher({});
    }

    void fetcherKeepsItsLimits() {
        using namespace std::chrono_literals;
        // Tight limits keep the cases short: a 300 ms stall, 1.5 s in all and 100 bytes. The
        // 200-byte body exceeds the cap. The trickling case sends its 60 body bytes one every 40
        // ms, about 2.4 s, so each byte comes well within the stall limit but the whole misses the
        // 1.5 s total.
        UrlFetchLimits limits;
        limits.stall = 300ms;
        limits.total = 1500ms;
        limits.maxBytes = 100;
        struct Case {
            const char* label;
            QByteArray response;
            Serve serve;
            bool ok;
            std::string contains;
        };
        const std::vector<Case> cases = {
            {"whole", Http("200 OK", "1.31\r\n"), Serve::Whole, true, "1.31\r\n"},
            {"too large", Http("200 OK", QByteArray(200, '1')), Serve::Whole, false, "is too large"},
            {"silent", {}, Serve::Silent, false, "within 0.3 s"},
            {"trickling", Http("200 OK", QByteArray(60, '1')), Serve::Trickle, false, "not complete within 1.5 s"},
        };
        for (const Case& c : cases) {
            LocalServer server(c.response, c.serve);
            const auto start = std::chrono::steady_clock::now();
            const UrlFetchResult result = FetchUrlWithQt(server.Url(), limits);
            // Ten seconds is far above every limit, so staying under it shows the fetcher stopped
            // by itself.
            QVERIFY2(std::chrono::steady_clock::now() - start < 10s, c.label);
            QVERIFY2(result.ok == c.ok, c.label);
            // A success is checked in its text, a failure in its error; the failure message shows
            // the error either way.
            QVERIFY2((result.ok ? result.text : result.error).find(c.contains) != std::string::npos,
                     qPrintable(QString::fromLatin1(c.label) + ": " + QString::fromStdString(result.error)));
        }
        // A file URL and a port nobody listens on must both fail rather than return text.
        QVERIFY(!FetchUrlWithQt("file:///etc/passwd", limits).ok);
        QVERIFY(!FetchUrlWithQt("http://127.0.0.1:1/version.txt", limits).ok);  // nobody listens
    }
};

QTEST_MAIN(HelpMenuTest)
#include "help_menu_test.moc"
