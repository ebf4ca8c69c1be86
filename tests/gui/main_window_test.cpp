/*
 * Checks the main window against its menu definition and its message and status areas. It covers
 * menu captions and their order, and that an item is enabled exactly when MenuCommandNames lists
 * it. A command's exception must end in an error box with the status back at Idle. Also checked
 * are the six message lines, the five status panels, sideways scrolling of a long line and the
 * logging caption. Walk flattens the menu bar into lines compared with kExpectedTree, and
 * ItemWithoutCommand finds a free item to hang a test command on. Each test builds its own
 * TMainPrg, and those writing messages install a QtUiPort first.
 */
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStatusBar>
#include <QtTest>

#include <stdexcept>

#include "gui/main_window.h"
#include "gui/menu_commands.h"
#include "gui/pcoa_viewer.h"
#include "gui/qt_ui_port.h"
#include "gui_test_util.h"
#include "shell/message_area.h"
#include "shell/program_identity.h"
#include "shell/settings.h"

namespace {

// Follows the parent chain from the object up, so an object counts as owned by itself; a null
// object is owned by nothing.
bool IsOwnedBy(const QObject* object, const QObject* owner) {
    for (; object != nullptr; object = object->parent())
        if (object == owner) return true;
    return false;
}

// The tree as lines: two blanks per level, "-" for a separator, " (hidden)" after a hidden item.
void Walk(const QList<QAction*>& actions, int level, QStringList& out) {
    // Depth first and in menu order: a submenu's own caption comes before its items, which are
    // indented two more blanks. So "  &Export" is followed by "    &Nexus".
    for (QAction* action : actions) {
        const QString indent(level * 2, QLatin1Char(' '));
        if (action->isSeparator()) {
            out << indent + QStringLiteral("-");
            continue;
        }
        out << indent + action->text() + (action->isVisible() ? QString() : QStringLiteral(" (hidden)"));
        if (action->menu() != nullptr) Walk(action->menu()->actions(), level + 1, out);
    }
}

// A visible leaf item that has no command yet, for a test command; empty when there is none.
// A leaf of the menu tree without a command: a shown one if there is one, else a hidden one (the
// quick-selection entries and the dialogs' own actions are not part of the tree).
QString ItemWithoutCommand(const TMainPrg& window) {
    const QStringList commands = MenuCommandNames();
    QString hidden;
    for (QAction* action : window.findChildren<QAction*>()) {
        const QString name = action->objectName();
        if (action->isSeparator() || action->menu() != nullptr || name.isEmpty() || commands.contains(name)) continue;
        // The window's own lookup must return this very action, which leaves out other actions in
        // the window that share an item's name.
        if (window.Action(name) != action) continue;
        // The first shown candidate wins at once; the first hidden one is kept as a fallback, and
        // an empty result means there is none.
        if (action->isVisible()) return name;
        if (hidden.isEmpty()) hidden = name;
    }
    return hidden;
}

// One entry per line of Walk's output, each menu's caption followed by its items. The AFLPSurv
// entry depends on DevMode, and "&&" is the caption's escaped literal ampersand, compared as
// written.
const char* const kExpectedTree[] = {
    "&File",
    "  &Load", "  Load from &Clipboard", "  &Save DataMatrix", "  &Import...",
    "    &Import Distance Matrix", "    &Binary matrix from clusters in trees",
    "    Import from &count data (tab-separated)",
    "  Select File &Names",
    "    Select &Analysis Output File", "    Select &Tree Output File", "    Select Consensus Tree Input File",
    "    Select Consensus Tree Output File", "    Select Log File",
    "  &Export",
    "    &Nexus", "    &Arlequin Project", "    Tab-delimited text / &R ", "    &GenePop", "    NTS&yspc",
    "    List of &OTUs", "    SynTa&x", "    &hindex", "    &Structure", "    Hic&kory (Nexus)", "    &Dfdist",
    "    &BayeScan", "    A&FLPDat", DevMode ? "    AFLPSur&v" : "    AFLPSur&v (hidden)", "    AF&LPop",
    "    &Phylip distance matrix",
    "  &Turn log on", "  E&xit",
    "&DataMatrix",
    "  Restore &Original Matrix", "  Matrix &Statistics", "  &Missing Data Statistics", "  &Count Bands...",
    "    &Mean Number of Bands Per Individual", "    Pol&ymorphic Bands", "    &Fixed Bands", "    &Private Bands",
    "    Fi&xed Private Bands",
    "  &Frequency Statistics", "    Frequencies per &Individuals", "    Frequencies per &Loci",
    "  &Replace Missing Data", "  Resample Loci (&Bootstrap Replicate)",
    "  Remove &Individuals...",
    "    With &Missing Data...", "    With Band Frequency &Below...", "    With Band Frequency Abo&ve...",
    "  Remove &Loci...",
    "    With &Missing Data...", "    Mo&nomorphic...", "    Monomorphic &Absences...", "    Monomorphic &Presences",
    "    With Band Frequency &Below...", "    With Band Frequency Abo&ve...",
    "    With mo&re Missing Data than Presences",
    "  Pair&wise Individual Comparison", "  -", "  &Group Manager",
    "  Select Group &Only", "    AllData", "  Select Locus&Set Only", "    AllLoci",
    "  Group-based &Profiles", "    &Additive Band Profile", "    &Fixed Band Profile",
    "&Analysis",
    "  Stan&dard Similarity", "  Mi&nimum Similarity", "  Ma&ximum Similarity", "  &Average Similarity", "  -",
    "  Null Allele &Frequencies",
    "    Square &root", "    &Lynch-Milligan", "    Bayesian (&uniform prior)", "    &Bayesian (among-population prior)",
    "    Bayesian (among-lo&cus prior)",
    "  &Shannon's Index", "  ML &Hybrid Index", "  ML Population &Reallocation", "  AMO&VA", "  Pair&wise PhiST",
    "  &Population Distance",
    "&Trees",
    "  &UPGMA", "  &Neighbour Joining", "  -", "  &Strict Consensus", "  &Majority Rule Consensus", "  -",
    "  &Principal Coordinate Analysis",
    "&Replicate Analyses",
    "  Bootstrap Shannon's &Variance (SH+RMD)", "  Bootstrap Shannon's Variance @ NIndiv", "  -",
    "  Bootstrap St&d. Tree (BS+RMD)", "  Multiple &Avg. Trees (TR+JC)", "  &Bootstrap Avg. Trees (BS+JC)", "  -",
    "  Bootstrap &Population Tree", "  -", "  Estimate &R-support (TR)", "  Shannon &t-tests",
    "&View",
    "  &Input File", "  &Analysis File", "  &Tree File", "  &Consensus Tree File", "  &PCoA 3D Viewer",
    "  &Log File", "  Plot  with &R and View", "  La&st R Plot",
    "&Options",
    "  &Missing data replacement", "  &Shannon scaling", "  (Dis)Similarity &Coefficients",
    "  &Distance Transformation", "  Character &Weights", "  &Bootstrapping && Replicates", "  &Trees",
    "  Co&nsensus Trees", "  &R-Support", "  &AMOVA", "  PC&oA", "  Allele &Frequencies",
    "  &Population distances", "  &I/O Options", "  Pro&ject", "  Population reallocation",
    "&Help",
    "  &About", "  &Citation", "  &Version", "  Check for &new version", "  &Help",
};

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void menuTreeHasTheCaptionsInOrder() {
        TMainPrg window;
        QStringList actual;
        Walk(window.menuBar()->actions(), 0, actual);
        // In a developer build everything from the DevMode item on is dropped. Were it absent,
        // indexOf gives -1 and mid(0, -1) keeps the whole list.
        if (DevMode) actual = actual.mid(0, actual.indexOf(QStringLiteral("DevMode")));  // a developer build's menu
        QStringList expected;
        for (const char* line : kExpectedTree) expected << QString::fromLatin1(line);
        QCOMPARE(actual, expected);
    }

    void anItemIsEnabledExactlyWhenItHasACommand() {
        TMainPrg window;
        const QStringList commands = MenuCommandNames();
        // Every command names an item of the menu, once.
        for (const QString& name : commands) QVERIFY2(window.Action(name) != nullptr, qPrintable(name));
        // A duplicate name would make the set smaller than the list; for example, three names with
        // one repeated give a set of two.
        QCOMPARE(QSet<QString>(commands.begin(), commands.end()).size(), commands.size());

        QSet<QString> names;
        int items = 0;
        for (QAction* action : window.findChildren<QAction*>()) {
            if (action->isSeparator() || action->objectName().isEmpty()) continue;
            if (IsOwnedBy(action, &window.PCoAViewer())) continue;  // the viewer's own popup menu
            // Object names are unique across the window, and the lookup by name returns this very
            // action.
            QVERIFY2(!names.contains(action->objectName()), qPrintable(action->objectName()));
            names.insert(action->objectName());
            QCOMPARE(window.Action(action->objectName()), action);
            // Submenu entries are neither counted nor held to the enabled rule; only leaves are.
            if (action->menu() != nullptr) continue;
            ++items;
            QVERIFY2(action->isEnabled() == commands.contains(action->objectName()), qPrintable(action->objectName()));
        }
        // More than a hundred leaves shows that the search really reached the menus.
        QVERIFY(items > 100);
        // Action finds no item named DevMode, even where a developer build shows one in the bar.
        QVERIFY(window.Action(QStringLiteral("DevMode")) == nullptr);
    }

    void connectedCommandIsEnabledAndAnExceptionBecomesAnErrorAndIdle() {
        TMainPrg window;
        QtUiPort port(window);
        InstalledPort installed(port);
        const QString item = ItemWithoutCommand(window);
        // With every leaf taken by a command there is nothing to connect, so the test is skipped
        // rather than failed.
        if (item.isEmpty()) QSKIP("every item has a command");
        int runs = 0;
        // The command marks the status Calculating before it throws, so the Idle checked below
        // shows the state was reset after the exception, not merely never set.
        window.ConnectCommand(item, [&runs] {
            ++runs;
            SetStatusCalculating();
            throw std::runtime_error("disk on fire");
        });
        QAction* action = window.Action(item);
        action->setVisible(true);  // a hidden action cannot be triggered
        QVERIFY(action->isEnabled());

        QString text;
        QString caption;
        // ErrorCounter is a global that other tests also raise, so only the increase by one is
        // checked.
        const int errorsBefore = ErrorCounter;
        AnswerNextMessageBox(QMessageBox::Ok, &text, &caption);
        // The exception must not escape trigger(): it is turned into the error box answered above.
        action->trigger();
        QCOMPARE(runs, 1);
        QCOMPARE(caption, QStringLiteral("Error"));
        QVERIFY(text.contains(QStringLiteral("disk on fire")));
        QCOMPARE(ErrorCounter, errorsBefore + 1);
        QCOMPARE(window.StatusPanel(MessageArea::PanelState), QStringLiteral("Idle"));
    }

    void messageAreaShowsTheLastSixLinesAndTheStatusBarItsFivePanels() {
        TMainPrg window;
        QtUiPort port(window);
        InstalledPort installed(port);
        window.show();
        for (int i = 1; i <= 8; ++i) WriteMsg("line " + std::to_string(i) + " ...");
        WriteMsgDone();
        for (std::size_t i = 0; i < 6; ++i) {
            auto* label = window.findChild<QLabel*>(QStringLiteral("Label%1").arg(i + 1));
            QVERIFY(label != nullptr);
            // Plain text format keeps message text from being read as markup.
            QCOMPARE(label->textFormat(), Qt::PlainText);
            const QString expected = QStringLiteral("line %1 ...").arg(i + 3) + (i == 5 ? QStringLiteral("done.") : QString());
            QCOMPARE(label->text(), expected);
        }
        SetStatusFileName("/data/some/folder/a_rather_long_data_file_name_2013.txt");
        SetStatusBusyIO();
        // The long path is shown shortened to its end with ".." in front, as the expected value
        // spells out.
        QCOMPARE(window.StatusPanel(MessageArea::PanelFile), QStringLiteral("..g_data_file_name_2013.txt"));
        QCOMPARE(window.StatusPanel(MessageArea::PanelState), QStringLiteral("Busy: I/O"));
        // Only labels named StatusPanel count, since the status bar may hold other labels.
        const QList<QLabel*> panels = window.statusBar()->findChildren<QLabel*>();
        int shown = 0;
        for (QLabel* panel : panels)
            if (panel->objectName().startsWith(QStringLiteral("StatusPanel"))) ++shown;
        QCOMPARE(shown, 5);
        // The second panel, StatusPanel1, has a fixed width of 230 pixels.
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("StatusPanel1"))->width(), 230);
        // Group names are the user's text, never markup.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(window.findChild<QLabel*>(QStringLiteral("StatusPanel%1").arg(i))->textFormat(), Qt::PlainText);
        SetStatusIdle();
    }

    // A line wider than the window, such as a path without blanks and the count a distance export
    // adds, is read whole by scrolling the area sideways; the window keeps its width, and the six
    // lines stay in sight above the scroll bar.
    void aLongMessageLineIsReadWholeByScrollingSideways() {
        TMainPrg window;
        QtUiPort port(window);
        InstalledPort installed(port);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The width is taken before the long line is written, to check at the end that the line
        // made the window no wider.
        const int width = window.width();
        for (int i = 1; i <= 5; ++i) WriteMsg("line " + std::to_string(i));
        // 150 blank-free x's make the line far wider than the window, so it cannot be shown whole
        // without scrolling.
        const std::string line = "Data exported to phylip file /home/researcher/" + std::string(150, 'x') +
                                 "/dist.txt. 12 values of the distance matrix are not finite (NaN, Inf or -Inf): a "
                                 "tree built from it is refused.";
        WriteMsg(line);
        auto* label = window.findChild<QLabel*>(QStringLiteral("Label6"));
        QCOMPARE(label->text(), QString::fromStdString(line));
        const int textWidth = label->fontMetrics().horizontalAdvance(label->text());
        QVERIFY(textWidth > width);
        // The layouts catch up with the new text only as events are processed, so the label's
        // width is polled until it does.
        QTRY_VERIFY(label->width() >= textWidth);  // once the layouts have followed the text
        auto* area = window.findChild<QScrollArea*>(QStringLiteral("MessageArea"));
        QVERIFY(area != nullptr);
        QWidget* viewport = area->viewport();
        QTRY_VERIFY(area->horizontalScrollBar()->maximum() > 0);
        // Both ends of the scroll range are tried. At the minimum the label's start must lie in
        // the viewport, and at the maximum its end must.
        for (const int position : {area->horizontalScrollBar()->minimum(), area->horizontalScrollBar()->maximum()}) {
            area->horizontalScrollBar()->setValue(position);
            const QPoint at = label->mapTo(viewport, QPoint(0, 0));
            if (position == area->horizontalScrollBar()->minimum()) QVERIFY(at.x() >= 0);   // its start
            else QVERIFY2(at.x() + textWidth <= viewport->width(), qPrintable(QString::number(at.x())));  // its end
            // At either position the label's bottom must lie inside the viewport, so the
            // horizontal scroll bar covers none of the six lines.
            QVERIFY(at.y() + label->height() <= viewport->height());
        }
        QCOMPARE(window.width(), width);
    }

    void logCaptionFollowsTheLoggingState() {
        TMainPrg window;
        // Only the caption changes; the object name Turnlogon1 stays, so the item is found the
        // same way in both states.
        window.SetLoggingCaption(true);
        QCOMPARE(window.Action(QStringLiteral("Turnlogon1"))->text(), QStringLiteral("&Turn log off"));
        window.SetLoggingCaption(false);
        QCOMPARE(window.Action(QStringLiteral("Turnlogon1"))->text(), QStringLiteral("&Turn log on"));
    }
};

// QTEST_MAIN makes the application object and runs the private slots in turn. The moc include
// supplies the meta-object code that Q_OBJECT needs in a .cpp file.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
