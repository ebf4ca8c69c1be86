// Waiting without taking input: while a command computes, runs a program or fetches a page, the
// windows repaint but no key or click is handled, so no second command starts meanwhile. The input
// held back is handled once the program's own event loop runs again.
#pragma once

class QEventLoop;

// One pass over the events that are not user input.
void ServeWindowsWithoutInput();

// Runs a local loop that takes no user input until it is told to quit.
void ExecWithoutInput(QEventLoop& loop);
