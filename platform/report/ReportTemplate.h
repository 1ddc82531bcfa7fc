#pragma once

#include <QByteArray>
#include <QColor>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace lumora::report {

// Lengths of a template are millimetres; font sizes are points.

enum class BandKind { ReportTitle, PageHeader, ColumnHeader, GroupHeader, MasterData, GroupFooter, Summary, PageFooter };
enum class ObjectKind { Text, Line, Rect, Picture, Barcode, Table };

QString bandKindName(BandKind kind);
std::optional<BandKind> bandKindFromName(const QString& name);
QString objectKindName(ObjectKind kind);
std::optional<ObjectKind> objectKindFromName(const QString& name);

struct ReportFont {
    QString family = QStringLiteral("DejaVu Sans"); // Chinese falls back to a CJK face, see toQFont
    double pointSize = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const ReportFont&) const = default;
};

// One column of an automatic table: captions on a column-header band, values on a data band,
// sums (of the columns marked so) on a footer or summary band.
struct TableColumn {
    QString field;
    QString caption;
    double width = 25;
    QString format;
    int alignment = 0x0001; // Qt::AlignLeft
    bool sum = false;
    bool operator==(const TableColumn&) const = default;
};

struct ReportObject {
    ObjectKind kind = ObjectKind::Text;
    QString name;
    QRectF geometry; // relative to the band's top-left corner
    // Text: literal text with expressions in square brackets ("金额：[Sum(Amount)]").
    // Picture and barcode: an expression giving the picture bytes or the barcode data.
    QString text;
    ReportFont font;
    int alignment = 0x0001 | 0x0080; // Qt::AlignLeft | Qt::AlignVCenter
    bool wordWrap = false;
    bool stretch = false; // the band grows to show all of a wrapped text
    bool frame = false;
    QColor color = Qt::black;
    QColor fill; // invalid: transparent
    double penWidth = 0.2;
    QString format; // overrides the field's display format
    QString printWhen; // expression; the object is printed only when it is true
    QByteArray picture; // PNG bytes of a fixed picture
    QString symbology = QStringLiteral("Code128");
    bool showBarcodeText = true;
    std::vector<TableColumn> columns;
    // Table: columns empty on every line are left out, the others share their width.
    bool hideEmptyColumns = false;
    bool operator==(const ReportObject&) const = default;
};

struct ReportBand {
    BandKind kind = BandKind::MasterData;
    double height = 8;
    QString groupExpression; // group header: the value whose change starts a group
    int groupLevel = 0; // pairs group headers and footers, 0 outermost
    bool startNewPage = false;
    std::vector<ReportObject> objects;
    bool operator==(const ReportBand&) const = default;
};

struct PageSetup {
    QString paperName = QStringLiteral("A4"); // "A4", "A5", "Letter", "B5", or "Custom"
    QSizeF size = QSizeF(210, 297); // as printed, orientation included
    QMarginsF margins = QMarginsF(10, 10, 10, 10);
    // Labels: the data band is printed in several columns across, filled left to right.
    int columns = 1;
    double columnGap = 0;
    double rowGap = 0;
    bool landscape() const { return size.width() > size.height(); }
    double printableWidth() const { return size.width() - margins.left() - margins.right(); }
    double printableHeight() const { return size.height() - margins.top() - margins.bottom(); }
    double columnWidth() const;
    bool operator==(const PageSetup&) const = default;
};

struct ReportVariable {
    QString name;
    QString expression;
    bool operator==(const ReportVariable&) const = default;
};

// The size of a named paper in millimetres, portrait; invalid for an unknown name.
QSizeF paperSize(const QString& paperName);

class ReportTemplate {
public:
    static constexpr int formatVersion = 1;

    PageSetup page;
    std::vector<ReportBand> bands;
    std::vector<ReportVariable> variables;

    bool operator==(const ReportTemplate&) const = default;

    const ReportBand* band(BandKind kind) const;
    ReportBand* band(BandKind kind);
    const ReportVariable* variable(const QString& name) const;
    void setVariable(const QString& name, const QString& expression);

    // The stored form: a magic line with the format version, then readable JSON (UTF-8).
    QByteArray toBytes() const;
    // Reads the stored form. Bytes that are not one of our templates, or of a newer version, give
    // no template and the reason in *error.
    static std::optional<ReportTemplate> fromBytes(const QByteArray& bytes, QString* error = nullptr);
    // True when the bytes start with our magic line (cheap test for file pickers).
    static bool looksLikeTemplate(const QByteArray& bytes);
};

} // namespace lumora::report
