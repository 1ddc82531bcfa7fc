/*
 * Draws the template as a page of stacked bands and turns mouse, keys and panel fields into
 * changes of m_model. Control runs in a circle: input calls a model method, then refresh rebuilds
 * the scene and reloads the panels from the model. Loading a panel fires the same signals as
 * typing, so m_loading blocks the apply methods meanwhile. A drag ends inside an item's own event
 * handler while refresh deletes the items, so those changes are queued through later. The scene
 * counts in pixels, the model in millimetres relative to a band.
 */
#include "platform/report/ReportDesigner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/report/Barcode.h"
#include "platform/report/ReportPreview.h"

namespace lumora::report {

namespace {

// A 10 mm wide object is drawn 40 pixels wide. Drawing and mouse positions are converted with the
// same factor, so a dragged object lands where it was dropped, apart from the grid.
constexpr double kPixelsPerMm = 4;
constexpr double kBandGap = 14; // pixels for the band's caption

// The switch has no default, so a compiler that checks enum switches can point at a kind without a
// caption; the empty string covers values outside the enum.
QString bandCaption(BandKind kind)
{
    switch (kind) {
    case BandKind::ReportTitle: return ReportDesigner::tr("报表标题");
    case BandKind::PageHeader: return ReportDesigner::tr("页眉");
    case BandKind::ColumnHeader: return ReportDesigner::tr("列头");
    case BandKind::GroupHeader: return ReportDesigner::tr("分组头");
    case BandKind::MasterData: return ReportDesigner::tr("主数据");
    case BandKind::GroupFooter: return ReportDesigner::tr("分组尾");
    case BandKind::Summary: return ReportDesigner::tr("报表合计");
    case BandKind::PageFooter: return ReportDesigner::tr("页脚");
    }
    return {};
}

// Names the toolbar buttons and, in rebuildScene, labels the objects that are not texts.
QString objectCaption(ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::Text: return ReportDesigner::tr("文本");
    case ObjectKind::Line: return ReportDesigner::tr("直线");
    case ObjectKind::Rect: return ReportDesigner::tr("矩形");
    case ObjectKind::Picture: return ReportDesigner::tr("图片");
    case ObjectKind::Barcode: return ReportDesigner::tr("条码");
    case ObjectKind::Table: return ReportDesigner::tr("表格");
    }
    return {};
}

// An object on the design page; a press selects it, a drag moves it on its band.
class ObjectItem final : public QGraphicsRectItem {
public:
    using Moved = std::function<void(const QPointF& deltaPixels)>;
    using Pressed = std::function<void()>;
    // The rect is given in scene coordinates and pos() starts at 0, so after a drag pos() is
    // exactly the distance moved. The callbacks carry the band and object index, which the item
    // itself does not need to know.
    ObjectItem(const QRectF& rect, Moved moved, Pressed pressed) : QGraphicsRectItem(rect), m_moved(std::move(moved)), m_pressed(std::move(pressed))
    {
        setFlags(ItemIsMovable | ItemIsSelectable);
    }

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override
    {
        // The base class goes first because it prepares the drag. The callback then changes pens
        // and handles but leaves this item in place.
        QGraphicsRectItem::mousePressEvent(event);
        m_pressed();
    }
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override
    {
        QGraphicsRectItem::mouseReleaseEvent(event);
        // A click without a drag leaves pos() at 0 and changes nothing.
        if (!pos().isNull())
            m_moved(pos());
    }

private:
    Moved m_moved;
    Pressed m_pressed;
};

// A grab point of the selected object: dragging it shows the new box, releasing it resizes.
class HandleItem final : public QGraphicsRectItem {
public:
    // In pixels. The handle is centred on its point, so it reaches 3.5 pixels beyond the box.
    static constexpr double kSize = 7;
    using Preview = std::function<QRectF(const QPointF& scenePos)>;
    using Released = std::function<void(const QPointF& scenePos)>;
    // The object item is the parent, so a handle is deleted along with it when the scene is
    // cleared. Both callbacks receive scene positions; the conversion to millimetres happens in
    // showSelection, where the band is known.
    HandleItem(ObjectItem* object, ResizeHandle handle, const QPointF& at, Preview preview, Released released)
        : QGraphicsRectItem(at.x() - kSize / 2, at.y() - kSize / 2, kSize, kSize, object), m_object(object), m_preview(std::move(preview)),
          m_released(std::move(released))
    {
        setBrush(Qt::white);
        // A pen of width 0 is cosmetic and stays one pixel wide at any zoom.
        setPen(QPen(Qt::blue, 0));
        // Lifts the handle above its siblings, such as the object's label.
        setZValue(1);
        setData(kHandleRole, int(handle));
        using H = ResizeHandle;
        const bool diagonal = handle == H::TopLeft || handle == H::BottomRight;
        const bool antiDiagonal = handle == H::TopRight || handle == H::BottomLeft;
        const bool horizontal = handle == H::Left || handle == H::Right;
        setCursor(diagonal ? Qt::SizeFDiagCursor : antiDiagonal ? Qt::SizeBDiagCursor : horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor);
    }

    // Keys 0 and 1 hold the band and object index on other items; showSelection recognises handles
    // by this third key.
    static constexpr int kHandleRole = 2;

protected:
    // Accepting the press makes the handle the mouse grabber, so the moves and the release arrive
    // here. An ignored press would go on to the object underneath and drag that instead.
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override { event->accept(); }
    // Changes the drawn box alone; the model stays as it is until the release.
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override { m_object->setRect(m_preview(event->scenePos())); }
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override { m_released(event->scenePos()); }

private:
    ObjectItem* m_object;
    Preview m_preview;
    Released m_released;
};

// Where each grab point sits on a box.
QPointF handlePoint(const QRectF& r, ResizeHandle handle)
{
    switch (handle) {
    case ResizeHandle::TopLeft: return r.topLeft();
    case ResizeHandle::Top: return {r.center().x(), r.top()};
    case ResizeHandle::TopRight: return r.topRight();
    case ResizeHandle::Right: return {r.right(), r.center().y()};
    case ResizeHandle::BottomRight: return r.bottomRight();
    case ResizeHandle::Bottom: return {r.center().x(), r.bottom()};
    case ResizeHandle::BottomLeft: return r.bottomLeft();
    case ResizeHandle::Left: return {r.left(), r.center().y()};
    }
    return r.center();
}

// Negative values cannot be entered, and one decimal is enough to show the 0.1 mm steps of a fine
// nudge.
QDoubleSpinBox* spin(QWidget* parent, double max, double step = 0.5)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setRange(0, max);
    box->setDecimals(1);
    box->setSingleStep(step);
    return box;
}

} // namespace

ReportDesigner::ReportDesigner(ReportTemplate report, ReportInput data, const ReportEngine& engine, QWidget* parent)
    : QDialog(parent), m_model(std::move(report)), m_data(std::move(data)), m_engine(engine)
{
    setObjectName(QStringLiteral("frmReportDesigner"));
    setWindowTitle(m_data.title.isEmpty() ? tr("报表设计器") : tr("报表设计器") + QStringLiteral(" - ") + m_data.title);
    // The widgets come first because the load methods write into them. What follows is the work of
    // refresh without the changed signal, as nothing has been edited yet.
    buildUi();
    rebuildScene();
    showSelection();
    loadPage();
    loadProperties();
    updateActions();
}

// Choice boxes are filled and ranges set before their signals are connected, so setting them up
// does not reach applyPage or applyProperties.
void ReportDesigner::buildUi()
{
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    auto* bandMenu = new QMenu(this);
    // For a kind that may occur once and is already there, addBand returns the existing band, so
    // the menu entry selects it.
    for (BandKind kind : {BandKind::ReportTitle, BandKind::PageHeader, BandKind::ColumnHeader, BandKind::GroupHeader, BandKind::MasterData,
                          BandKind::GroupFooter, BandKind::Summary, BandKind::PageFooter})
        bandMenu->addAction(bandCaption(kind), this, [this, kind] { select(addBand(kind), -1); });
    auto* bandButton = new QToolButton(bar);
    bandButton->setText(tr("添加区域"));
    bandButton->setMenu(bandMenu);
    bandButton->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(bandButton);
    for (ObjectKind kind : {ObjectKind::Text, ObjectKind::Line, ObjectKind::Rect, ObjectKind::Picture, ObjectKind::Barcode, ObjectKind::Table}) {
        bar->addAction(objectCaption(kind), this, [this, kind] {
            // Without a selected band the object goes on the data band, which is added if there is
            // none. In that case the band and the object are two undo steps.
            int band = m_model.selectedBand();
            if (band < 0)
                band = addBand(BandKind::MasterData);
            select(band, addObject(band, kind));
        });
    }
    bar->addAction(tr("删除"), this, &ReportDesigner::removeSelected);
    m_undo = bar->addAction(tr("撤销"), this, &ReportDesigner::undo);
    m_undo->setShortcut(QKeySequence::Undo);
    m_redo = bar->addAction(tr("重做"), this, &ReportDesigner::redo);
    // Ctrl+Y everywhere, and the platform's own key where it differs (one key twice would be ambiguous).
    QList<QKeySequence> redoKeys{QKeySequence(Qt::CTRL | Qt::Key_Y)};
    for (const QKeySequence& key : QKeySequence::keyBindings(QKeySequence::Redo)) {
        if (!redoKeys.contains(key))
            redoKeys << key;
    }
    m_redo->setShortcuts(redoKeys);
    bar->addSeparator();
    bar->addAction(tr("预览"), this, &ReportDesigner::showPreview);
    bar->addAction(tr("保存"), this, &ReportDesigner::save);
    bar->addAction(tr("关闭"), this, &QDialog::reject);
    layout->addWidget(bar);

    auto* splitter = new QSplitter(this);
    m_fields = new QListWidget(splitter);
    // A null source is left out of the list. The stored text carries the prefix because the model
    // chooses the data band by "Lines."; a field qty of the line source is inserted as
    // [Lines.qty].
    auto addFields = [this](const ReportDataSource* source, const QString& prefix) {
        if (!source)
            return;
        for (const QString& field : source->fieldNames()) {
            auto* item = new QListWidgetItem(prefix + field, m_fields);
            item->setData(Qt::UserRole, prefix + field);
        }
    };
    addFields(m_data.header, QStringLiteral("Header."));
    addFields(m_data.lines, QStringLiteral("Lines."));
    // Variables go in under their bare key, and without "Lines." in front they land on the title
    // band.
    for (auto it = m_data.variables.cbegin(); it != m_data.variables.cend(); ++it) {
        auto* item = new QListWidgetItem(it.key(), m_fields);
        item->setData(Qt::UserRole, it.key());
    }
    connect(m_fields, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) { insertField(item->data(Qt::UserRole).toString()); });

    m_scene = new QGraphicsScene(this);
    m_view = new QGraphicsView(m_scene, splitter);
    m_view->setBackgroundBrush(QColor(0xd0, 0xd0, 0xd0));
    m_view->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The view has to hold the focus for key presses to arrive at eventFilter; this lets it take
    // it by click or Tab.
    m_view->setFocusPolicy(Qt::StrongFocus);
    m_view->installEventFilter(this);

    auto* side = new QWidget(splitter);
    auto* sideLayout = new QVBoxLayout(side);
    // The order of the panels matters: loadProperties picks 0 for the page, 1 for a band and 2 for
    // an object.
    m_panels = new QStackedWidget(side);
    sideLayout->addWidget(m_panels);

    // Page panel (nothing selected).
    auto* pagePanel = new QWidget(m_panels);
    auto* pageForm = new QFormLayout(pagePanel);
    m_paper = new QComboBox(pagePanel);
    // The last entry stands for a size typed by hand; loadPage shows it when paperSize does not
    // know the stored name.
    m_paper->addItems({QStringLiteral("A4"), QStringLiteral("A5"), QStringLiteral("B5"), QStringLiteral("A3"), QStringLiteral("Letter"),
                       QStringLiteral("Legal"), QStringLiteral("Custom")});
    m_landscape = new QCheckBox(pagePanel);
    m_pageWidth = spin(pagePanel, 2000);
    m_pageHeight = spin(pagePanel, 2000);
    pageForm->addRow(tr("纸张"), m_paper);
    pageForm->addRow(tr("横向"), m_landscape);
    pageForm->addRow(tr("宽(mm)"), m_pageWidth);
    pageForm->addRow(tr("高(mm)"), m_pageHeight);
    // Left, top, right, bottom: loadPage and applyPage address the margins by this index, and
    // QMarginsF takes its arguments in the same order.
    const QString marginNames[4] = {tr("左边距"), tr("上边距"), tr("右边距"), tr("下边距")};
    for (int i = 0; i < 4; ++i) {
        m_margin[i] = spin(pagePanel, 200);
        pageForm->addRow(marginNames[i], m_margin[i]);
        // Waits for Enter or loss of focus, so a half-typed number is not applied.
        connect(m_margin[i], &QDoubleSpinBox::editingFinished, this, &ReportDesigner::applyPage);
    }
    m_columns = new QSpinBox(pagePanel);
    m_columns->setRange(1, 20);
    m_columnGap = spin(pagePanel, 100);
    pageForm->addRow(tr("每行标签数"), m_columns);
    pageForm->addRow(tr("标签间距"), m_columnGap);
    connect(m_paper, &QComboBox::currentTextChanged, this, &ReportDesigner::applyPage);
    connect(m_landscape, &QCheckBox::toggled, this, &ReportDesigner::applyPage);
    for (QDoubleSpinBox* box : {m_pageWidth, m_pageHeight, m_columnGap})
        connect(box, &QDoubleSpinBox::editingFinished, this, &ReportDesigner::applyPage);
    // Unlike the length fields, the count is applied with each change of its value.
    connect(m_columns, &QSpinBox::valueChanged, this, &ReportDesigner::applyPage);
    m_panels->addWidget(pagePanel);

    // Band panel.
    auto* bandPanel = new QWidget(m_panels);
    auto* bandForm = new QFormLayout(bandPanel);
    m_bandHeight = spin(bandPanel, 1000);
    m_groupExpression = new QLineEdit(bandPanel);
    m_groupLevel = new QSpinBox(bandPanel);
    m_groupLevel->setRange(0, 9);
    m_newPage = new QCheckBox(bandPanel);
    bandForm->addRow(tr("高度(mm)"), m_bandHeight);
    bandForm->addRow(tr("分组条件"), m_groupExpression);
    bandForm->addRow(tr("分组层次"), m_groupLevel);
    bandForm->addRow(tr("另起一页"), m_newPage);
    connect(m_bandHeight, &QDoubleSpinBox::editingFinished, this, &ReportDesigner::applyProperties);
    connect(m_groupExpression, &QLineEdit::editingFinished, this, &ReportDesigner::applyProperties);
    connect(m_groupLevel, &QSpinBox::valueChanged, this, &ReportDesigner::applyProperties);
    connect(m_newPage, &QCheckBox::toggled, this, &ReportDesigner::applyProperties);
    m_panels->addWidget(bandPanel);

    // Object panel.
    auto* objectPanel = new QWidget(m_panels);
    auto* objectForm = new QFormLayout(objectPanel);
    m_text = new QLineEdit(objectPanel);
    m_x = spin(objectPanel, 2000);
    m_y = spin(objectPanel, 2000);
    m_w = spin(objectPanel, 2000);
    m_h = spin(objectPanel, 2000);
    m_fontFamily = new QFontComboBox(objectPanel);
    m_fontSize = spin(objectPanel, 200);
    m_bold = new QCheckBox(objectPanel);
    m_align = new QComboBox(objectPanel);
    // The flags are kept as item data, so applyProperties stores a number that does not depend on
    // the translated caption.
    m_align->addItem(tr("左对齐"), int(Qt::AlignLeft | Qt::AlignVCenter));
    m_align->addItem(tr("居中"), int(Qt::AlignHCenter | Qt::AlignVCenter));
    m_align->addItem(tr("右对齐"), int(Qt::AlignRight | Qt::AlignVCenter));
    m_frame = new QCheckBox(objectPanel);
    m_stretch = new QCheckBox(objectPanel);
    m_format = new QLineEdit(objectPanel);
    m_printWhen = new QLineEdit(objectPanel);
    m_symbology = new QComboBox(objectPanel);
    m_symbology->addItems(barcodeSymbologies());
    objectForm->addRow(tr("内容"), m_text);
    objectForm->addRow(tr("左(mm)"), m_x);
    objectForm->addRow(tr("上(mm)"), m_y);
    objectForm->addRow(tr("宽(mm)"), m_w);
    objectForm->addRow(tr("高(mm)"), m_h);
    objectForm->addRow(tr("字体"), m_fontFamily);
    objectForm->addRow(tr("字号"), m_fontSize);
    objectForm->addRow(tr("粗体"), m_bold);
    objectForm->addRow(tr("对齐"), m_align);
    objectForm->addRow(tr("边框"), m_frame);
    objectForm->addRow(tr("自动伸展"), m_stretch);
    objectForm->addRow(tr("显示格式"), m_format);
    objectForm->addRow(tr("打印条件"), m_printWhen);
    objectForm->addRow(tr("条码类型"), m_symbology);
    for (QLineEdit* edit : {m_text, m_format, m_printWhen})
        connect(edit, &QLineEdit::editingFinished, this, &ReportDesigner::applyProperties);
    for (QDoubleSpinBox* box : {m_x, m_y, m_w, m_h, m_fontSize})
        connect(box, &QDoubleSpinBox::editingFinished, this, &ReportDesigner::applyProperties);
    for (QCheckBox* box : {m_bold, m_frame, m_stretch})
        connect(box, &QCheckBox::toggled, this, &ReportDesigner::applyProperties);
    connect(m_fontFamily, &QFontComboBox::currentFontChanged, this, &ReportDesigner::applyProperties);
    connect(m_align, &QComboBox::currentIndexChanged, this, &ReportDesigner::applyProperties);
    connect(m_symbology, &QComboBox::currentTextChanged, this, &ReportDesigner::applyProperties);
    m_panels->addWidget(objectPanel);

    // Index 1 is the page view, between the field list and the panels; it takes the spare width.
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter);
    resize(1200, 800);
}

// A band takes its caption gap plus its height. With bands of 15 and 8 mm, band 0 starts at 14 and
// band 1 at 14 + 60 + 14 = 88. Passing the band count is allowed and gives 134, one gap below the
// last band; rebuildScene uses that as the end of the page.
double ReportDesigner::bandTop(int band) const
{
    const ReportTemplate& report = m_model.reportTemplate();
    double y = 0;
    for (int i = 0; i < band; ++i)
        y += kBandGap + report.bands[size_t(i)].height * kPixelsPerMm;
    return y + kBandGap;
}

// The band's top is added to y alone, as the bands share their left edge. Width and height are
// kept to at least 2 pixels, or a line without thickness would have no area to see and grab.
QRectF ReportDesigner::sceneRect(int band, const QRectF& mm) const
{
    return {mm.x() * kPixelsPerMm, bandTop(band) + mm.y() * kPixelsPerMm, std::max(2.0, mm.width() * kPixelsPerMm),
            std::max(2.0, mm.height() * kPixelsPerMm)};
}

// Runs the change once control is back in the event loop. Calling refresh inside a mouse handler
// would delete the item whose handler is still running. The dialog is the context object, so a
// call still waiting when it is destroyed is dropped.
void ReportDesigner::later(std::function<void()> change)
{
    QMetaObject::invokeMethod(this, std::move(change), Qt::QueuedConnection);
}

// Draws everything anew instead of adjusting single items, so the band and object indices captured
// in the lambdas fit the template they were drawn from.
void ReportDesigner::rebuildScene()
{
    // Deletes the items and their handles, so a pointer to an item must not be kept across this
    // call.
    m_scene->clear();
    const ReportTemplate& report = m_model.reportTemplate();
    const double width = report.page.printableWidth() * kPixelsPerMm;
    for (int b = 0; b < int(report.bands.size()); ++b) {
        const ReportBand& band = report.bands[size_t(b)];
        const double top = bandTop(b);
        auto* caption = m_scene->addSimpleText(bandCaption(band.kind) + (band.groupExpression.isEmpty() ? QString() : QStringLiteral("：") + band.groupExpression));
        caption->setPos(0, top - kBandGap);
        caption->setBrush(QColor(0x40, 0x40, 0x40));
        auto* area = m_scene->addRect(0, top, width, band.height * kPixelsPerMm, QPen(Qt::gray), QBrush(Qt::white));
        // Key 0 alone marks a band's area; object items carry key 1 as well. Captions and labels
        // have neither, and showSelection passes over them.
        area->setData(0, b);
        for (int o = 0; o < int(band.objects.size()); ++o) {
            const ReportObject& object = band.objects[size_t(o)];
            const QRectF r = sceneRect(b, object.geometry);
            auto* item = new ObjectItem(
                r,
                [this, b, o](const QPointF& delta) {
                    // The delta arrives in pixels: 10 pixels are 2.5 mm, and moveObject then
                    // rounds the new position to the grid. The refresh is needed even when
                    // rounding leads back to the old place, because the item still sits where it
                    // was dropped.
                    later([this, b, o, delta] {
                        m_model.moveObject(b, o, delta / kPixelsPerMm);
                        refresh();
                    });
                },
                [this, b, o] { select(b, o); });
            item->setData(0, b);
            item->setData(1, o);
            m_scene->addItem(item);
            // Other kinds show their caption first, so an object without text can still be told
            // apart.
            QString label = object.kind == ObjectKind::Text ? object.text : objectCaption(object.kind) + QStringLiteral(" ") + object.text;
            auto* text = new QGraphicsSimpleTextItem(label, item);
            QFont font(object.font.family);
            // From points to millimetres to pixels, which keeps text in proportion to the page: 10
            // pt is 10 * 25.4 / 72 = 3.53 mm, times 4 gives 14 pixels. Smaller results are held at
            // 6.
            font.setPixelSize(std::max(6, int(object.font.pointSize * 25.4 / 72 * kPixelsPerMm)));
            font.setBold(object.font.bold);
            text->setFont(font);
            text->setPos(r.topLeft());
        }
    }
    // The 10 pixels around the bands leave room for handles that reach over an outer edge.
    m_scene->setSceneRect(-10, 0, width + 20, bandTop(int(report.bands.size())) + 10);
}

// Marks the selection on the items that are there and rebuilds none of them, so it can run during
// a mouse press on one of them. Old handles are removed first, then pens are set and the selected
// object gets new handles.
void ReportDesigner::showSelection()
{
    const int selectedBand = m_model.selectedBand();
    const int selectedObject = m_model.selectedObject();
    // Gathered first and deleted afterwards, so the walk over the items does not meet a deleted
    // one.
    std::vector<QGraphicsItem*> handles;
    for (QGraphicsItem* item : m_scene->items()) {
        if (item->data(HandleItem::kHandleRole).isValid())
            handles.push_back(item);
    }
    for (QGraphicsItem* handle : handles)
        delete handle;
    // The list is taken once, so handles created inside the loop are not visited.
    for (QGraphicsItem* item : m_scene->items()) {
        const QVariant band = item->data(0);
        if (!band.isValid())
            continue;
        // An ObjectItem is a QGraphicsRectItem too, so it has to be tested first; the second
        // branch is then left with the band areas.
        if (auto* object = dynamic_cast<ObjectItem*>(item)) {
            const int o = item->data(1).toInt();
            const bool selected = band.toInt() == selectedBand && o == selectedObject;
            object->setPen(QPen(selected ? Qt::blue : QColor(0x99, 0x99, 0xcc), 0, Qt::DashLine));
            if (!selected)
                continue;
            const int b = band.toInt();
            // A copy, because the lambdas outlive this call. Each mouse move computes the preview
            // from this starting geometry and not from the previous preview, with the same
            // function resizeObject uses, so the release sets the box that was shown.
            const ReportObject original = m_model.reportTemplate().bands[size_t(b)].objects[size_t(o)];
            for (ResizeHandle handle : {ResizeHandle::TopLeft, ResizeHandle::Top, ResizeHandle::TopRight, ResizeHandle::Right, ResizeHandle::BottomRight,
                                        ResizeHandle::Bottom, ResizeHandle::BottomLeft, ResizeHandle::Left}) {
                // The reverse of sceneRect: in a band whose top is at 88, the scene point (40,
                // 108) is 10 mm from the left and 5 mm down.
                auto toMm = [this, b](const QPointF& scenePos) { return QPointF(scenePos.x() / kPixelsPerMm, (scenePos.y() - bandTop(b)) / kPixelsPerMm); };
                new HandleItem(
                    object, handle, handlePoint(object->rect(), handle),
                    [this, b, original, handle, toMm](const QPointF& scenePos) {
                        return sceneRect(b, resizedGeometry(original.geometry, handle, toMm(scenePos), original.kind));
                    },
                    [this, b, o, handle, toMm](const QPointF& scenePos) {
                        const QPointF point = toMm(scenePos);
                        // The point is already in millimetres, so the queued call needs nothing
                        // from the handle, which the refresh deletes.
                        later([this, b, o, handle, point] {
                            m_model.resizeObject(b, o, handle, point);
                            refresh();
                        });
                    });
            }
        } else if (auto* area = dynamic_cast<QGraphicsRectItem*>(item)) {
            // With an object selected its band stays grey, so the blue pen marks a single thing.
            area->setPen(QPen(band.toInt() == selectedBand && selectedObject < 0 ? Qt::blue : Qt::gray));
        }
    }
}

// Follows a change of the model. The scene has to be rebuilt before showSelection, which works on
// its items, and changed is sent last, when the widgets agree with the model again.
void ReportDesigner::refresh()
{
    rebuildScene();
    showSelection();
    loadPage();
    loadProperties();
    updateActions();
    Q_EMIT changed();
}

// Depends on the undo position, which selecting does not move, so select can leave it out.
void ReportDesigner::updateActions()
{
    m_undo->setEnabled(m_model.canUndo());
    m_undo->setToolTip(m_model.undoText());
    m_redo->setEnabled(m_model.canRedo());
    m_redo->setToolTip(m_model.redoText());
}

// True swallows the key; false passes it on to the view, which scrolls on arrow keys.
bool ReportDesigner::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_view || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool coarse = key->modifiers() & Qt::ShiftModifier;
    int dx = 0;
    int dy = 0;
    switch (key->key()) {
    case Qt::Key_Delete:
        // With nothing selected the key stays with the view, and no refresh takes place.
        if (m_model.selectedBand() < 0)
            return false;
        removeSelected();
        return true;
    case Qt::Key_Left: dx = -1; break;
    case Qt::Key_Right: dx = 1; break;
    case Qt::Key_Up: dy = -1; break;
    case Qt::Key_Down: dy = 1; break;
    default: return false;
    }
    if (!m_model.selectedObjectValue())
        return false; // the view scrolls
    m_model.nudgeSelected(dx, dy, coarse);
    refresh();
    return true;
}

// Like the methods after it, pairs one model call with refresh. Code that changes m_model directly
// has to call refresh itself, as the drag lambdas and the band branch of applyProperties do.
int ReportDesigner::addBand(BandKind kind)
{
    const int band = m_model.addBand(kind);
    refresh();
    return band;
}

// Does not select the new object; the toolbar hands the returned index to select.
int ReportDesigner::addObject(int band, ObjectKind kind)
{
    const int object = m_model.addObject(band, kind);
    refresh();
    return object;
}

// The model selects the new text itself, so refresh shows it with handles and its properties.
void ReportDesigner::insertField(const QString& field)
{
    m_model.insertField(field);
    refresh();
}

// Avoids refresh on purpose of order: ObjectItem calls this from its mouse press, and a rebuild
// there would delete the pressed item. The template is unchanged, so no changed signal is sent.
void ReportDesigner::select(int band, int object)
{
    m_model.select(band, object);
    showSelection();
    loadProperties();
}

void ReportDesigner::removeSelected()
{
    m_model.removeSelected();
    refresh();
}

// The restored state includes the selection, so the visible panel can change as well.
void ReportDesigner::undo()
{
    m_model.undo();
    refresh();
}

void ReportDesigner::redo()
{
    m_model.redo();
    refresh();
}

void ReportDesigner::updateObject(int band, int object, const ReportObject& value)
{
    m_model.updateObject(band, object, value);
    refresh();
}

void ReportDesigner::setPage(const PageSetup& page)
{
    m_model.setPage(page);
    refresh();
}

void ReportDesigner::loadProperties()
{
    // Setting a widget fires its change signal. Without the flag, applyProperties would run after
    // the first field and write the old values of the remaining ones into the newly selected band
    // or object.
    m_loading = true;
    const ReportBand* selectedBand = m_model.selectedBandValue();
    const ReportObject* selectedObject = m_model.selectedObjectValue();
    // A selected object comes with its band, so the object is tested first.
    m_panels->setCurrentIndex(selectedObject ? 2 : (selectedBand ? 1 : 0));
    if (selectedBand) {
        const ReportBand& band = *selectedBand;
        m_bandHeight->setValue(band.height);
        m_groupExpression->setText(band.groupExpression);
        m_groupLevel->setValue(band.groupLevel);
        m_newPage->setChecked(band.startNewPage);
    }
    if (selectedObject) {
        const ReportObject& o = *selectedObject;
        m_text->setText(o.text);
        m_x->setValue(o.geometry.x());
        m_y->setValue(o.geometry.y());
        m_w->setValue(o.geometry.width());
        m_h->setValue(o.geometry.height());
        m_fontFamily->setCurrentFont(QFont(o.font.family));
        m_fontSize->setValue(o.font.pointSize);
        m_bold->setChecked(o.font.bold);
        const int align = m_align->findData(o.alignment);
        m_align->setCurrentIndex(align < 0 ? 0 : align);
        m_frame->setChecked(o.frame);
        m_stretch->setChecked(o.stretch);
        m_format->setText(o.format);
        m_printWhen->setText(o.printWhen);
        m_symbology->setCurrentText(o.symbology);
    }
    m_loading = false;
}

// Reads the whole visible panel, not just the field that fired. It starts from a copy of the
// stored value, so what the panel does not show, such as the objects of a band, is kept. When the
// values equal the stored ones, the model records no step.
void ReportDesigner::applyProperties()
{
    const ReportBand* selectedBand = m_model.selectedBandValue();
    // With no band selected the page panel is showing, and that one is handled by applyPage.
    if (m_loading || !selectedBand)
        return;
    const ReportObject* selectedObject = m_model.selectedObjectValue();
    if (!selectedObject) {
        ReportBand band = *selectedBand;
        band.height = m_bandHeight->value();
        band.groupExpression = m_groupExpression->text().trimmed();
        band.groupLevel = m_groupLevel->value();
        band.startNewPage = m_newPage->isChecked();
        m_model.updateBand(m_model.selectedBand(), band);
        refresh();
        return;
    }
    // The model hands out const pointers into its template; the edit is made on a copy and goes
    // back through updateObject, so it becomes an undo step.
    ReportObject o = *selectedObject;
    o.text = m_text->text();
    o.geometry = QRectF(m_x->value(), m_y->value(), m_w->value(), m_h->value());
    o.font.family = m_fontFamily->currentFont().family();
    o.font.pointSize = m_fontSize->value();
    o.font.bold = m_bold->isChecked();
    o.alignment = m_align->currentData().toInt();
    o.frame = m_frame->isChecked();
    o.stretch = m_stretch->isChecked();
    o.format = m_format->text().trimmed();
    o.printWhen = m_printWhen->text().trimmed();
    o.symbology = m_symbology->currentText();
    updateObject(m_model.selectedBand(), m_model.selectedObject(), o);
}

void ReportDesigner::loadPage()
{
    // The page widgets fire as they are set; the flag keeps applyPage from storing a half-loaded
    // page.
    m_loading = true;
    const PageSetup& page = m_model.reportTemplate().page;
    m_paper->setCurrentText(paperSize(page.paperName).isValid() ? page.paperName : QStringLiteral("Custom"));
    m_landscape->setChecked(page.landscape());
    m_pageWidth->setValue(page.size.width());
    m_pageHeight->setValue(page.size.height());
    const double margins[4] = {page.margins.left(), page.margins.top(), page.margins.right(), page.margins.bottom()};
    for (int i = 0; i < 4; ++i)
        m_margin[i]->setValue(margins[i]);
    m_columns->setValue(page.columns);
    m_columnGap->setValue(page.columnGap);
    m_loading = false;
}

// Turns the whole page panel into one setPage call and so into one undo step. A paper name with a
// known size overrides the typed width and height, and the refresh then shows that size in the
// fields.
void ReportDesigner::applyPage()
{
    if (m_loading)
        return;
    PageSetup page = m_model.reportTemplate().page;
    page.paperName = m_paper->currentText();
    QSizeF size = paperSize(page.paperName);
    // A name without a known size leaves the typed values in charge.
    if (!size.isValid())
        size = QSizeF(m_pageWidth->value(), m_pageHeight->value());
    // Turns the page when the check box and the shape disagree: 210 x 297 with the box checked
    // becomes 297 x 210, and applying it again leaves it so. The box also decides for typed sizes:
    // 300 x 200 with the box cleared becomes 200 x 300.
    if (m_landscape->isChecked() != (size.width() > size.height()))
        size.transpose();
    page.size = size;
    page.margins = QMarginsF(m_margin[0]->value(), m_margin[1]->value(), m_margin[2]->value(), m_margin[3]->value());
    page.columns = m_columns->value();
    page.columnGap = m_columnGap->value();
    // A page without printable width or height does not reach the model: the fields go back to the
    // stored page and no step is made.
    if (page.printableWidth() <= 0 || page.printableHeight() <= 0) {
        loadPage();
        return;
    }
    setPage(page);
}

// Uses the template as it stands in the editor, saved or not, with the data the designer was
// opened with.
PreparedReport ReportDesigner::preparePreview() const
{
    return m_engine.prepare(m_model.reportTemplate(), m_data);
}

void ReportDesigner::showPreview()
{
    // A ReportError turns into a message, and the designer stays open with its edits.
    try {
        ReportPreview preview(preparePreview(), this);
        preview.exec();
    } catch (const ReportError& e) {
        QMessageBox::warning(this, windowTitle(), e.message());
    }
}

// Reached from the close button and also from Esc and the window's own close box, which QDialog
// sends through reject. A true answer from m_closeQuestion lets the dialog close; when no question
// is set it closes without asking.
void ReportDesigner::reject()
{
    if (isModified() && m_closeQuestion && !m_closeQuestion())
        return;
    QDialog::reject();
}

bool ReportDesigner::save()
{
    if (!m_save)
        return false;
    // When the callback returns false the saved mark stays where it was, so unsaved changes still
    // count as modified and closing asks about them.
    if (!m_save(m_model.reportTemplate().toBytes()))
        return false;
    // Marks the current undo position. The steps remain, so undoing past this point counts as
    // modified again and redoing back to it does not.
    m_model.markSaved();
    return true;
}

} // namespace lumora::report
