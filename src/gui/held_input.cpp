#include "gui/held_input.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>

namespace {

// The input held back stays queued, but the glib event loop takes it only once something wakes it:
// without this, a key pressed during a command waited after it for the next event.
void WakeForHeldInput() {
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) dispatcher->wakeUp();
}

}  // namespace

void ServeWindowsWithoutInput() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    WakeForHeldInput();
}

void ExecWithoutInput(QEventLoop& loop) {
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    WakeForHeldInput();
}
