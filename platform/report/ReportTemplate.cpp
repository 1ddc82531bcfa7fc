/*
 * Converts report templates to and from bytes and looks up their bands, variables and paper sizes.
 * The stored form is one line with a marker and a version number, then a JSON object with page,
 * variables and bands. toBytes and fromBytes mirror each other: the writer leaves out some empty
 * or default values, and the reader fills them in again. fromBytes checks marker, version, JSON,
 * page size and kinds in this order and returns a template only when all of them pass.
 */
#include "platform/report/ReportTemplate.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <array>

namespace lumora::report {

namespace {

// The trailing blank separates the marker from the version, which is read from kMagic.size() on.
const QByteArray kMagic = QByteArrayLiteral("LUMORA-REPORT ");

// These names are stored in template files, so changing one makes files saved with the old name
// unreadable. A kind missing here would be saved with an empty name, which fromBytes refuses.
constexpr std::array<std::pair<BandKind, const char*>, 8> kBandNames{{
    {BandKind::ReportTitle, "ReportTitle"},
    {BandKind::PageHeader, "PageHeader"},
    {BandKind::ColumnHeader, "ColumnHeader"},
    {BandKind::GroupHeader, "GroupHeader"},
    {BandKind::MasterData, "MasterData"},
    {BandKind::GroupFooter, "GroupFooter"},
    {BandKind::Summary, "Summary"},
    {BandKind::PageFooter, "PageFooter"},
}};

constexpr std::array<std::pair<ObjectKind, const char*>, 6> kObjectNames{{
    {ObjectKind::Text, "Text"},
    {ObjectKind::Line, "Line"},
    {ObjectKind::Rect, "Rect"},
    {ObjectKind::Picture, "Picture"},
    {ObjectKind::Barcode, "Barcode"},
    {ObjectKind::Table, "Table"},
}};

QJsonArray rectToJson(const QRectF& r) { return {r.x(), r.y(), r.width(), r.height()}; }
// Missing or non-numeric entries count as 0: [10, 20] gives a rectangle at 10, 20 without size.
QRectF rectFromJson(const QJsonValue& v)
{
    const QJsonArray a = v.toArray();
    return {a.at(0).toDouble(), a.at(1).toDouble(), a.at(2).toDouble(), a.at(3).toDouble()};
}

// HexArgb keeps the alpha part: opaque black is "#ff000000". An invalid colour, meaning none, is
// stored as an empty string.
QString colorToJson(const QColor& c) { return c.isValid() ? c.name(QColor::HexArgb) : QString(); }
// A missing value and an empty string differ: the first gives the fallback, the second no colour.
// So an object without "color" gets black, while one that stores "" keeps its invalid colour.
QColor colorFromJson(const QJsonValue& v, const QColor& fallback)
{
    if (!v.isString())
        return fallback;
    const QString s = v.toString();
    return s.isEmpty() ? QColor() : QColor(s);
}

QJsonObject fontToJson(const ReportFont& f)
{
    return {{"family", f.family}, {"size", f.pointSize}, {"bold", f.bold}, {"italic", f.italic}, {"underline", f.underline}};
}
ReportFont fontFromJson(const QJsonObject& o)
{
    ReportFont f;
    f.family = o.value("family").toString(f.family);
    f.pointSize = o.value("size").toDouble(f.pointSize);
    f.bold = o.value("bold").toBool();
    f.italic = o.value("italic").toBool();
    f.underline = o.value("underline").toBool();
    return f;
}

QJsonObject objectToJson(const ReportObject& o)
{
    QJsonObject j{{"kind", objectKindName(o.kind)}, {"geometry", rectToJson(o.geometry)}};
    if (!o.name.isEmpty())
        j["name"] = o.name;
    if (!o.text.isEmpty())
        j["text"] = o.text;
    j["font"] = fontToJson(o.font);
    j["alignment"] = o.alignment;
    j["wordWrap"] = o.wordWrap;
    j["stretch"] = o.stretch;
    j["frame"] = o.frame;
    j["color"] = colorToJson(o.color);
    j["fill"] = colorToJson(o.fill);
    j["penWidth"] = o.penWidth;
    if (!o.format.isEmpty())
        j["format"] = o.format;
    if (!o.printWhen.isEmpty())
        j["printWhen"] = o.printWhen;
    // JSON holds only text, so the picture's bytes go in as Base64, about a third larger.
    if (!o.picture.isEmpty())
        j["picture"] = QString::fromLatin1(o.picture.toBase64());
    // Objects of other kinds do not store these two and get the defaults back on loading.
    if (o.kind == ObjectKind::Barcode) {
        j["symbology"] = o.symbology;
        j["showBarcodeText"] = o.showBarcodeText;
    }
    if (!o.columns.empty()) {
        QJsonArray columns;
        for (const TableColumn& c : o.columns) {
            columns.append(QJsonObject{{"field", c.field}, {"caption", c.caption}, {"width", c.width}, {"format", c.format},
                                       {"alignment", c.alignment}, {"sum", c.sum}});
        }
        j["columns"] = columns;
    }
    if (o.hideEmptyColumns)
        j["hideEmptyColumns"] = true;
    return j;
}

// Expects a freshly made object: alignment, pen width and symbology keep what o already holds when
// the file lacks them, and columns are appended to those present. error must not be null, since it
// is written without a check. When the result is false, o is unchanged.
bool objectFromJson(const QJsonObject& j, ReportObject* o, QString* error)
{
    const auto kind = objectKindFromName(j.value("kind").toString());
    if (!kind) {
        *error = QCoreApplication::translate("Report", "未知的报表对象类型：%1").arg(j.value("kind").toString());
        return false;
    }
    o->kind = *kind;
    o->name = j.value("name").toString();
    o->geometry = rectFromJson(j.value("geometry"));
    o->text = j.value("text").toString();
    o->font = fontFromJson(j.value("font").toObject());
    o->alignment = j.value("alignment").toInt(o->alignment);
    o->wordWrap = j.value("wordWrap").toBool();
    o->stretch = j.value("stretch").toBool();
    o->frame = j.value("frame").toBool();
    o->color = colorFromJson(j.value("color"), Qt::black);
    o->fill = colorFromJson(j.value("fill"), QColor());
    o->penWidth = j.value("penWidth").toDouble(o->penWidth);
    o->format = j.value("format").toString();
    o->printWhen = j.value("printWhen").toString();
    o->picture = QByteArray::fromBase64(j.value("picture").toString().toLatin1());
    o->symbology = j.value("symbology").toString(o->symbology);
    // Unlike the other flags read here, this one is true when the file lacks it.
    o->showBarcodeText = j.value("showBarcodeText").toBool(true);
    o->hideEmptyColumns = j.value("hideEmptyColumns").toBool();
    for (const QJsonValue& v : j.value("columns").toArray()) {
        const QJsonObject c = v.toObject();
        TableColumn column;
        column.field = c.value("field").toString();
        column.caption = c.value("caption").toString();
        column.width = c.value("width").toDouble(column.width);
        column.format = c.value("format").toString();
        column.alignment = c.value("alignment").toInt(column.alignment);
        column.sum = c.value("sum").toBool();
        o->columns.push_back(column);
    }
    return true;
}

} // namespace

QString bandKindName(BandKind kind)
{
    for (const auto& [k, name] : kBandNames) {
        if (k == kind)
            return QString::fromLatin1(name);
    }
    return {};
}

std::optional<BandKind> bandKindFromName(const QString& name)
{
    for (const auto& [k, n] : kBandNames) {
        if (name == QLatin1String(n))
            return k;
    }
    return std::nullopt;
}

QString objectKindName(ObjectKind kind)
{
    for (const auto& [k, name] : kObjectNames) {
        if (k == kind)
            return QString::fromLatin1(name);
    }
    return {};
}

std::optional<ObjectKind> objectKindFromName(const QString& name)
{
    for (const auto& [k, n] : kObjectNames) {
        if (name == QLatin1String(n))
            return k;
    }
    return std::nullopt;
}

// Sizes are upright, in millimetres, and found without regard to case. An unknown name gives an
// invalid QSizeF, not a default paper.
QSizeF paperSize(const QString& paperName)
{
    static const std::array<std::pair<const char*, QSizeF>, 6> sizes{{
        {"A3", QSizeF(297, 420)},
        {"A4", QSizeF(210, 297)},
        {"A5", QSizeF(148, 210)},
        {"B5", QSizeF(176, 250)},
        {"Letter", QSizeF(215.9, 279.4)},
        {"Legal", QSizeF(215.9, 355.6)},
    }};
    for (const auto& [name, size] : sizes) {
        if (paperName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return size;
    }
    return {};
}

double PageSetup::columnWidth() const
{
    // Three columns on 190 mm with a gap of 5 mm share 190 - 2 * 5 = 180 mm, so 60 mm each. A
    // count below 1 is treated as one column, which also avoids dividing by 0.
    const int n = std::max(1, columns);
    return (printableWidth() - columnGap * (n - 1)) / n;
}

const ReportBand* ReportTemplate::band(BandKind kind) const
{
    // Gives the first band of the kind; a further one of the same kind is reached only by walking
    // bands.
    for (const ReportBand& b : bands) {
        if (b.kind == kind)
            return &b;
    }
    return nullptr;
}

ReportBand* ReportTemplate::band(BandKind kind)
{
    // The cast takes away only the const that as_const added; the template itself is not const
    // here.
    return const_cast<ReportBand*>(std::as_const(*this).band(kind));
}

const ReportVariable* ReportTemplate::variable(const QString& name) const
{
    for (const ReportVariable& v : variables) {
        if (v.name.compare(name, Qt::CaseInsensitive) == 0)
            return &v;
    }
    return nullptr;
}

// Names are compared without regard to case, as in variable(), so setting "TOTAL" changes an
// existing "Total", which keeps its spelling and place. A new name goes to the end.
void ReportTemplate::setVariable(const QString& name, const QString& expression)
{
    for (ReportVariable& v : variables) {
        if (v.name.compare(name, Qt::CaseInsensitive) == 0) {
            v.expression = expression;
            return;
        }
    }
    variables.push_back({name, expression});
}

QByteArray ReportTemplate::toBytes() const
{
    QJsonObject pageJson{{"paper", page.paperName},
                         {"width", page.size.width()},
                         {"height", page.size.height()},
                         {"margins", QJsonArray{page.margins.left(), page.margins.top(), page.margins.right(), page.margins.bottom()}},
                         {"columns", page.columns},
                         {"columnGap", page.columnGap},
                         {"rowGap", page.rowGap}};
    QJsonArray bandsJson;
    for (const ReportBand& b : bands) {
        QJsonObject bj{{"kind", bandKindName(b.kind)}, {"height", b.height}};
        if (!b.groupExpression.isEmpty())
            bj["groupExpression"] = b.groupExpression;
        if (b.groupLevel != 0)
            bj["groupLevel"] = b.groupLevel;
        if (b.startNewPage)
            bj["startNewPage"] = true;
        QJsonArray objects;
        for (const ReportObject& o : b.objects)
            objects.append(objectToJson(o));
        bj["objects"] = objects;
        bandsJson.append(bj);
    }
    QJsonArray variablesJson;
    for (const ReportVariable& v : variables)
        variablesJson.append(QJsonObject{{"name", v.name}, {"expression", v.expression}});
    const QJsonObject root{{"page", pageJson}, {"variables", variablesJson}, {"bands", bandsJson}};
    // The version stands outside the JSON so that fromBytes can judge it before parsing what
    // follows.
    return kMagic + QByteArray::number(formatVersion) + '\n' + QJsonDocument(root).toJson(QJsonDocument::Indented);
}

bool ReportTemplate::looksLikeTemplate(const QByteArray& bytes)
{
    return bytes.startsWith(kMagic);
}

std::optional<ReportTemplate> ReportTemplate::fromBytes(const QByteArray& bytes, QString* error)
{
    QString dummy;
    // why refers to the caller's string or the local one, so each failure below can set it without
    // a null check.
    QString& why = error ? *error : dummy;
    if (!looksLikeTemplate(bytes)) {
        why = QCoreApplication::translate("Report", "不是本系统的打印报表文件");
        return std::nullopt;
    }
    const int lineEnd = bytes.indexOf('\n');
    bool numeric = false;
    // In "LUMORA-REPORT 1\n" the marker takes 14 bytes and the line ends at index 15, so one byte
    // is read as the version. Without a line end, -1 takes the rest, and the next check refuses
    // the bytes. trimmed() lets a carriage return pass.
    const int version = bytes.mid(kMagic.size(), lineEnd < 0 ? -1 : lineEnd - kMagic.size()).trimmed().toInt(&numeric);
    if (lineEnd < 0 || !numeric || version < 1) {
        why = QCoreApplication::translate("Report", "打印报表文件已损坏：版本行无效");
        return std::nullopt;
    }
    if (version > formatVersion) {
        why = QCoreApplication::translate("Report", "打印报表文件的版本(%1)比本程序新，请升级程序").arg(version);
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes.mid(lineEnd + 1), &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        why = QCoreApplication::translate("Report", "打印报表文件已损坏：%1").arg(parseError.errorString());
        return std::nullopt;
    }
    const QJsonObject root = doc.object();
    ReportTemplate t;
    const QJsonObject p = root.value("page").toObject();
    t.page.paperName = p.value("paper").toString(t.page.paperName);
    t.page.size = QSizeF(p.value("width").toDouble(t.page.size.width()), p.value("height").toDouble(t.page.size.height()));
    const QJsonArray m = p.value("margins").toArray();
    // Margins count only as a full set of left, top, right and bottom; with another number of
    // values the defaults stay.
    if (m.size() == 4)
        t.page.margins = QMarginsF(m.at(0).toDouble(), m.at(1).toDouble(), m.at(2).toDouble(), m.at(3).toDouble());
    t.page.columns = std::max(1, p.value("columns").toInt(1));
    t.page.columnGap = p.value("columnGap").toDouble();
    t.page.rowGap = p.value("rowGap").toDouble();
    // Comes after size and margins have been read, so that it judges the page as loaded.
    if (t.page.size.width() <= 0 || t.page.size.height() <= 0 || t.page.printableWidth() <= 0 || t.page.printableHeight() <= 0) {
        why = QCoreApplication::translate("Report", "打印报表文件已损坏：纸张大小无效");
        return std::nullopt;
    }
    for (const QJsonValue& v : root.value("variables").toArray()) {
        const QJsonObject vj = v.toObject();
        // Added directly and not through setVariable, so a name repeated in the file stays
        // repeated, and variable() finds the first.
        t.variables.push_back({vj.value("name").toString(), vj.value("expression").toString()});
    }
    for (const QJsonValue& v : root.value("bands").toArray()) {
        const QJsonObject bj = v.toObject();
        const auto kind = bandKindFromName(bj.value("kind").toString());
        // An unknown kind fails the whole load instead of being skipped, so saving the template
        // again cannot silently lose a band.
        if (!kind) {
            why = QCoreApplication::translate("Report", "未知的报表区域类型：%1").arg(bj.value("kind").toString());
            return std::nullopt;
        }
        ReportBand band;
        band.kind = *kind;
        // A negative height in the file is raised to 0.
        band.height = std::max(0.0, bj.value("height").toDouble(band.height));
        band.groupExpression = bj.value("groupExpression").toString();
        band.groupLevel = bj.value("groupLevel").toInt();
        band.startNewPage = bj.value("startNewPage").toBool();
        for (const QJsonValue& ov : bj.value("objects").toArray()) {
            ReportObject object;
            // objectFromJson has already put the reason in why. t is local, so the caller gets no
            // half-read template.
            if (!objectFromJson(ov.toObject(), &object, &why))
                return std::nullopt;
            band.objects.push_back(object);
        }
        t.bands.push_back(band);
    }
    return t;
}

} // namespace lumora::report
