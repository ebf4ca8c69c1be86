/*
 * Gives developer builds a command line and a row of shortcut buttons. Pressing Return in the box
 * echoes the line to the messages, empties the box and hands the line to RunCommand.
 * AddDeveloperTools adds the box and buttons to the main window only when DevMode is set.
 */
#include "gui/command_box.h"

#include <QBoxLayout>
#include <QPushButton>

#include <string>

#include "gui/main_window.h"
#include "gui/qt_text.h"
#include "shell/command_interpreter.h"
#include "shell/commands.h"
#include "shell/custom_analyses.h"
#include "shell/message_area.h"
#include "shell/program_identity.h"

TCommandBox::TCommandBox(QWidget* parent) : QLineEdit(parent) {
    setObjectName(QStringLiteral("Edit1"));
    connect(this, &QLineEdit::returnPressed, this, &TCommandBox::Execute);
}

void TCommandBox::Execute() {
    const std::string line = FromQt(text());
    // The line is echoed with a leading '>' before the box is cleared for the next command.
    WriteMsg(">" + line);
    clear();
    // By value: a command put off runs after this has returned.
    RunCommand([line] { ExecuteCommandLine(line); });
}

void AddDeveloperTools(TMainPrg& window) {
    if (!DevMode) return;
    QWidget* area = window.centralWidget();
    auto* layout = area != nullptr ? qobject_cast<QBoxLayout*>(area->layout()) : nullptr;
    // Nothing is added unless the central widget has a box layout.
    if (layout == nullptr) return;
    auto* row = new QHBoxLayout;
    row->addWidget(new TCommandBox(area), 1);
    struct Button {
        const char* name;
        const char* caption;
        void (*run)();  // none: the button does nothing
    };
    // Measure and +Coord>DM have no function, so their buttons are shown but never connected.
    for (const Button& b :
         {Button{"MeasureBtn", "Measure", nullptr}, Button{"pwRdmBtn", "+pwR(dm)", [] { CustomAnalysisLeuShannon(); }},
          Button{"CoordDMBtn", "+Coord>DM", nullptr}, Button{"amovaBtn", "amova", CustomAnalysisAmova}}) {
        auto* button = new QPushButton(QString::fromLatin1(b.caption), area);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setAutoDefault(false);
        if (b.run != nullptr)
            QObject::connect(button, &QPushButton::clicked, &window, [run = b.run] { RunCommand(run); });
        row->addWidget(button);
    }
    // The row goes in at position kLineCount of that layout.
    layout->insertLayout(static_cast<int>(MessageArea::kLineCount), row);
}
