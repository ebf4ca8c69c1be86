// The 3-D viewer: opened by a PCoA of the example, and every way a user changes what it shows.
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <string>
#include <vector>

#include "gui/colour_dialog.h"
#include "gui/file_dialogs.h"
#include "gui/main_window.h"
#include "gui/pcoa_viewer.h"
#include "gui/qt_canvas.h"
#include "gui/qt_ui_port.h"
#include "gui/query_box.h"
#include "gui_test_util.h"
#include "plot3d/coordinate_file.h"
#include "shell/analysis_commands.h"
#include "shell/data_commands.h"
#include "shell/global_dataset.h"
#include "shell/settings.h"
#include "trees/dist_analysis.h"

namespace {

// Four points in two groups, four coordinate columns.
const AString kNames{"A1", "A2", "B1", "B2"};
// Each row holds one point's four coordinates, in the order of kNames. The first three columns are
// the default axes. Column 1, the default Y, has 0.2 as its largest value, on B1; the
// ordination-line check relies on that.
const AAExt kCoords{
    {0.3L, 0.1L, 0.0L, 0.5L}, {0.2L, -0.3L, 0.1L, -0.5L}, {-0.3L, 0.2L, -0.2L, 0.25L}, {-0.2L, -0.1L, 0.3L, -0.25L}};
// One percentage per column, so the axis choosers read "Co. 1 (41.5%)" through "Co. 4 (8.25%)".
// Its length has to match the coordinate columns.
const AExt kPercents{41.5L, 30.25L, 20.0L, 8.25L};

// Builds three groups: index 0 holds every point, index 1 holds A1 and A2 (points 0 and 1), and
// index 2 holds B1 and B2 (points 2 and 3). The group tests pick these by index in the GroupCombo.
TFilterArray Groups() {
    TFilterArray groups(3);
    groups[0].Name = "AllData";
    groups[0].Members = kNames;
    groups[1].Name = "AllData/A";
    groups[1].Members = {"A1", "A2"};
    groups[2].Name = "AllData/B";
    groups[2].Members = {"B1", "B2"};
    return groups;
}

// Finds a child by type and object name. It yields null when no such child exists, and most
// callers dereference the result at once.
template <class T>
T* Child(QWidget* parent, const char* name) {
    return parent->findChild<T*>(QString::fromLatin1(name));
}

// Takes the point's screen position from the plot's hit list, which the last draw filled. It
// returns {-1, -1} when the point has no entry in that list.
ScreenPoint ScreenOf(const TTeskPlot& viewer, std::size_t point) {
    for (const HitRec& hit : viewer.Plot()->HitList)
        if (hit.Index == point) return {hit.X, hit.Y};
    return {-1, -1};
}

// Turns a hit-list position into the QPoint that the mouse and pixel helpers take.
QPoint At(ScreenPoint p) { return QPoint(p.X, p.Y); }

}  // namespace

class PCoAViewerTest : public QObject {
    Q_OBJECT

private:
    // Lives as long as the test object, so every slot's files go into one temporary directory that
    // is removed when the object is destroyed.
    QTemporaryDir dir;

    // A viewer on show with the four points loaded.
    void Load(TTeskPlot& viewer, const TFilterArray& groups = Groups()) {
        viewer.show();
        // A failed QVERIFY only returns from this helper, not from the calling test.
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        // Passes 0 trailing rows to leave out and true, so all four rows become points.
        viewer.LoadPCoA(kNames, groups, kCoords, kPercents, 0, true);
        QVERIFY(viewer.Plot() != nullptr);
    }

    // Gives a file name inside the shared temporary directory.
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

private slots:
    // Each slot starts from default settings and no scripted file or colour answers, so an answer
    // set by one test never reaches a dialog in the next.
    void init() {
        RestoreDefaultSettings();
        SetFileDialogAnswer(nullptr);
        SetColourDialogAnswer(nullptr);
    }
    void cleanup() {
        SetFileDialogAnswer(nullptr);
        SetColourDialogAnswer(nullptr);
        // Frees the data set that the example test loads through the main window.
        FreeDataSet();
        RestoreDefaultSettings();
    }

    void pcoaOfTheExampleOpensTheViewer() {
        // Puts the analysis report in the temporary directory, so the run writes nothing beside
        // the sources.
        AnalysisFileName = Path("analysis.txt").toStdString();
        OverwriteMode = 1;
        TMainPrg window;
        QtUiPort port(window);
        InstalledPort installed(port);
        window.show();
        CmdLoadInputFile(TESK_SOURCE_DIR "/examples/fingerprints.txt");
        window.Action(QStringLiteral("StandardSimilarity1"))->trigger();

        std::size_t shown = 0;
        QStringList groupItems;
        QString xAxis;
        int columns = 0;
        std::vector<PlotColour> colours;
        // The viewer opens modally, so it is inspected inside this callback and the results are
        // copied into the locals above. Closing it at the end lets the PCoA trigger return.
        OnNextModal<TTeskPlot>([&](TTeskPlot* viewer) {
            shown = viewer->Points().size();
            auto* groups = Child<QComboBox>(viewer, "GroupCombo");
            for (int i = 0; i < groups->count(); ++i) groupItems << groups->itemText(i);
            xAxis = Child<QComboBox>(viewer, "XAxisCombo")->currentText();
            columns = Child<QComboBox>(viewer, "ZAxisCombo")->count();
            // Screenshots are saved only when the environment variable names a folder. The checks
            // do not depend on them.
            const QString shots = qEnvironmentVariable("TESK_SCREENSHOT_DIR");
            if (!shots.isEmpty()) viewer->grab().save(shots + QStringLiteral("/pcoa_viewer_example.png"));
            // Group colours: North red, South blue.
            groups->setCurrentIndex(1);
            emit groups->activated(1);
            // The scripted answer stands in for the colour dialog, so the next ColourPanel click
            // gives the chosen group this colour.
            SetColourDialogAnswer([](PlotColour) { return std::optional<PlotColour>(0x0000FF); });
            Child<QPushButton>(viewer, "ColourPanel")->click();
            groups->setCurrentIndex(4);
            emit groups->activated(4);
            SetColourDialogAnswer([](PlotColour) { return std::optional<PlotColour>(0xFF0000); });
            Child<QPushButton>(viewer, "ColourPanel")->click();
            for (const t3dsymbol& p : viewer->Points()) colours.push_back(p.Colour);
            if (!shots.isEmpty()) {
                viewer->grab().save(shots + QStringLiteral("/pcoa_viewer_groups.png"));
                // These toggle the negative planes, the XY plane, Y ordination lines and minimum
                // references. They run only for the screenshot.
                for (const char* item : {"ShowNegXY1", "ShowNegXZ1", "ShowNegYZ1", "ShowXY1"})
                    Child<QAction>(viewer->PopupMenu(), item)->trigger();
                Child<QCheckBox>(viewer, "YOrdination")->click();
                Child<QRadioButton>(viewer, "ReferenceMin")->click();
                auto* zoom = Child<QLineEdit>(viewer, "ZoomEdit");
                zoom->setText(QStringLiteral("100"));
                QTest::keyClick(zoom, Qt::Key_Return);
                viewer->grab().save(shots + QStringLiteral("/pcoa_viewer_planes.png"));
            }
            viewer->close();
        });
        window.Action(QStringLiteral("PrincipalCoordinateAnalysis1"))->trigger();
        // The third message line reports both the PCoA and the viewer start on one line.
        QCOMPARE(window.MessageLine(2), QStringLiteral("Performing PCoA...done. Starting PCoA Viewer."));
        QCOMPARE(shown, std::size_t{40});
        QCOMPARE(groupItems, (QStringList{"AllData", "AllData/North", "AllData/North/N1", "AllData/North/N2",
                                          "AllData/South", "AllData/South/S1", "AllData/South/S2"}));
        QVERIFY(xAxis.startsWith(QStringLiteral("Co. 1 (")) && xAxis.endsWith(QStringLiteral("%)")));
        // The Z chooser lists one column for each eigenvalue percentage of the current analysis.
        QCOMPARE(columns, static_cast<int>(DataSet->GetCurrLayer().Analysis->EigenPercents.size()));
        QCOMPARE(colours.size(), std::size_t{40});
        for (std::size_t i = 0; i < 40; ++i) QCOMPARE(colours[i], PlotColour(i < 20 ? 0x0000FF : 0xFF0000));
    }

    void theViewMenuOpensItEmpty() {
        TMainPrg window;
        QtUiPort port(window);
        InstalledPort installed(port);
        // Points are loaded into the main window's viewer first, so the checks below show that
        // opening it from the View menu clears them.
        window.PCoAViewer().LoadPCoA(kNames, Groups(), kCoords, kPercents, 0, true);
        bool empty = false;
        bool choosers = true;
        OnNextModal<TTeskPlot>([&](TTeskPlot* viewer) {
            // Empty means no points, no plot and no coordinate columns. With no columns the axis
            // choosers are disabled.
            empty = viewer->Points().empty() && viewer->Plot() == nullptr && viewer->Coordinates().empty();
            choosers = Child<QComboBox>(viewer, "XAxisCombo")->isEnabled();
            viewer->close();
        });
        window.Action(QStringLiteral("PCoA3DViewer1"))->trigger();
        QVERIFY(empty);
        QVERIFY(!choosers);
        QString last;
        // The most recent message is the last non-empty line of the message area.
        for (std::size_t i = 0; i < MessageArea::kLineCount; ++i)
            if (!window.MessageLine(i).isEmpty()) last = window.MessageLine(i);
        QCOMPARE(last, QStringLiteral("Starting 3D coordinate viewer"));
    }

    void loadingGuardsItsInput() {
        // The recording port collects error boxes instead of showing them, so each guard's message
        // can be compared in order.
        RecordingPort port;
        TTeskPlot viewer;
        viewer.LoadPCoA({}, {}, kCoords, kPercents, 0, true);
        viewer.LoadPCoA(kNames, {}, kCoords, kPercents, 4, false);  // only trailing rows
        viewer.LoadPCoA(kNames, {}, AAExt(kCoords.begin(), kCoords.begin() + 2), kPercents, 0, true);
        viewer.LoadPCoA(kNames, {}, AAExt(4, AExt{1.0L, 2.0L}), kPercents, 0, true);
        QCOMPARE(port.boxes, (std::vector<std::string>{"Error: PCoA View Error: no OTU names",
                                                       "Error: PCoA View Error: no OTU names",
                                                       "Error: PCoA View Error: more OTU names than coordinate rows",
                                                       "Error: PCoA View Error: less than 3 dimensions"}));
        // None of the four failed loads leaves any points behind.
        QVERIFY(viewer.Points().empty());
        // Centroid rows at the end are left out unless asked for.
        viewer.LoadPCoA(kNames, {}, kCoords, kPercents, 1, false);
        QCOMPARE(viewer.Points().size(), std::size_t{3});
        viewer.LoadPCoA(kNames, {}, kCoords, kPercents, 1, true);
        QCOMPARE(viewer.Points().size(), std::size_t{4});
        // B2 takes column 0 as X (-0.2) and column 2 as Z (0.3). It gets the default circle, size
        // 3, and a shown label.
        const t3dsymbol& p = viewer.Points()[3];
        QCOMPARE(p.Label, std::string("B2"));
        QCOMPARE(p.X, -0.2f);
        QCOMPARE(p.Z, 0.3f);
        QCOMPARE(p.Shape, std::uint16_t{kShapeCircle});
        QCOMPARE(p.Size, std::uint16_t{3});
        QCOMPARE(p.ShowLabel, true);
        // The Y chooser starts on column 1, and every column is listed with its percentage, down
        // to item 3.
        QCOMPARE(Child<QComboBox>(&viewer, "YAxisCombo")->currentText(), QStringLiteral("Co. 2 (30.25%)"));
        QCOMPARE(Child<QComboBox>(&viewer, "YAxisCombo")->itemText(3), QStringLiteral("Co. 4 (8.25%)"));
        // A label keeps its first 255 characters, never half of one.
        AString names = kNames;
        // 254 x's plus two é's is 256 characters in 258 bytes. Cutting to 255 characters keeps one
        // whole é, giving 256 bytes, so the limit counts characters, not bytes.
        names[0] = std::string(254, 'x') + "\xc3\xa9\xc3\xa9";
        names[1].clear();
        // 300 ü's are 600 bytes. The kept label is the first 255 characters, which is 510 bytes.
        for (int i = 0; i < 300; ++i) names[1] += "\xc3\xbc";
        viewer.LoadPCoA(names, {}, kCoords, kPercents, 0, true);
        QCOMPARE(viewer.Points()[0].Label, std::string(254, 'x') + "\xc3\xa9");
        QCOMPARE(viewer.Points()[1].Label, names[1].substr(0, 2 * 255));
    }

    void buttonsEditsMouseAndWheelChangeTheView() {
        RecordingPort port;
        TTeskPlot viewer;
        Load(viewer);
        tplot3d& plot = *viewer.Plot();
        auto* rotX = Child<QLineEdit>(&viewer, "RotXEdit");
        // Rotation edits show degrees with three decimals, starting at 30. The zoom starts at 50.
        QCOMPARE(rotX->text(), QStringLiteral("30.000"));
        QCOMPARE(Child<QLineEdit>(&viewer, "ZoomEdit")->text(), QStringLiteral("50.000"));

        // The picture is copied, so the comparison after the click is against the old pixels.
        const QImage before = viewer.Picture().copy();
        Child<QPushButton>(&viewer, "RotYUp")->click();
        QVERIFY(viewer.Picture() != before);
        // RotYUp adds 0.025 radians. 30° is 0.5236 rad, plus 0.025 gives 0.5486 rad, which the
        // edit shows as 31.432.
        QCOMPARE(Child<QLineEdit>(&viewer, "RotYEdit")->text(),
                 QString::number((30.0 * 3.14159265358979 / 180 + 0.025) * 180 / 3.14159265358979, 'f', 3));
        // Each zoom step multiplies by 1.1, so 50 becomes 55. The wheel check below uses the same
        // factor.
        Child<QPushButton>(&viewer, "ZoomUp")->click();
        QCOMPARE(plot.Zoom, 55.0f);

        // 1e12 degrees is accepted and wrapped into one turn, so the rotation stays within ±2π
        // radians.
        rotX->setText(QStringLiteral("1e12"));
        QTest::keyClick(rotX, Qt::Key_Return);  // wraps at once
        QVERIFY(std::fabs(plot.RotX) <= 6.2831855f);
        // Text, nan and 1e400 (beyond double range) are refused. With the 1e39 zoom below (beyond
        // float range), that makes four identical error boxes, and the zoom stays at 55.
        for (const char* bad : {"abc", "nan", "1e400"}) {
            rotX->setText(QString::fromLatin1(bad));
            QTest::keyClick(rotX, Qt::Key_Return);
        }
        auto* zoom = Child<QLineEdit>(&viewer, "ZoomEdit");
        zoom->setText(QStringLiteral("1e39"));
        QTest::keyClick(zoom, Qt::Key_Return);
        QCOMPARE(port.boxes, std::vector<std::string>(4, "Error: Entered value is not a number!"));
        QCOMPARE(plot.Zoom, 55.0f);
        // Surrounding blanks are accepted.
        zoom->setText(QStringLiteral(" 20 "));
        QTest::keyClick(zoom, Qt::Key_Return);
        QCOMPARE(plot.Zoom, 20.0f);

        // A left drag rotates by half a degree per pixel.
        plot.SetRotation(0, 0, 0);
        // Drags are sent as a press and a release on the plot image widget, with no moves in
        // between.
        TPlotImage* image = Child<TPlotImage>(&viewer, "Image1");
        QTest::mousePress(image, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
        QTest::mouseRelease(image, Qt::LeftButton, Qt::NoModifier, QPoint(110, 96));
        // The drag is dx = 10 and dy = -4. RotX changes by -0.5° per pixel of dx, giving -5°. RotY
        // changes by -0.5° per pixel of dy, giving +2°.
        QVERIFY(std::fabs(plot.RotX - (-5.0f * 3.14159265f / 180)) < 1e-6f);
        QVERIFY(std::fabs(plot.RotY - (2.0f * 3.14159265f / 180)) < 1e-6f);
        QCOMPARE(rotX->text(), QStringLiteral("-5.000"));
        // With Shift it zooms: a fifth per pixel, never down to nothing or mirrored.
        QTest::mousePress(image, Qt::LeftButton, Qt::ShiftModifier, QPoint(100, 100));
        QTest::mouseRelease(image, Qt::LeftButton, Qt::ShiftModifier, QPoint(105, 100));
        QVERIFY(std::fabs(plot.Zoom - 20.0f * std::pow(0.8f, 5.0f)) < 1e-4f);
        QTest::mousePress(image, Qt::LeftButton, Qt::ShiftModifier, QPoint(100, 100));
        QTest::mouseRelease(image, Qt::LeftButton, Qt::ShiftModifier, QPoint(99, 100));
        QVERIFY(std::fabs(plot.Zoom - 20.0f * std::pow(0.8f, 5.0f) * 1.2f) < 1e-4f);
        // 900 pixels right would be 0.8⁹⁰⁰ and would underflow toward zero. The zoom still has to
        // stay above zero.
        QTest::mousePress(image, Qt::LeftButton, Qt::ShiftModifier, QPoint(0, 100));
        QTest::mouseRelease(image, Qt::LeftButton, Qt::ShiftModifier, QPoint(900, 100));
        QVERIFY(plot.Zoom > 0.0f);
        // The wheel zooms like the buttons.
        plot.SetZoom(10);
        // 240 is two wheel notches of 120, so the zoom goes 10 × 1.1 × 1.1 = 12.1.
        QWheelEvent up(QPointF(50, 50), image->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 240), Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(image, &up);
        QVERIFY(std::fabs(plot.Zoom - 12.1f) < 1e-4f);
    }

    void symbolSizeLabelsAndOrdinationLines() {
        TTeskPlot viewer;
        Load(viewer);
        tplot3d& plot = *viewer.Plot();
        // SizeUp changes every point's size from 3 to 4, and the hit radius used for clicks
        // follows.
        Child<QPushButton>(&viewer, "SizeUp")->click();
        QCOMPARE(viewer.Points()[0].Size, std::uint16_t{4});
        QCOMPARE(plot.HitRadius, std::uint16_t{4});
        // Six steps down from 4 would go below zero. The size stops at 0.
        for (int i = 0; i < 6; ++i) Child<QPushButton>(&viewer, "SizeDown")->click();
        QCOMPARE(viewer.PlotSymbolSize, std::uint8_t{0});

        // Unchecking the box hides every label, whatever each point had.
        Child<QCheckBox>(&viewer, "ShowLabels")->click();
        for (const t3dsymbol& p : viewer.Points()) QCOMPARE(p.ShowLabel, false);

        Child<QCheckBox>(&viewer, "YOrdination")->click();
        QCOMPARE(viewer.PlotYLines, true);
        QCOMPARE(plot.ShowYLines, true);
        // The line vertices start after the four points and 27 further vertices. The line's end,
        // VY at this index, is the box's high Y bound: the largest Y (0.2) plus a tenth of it,
        // 0.22.
        QCOMPARE(plot.YLineStart, std::size_t{4 + 27});
        Child<QRadioButton>(&viewer, "ReferenceMax")->click();
        QCOMPARE(viewer.PlotLineReference, std::uint8_t{kRefHigh});
        // Choosing maximum references is stored in each point's packed refs, decoded here for
        // point 2.
        QCOMPARE(DecodeRefs(viewer.Points()[2].Refs).Y, std::uint8_t{kRefHigh});
        // The line ends on the box's high Y bound: the largest Y plus a tenth of it.
        QCOMPARE(plot.VY[plot.YLineStart], 0.2f + 0.1f * 0.2f);
    }

    void columnsChooseTheAxes() {
        TTeskPlot viewer;
        Load(viewer);
        auto* z = Child<QComboBox>(&viewer, "ZAxisCombo");
        z->setCurrentIndex(3);
        // Choosing index 3 puts column 3 on Z: A1 gets 0.5 and B2 gets -0.25. X stays column 0, so
        // B2 keeps -0.2.
        emit z->activated(3);
        QCOMPARE(viewer.ViewColumns()[2], std::size_t{3});
        QCOMPARE(viewer.Points()[0].Z, 0.5f);
        QCOMPARE(viewer.Points()[3].Z, -0.25f);
        QCOMPARE(viewer.Points()[3].X, -0.2f);
    }

    void coloursAndShapesByGroup() {
        TTeskPlot viewer;
        Load(viewer);
        auto* groups = Child<QComboBox>(&viewer, "GroupCombo");
        // With no group picked, the first one (all points) is the one coloured.
        QCOMPARE(groups->currentIndex(), 0);
        // The answer is green only when the dialog starts from black, so this also checks that the
        // dialog opens with the group's current colour.
        SetColourDialogAnswer([](PlotColour initial) {
            return initial == kPlotBlack ? std::optional<PlotColour>(0x00FF00) : std::nullopt;
        });
        Child<QPushButton>(&viewer, "ColourPanel")->click();
        for (const t3dsymbol& p : viewer.Points()) QCOMPARE(p.Colour, PlotColour(0x00FF00));

        // Group 2 is AllData/B, which holds points 2 and 3. Its colour and shape reach only those
        // points, and point 0 keeps green.
        groups->setCurrentIndex(2);
        emit groups->activated(2);
        SetColourDialogAnswer([](PlotColour) { return std::optional<PlotColour>(0x0000FF); });
        Child<QPushButton>(&viewer, "ColourPanel")->click();
        auto* shapes = Child<QComboBox>(&viewer, "ShapeCombo");
        // Shape index 4 is the upward triangle. activated is emitted because setCurrentIndex alone
        // does not emit it.
        shapes->setCurrentIndex(4);
        emit shapes->activated(4);  // "Triangle up"
        QCOMPARE(viewer.GroupAppearance()[2].Colour, PlotColour(0x0000FF));
        QCOMPARE(viewer.GroupAppearance()[2].Shape, std::uint8_t{kShapeTriangleUp});
        QCOMPARE(viewer.Points()[0].Colour, PlotColour(0x00FF00));
        QCOMPARE(viewer.Points()[2].Colour, PlotColour(0x0000FF));
        QCOMPARE(viewer.Points()[3].Shape, std::uint16_t{kShapeTriangleUp});
        QCOMPARE(viewer.Points()[1].Shape, std::uint16_t{kShapeCircle});
        // The symbol's centre shows its colour.
        const QPoint b1 = At(ScreenOf(viewer, 2));
        // The pixel at B1's centre is QColor(255, 0, 0) for a PlotColour of 0x0000FF, so the low
        // byte of PlotColour holds the red channel.
        QCOMPARE(viewer.Picture().pixelColor(b1), QColor(255, 0, 0));
        // Choosing a group shows its colour and shape; a cancelled dialog changes nothing.
        groups->setCurrentIndex(0);
        emit groups->activated(0);
        // Going back to group 0 shows its circle. A cancelled colour dialog, answered with
        // nullopt, leaves point 2's colour as it was.
        QCOMPARE(shapes->currentText(), QStringLiteral("Circle"));
        SetColourDialogAnswer([](PlotColour) { return std::nullopt; });
        Child<QPushButton>(&viewer, "ColourPanel")->click();
        QCOMPARE(viewer.Points()[2].Colour, PlotColour(0x0000FF));

        // Without groups every point takes the colour.
        TTeskPlot ungrouped;
        // With no groups, the only selection is every point.
        Load(ungrouped, {});
        SetColourDialogAnswer([](PlotColour) { return std::optional<PlotColour>(0x123456); });
        Child<QPushButton>(&ungrouped, "ColourPanel")->click();
        for (const t3dsymbol& p : ungrouped.Points()) QCOMPARE(p.Colour, PlotColour(0x123456));
    }

    void aRightClickNamesThePointAndItsMenuActsOnIt() {
        TTeskPlot viewer;
        Load(viewer);
        TPlotImage* image = Child<TPlotImage>(&viewer, "Image1");
        QMenu* popup = viewer.PopupMenu();
        const QPoint a2 = At(ScreenOf(viewer, 1));
        // A right press on A2's symbol selects point 1 and opens the popup. The wait is needed
        // because the popup appears asynchronously.
        QTest::mousePress(image, Qt::RightButton, Qt::NoModifier, a2);
        QTRY_VERIFY(popup->isVisible());
        QAction* edit = Child<QAction>(popup, "EditLabel1");
        QCOMPARE(edit->text(), QStringLiteral("&Edit label \"A2\""));
        QVERIFY(edit->isEnabled());
        QVERIFY(Child<QAction>(popup, "ShowLabel1")->isChecked());
        QCOMPARE(viewer.SelectedPoint(), std::size_t{1});
        // The popup is closed, but its actions still act on the selected point when triggered
        // directly below.
        popup->close();

        // Symbol3 is the diamond entry.
        Child<QAction>(popup, "Symbol3")->trigger();  // Diamond
        QCOMPARE(viewer.Points()[1].Shape, std::uint16_t{kShapeDiamond});
        Child<QAction>(popup, "ShowLabel1")->trigger();
        QCOMPARE(viewer.Points()[1].ShowLabel, false);
        SetColourDialogAnswer([](PlotColour) { return std::optional<PlotColour>(0xABCDEF); });
        Child<QAction>(popup, "ChangeColour1")->trigger();
        QCOMPARE(viewer.Points()[1].Colour, PlotColour(0xABCDEF));
        // The label editor is a TQBox. Its text is set and OK is clicked while it runs modally.
        OnNextModal<TQBox>([](TQBox* box) {
            box->Edit1->setText(QStringLiteral("renamed"));
            ClickButton(box, "OKBtn");
        });
        edit->trigger();
        QCOMPARE(viewer.Points()[1].Label, std::string("renamed"));
        OnNextModal<TQBox>([](TQBox* box) {
            // 300 ü's are cut to 255 characters, as when loading.
            box->Edit1->setText(QString(300, QChar(0x00FC)));
            ClickButton(box, "OKBtn");
        });
        edit->trigger();
        std::string cut;
        for (int i = 0; i < 255; ++i) cut += "\xc3\xbc";
        QCOMPARE(viewer.Points()[1].Label, cut);
        OnNextModal<TQBox>([](TQBox* box) {
            box->Edit1->setText(QStringLiteral("9"));
            ClickButton(box, "OKBtn");
        });
        // A size typed in the box also sets the hit radius.
        Child<QAction>(popup, "ChangeSize1")->trigger();
        QCOMPARE(viewer.Points()[1].Size, std::uint16_t{9});
        QCOMPARE(viewer.Plot()->HitRadius, std::uint16_t{9});

        // Planes, axes and the origin.
        Child<QAction>(popup, "ShowXY1")->trigger();
        // Both planes start hidden and the negative axes start shown, so each trigger flips one of
        // them.
        Child<QAction>(popup, "ShowNegYZ1")->trigger();
        Child<QAction>(popup, "NegativeAxes1")->trigger();
        QCOMPARE(viewer.Plot()->ShowXY, true);
        QCOMPARE(viewer.Plot()->ShowNegYZ, true);
        QCOMPARE(viewer.Plot()->ShowNegativeAxes, false);
        QTest::mousePress(image, Qt::RightButton, Qt::NoModifier, QPoint(3, 4));
        QTRY_VERIFY(popup->isVisible());
        QCOMPARE(edit->text(), QStringLiteral("&Edit label"));
        QVERIFY(!edit->isEnabled());
        popup->close();
        Child<QAction>(popup, "MoveOriginHere1")->trigger();
        QCOMPARE(viewer.Plot()->OriginX, 3);
        QCOMPARE(viewer.Plot()->OriginY, 4);
        // A new set-up shows the planes and axes as they start again.
        viewer.Redraw();
        // After Redraw, the menu checks show the planes and axes back in their starting state.
        QVERIFY(!Child<QAction>(popup, "ShowXY1")->isChecked());
        QVERIFY(Child<QAction>(popup, "NegativeAxes1")->isChecked());
    }

    void exportThenImportGivesTheSamePoints() {
        RecordingPort port;
        TTeskPlot viewer;
        viewer.show();
        // Button12Click exports. With nothing loaded, it reports an error box and writes no file.
        viewer.Button12Click();
        QCOMPARE(port.boxes, std::vector<std::string>{"Error: Nothing to export"});
        Load(viewer);
        // An unusual shape, a non-default colour and a label with a blank are set so the round
        // trip has something to carry back.
        viewer.Points()[0].Shape = 261;
        viewer.Points()[1].Colour = 0x00FFFF;
        viewer.Points()[2].Label = "with blank";
        const a3dsymbol exported = viewer.Points();
        const std::string file = Path("coords.txt").toStdString();
        // The same name answers both the export's save and the import's open, so the file is read
        // back as written.
        SetFileDialogAnswer([&](const std::string&, const std::string&) { return file; });
        viewer.Button12Click();
        viewer.ImportCoordinates();
        // Still only the first error box, so export and import raised none.
        QCOMPARE(port.boxes.size(), std::size_t{1});
        const a3dsymbol& back = viewer.Points();
        QCOMPARE(back.size(), exported.size());
        for (std::size_t i = 0; i < back.size(); ++i) {
            QVERIFY(std::fabs(back[i].X - exported[i].X) < 1e-5f);
            QVERIFY(std::fabs(back[i].Z - exported[i].Z) < 1e-5f);
            QCOMPARE(back[i].Shape, exported[i].Shape);
            QCOMPARE(back[i].Colour, exported[i].Colour);
        }
        // The blank comes back as an underscore. Sizes come back as 2, not the loaded 3.
        QCOMPARE(back[2].Label, std::string("with_blank"));
        QCOMPARE(back[0].Size, std::uint16_t{2});
        // The PCoA's columns no longer belong to the points.
        QVERIFY(viewer.Coordinates().empty());
        // Imported points have no PCoA columns, so the axis chooser is disabled and SetViewColumns
        // leaves X unchanged.
        auto* x = Child<QComboBox>(&viewer, "XAxisCombo");
        QVERIFY(!x->isEnabled());
        viewer.SetViewColumns();
        QVERIFY(std::fabs(back[0].X - 0.3f) < 1e-5f);

        // An unreadable file changes nothing; bad lines are reported.
        SetFileDialogAnswer([&](const std::string&, const std::string&) { return Path("missing.txt").toStdString(); });
        // A file that cannot be read leaves all four points in place.
        viewer.ImportCoordinates();
        QCOMPARE(viewer.Points().size(), std::size_t{4});
        QFile bad(Path("bad.txt"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        // The first line has too few values and the second has a non-number. Each gives its own
        // error box, worded as checked below.
        bad.write("1 2\r\n1 x 3\r\n4 5 6 C 7 BLUE\r\n");
        bad.close();
        SetFileDialogAnswer([&](const std::string&, const std::string&) { return Path("bad.txt").toStdString(); });
        viewer.ImportCoordinates();
        QCOMPARE(viewer.Points().size(), std::size_t{3});
        QCOMPARE(viewer.Points()[2].Colour, PlotColour(0xFF0000));
        QCOMPARE(port.boxes, (std::vector<std::string>{"Error: Nothing to export", "Error: Line contains < 3 arguments",
                                                       "Error: Not a valid number: 1 x 3"}));
    }

    // The picture is written in the type chosen in the dialog; a name typed without an extension
    // gets that type's, and a name ending in one of the offered extensions is of that type.
    void picturesAreSavedInTheChosenType_data() {
        // metafile picks SVG over bitmap, type is the index chosen in the dialog, typed is the
        // entered name, written is the one file expected, and start is its first bytes.
        QTest::addColumn<bool>("metafile");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QByteArray>("start");
        // File signatures: BMP starts with "BM", PNG with byte 0x89 then "PNG", and SVG with an
        // XML declaration.
        const QByteArray bmp("BM");
        const QByteArray png("\x89PNG");
        const QByteArray svg("<?xml");
        QTest::newRow("Bitmap, plot") << false << 0 << "plot"
                                      << "plot.bmp" << bmp;
        QTest::newRow("Bitmap, plot.bmp") << false << 0 << "plot.bmp"
                                          << "plot.bmp" << bmp;
        QTest::newRow("PNG image, plot") << false << 1 << "plot"
                                         << "plot.png" << png;
        QTest::newRow("PNG image, plot.png") << false << 1 << "plot.png"
                                             << "plot.png" << png;
        // A name ending in an offered extension, in any case, takes that extension's type over the
        // chosen one.
        QTest::newRow("PNG image, plot.BMP") << false << 1 << "plot.BMP"
                                             << "plot.BMP" << bmp;
        QTest::newRow("Bitmap, plot.png") << false << 0 << "plot.png"
                                          << "plot.png" << png;
        // An extension that is not offered is kept as typed, and the chosen type decides the
        // format.
        QTest::newRow("PNG image, run.2024") << false << 1 << "run.2024"
                                             << "run.2024" << png;
        QTest::newRow("SVG, plot") << true << 0 << "plot"
                                   << "plot.svg" << svg;
        QTest::newRow("SVG, plot.svg") << true << 0 << "plot.svg"
                                       << "plot.svg" << svg;
    }

    void picturesAreSavedInTheChosenType() {
        QFETCH(bool, metafile);
        QFETCH(int, type);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QFETCH(QByteArray, start);
        TTeskPlot viewer;
        Load(viewer);
        Child<QRadioButton>(&viewer, metafile ? "MetafileFormat" : "BitmapFormat")->click();
        QTemporaryDir folder;
        // The script answers the save dialog with a full path and a type index, as the user's
        // choice would.
        SetFileDialogScript([&](const FileDialogRequest&) {
            return SaveChoice{folder.filePath(typed).toStdString(), std::size_t(type)};
        });
        viewer.Button9Click();
        // Exactly one file is written, so no second name with an added extension appears.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{written});
        QFile file(folder.filePath(written));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith(start));
        // A bitmap has the viewer's picture size.
        if (!metafile) QCOMPARE(QImage(folder.filePath(written)).size(), viewer.Picture().size());
    }

    // In Qt's own dialog the extension added to a typed name follows the type the user picks.
    void theSaveDialogAddsTheChosenTypesExtension() {
        // The non-native dialog is used so that Qt's own widgets, fileTypeCombo and fileNameEdit,
        // can be found and driven.
        QTemporaryDir folder;
        constexpr const char* kFilter = "Bitmap (*.bmp)|*.bmp|PNG image (*.png)|*.png";
        for (const int type : {0, 1}) {
            QFileDialog dialog(nullptr, QString(), QString(), QtFileFilter(kFilter));
            dialog.setOption(QFileDialog::DontUseNativeDialog, true);
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setFileMode(QFileDialog::AnyFile);
            FollowChosenType(dialog, kFilter);
            dialog.setDirectory(folder.path());
            dialog.show();
            auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            QVERIFY(types != nullptr);
            types->setFocus();
            // Key_Down moves the type chooser as a user would. Setting the index directly would
            // not emit the user-driven signal that the extension follows.
            if (type == 1) QTest::keyClick(types, Qt::Key_Down);  // as the user picks it
            QCOMPARE(types->currentIndex(), type);
            dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("plot"));
            // accept is called by name, so the dialog completes the typed name as it does when the
            // user accepts.
            QVERIFY(QMetaObject::invokeMethod(&dialog, "accept"));
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            const QString expected = folder.filePath(type == 1 ? "plot.png" : "plot.bmp");
            QCOMPARE(dialog.selectedFiles(), QStringList{expected});  // so the overwrite question saw it
            const SaveChoice choice = TypedSaveChoice(dialog, kFilter);
            QCOMPARE(choice.Type, std::size_t(type));
            // The choice's file name uses native separators, so it is compared with the expected
            // path converted the same way.
            QCOMPARE(QString::fromStdString(choice.FileName), QDir::toNativeSeparators(expected));
        }
    }

    void picturesGoToFilesAndTheClipboard() {
        TTeskPlot viewer;
        Load(viewer);
        const QSize size = viewer.Picture().size();
        // Both types are written at the picture's size. Point 0's centre is black, the default
        // colour, in each.
        for (const char* name : {"plot.png", "plot.bmp"}) {
            SetFileDialogAnswer([&](const std::string&, const std::string&) { return Path(name).toStdString(); });
            viewer.Button9Click();
            const QImage saved(Path(name));
            QCOMPARE(saved.size(), size);
            QCOMPARE(saved.pixelColor(At(ScreenOf(viewer, 0))), QColor(Qt::black));
        }
        Child<QRadioButton>(&viewer, "MetafileFormat")->click();
        SetFileDialogAnswer([&](const std::string&, const std::string&) { return Path("plot.svg").toStdString(); });
        viewer.Button9Click();
        // The SVG's view box matches the picture, and its text holds the label A1.
        QSvgRenderer svg(Path("plot.svg"));
        QVERIFY(svg.isValid());
        QCOMPARE(svg.viewBox(), QRect(QPoint(0, 0), size));
        QFile svgFile(Path("plot.svg"));
        QVERIFY(svgFile.open(QIODevice::ReadOnly));
        QVERIFY(svgFile.readAll().contains("A1"));

        // Button10Click copies to the clipboard. Metafile format puts SVG data there, and bitmap
        // format puts an image of the picture's size.
        viewer.Button10Click();
        QVERIFY(QGuiApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("image/svg+xml")));
        Child<QRadioButton>(&viewer, "BitmapFormat")->click();
        viewer.Button10Click();
        const QImage copied = QGuiApplication::clipboard()->image();
        QCOMPARE(copied.size(), size);

        // A file that cannot be written is reported.
        RecordingPort port;
        // A path in a folder that does not exist makes the write fail. The port, created just
        // before, records exactly one error box.
        SetFileDialogAnswer(
            [&](const std::string&, const std::string&) { return Path("no/such/plot.bmp").toStdString(); });
        viewer.Button9Click();
        QCOMPARE(port.boxes.size(), std::size_t{1});
        QVERIFY(port.boxes[0].starts_with("Error: Could not write to file"));
    }
};

QTEST_MAIN(PCoAViewerTest)
#include "pcoa_viewer_test.moc"
