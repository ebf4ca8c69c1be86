// A long command keeps the windows painted: what was to be repainted before it is painted while it
// runs, the status bar saying "Calculating"; a command asked for meanwhile starts only once it has
// returned, and so is the user's input handled.
#include <qpa/qwindowsysteminterface.h>
#include <QAction>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "foundation/keep_alive.h"
#include "foundation/os_facts.h"
#include "foundation/scope_exit.h"
#include "foundation/thread_pool.h"
#include "gui/held_input.h"
#include "gui/main_window.h"
#include "gui/qt_url_fetcher.h"
#include "gui_test_util.h"
#include "local_server.h"
#include "shell/commands.h"
#include "shell/global_dataset.h"
#include "shell/message_area.h"
#include "shell/settings.h"

namespace {

// Another window: it is painted only when the event loop gets to it, never by the main window's
// own repaints. Records the activity panel at every paint, and counts the paints.
class PaintRecorder final : public QWidget {
public:
    explicit PaintRecorder(const TMainPrg& window) : window_(window) { resize(120, 80); }
    QStringList states;
    std::atomic<int> paints{0};  // read by a worker thread too

protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        states << window_.StatusPanel(MessageArea::PanelState);
        QPainter(this).fillRect(rect(), Qt::white);
        ++paints;
    }

private:
    const TMainPrg& window_;
};

// A window taking keys and clicks; counts them.
class InputRecorder final : public QWidget {
public:
    InputRecorder() {
        setFocusPolicy(Qt::StrongFocus);
        resize(120, 80);
    }
    int keys = 0, clicks = 0;

protected:
    void keyPressEvent(QKeyEvent* /*event*/) override { ++keys; }
    void mousePressEvent(QMouseEvent* /*event*/) override { ++clicks; }
};

// Shows the window and makes it the one that takes the input; false when the platform does not.
bool ShowActive(QWidget& widget) {
    widget.show();
    if (!QTest::qWaitForWindowExposed(&widget)) return false;
    widget.activateWindow();
    if (!QTest::qWaitForWindowActive(&widget)) return false;
    QCoreApplication::processEvents();
    return true;
}

// Queues a key press and a click on the window as the window system does when the user acts: the
// event loop delivers them, unless it was told to take no input.
void QueueUserInput(QWidget& widget) {
    using Input = QWindowSystemInterface;
    QWindow* window = widget.windowHandle();
    Input::handleKeyEvent<Input::AsynchronousDelivery>(window, QEvent::KeyPress, Qt::Key_A, Qt::NoModifier,
                                                       QStringLiteral("a"));
    Input::handleKeyEvent<Input::AsynchronousDelivery>(window, QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier,
                                                       QStringLiteral("a"));
    const QPointF local(10, 10), global = widget.mapToGlobal(local);
    Input::handleMouseEvent<Input::AsynchronousDelivery>(window, local, global, Qt::LeftButton, Qt::LeftButton,
                                                         QEvent::MouseButtonPress);
    Input::handleMouseEvent<Input::AsynchronousDelivery>(window, local, global, Qt::NoButton, Qt::LeftButton,
                                                         QEvent::MouseButtonRelease);
}

// Takes steps until done() holds, for ten seconds at most (a bound instead of a hang where it never
// comes); returns whether it holds.
template <class Done>
bool WaitUntil(Done done, const std::function<void()>& step) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        step();
    }
    return true;
}

}  // namespace

class LongCommandTest : public QObject {
    Q_OBJECT

private slots:
    // The long call runs until the other window has been repainted: in steps of a loop, or as a
    // parallel run whose caller, its own piece done, waits for a worker's piece. That piece asks for
    // a repaint and, once it was served, for another: the caller's one step after its piece may serve
    // the first, and only a caller that serves the window while it waits the second.
    void userInputWaitsForALongCallWhileRepaintsAreServed_data() {
        QTest::addColumn<bool>("parallel");
        QTest::newRow("steps of a loop") << false;
        QTest::newRow("waiting for the workers") << true;
    }

    void userInputWaitsForALongCallWhileRepaintsAreServed() {
        QFETCH(bool, parallel);
        ShownMainWindow shown;
        PaintRecorder other(shown.window);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        InputRecorder target;
        QVERIFY(ShowActive(target));
        other.paints = 0;

        const std::chrono::nanoseconds interval = SetKeepAliveInterval(std::chrono::nanoseconds(0));
        const ScopeExit restore([interval] {
            SetKeepAliveInterval(interval);
            SetThreadCount(0);
        });
        const int wanted = parallel ? 2 : 1;
        int paintsDuring = 0;
        QVERIFY(EngineCall([&] {
            QueueUserInput(target);
            const auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
            if (parallel) {
                SetThreadCount(2);
                const std::thread::id caller = std::this_thread::get_id();
                std::atomic<bool> workerStarted{false};
                ParallelPieces(2, [&](std::size_t) {
                    if (std::this_thread::get_id() == caller) {
                        WaitUntil([&] { return workerStarted.load(); }, pause);
                        return;
                    }
                    workerStarted = true;
                    for (int round = 1; round <= wanted; ++round) {
                        QMetaObject::invokeMethod(
                            &other, [&other] { other.update(); }, Qt::QueuedConnection);
                        if (!WaitUntil([&] { return other.paints >= round; }, pause)) return;
                    }
                });
            } else {
                other.update();
                WaitUntil([&] { return other.paints >= wanted; }, [] { KeepAlive(); });
            }
            paintsDuring = other.paints;
            return true;
        }));
        QVERIFY(paintsDuring >= wanted);
        // Queued during the call, taken only after it.
        QCOMPARE(target.keys + target.clicks, 0);
        // Back in the event loop, the input is handled.
        QTRY_COMPARE(target.keys, 1);
        QTRY_COMPARE(target.clicks, 1);
    }

    // A wait of its own (for the viewer opener, a web page, a program such as Rscript) takes no
    // input either; the input held back meanwhile is handled as soon as the event loop runs again,
    // without waiting for another event to wake it.
    void inputHeldDuringALocalWaitIsHandledAtOnce_data() {
        QTest::addColumn<QString>("wait");
        QTest::newRow("viewer opener") << QStringLiteral("opener");
        QTest::newRow("web page") << QStringLiteral("page");
        QTest::newRow("a program run (Rscript)") << QStringLiteral("program");
    }

    void inputHeldDuringALocalWaitIsHandledAtOnce() {
        QFETCH(QString, wait);
        ShownMainWindow shown;
        InputRecorder target;
        QVERIFY(ShowActive(target));

        QTemporaryDir bin;
        QVERIFY(bin.isValid());
        const QString opener = bin.filePath(QStringLiteral("xdg-open"));
        QVERIFY(WriteScript(opener, "sleep 0.3"));
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", bin.path().toLocal8Bit() + ":" + path);
        const ScopeExit restore([path] { qputenv("PATH", path); });
        LocalServer server(Http("200 OK", "1.00\r\n"), Serve::Late);

        // The user acts during the wait.
        QTimer::singleShot(100, &target, [&target] { QueueUserInput(target); });
        if (wait == QStringLiteral("page")) {
            QVERIFY(FetchUrlWithQt(server.Url(), UrlFetchLimits{}).ok);
        } else if (wait == QStringLiteral("opener")) {
            std::string reason;
            QVERIFY(shown.port.OpenFileInViewer(opener.toStdString(), reason));
        } else {
            const ExecWaitHook hook = SetExecWaitHook(ServeWindowsWithoutInput);
            const bool ran = ExecAndWait(opener.toStdString(), {});
            SetExecWaitHook(hook);
            QVERIFY(ran);
        }
        QCOMPARE(target.keys + target.clicks, 0);
        // Only the input itself may wake the loop; the bound turns a missing wake-up into a failure.
        QCoreApplication::sendPostedEvents();
        bool timedOut = false;
        QTimer::singleShot(5000, &target, [&timedOut] { timedOut = true; });
        while (target.clicks == 0 && !timedOut) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QVERIFY(!timedOut);
        QCOMPARE(target.keys, 1);
    }

    void aPCoAKeepsTheWindowsPaintedAndLetsNoCommandStart() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        UseOutputIn(dir);
        PCoAAutostart = 0;
        ShownMainWindow shown;
        TMainPrg& window = shown.window;
        LoadExample(window);
        QVERIFY(DataSet != nullptr);
        window.Action(QStringLiteral("StandardSimilarity1"))->trigger();

        PaintRecorder other(window);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        QCoreApplication::processEvents();
        other.states.clear();

        // Every look at the clock lets the windows repaint, so that a short run shows it too.
        const std::chrono::nanoseconds interval = SetKeepAliveInterval(std::chrono::nanoseconds(0));
        const ScopeExit restore([interval] { SetKeepAliveInterval(interval); });
        other.update();
        // A command asked for from outside the menus while the PCoA runs (a desktop's global menu).
        // It runs once the PCoA has returned: the PCoA has said "done." and the activity is "Idle".
        QStringList commandStates;
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                RunCommand([&] {
                    commandStates << window.StatusPanel(MessageArea::PanelState);
                    if (AnyLineIs(window, QStringLiteral("Performing PCoA...done."))) commandStates << "after";
                });
            },
            Qt::QueuedConnection);
        window.Action(QStringLiteral("PrincipalCoordinateAnalysis1"))->trigger();
        QVERIFY(AnyLineIs(window, QStringLiteral("Performing PCoA...done.")));
        QVERIFY(!other.states.isEmpty());
        QCOMPARE(other.states.front(), QStringLiteral("Calculating"));
        QCOMPARE(commandStates, (QStringList{QStringLiteral("Idle"), QStringLiteral("after")}));
    }
};

QTEST_MAIN(LongCommandTest)
#include "long_command_test.moc"
