/*
 * A dialog that shows PCoA results as a rotatable 3D scatter plot. TPlotImage only paints the
 * QImage it is pointed at and hands mouse, wheel and resize events to callbacks. TTeskPlot owns
 * that image, the tplot3d in plot_ and the point list in points_, which it shares with the plot
 * through SetSymbols. LoadPCoA or ImportCoordinates fills points_, and Redraw then builds plot_
 * with default view settings. Each handler after that changes plot_ or points_ and calls NewPlot,
 * which draws into image_ through a QtCanvas and asks the widget to repaint. The Plot... settings
 * are written before any check of plot_, so a choice made while no plot exists applies to the next
 * one.
 */
#include "gui/pcoa_viewer.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSvgGenerator>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "foundation/cpu_dispatch.h"
#include "foundation/file_io.h"
#include "foundation/number_text.h"
#include "foundation/strict_number.h"
#include "foundation/strings.h"
#include "gui/colour_dialog.h"
#include "gui/file_dialogs.h"
#include "gui/qt_canvas.h"
#include "gui/qt_text.h"
#include "gui/query_box.h"
#include "plot3d/coordinate_file.h"
#include "shell/commands.h"
#include "shell/global_dataset.h"
#include "shell/reporting.h"

namespace {

// Rotations are held in radians in plot_, and the edits show and take degrees; this constant
// converts between the two.
constexpr Extended kPi = 3.14159265358979324L;
// A press of "<" or ">" changes the angle by 0.025 rad, which is about 1.43 degrees in the edit.
constexpr float kRotationStep = 0.025f;  // radians per button press
// Button and wheel steps multiply the zoom. The two steps are not inverses: one step in and one
// step out gives 1.1 × 0.9 = 0.99 of the zoom you started with.
constexpr float kZoomIn = 1.1f;
constexpr float kZoomOut = 0.9f;
// A left drag of 40 pixels to the right passes -20 as the first rotation argument to
// tplot3d::Rotate.
constexpr float kDragDegreesPerPixel = 0.5f;
// In a shift-drag each pixel multiplies the zoom by 0.8 (right) or 1.2 (left). A 3-pixel drag to
// the right gives 0.8³ = 0.512.
constexpr float kDragZoomPerPixel = 0.2f;
constexpr PlotColour kInternalPlaneColour = 0xA0A0A0;
constexpr PlotColour kExternalPlaneColour = 0xD0D0D0;
constexpr const char* kCaption = "TESK Plot";
// Filters are "description|pattern" pairs for the dialogs in file_dialogs.
constexpr const char* kCoordinateFilter = "Text files (*.txt)|*.txt";
constexpr const char* kBitmapFilter = "Bitmap (*.bmp)|*.bmp|PNG image (*.png)|*.png";
// Indexed by the type the save dialog returns, so the order must match kBitmapFilter: BMP first,
// then PNG. A type outside the array makes .at() throw.
constexpr std::array<const char*, 2> kBitmapFormats = {"BMP", "PNG"};  // by the filter's types
constexpr const char* kVectorFilter = "Scalable Vector Graphics (*.svg)|*.svg";
constexpr const char* kNotANumber = "Entered value is not a number!";

// The shapes offered by the shape combo and the popup menu, by their codes.
constexpr std::array<std::uint16_t, 14> kPopupShapes = {
    kShapeCircle,       kShapeSquare,      kShapeTriangleUp,  kShapeTriangleDown, kShapeTriangleRight,
    kShapeTriangleLeft, kShapeDiamond,     kShapePoint,       kShapeCrossUp,      kShapeCrossSide,
    kShapeEllipseUp,    kShapeEllipseSide, kShapeRectangleUp, kShapeRectangleSide};

// A zoom the projection can use: finite and not so small that it loses its precision.
bool UsableZoom(float zoom) { return std::isfinite(zoom) && std::fpclassify(zoom) == FP_NORMAL; }

// Text of one column-combo item: the 1-based column number and the percentage passed in for it.
QString PercentItem(std::size_t axis, Extended percent) {
    return ToQt("Co. " + UIntToStr(axis) + " (" + ExtToStrF(percent, 1, 2) + "%)");
}

// Writes a file the save dialog chose (it has asked about an existing one), reporting a failure
// as the commands do; writer returns 0 or the system's error code.
void RewriteFile(const std::string& name, const std::function<int()>& writer) {
    // The writer lambda ignores the append flag it is given, so the writer alone decides how the
    // file is written. CommandRun does the failure reporting.
    CommandRun run;
    run.Write(name, [&](bool /*append*/) { return writer(); }, CommandRun::Output::Append);
}

// A menu caption shows '&' itself only when doubled.
QString MenuText(const std::string& text) { return ToQt(text).replace(QLatin1Char('&'), QStringLiteral("&&")); }

}  // namespace

// ---- The picture ----

TPlotImage::TPlotImage(QWidget* parent) : QWidget(parent) {
    // Object names here and below let code and tests find widgets by name.
    setObjectName(QStringLiteral("Image1"));
    setMinimumSize(200, 150);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Tells Qt that paintEvent covers the whole widget, so Qt does not erase the background first.
    // image_ is kept at the widget's size by ResizeImage, which makes this hold.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPlotImage::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    // Nothing is drawn while no picture is attached or the image is null.
    if (Picture != nullptr && !Picture->isNull()) painter.drawImage(0, 0, *Picture);
}

// Each event is only passed on through its callback. With an empty callback the event is ignored;
// TTeskPlot sets all four in its constructor.
void TPlotImage::mousePressEvent(QMouseEvent* event) {
    if (OnPress) OnPress(event);
}

void TPlotImage::mouseReleaseEvent(QMouseEvent* event) {
    if (OnRelease) OnRelease(event);
}

void TPlotImage::wheelEvent(QWheelEvent* event) {
    if (OnWheel) OnWheel(event);
}

void TPlotImage::resizeEvent(QResizeEvent* /*event*/) {
    // The new size goes to TTeskPlot::ResizeImage, which replaces image_ with one of the same
    // size.
    if (OnResize) OnResize(size());
}

// ---- The window ----

TTeskPlot::TTeskPlot(QWidget* parent) : QDialog(parent), points_(std::make_shared<a3dsymbol>()) {
    setObjectName(QStringLiteral("TeskPlot"));
    setWindowTitle(QString::fromLatin1(kCaption));
    setSizeGripEnabled(true);
    // BuildControls must come first: the lines below and InitPaint use image1_, groupCombo_ and
    // colourPanel_, which it creates.
    BuildControls();
    BuildPopupMenu();
    // The widget keeps a pointer to image_, a member of this dialog. Replacing image_ in
    // ResizeImage needs no new pointer, because the member's address stays the same.
    image1_->Picture = &image_;
    image1_->OnPress = [this](QMouseEvent* e) { ImagePressed(e); };
    image1_->OnRelease = [this](QMouseEvent* e) { ImageReleased(e); };
    image1_->OnWheel = [this](QWheelEvent* e) { ImageWheel(e); };
    image1_->OnResize = [this](QSize s) { ResizeImage(s); };
    resize(1040, 760);
    // Called directly so image_ exists and is blank before the first resize event is delivered.
    ResizeImage(image1_->size());
    // groups_ is still empty here, so this only empties the group combo and shows the panel as
    // black.
    InitPaint();
}

TTeskPlot::~TTeskPlot() = default;

void TTeskPlot::BuildControls() {
    image1_ = new TPlotImage(this);

    // Rotation and zoom: "<", an edit and ">" per row.
    auto* view = new QGroupBox(this);
    auto* viewGrid = new QGridLayout(view);
    const char* axisNames[] = {"X", "Y", "Z"};
    // Adds one row: a label, "<" (name+"Down"), an edit (name+"Edit") and ">" (name+"Up"). For
    // example, the X row gets RotXDown, RotXEdit and RotXUp.
    const auto stepRow = [&](int row, const QString& label, const QString& name, QLineEdit*& edit,
                             std::function<void()> down, std::function<void()> up) {
        auto* minus = new QPushButton(QStringLiteral("<"), view);
        auto* plus = new QPushButton(QStringLiteral(">"), view);
        minus->setObjectName(name + QStringLiteral("Down"));
        plus->setObjectName(name + QStringLiteral("Up"));
        for (QPushButton* b : {minus, plus}) {
            b->setFixedWidth(28);
            // A QDialog button with autoDefault set becomes the default button when it has focus,
            // and Return in an edit would then click it. With autoDefault off, Return reaches only
            // the edit's returnPressed.
            b->setAutoDefault(false);
        }
        edit = new QLineEdit(view);
        edit->setObjectName(name + QStringLiteral("Edit"));
        edit->setFixedWidth(80);
        edit->setAlignment(Qt::AlignRight);
        connect(minus, &QPushButton::clicked, this, std::move(down));
        connect(plus, &QPushButton::clicked, this, std::move(up));
        viewGrid->addWidget(new QLabel(label, view), row, 0);
        viewGrid->addWidget(minus, row, 1);
        viewGrid->addWidget(edit, row, 2);
        viewGrid->addWidget(plus, row, 3);
    };
    // Rows 0 to 2 are the X, Y and Z rotations, and row 3 is the zoom.
    for (int axis = 0; axis < 3; ++axis) {
        const QString name = QStringLiteral("Rot") + QLatin1String(axisNames[axis]);
        stepRow(
            axis, QLatin1String(axisNames[axis]) + QStringLiteral(" rotation"), name,
            rotationEdits_[static_cast<std::size_t>(axis)], [this, axis] { RotateBy(axis, -kRotationStep); },
            [this, axis] { RotateBy(axis, kRotationStep); });
        // Return in a rotation edit applies the typed value in degrees to that axis.
        connect(rotationEdits_[static_cast<std::size_t>(axis)], &QLineEdit::returnPressed, this,
                [this, axis] { RotationEntered(axis); });
    }
    stepRow(
        3, QStringLiteral("Zoom"), QStringLiteral("Zoom"), zoomEdit_, [this] { ZoomBy(kZoomOut); },
        [this] { ZoomBy(kZoomIn); });
    connect(zoomEdit_, &QLineEdit::returnPressed, this, &TTeskPlot::ZoomEntered);

    // Which coordinate column each axis shows, and the symbol size.
    auto* axes = new QGroupBox(this);
    auto* axesGrid = new QGridLayout(axes);
    for (int axis = 0; axis < 3; ++axis) {
        auto* combo = new QComboBox(axes);
        combo->setObjectName(QLatin1String(axisNames[axis]) + QStringLiteral("AxisCombo"));
        combo->setMinimumContentsLength(11);
        // The column combos stay disabled until LoadPCoA fills them with the PCoA's columns.
        combo->setEnabled(false);
        // activated fires only on a choice made by the user. The setCurrentIndex calls in LoadPCoA
        // therefore do not reach ColumnChosen.
        connect(combo, &QComboBox::activated, this, [this, axis](int index) { ColumnChosen(axis, index); });
        columnCombos_[static_cast<std::size_t>(axis)] = combo;
        axesGrid->addWidget(new QLabel(QLatin1String(axisNames[axis]) + QStringLiteral(" axis"), axes), axis, 0);
        axesGrid->addWidget(combo, axis, 1, 1, 2);
    }
    auto* sizeDown = new QPushButton(QStringLiteral("-"), axes);
    auto* sizeUp = new QPushButton(QStringLiteral("+"), axes);
    sizeDown->setObjectName(QStringLiteral("SizeDown"));
    sizeUp->setObjectName(QStringLiteral("SizeUp"));
    for (QPushButton* b : {sizeDown, sizeUp}) b->setAutoDefault(false);
    connect(sizeDown, &QPushButton::clicked, this, [this] { SymbolSizeBy(-1); });
    connect(sizeUp, &QPushButton::clicked, this, [this] { SymbolSizeBy(1); });
    axesGrid->addWidget(new QLabel(QStringLiteral("Symbol size"), axes), 3, 0);
    axesGrid->addWidget(sizeDown, 3, 1);
    axesGrid->addWidget(sizeUp, 3, 2);

    // Ordination lines and labels.
    auto* lines = new QGroupBox(this);
    auto* linesLayout = new QGridLayout(lines);
    for (int axis = 0; axis < 3; ++axis) {
        auto* check = new QCheckBox(QLatin1String(axisNames[axis]) + QStringLiteral(" ordination"), lines);
        check->setObjectName(QLatin1String(axisNames[axis]) + QStringLiteral("Ordination"));
        connect(check, &QCheckBox::clicked, this, [this, axis](bool checked) { OrdinationClicked(axis, checked); });
        ordinationChecks_[static_cast<std::size_t>(axis)] = check;
        linesLayout->addWidget(check, axis, 0);
    }
    showLabels_ = new QCheckBox(QStringLiteral("Show labels"), lines);
    showLabels_->setObjectName(QStringLiteral("ShowLabels"));
    // Starts checked. Unchecking calls plot_->ShowLabels(false) and redraws; nothing happens while
    // there is no plot.
    showLabels_->setChecked(true);
    connect(showLabels_, &QCheckBox::clicked, this, [this](bool checked) {
        if (!plot_) return;
        plot_->ShowLabels(checked);
        NewPlot();
    });
    linesLayout->addWidget(showLabels_, 3, 0);
    auto* reference = new QGroupBox(QStringLiteral("... to ..."), lines);
    reference->setObjectName(QStringLiteral("LineReference"));
    auto* referenceLayout = new QVBoxLayout(reference);
    // Button ids 0, 1 and 2 stand for Zero, Min and Max. ReferenceClicked turns them into 1, 2 and
    // 3.
    referenceGroup_ = new QButtonGroup(this);
    const char* referenceNames[] = {"Zero", "Min", "Max"};
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(QLatin1String(referenceNames[i]), reference);
        radio->setObjectName(QStringLiteral("Reference") + QLatin1String(referenceNames[i]));
        radio->setChecked(i == 0);
        referenceGroup_->addButton(radio, i);
        referenceLayout->addWidget(radio);
    }
    connect(referenceGroup_, &QButtonGroup::idClicked, this, &TTeskPlot::ReferenceClicked);
    linesLayout->addWidget(reference, 0, 1, 4, 1);

    // Colour and shape per group.
    auto* appearance = new QGroupBox(QStringLiteral("Group appearance"), this);
    appearance->setObjectName(QStringLiteral("GroupAppearance"));
    auto* appearanceGrid = new QGridLayout(appearance);
    groupCombo_ = new QComboBox(appearance);
    groupCombo_->setObjectName(QStringLiteral("GroupCombo"));
    // The placeholder shows while the data has no groups. In that case colour and shape changes go
    // to every point (ApplyToGroup).
    groupCombo_->setPlaceholderText(QStringLiteral("AllData"));
    groupCombo_->setMinimumContentsLength(14);
    connect(groupCombo_, &QComboBox::activated, this, &TTeskPlot::GroupChosen);
    colourPanel_ = new QPushButton(appearance);
    colourPanel_->setObjectName(QStringLiteral("ColourPanel"));
    colourPanel_->setFixedSize(48, 22);
    colourPanel_->setAutoDefault(false);
    connect(colourPanel_, &QPushButton::clicked, this, &TTeskPlot::ColourPanelClick);
    shapeCombo_ = new QComboBox(appearance);
    shapeCombo_->setObjectName(QStringLiteral("ShapeCombo"));
    shapeCombo_->setPlaceholderText(QStringLiteral("unknown"));
    // Item i stands for shape code kShapeCircle + i. The index conversions in GroupChosen (code −
    // 1) and ShapeChosen (index + 1) treat kShapeCircle as 1.
    for (std::size_t code = kShapeCircle; code < kShapeCount; ++code)
        shapeCombo_->addItem(QLatin1String(kShapeNames[code]));
    shapeCombo_->setCurrentIndex(0);
    connect(shapeCombo_, &QComboBox::activated, this, &TTeskPlot::ShapeChosen);
    appearanceGrid->addWidget(groupCombo_, 0, 0, 1, 2);
    appearanceGrid->addWidget(new QLabel(QStringLiteral("Colour"), appearance), 1, 0);
    appearanceGrid->addWidget(colourPanel_, 1, 1, Qt::AlignLeft);
    appearanceGrid->addWidget(new QLabel(QStringLiteral("Symbol"), appearance), 2, 0);
    appearanceGrid->addWidget(shapeCombo_, 2, 1);
    // Sets panelColour_ as well, which is the colour the colour dialog starts from.
    ShowPanelColour(kPlotBlack);

    // Coordinates in and out, the picture out.
    auto* files = new QGroupBox(this);
    auto* filesGrid = new QGridLayout(files);
    const auto button = [&](const char* name, const char* caption, void (TTeskPlot::*handler)()) {
        auto* b = new QPushButton(QLatin1String(caption), files);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, handler);
        return b;
    };
    filesGrid->addWidget(button("ImportButton", "Import coordinates", &TTeskPlot::ImportCoordinates), 0, 0);
    filesGrid->addWidget(button("Button12", "Export coordinates", &TTeskPlot::Button12Click), 1, 0);
    filesGrid->addWidget(button("Button9", "Save to file", &TTeskPlot::Button9Click), 2, 0);
    filesGrid->addWidget(button("Button10", "Copy to clipboard", &TTeskPlot::Button10Click), 3, 0);
    auto* format = new QGroupBox(QStringLiteral("Graphic format"), files);
    format->setObjectName(QStringLiteral("GraphicFormat"));
    auto* formatLayout = new QVBoxLayout(format);
    // This choice decides the format for both "Save to file" and "Copy to clipboard".
    bitmapFormat_ = new QRadioButton(QStringLiteral("Bitmap"), format);
    bitmapFormat_->setObjectName(QStringLiteral("BitmapFormat"));
    bitmapFormat_->setChecked(true);
    bitmapFormat_->setToolTip(QStringLiteral("BMP or PNG picture of the window"));
    metafileFormat_ = new QRadioButton(QStringLiteral("Metafile"), format);
    metafileFormat_->setObjectName(QStringLiteral("MetafileFormat"));
    metafileFormat_->setToolTip(QStringLiteral("SVG vector picture"));
    formatLayout->addWidget(bitmapFormat_);
    formatLayout->addWidget(metafileFormat_);
    filesGrid->addWidget(format, 0, 1, 4, 1);

    auto* panel = new QHBoxLayout;
    // One row of equally tall boxes under the picture.
    for (QGroupBox* box : {view, axes, lines, appearance, files}) {
        box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        panel->addWidget(box);
    }
    panel->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    // Stretch factor 1 gives the picture all the extra height. The control row below keeps its
    // preferred height.
    layout->addWidget(image1_, 1);
    layout->addLayout(panel);
}

// The handler ignores the checked argument of triggered. For a checkable item, Qt changes the
// check before triggered is emitted, so a handler can read isChecked() to get the new state.
QAction* TTeskPlot::AddPopupItem(QMenu* menu, const char* name, const char* caption, std::function<void()> action,
                                 bool checkable, bool checked) {
    QAction* item = menu->addAction(QString::fromLatin1(caption));
    item->setObjectName(QString::fromLatin1(name));
    item->setCheckable(checkable);
    item->setChecked(checked);
    connect(item, &QAction::triggered, this, [action = std::move(action)] { action(); });
    return item;
}

void TTeskPlot::BuildPopupMenu() {
    popup_ = new QMenu(this);
    popup_->setObjectName(QStringLiteral("PopupMenu1"));
    // pointItems_[0..4] are the items that need a point under the cursor. ImagePressed enables or
    // disables all five on each right click.
    pointItems_[0] = AddPopupItem(popup_, "EditLabel1", "&Edit label", [this] { EditLabel(); });
    pointItems_[1] = AddPopupItem(
        popup_, "ShowLabel1", "Show label",
        [this] {
            if (t3dsymbol* p = Selected()) {
                // This is the check state after the click, because Qt toggled the item before
                // triggered was emitted.
                p->ShowLabel = pointItems_[1]->isChecked();
                NewPlot();
            }
        },
        true);
    QMenu* symbols = popup_->addMenu(QStringLiteral("Change symbol"));
    symbols->setObjectName(QStringLiteral("ChangeSymbol1"));
    // The submenu's own action is stored so that the whole "Change symbol" submenu is enabled or
    // disabled together with the other point items.
    pointItems_[2] = symbols->menuAction();
    for (const std::uint16_t shape : kPopupShapes) {
        QAction* item = symbols->addAction(QLatin1String(kShapeNames[shape]));
        item->setObjectName(QStringLiteral("Symbol") + QString::number(shape));
        connect(item, &QAction::triggered, this, [this, shape] { ChangeSymbol(shape); });
    }
    pointItems_[3] = AddPopupItem(popup_, "ChangeSize1", "Change size", [this] { ChangeSize(); });
    pointItems_[4] = AddPopupItem(popup_, "ChangeColour1", "Change colour", [this] { ChangeColour(); });
    popup_->addSeparator();

    // Switches of the plot: each item's check is the switch.
    const auto toggle = [this](QMenu* menu, const char* name, const char* caption, bool tplot3d::*flag,
                               bool checked) {
        QAction* item = menu->addAction(QString::fromLatin1(caption));
        item->setObjectName(QString::fromLatin1(name));
        item->setCheckable(true);
        item->setChecked(checked);
        connect(item, &QAction::toggled, this, [this, flag](bool on) {
            if (!plot_) return;
            (*plot_).*flag = on;
            NewPlot();
        });
        return item;
    };
    QMenu* internal = popup_->addMenu(QStringLiteral("Internal planes"));
    internal->setObjectName(QStringLiteral("InternalPlanes1"));
    // These starting checks are replaced by the plot's real flags in SyncPopupChecks after each
    // Redraw.
    internalPlaneItems_ = {toggle(internal, "ShowXY1", "Show XY", &tplot3d::ShowXY, false),
                           toggle(internal, "ShowXZ1", "Show XZ", &tplot3d::ShowXZ, false),
                           toggle(internal, "ShowYZ1", "Show YZ", &tplot3d::ShowYZ, false)};
    AddPopupItem(internal, "InternalColour1", "Colour", [this] {
        // AskPlotColour writes the chosen colour straight into this field of plot_.
        if (plot_) AskPlotColour(plot_->InternalPlaneColour);
    });
    QMenu* external = popup_->addMenu(QStringLiteral("External planes"));
    external->setObjectName(QStringLiteral("ExternalPlanes1"));
    externalPlaneItems_ = {toggle(external, "ShowPosXY1", "Show pos. XY", &tplot3d::ShowPosXY, false),
                           toggle(external, "ShowPosXZ1", "Show pos. XZ", &tplot3d::ShowPosXZ, false),
                           toggle(external, "ShowPosYZ1", "Show pos. YZ", &tplot3d::ShowPosYZ, false),
                           toggle(external, "ShowNegXY1", "Show neg. XY", &tplot3d::ShowNegXY, false),
                           toggle(external, "ShowNegXZ1", "Show neg. XZ", &tplot3d::ShowNegXZ, false),
                           toggle(external, "ShowNegYZ1", "Show neg. YZ", &tplot3d::ShowNegYZ, false)};
    AddPopupItem(external, "ExternalColour1", "Colour", [this] {
        if (plot_) AskPlotColour(plot_->ExternalPlaneColour);
    });
    QMenu* area = popup_->addMenu(QStringLiteral("Plot area"));
    area->setObjectName(QStringLiteral("PlotArea1"));
    AddPopupItem(area, "ForegroundColour1", "Foreground colour", [this] {
        if (plot_) AskPlotColour(plot_->ForeColour);
    });
    AddPopupItem(area, "BackgroundColour1", "Background colour", [this] {
        if (plot_) AskPlotColour(plot_->BackColour);
    });
    QMenu* axes = popup_->addMenu(QStringLiteral("Coordinate axes"));
    axes->setObjectName(QStringLiteral("CoordinateAxes1"));
    axesItems_ = {toggle(axes, "PositiveAxes1", "Positive axes", &tplot3d::ShowPositiveAxes, true),
                  toggle(axes, "NegativeAxes1", "Negative axes", &tplot3d::ShowNegativeAxes, true)};
    AddPopupItem(axes, "AxesWidth1", "Width", [this] { AskAxisWidth(); });
    popup_->addSeparator();
    // Uses the position of the right click that opened the menu, not the position where the item
    // was chosen.
    AddPopupItem(popup_, "MoveOriginHere1", "Move origin here", [this] {
        if (!plot_) return;
        plot_->SetOrigin(rightPress_.x(), rightPress_.y());
        NewPlot();
    });
    // These stay disabled until a right click lands on a point.
    for (QAction* item : pointItems_) item->setEnabled(false);
}

// ---- Set-up ----

void TTeskPlot::LoadPCoA(const AString& names, const TFilterArray& groups, const AAExt& coords, const AExt& percentages,
                         std::int32_t trailing, bool includeTrailing) {
    // The old plot and points go first. Every early return below therefore leaves no plot and an
    // empty point list.
    FreePlot();
    // groups_ must be set before InitPaint, which builds the group combo and groupAppearance_ from
    // it.
    groups_ = groups;
    InitPaint();
    std::size_t n = names.size();
    // Trailing rows are left out unless asked for. With 10 names and trailing = 3, n = 7. A
    // trailing value of 10 or more gives 0, which is reported below, and a negative value counts
    // as 0.
    if (!includeTrailing) {
        const std::size_t cut = trailing > 0 ? static_cast<std::size_t>(trailing) : 0;
        n = n > cut ? n - cut : 0;
    }
    if (n == 0) {
        ShowError("PCoA View Error: no OTU names");
        return;
    }
    // Coordinate rows beyond n are allowed and ignored for the points, but they are still copied
    // into coords_.
    if (coords.size() < n) {
        ShowError("PCoA View Error: more OTU names than coordinate rows");
        return;
    }
    // Only the first n rows must have three columns, because these are the rows the points are
    // built from.
    const bool threeEach = std::all_of(coords.begin(), coords.begin() + static_cast<std::ptrdiff_t>(n),
                                       [](const AExt& row) { return row.size() >= 3; });
    // At least three percentages are needed, because the three combos start on items 0, 1 and 2.
    if (!threeEach || percentages.size() < 3) {
        ShowError("PCoA View Error: less than 3 dimensions");
        return;
    }
    points_->assign(n, t3dsymbol{});
    for (std::size_t i = 0; i < n; ++i) {
        t3dsymbol& p = (*points_)[i];
        p.ShowLabel = true;
        // Labels are cut to kMaxLabelLength characters. EditLabel applies the same limit.
        p.Label = CutToCharacters(names[i], kMaxLabelLength);
        p.Shape = PlotDefaultShape;
        p.Size = PlotSymbolSize;
        // The points start on the first three columns. SetViewColumns later re-reads other columns
        // from coords_.
        p.X = ToSingle(coords[i][0]);
        p.Y = ToSingle(coords[i][1]);
        p.Z = ToSingle(coords[i][2]);
    }
    for (std::size_t axis = 0; axis < 3; ++axis) {
        QComboBox* combo = columnCombos_[axis];
        combo->clear();
        // Every column with a percentage is offered. A choice that some row lacks is refused later
        // in SetViewColumns.
        for (std::size_t k = 0; k < percentages.size(); ++k) combo->addItem(PercentItem(k + 1, percentages[k]));
        combo->setCurrentIndex(static_cast<int>(axis));
        combo->setEnabled(true);
    }
    viewColumns_ = {0, 1, 2};
    coords_ = coords;
    Redraw();
}

void TTeskPlot::Redraw() {
    // A plot that still exists is reused. Every call resets the view to the defaults below, so
    // rotation, zoom, colours and planes set earlier are lost.
    if (!plot_) plot_ = std::make_unique<tplot3d>();
    tplot3d& p = *plot_;
    p.Init(image_.width(), image_.height(), PlotFont{});
    // tplot3d uses SSE only when the CPU reports it.
    p.UseSSE = CPUFeatures().SSE == 1;
    p.SetColours(kPlotWhite, kPlotBlack);
    p.SetScale(10, 10, 10);
    p.SetZoom(50);
    p.SetRotation(30, 30, 0);
    // The plot gets the shared pointer. Changing an element of points_ later changes what the plot
    // draws.
    p.SetSymbols(points_);
    p.SetAxesStyle({.Positive = true, .Negative = true});
    p.AxisWidth = 2;
    p.SetInternalPlanes(InternalPlanes{}, kInternalPlaneColour);
    p.SetExternalPlanes(ExternalPlanes{}, kExternalPlaneColour);
    extents_ = p.GetExtent();
    const auto& e = extents_;
    // Each axis from its minimum to its maximum with a tenth of the maximum to spare at both ends.
    p.BuildBox(e[0] + 0.1f * e[0], e[1] - 0.1f * e[0], e[2] + 0.1f * e[2], e[3] - 0.1f * e[2], e[4] + 0.1f * e[4],
               e[5] - 0.1f * e[4]);
    // Each Redraw starts with zero references and no ordination lines, whatever the radio buttons
    // and checkboxes show.
    p.SetXReference(kRefZero);
    p.SetYReference(kRefZero);
    p.SetZReference(kRefZero);
    p.SetAxes(OrdinationLines{});
    // Makes the popup's plane and axis checks show the new plot's flags.
    SyncPopupChecks();
    Repaint(true);
    // Must follow the view settings above, so the edits show the plot's actual rotation and zoom.
    UpdateFPLabels();
}

// Returns the dialog to its state with no data: groups, points, PCoA coordinates and plot are
// gone, the combos are disabled and the picture is blank.
void TTeskPlot::ClearPlot() {
    groups_.clear();
    InitPaint();
    points_->clear();
    coords_.clear();
    for (QComboBox* combo : columnCombos_) {
        combo->clear();
        combo->setEnabled(false);
    }
    viewColumns_ = {0, 1, 2};
    plot_.reset();
    // plot_ is already null here, so ClearImage blanks the picture with a temporary plot.
    ClearImage();
    UpdateFPLabels();
}

void TTeskPlot::InitPaint() {
    ShowPanelColour(kPlotBlack);
    groupCombo_->clear();
    // One look per group, each starting with the default shape and colour. Looks chosen earlier
    // are reset whenever the groups are reloaded.
    groupAppearance_.assign(groups_.size(), TGroupAppearance{PlotDefaultShape, PlotDefaultColour});
    for (const TdsFilterRec& group : groups_) groupCombo_->addItem(ToQt(group.Name));
    // A group is always chosen while there are any, so colour and shape act on a real group.
    if (!groups_.empty()) GroupChosen(0);
}

// Blanks the picture with the old plot before dropping it, so the previous plot does not stay on
// screen.
void TTeskPlot::FreePlot() {
    if (plot_) {
        {
            // The inner scope destroys the canvas, ending its painting on image_, before the
            // widget is asked to repaint from that image.
            QtCanvas canvas(&image_, font());
            plot_->ClearCanvas(canvas);
        }
        image1_->update();
        plot_.reset();
    }
    // Clears the shared list in place, so any holder of points_ sees it empty as well.
    points_->clear();
}

// Every change to the plot goes through here: a full clear, then a redraw.
void TTeskPlot::NewPlot() { Repaint(true); }

void TTeskPlot::UpdateFPLabels() {
    // With no plot, all edits are emptied so they show no stale values.
    if (!plot_) {
        for (QLineEdit* edit : rotationEdits_) edit->clear();
        zoomEdit_->clear();
        return;
    }
    const float angles[] = {plot_->RotX, plot_->RotY, plot_->RotZ};
    for (std::size_t axis = 0; axis < 3; ++axis)
        rotationEdits_[axis]->setText(ToQt(ExtToStrF(static_cast<Extended>(angles[axis]) * 180.0L / kPi, 1, 3)));
    zoomEdit_->setText(ToQt(ExtToStrF(plot_->Zoom, 1, 3)));
}

void TTeskPlot::SetViewColumns() {
    // Also returns when there is no plot, so a column choice made then has no effect.
    if (!plot_) return;
    const std::size_t n = points_->size();
    // The highest column in use, so each row needs widest + 1 values. With columns {0, 1, 5}, a
    // row with only 5 values stops the whole change and the points keep their old positions.
    const std::size_t widest = *std::max_element(viewColumns_.begin(), viewColumns_.end());
    // Only coordinates that belong to these points: after an import there are none.
    if (n == 0 || coords_.size() < n) return;
    for (std::size_t i = 0; i < n; ++i)
        if (coords_[i].size() <= widest) return;
    for (std::size_t i = 0; i < n; ++i) {
        t3dsymbol& p = (*points_)[i];
        p.X = ToSingle(coords_[i][viewColumns_[0]]);
        p.Y = ToSingle(coords_[i][viewColumns_[1]]);
        p.Z = ToSingle(coords_[i][viewColumns_[2]]);
    }
    // Hands the shared list to the plot again after the positions changed.
    plot_->SetSymbols(points_);
    NewPlot();
}

// ---- Drawing ----

void TTeskPlot::ClearImage() {
    // A plot made only to clear image_ to its blank look, used when plot_ is null.
    tplot3d blank;
    blank.Init(image_.width(), image_.height(), PlotFont{});
    {
        QtCanvas canvas(&image_, font());
        blank.ClearCanvas(canvas);
    }
    image1_->update();
}

void TTeskPlot::Repaint(bool clear) {
    if (!plot_) return;
    {
        QtCanvas canvas(&image_, font());
        // With clear false the new drawing goes over the old picture; only ChangeColour uses this.
        if (clear) plot_->ClearCanvas(canvas);
        plot_->Draw(canvas);
    }
    image1_->update();
}

void TTeskPlot::ResizeImage(QSize size) {
    // The size is raised to at least 1×1, so image_ is never null even when the widget has no
    // area. The new pixels are undefined until the ClearImage or Repaint below fills them.
    image_ = QImage(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    if (plot_) {
        plot_->Resize(image_.width(), image_.height());
        Repaint(true);
    } else {
        ClearImage();
    }
}

// An SVG of the current plot at the size of the on-screen picture. Saving and the clipboard use it
// when the Metafile format is chosen.
QByteArray TTeskPlot::VectorPicture() const {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(image_.size());
    generator.setViewBox(QRect(QPoint(0, 0), image_.size()));
    generator.setResolution(96);
    generator.setTitle(QString::fromLatin1(kCaption));
    if (plot_) {
        // The canvas is destroyed at the end of this block, which finishes the drawing before
        // buffer.data() is read.
        QtCanvas canvas(&generator, font());
        canvas.SetClipRect(0, 0, image_.width(), image_.height());
        plot_->Draw(canvas);
    } else {
        // Opening and closing a painter makes the generator write an empty SVG document instead of
        // leaving the buffer empty.
        QPainter empty(&generator);
    }
    return buffer.data();
}

// ---- Mouse ----

void TTeskPlot::ImagePressed(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        // Only the start point of a drag is stored; the drag is applied when the button is
        // released.
        leftPress_ = at;
        return;
    }
    if (event->button() != Qt::RightButton) return;
    rightPress_ = at;
    std::size_t index = 0;
    // The index check guards against a hit index outside points_.
    const bool hit = plot_ && plot_->FindSymbolAt(at.x(), at.y(), index) && index < points_->size();
    if (hit) {
        // selected_ changes only on a hit. After a miss it keeps its old value, but the point
        // items are disabled, so no point action can run from that menu.
        selected_ = index;
        const t3dsymbol& p = (*points_)[index];
        // The label is put in quotes, and any '&' in it is doubled so it shows as written.
        pointItems_[0]->setText(QStringLiteral("&Edit label \"") + MenuText(p.Label) + QStringLiteral("\""));
        pointItems_[1]->setChecked(p.ShowLabel);
    } else {
        pointItems_[0]->setText(QStringLiteral("&Edit label"));
    }
    for (QAction* item : pointItems_) item->setEnabled(hit);
    // popup() returns at once; the chosen item's handler runs later.
    popup_->popup(image1_->mapToGlobal(at));
}

void TTeskPlot::ImageReleased(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (at.x() == -1 || at.y() == -1) return;
    if (event->button() == Qt::LeftButton && plot_) {
        const int dx = at.x() - leftPress_.x();
        const int dy = at.y() - leftPress_.y();
        if (event->modifiers() & Qt::ShiftModifier) {
            // Zoom by a fifth per pixel: out to the right, in to the left. Applied pixel by pixel,
            // so a long drag makes the plot small but never collapses or mirrors it.
            if (dx != 0) {
                const float step = dx > 0 ? 1.0f - kDragZoomPerPixel : 1.0f + kDragZoomPerPixel;
                // Five pixels to the right give 0.8⁵ ≈ 0.33 of the zoom, and five to the left give
                // 1.2⁵ ≈ 2.49. ZoomBy refuses a product that is not finite or is no longer a
                // normal float.
                ZoomBy(std::pow(step, static_cast<float>(std::abs(dx))));
            }
        } else if (dx != 0 || dy != 0) {
            // A horizontal drag gives the first angle and a vertical drag the second, both with
            // the sign flipped; the third angle is left alone.
            plot_->Rotate(static_cast<float>(-dx) * kDragDegreesPerPixel,
                          static_cast<float>(-dy) * kDragDegreesPerPixel, 0.0f);
            NewPlot();
        }
    }
    // Runs on every release, right-button releases included.
    UpdateFPLabels();
}

void TTeskPlot::ImageWheel(QWheelEvent* event) {
    // One wheel notch is 120 units. Smaller deltas, as some touchpads send, divide to 0 and are
    // ignored.
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0 || !plot_) return;
    // Two notches forward give 1.1² = 1.21 of the zoom, and two back give 0.81.
    ZoomBy(std::pow(steps > 0 ? kZoomIn : kZoomOut, static_cast<float>(std::abs(steps))));
    UpdateFPLabels();
    // The event is accepted only when it was used for zooming.
    event->accept();
}

// ---- Controls ----

void TTeskPlot::RotateBy(int axis, float radians) {
    if (!plot_) return;
    // axis 0, 1 and 2 pick RotX, RotY and RotZ. The angle is not wrapped, so it can grow past a
    // full turn.
    float* angles[] = {&plot_->RotX, &plot_->RotY, &plot_->RotZ};
    *angles[axis] += radians;
    NewPlot();
    UpdateFPLabels();
}

void TTeskPlot::ZoomBy(float factor) {
    if (!plot_) return;
    const float zoom = plot_->Zoom * factor;
    // An overflowed, zero or subnormal product is refused, and the zoom keeps its old value.
    if (!UsableZoom(zoom)) return;
    plot_->SetZoom(zoom);
    NewPlot();
    UpdateFPLabels();
}

void TTeskPlot::RotationEntered(int axis) {
    if (!plot_) return;
    Extended degrees = 0.0L;
    const std::string text = FromQt(rotationEdits_[static_cast<std::size_t>(axis)]->text());
    // A value is refused if the text is not a strict number or if its radian value does not fit a
    // float.
    if (!ParseStrictFloat(text, degrees) || !FitsSingle(degrees * kPi / 180.0L)) {
        ShowError(kNotANumber);
        return;
    }
    float* angles[] = {&plot_->RotX, &plot_->RotY, &plot_->RotZ};
    *angles[axis] = static_cast<float>(degrees * kPi / 180.0L);
    NewPlot();
}

void TTeskPlot::ZoomEntered() {
    if (!plot_) return;
    Extended value = 0.0L;
    if (!ParseStrictFloat(FromQt(zoomEdit_->text()), value) || !FitsSingle(value)) {
        ShowError(kNotANumber);
        return;
    }
    plot_->SetZoom(static_cast<float>(value));
    NewPlot();
}

void TTeskPlot::OrdinationClicked(int axis, bool checked) {
    // The setting is stored before the plot check, so a choice made while no plot exists is kept.
    bool* settings[] = {&PlotXLines, &PlotYLines, &PlotZLines};
    *settings[axis] = checked;
    // Keeps the box in step when this is called from code rather than by a click.
    ordinationChecks_[static_cast<std::size_t>(axis)]->setChecked(checked);
    if (!plot_) return;
    plot_->SetAxes({.X = PlotXLines, .Y = PlotYLines, .Z = PlotZLines});
    NewPlot();
}

void TTeskPlot::ReferenceClicked(int index) {
    // Radio ids 0, 1 and 2 become the stored values 1, 2 and 3.
    PlotLineReference = static_cast<std::uint8_t>(index + 1);
    if (!plot_) return;
    plot_->SetXReference(PlotLineReference);
    plot_->SetYReference(PlotLineReference);
    plot_->SetZReference(PlotLineReference);
    // Called after the references are set, so the lines that are switched on are rebuilt with the
    // new reference.
    plot_->SetAxes({.X = PlotXLines, .Y = PlotYLines, .Z = PlotZLines});
    NewPlot();
}

void TTeskPlot::SymbolSizeBy(int delta) {
    // Computed in int before clamping, so 255 + 1 stays 255 and 0 − 1 stays 0, with no
    // wrap-around.
    PlotSymbolSize = static_cast<std::uint8_t>(std::clamp(PlotSymbolSize + delta, 0, 255));
    if (!plot_) return;
    plot_->SetSymbolSize(PlotSymbolSize);
    NewPlot();
}

void TTeskPlot::ColumnChosen(int axis, int index) {
    // An index of −1 means nothing is selected and is ignored.
    if (index < 0) return;
    viewColumns_[static_cast<std::size_t>(axis)] = static_cast<std::size_t>(index);
    SetViewColumns();
}

void TTeskPlot::GroupChosen(int index) {
    // Out-of-range indexes are ignored, so this can be called with an empty group list.
    if (index < 0 || static_cast<std::size_t>(index) >= groupAppearance_.size()) return;
    groupCombo_->setCurrentIndex(index);
    const TGroupAppearance& look = groupAppearance_[static_cast<std::size_t>(index)];
    ShowPanelColour(look.Colour);
    // A shape code outside the combo's range gives index −1, which shows the "unknown"
    // placeholder.
    shapeCombo_->setCurrentIndex(look.Shape >= kShapeCircle && look.Shape < kShapeCount ? look.Shape - 1 : -1);
}

void TTeskPlot::ShowPanelColour(PlotColour colour) {
    panelColour_ = colour;
    // panelColour_ is the colour the colour dialog opens with in ColourPanelClick.
    colourPanel_->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; border: 1px solid #808080; }")
                                    .arg(ToQColor(colour).name()));
}

void TTeskPlot::ApplyToGroup(const std::function<void(TGroupAppearance&)>& group,
                             const std::function<void(t3dsymbol&)>& point) {
    // With no groups, the change goes to every point. Otherwise it goes to the current group's
    // stored look and to the points whose label GroupContainsName finds in that group.
    if (groupCombo_->count() == 0) {
        for (t3dsymbol& p : *points_) point(p);
    } else {
        // A combo with no current item (−1) counts as the first group.
        const std::size_t g = static_cast<std::size_t>(std::max(groupCombo_->currentIndex(), 0));
        if (g >= groupAppearance_.size()) return;
        group(groupAppearance_[g]);
        for (t3dsymbol& p : *points_)
            if (GroupContainsName(p.Label, groups_, g)) point(p);
    }
    NewPlot();
}

void TTeskPlot::ColourPanelClick() {
    const std::optional<PlotColour> colour = AskColour(this, panelColour_);
    // A cancelled dialog changes nothing.
    if (!colour) return;
    ShowPanelColour(*colour);
    ApplyToGroup([&](TGroupAppearance& g) { g.Colour = *colour; }, [&](t3dsymbol& p) { p.Colour = *colour; });
}

void TTeskPlot::ShapeChosen(int index) {
    if (index < 0) return;
    // Turns the combo position back into a shape code, the reverse of GroupChosen.
    const auto shape = static_cast<std::uint8_t>(index + 1);
    ApplyToGroup([&](TGroupAppearance& g) { g.Shape = shape; }, [&](t3dsymbol& p) { p.Shape = shape; });
}

void TTeskPlot::SyncPopupChecks() {
    if (!plot_) return;
    const std::array<bool, 3> internal{plot_->ShowXY, plot_->ShowXZ, plot_->ShowYZ};
    const std::array<bool, 6> external{plot_->ShowPosXY, plot_->ShowPosXZ, plot_->ShowPosYZ,
                                               plot_->ShowNegXY, plot_->ShowNegXZ, plot_->ShowNegYZ};
    const std::array<bool, 2> axes{plot_->ShowPositiveAxes, plot_->ShowNegativeAxes};
    const auto sync = [](QAction* item, bool on) {
        // Blocking signals keeps the toggled handlers from writing the flag back and redrawing for
        // each item.
        const QSignalBlocker quiet(item);
        item->setChecked(on);
    };
    for (std::size_t i = 0; i < internal.size(); ++i) sync(internalPlaneItems_[i], internal[i]);
    for (std::size_t i = 0; i < external.size(); ++i) sync(externalPlaneItems_[i], external[i]);
    for (std::size_t i = 0; i < axes.size(); ++i) sync(axesItems_[i], axes[i]);
}

// ---- Popup menu ----

t3dsymbol* TTeskPlot::Selected() {
    // Returns null when there is no plot or when selected_ no longer points into points_, for
    // example after new data was loaded.
    if (!plot_ || selected_ >= points_->size()) return nullptr;
    return &(*points_)[selected_];
}

void TTeskPlot::EditLabel() {
    t3dsymbol* p = Selected();
    if (p == nullptr) return;
    std::string label = p->Label;
    // If QueryString returns false, the label is left as it was.
    if (!QueryString(kCaption, "Modify the point's label below", "", "", label)) return;
    p->Label = CutToCharacters(label, kMaxLabelLength);
    NewPlot();
}

void TTeskPlot::ChangeSymbol(std::uint16_t shape) {
    if (t3dsymbol* p = Selected()) {
        p->Shape = shape;
        NewPlot();
    }
}

void TTeskPlot::ChangeSize() {
    t3dsymbol* p = Selected();
    if (p == nullptr) return;
    // Point sizes can be wider than a byte. The dialog's starting value is limited to 255, so a
    // larger size shows as 255.
    std::uint8_t size = static_cast<std::uint8_t>(std::min<std::uint16_t>(p->Size, 255));
    if (!QueryByte(kCaption, "Change symbols size", "", "", size)) return;
    p->Size = size;
    // Selected() returned a point, so plot_ exists here.
    plot_->UpdateHitRadius();
    NewPlot();
}

void TTeskPlot::ChangeColour() {
    t3dsymbol* p = Selected();
    if (p == nullptr) return;
    const std::optional<PlotColour> colour = AskColour(this, p->Colour);
    if (!colour) return;
    p->Colour = *colour;
    // Only the colour changed, so the plot is drawn over the old picture without clearing it
    // first.
    Repaint(false);
}

// colour is a field of plot_; each caller checks plot_ before calling.
void TTeskPlot::AskPlotColour(PlotColour& colour) {
    if (const std::optional<PlotColour> chosen = AskColour(this, colour)) {
        colour = *chosen;
        NewPlot();
    }
}

void TTeskPlot::AskAxisWidth() {
    if (!plot_) return;
    // The dialog starts from the current width, and a cancel keeps it.
    std::uint8_t width = plot_->AxisWidth;
    if (!QueryByte(kCaption, "Thickness of coordinate axes", "", "", width)) return;
    plot_->AxisWidth = width;
    NewPlot();
}

// ---- Files and clipboard ----

void TTeskPlot::ImportCoordinates() {
    const std::string name = AskOpenFileName(this, "Open", kCoordinateFilter, "", "");
    if (name.empty()) return;
    a3dsymbol read;
    // An unreadable or empty file changes nothing: the plot on show stays.
    Reporter& reporter = ProgramReporter();
    // If the read fails, the function returns before FreePlot, so the plot on show is kept.
    if (!ReportShortage(reporter, [&] { return ReadCoordinateFile(reporter, name, read); })) return;
    // FreePlot empties the shared list; the points just read then replace its contents.
    FreePlot();
    *points_ = std::move(read);
    // The PCoA's coordinates do not belong to these points.
    coords_.clear();
    // The combos keep their old items but are disabled, since SetViewColumns has no coordinates to
    // pick from.
    for (QComboBox* combo : columnCombos_) combo->setEnabled(false);
    // plot_ was reset by FreePlot, so Redraw builds a new plot with default settings.
    Redraw();
}

void TTeskPlot::Button12Click() {
    // An empty point list is refused before the save dialog opens.
    if (points_->empty()) {
        ShowError("Nothing to export");
        return;
    }
    const std::string name = AskSaveFileName(this, "", kCoordinateFilter, "", "", true, "txt");
    if (name.empty()) return;
    // RewriteFile reports a failure; the file dialog has already asked before an existing file is
    // replaced.
    RewriteFile(name, [&] { return WriteCoordinateFile(name, *points_); });
}

void TTeskPlot::Button9Click() {
    const bool bitmap = bitmapFormat_->isChecked();
    // The filter follows the Bitmap/Metafile choice. choice.Type then picks BMP or PNG.
    const SaveChoice choice = AskSaveFileAndType(this, "", bitmap ? kBitmapFilter : kVectorFilter, "", "", true);
    const std::string& name = choice.FileName;
    if (name.empty()) return;
    QByteArray bytes;
    if (bitmap) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // The saved picture is image_ as drawn, at the picture's size on screen.
        image_.save(&buffer, kBitmapFormats.at(choice.Type));
    } else {
        bytes = VectorPicture();
    }
    RewriteFile(name, [&] {
        return WriteTextFile(name, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), false);
    });
}

void TTeskPlot::Button10Click() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Cleared first, so the clipboard holds only the format chosen below.
    clipboard->clear();
    if (bitmapFormat_->isChecked()) {
        clipboard->setImage(image_);
        return;
    }
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("image/svg+xml"), VectorPicture());
    // The clipboard takes ownership of mime, so it is not deleted here.
    clipboard->setMimeData(mime);
}
