// Program entry: identity, windows, the welcome line, the command-line argument, the event loop.
#include <QApplication>
#include <QFileInfo>

#include <clocale>
#include <optional>
#include <string>

#include "foundation/os_facts.h"
#include "foundation/random.h"
#include "gui/held_input.h"
#include "gui/main_window.h"
#include "gui/qt_debug_box.h"
#include "gui/qt_text.h"
#include "gui/qt_ui_port.h"
#include "gui/qt_url_fetcher.h"
#include "shell/command_line.h"
#include "shell/global_dataset.h"
#include "shell/message_area.h"
#include "shell/program_identity.h"
#include "shell/reporting.h"
#include "shell/settings.h"
#include "shell/url_fetcher.h"

namespace {

void SetProgramPaths() {
    AppPath = FromQt(QApplication::applicationDirPath());
    if (AppPath.empty() || AppPath.back() != '/') AppPath += '/';
    ExeFileName = FromQt(QFileInfo(QApplication::applicationFilePath()).fileName());
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Qt takes the locale from the environment; number text and parsing must not follow it.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("TESK"));
    QApplication::setApplicationVersion(ToQt(ProgramVersion));

    Randomize();
    SetProgramPaths();

    TMainPrg window;
    QtUiPort port(window);
    SetUiPort(&port);
    const QtDebugBoxes debugBoxes(port);
    SetUrlFetcher(FetchUrlWithQt);
    // While Rscript runs the windows repaint; menu clicks wait until the plot command has returned.
    SetExecWaitHook(ServeWindowsWithoutInput);

    WriteMsg(WelcomeLine);
    // QApplication has taken its own options (-style, ...) out of argv; the first one left counts,
    // as the bytes it was given.
    std::optional<int> exitCode = argc > 1 ? ProcessCommandLine(argv[1]) : std::nullopt;
    if (!exitCode) {
        window.show();
        exitCode = QApplication::exec();
    }
    // Shutdown: the log is closed without a closing line and the data set freed while the window
    // still exists.
    StopLog();
    FreeDataSet();
    SetExecWaitHook({});
    SetUrlFetcher({});
    SetUiPort(nullptr);
    return *exitCode;
}
