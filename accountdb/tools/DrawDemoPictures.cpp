/*
 * Paints five product pictures in code and writes them as a tab-separated table with a header
 * line, each picture JPEG-compressed and then base64-encoded. main() pairs goods numbers with
 * drawing functions; for each pair jpeg() runs the function on a fresh 240-pixel square and
 * returns the encoded bytes, which become one row. The drawing functions share no state, but each
 * depends on its paint order, since later shapes cover earlier ones.
 */
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <functional>

namespace {

// Side of the square in pixels. The shapes use literal coordinates laid out for 240, so changing
// this alone resizes the canvas and its gradient but does not scale the drawings.
constexpr int kSize = 240;

// Must run first in a drawing, because it fills the whole square. The translucent ellipse is the
// object's shadow, covering y 206 to 224, where the objects' lower edges fall. It leaves the
// painter without a pen and with the shadow's brush, so callers set their own.
void background(QPainter& p, const QColor& top, const QColor& bottom)
{
    QLinearGradient fill(0, 0, 0, kSize);
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    p.fillRect(0, 0, kSize, kSize, fill);
    p.setBrush(QColor(0, 0, 0, 40));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(50, 206, 140, 18));
}

void waterBottle(QPainter& p)
{
    background(p, QColor(0xe8, 0xf4, 0xfc), QColor(0xc4, 0xe0, 0xf4));
    QPainterPath body;
    body.moveTo(100, 44);
    body.lineTo(140, 44);
    body.cubicTo(140, 70, 162, 74, 162, 100);
    body.lineTo(162, 200);
    body.quadTo(162, 214, 148, 214);
    body.lineTo(92, 214);
    body.quadTo(78, 214, 78, 200);
    body.lineTo(78, 100);
    // This curve ends at the starting point (100, 44), which closes the outline without
    // closeSubpath().
    body.cubicTo(78, 74, 100, 70, 100, 44);
    QLinearGradient glass(78, 0, 162, 0);
    glass.setColorAt(0, QColor(0x9c, 0xd0, 0xf0, 200));
    glass.setColorAt(0.35, QColor(0xf4, 0xfb, 0xff, 230));
    glass.setColorAt(1, QColor(0x6f, 0xb4, 0xe4, 210));
    p.setPen(QPen(QColor(0x4a, 0x8c, 0xc0), 2));
    p.setBrush(glass);
    p.drawPath(body);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1f, 0x5f, 0xb0));
    p.drawRoundedRect(QRectF(98, 22, 44, 24), 4, 4);
    p.setBrush(QColor(0x2f, 0x8f, 0xd8));
    // The label spans x 79 to 161, one unit inside the body's 78 to 162, so the bottle's outline
    // stays visible on both sides.
    p.drawRect(QRectF(79, 122, 82, 50));
    p.setBrush(QColor(0xff, 0xff, 0xff, 220));
    QPainterPath wave;
    wave.moveTo(79, 150);
    wave.cubicTo(100, 134, 120, 166, 161, 142);
    wave.lineTo(161, 154);
    // The lower edge runs back through the upper edge's control points moved down by 12 (134
    // becomes 146, 166 becomes 178), which keeps the band 12 units high along its length.
    wave.cubicTo(120, 178, 100, 146, 79, 162);
    wave.closeSubpath();
    p.drawPath(wave);
}

void teaCan(QPainter& p)
{
    background(p, QColor(0xf6, 0xf3, 0xe6), QColor(0xe2, 0xdb, 0xc0));
    QLinearGradient metal(60, 0, 180, 0);
    metal.setColorAt(0, QColor(0x1d, 0x5e, 0x32));
    metal.setColorAt(0.4, QColor(0x4c, 0xa0, 0x5c));
    metal.setColorAt(1, QColor(0x14, 0x46, 0x24));
    p.setPen(Qt::NoPen);
    p.setBrush(metal);
    p.drawRect(QRectF(60, 60, 120, 146));
    // The rectangle ends at y 206 and this ellipse is centred there, giving the can a rounded
    // bottom. The lid below is centred on the top edge, y 60, in the same way.
    p.drawEllipse(QRectF(60, 194, 120, 24));
    p.setBrush(QColor(0xc9, 0xa2, 0x48));
    p.drawEllipse(QRectF(60, 46, 120, 28));
    p.setBrush(QColor(0xe4, 0xc4, 0x6c));
    p.drawEllipse(QRectF(66, 50, 108, 20));
    p.setBrush(QColor(0xf1, 0xea, 0xd0));
    p.drawRect(QRectF(60, 104, 120, 62));
    QPainterPath leaf;
    leaf.moveTo(96, 156);
    leaf.cubicTo(96, 118, 132, 110, 148, 112);
    leaf.cubicTo(148, 140, 126, 158, 96, 156);
    p.setBrush(QColor(0x3c, 0x8c, 0x4a));
    p.drawPath(leaf);
    p.setPen(QPen(QColor(0xf1, 0xea, 0xd0), 2));
    p.drawLine(QPointF(100, 152), QPointF(144, 116));
}

void gelPen(QPainter& p)
{
    background(p, QColor(0xf7, 0xf7, 0xf7), QColor(0xdc, 0xdc, 0xe0));
    // The pen is drawn lying along the x axis around the origin, then placed by this transform:
    // centred and turned 40 degrees counter-clockwise, so the tip points to the upper right. It
    // has to follow background(), whose fill would otherwise be moved and turned too.
    p.translate(kSize / 2.0, kSize / 2.0);
    p.rotate(-40);
    p.setPen(Qt::NoPen);
    QLinearGradient barrel(0, -12, 0, 12);
    barrel.setColorAt(0, QColor(0x50, 0x50, 0x58));
    barrel.setColorAt(0.4, QColor(0x1c, 0x1c, 0x22));
    barrel.setColorAt(1, QColor(0x08, 0x08, 0x0c));
    p.setBrush(barrel);
    p.drawRoundedRect(QRectF(-96, -12, 150, 24), 10, 10);
    p.setBrush(QColor(0xb8, 0xbc, 0xc4));
    p.drawRect(QRectF(-20, -13, 26, 26));
    QPainterPath tip;
    // The tip starts at x 54, where the barrel ends (-96 + 150).
    tip.moveTo(54, -11);
    tip.lineTo(86, -3);
    tip.lineTo(86, 3);
    tip.lineTo(54, 11);
    tip.closeSubpath();
    p.setBrush(QColor(0xc8, 0xcc, 0xd4));
    p.drawPath(tip);
    p.setBrush(QColor(0x10, 0x10, 0x10));
    p.drawEllipse(QRectF(84, -3, 7, 6));
    p.setBrush(QColor(0x30, 0x30, 0x38));
    p.drawRoundedRect(QRectF(-90, -22, 70, 8), 3, 3);
}

void notebook(QPainter& p)
{
    background(p, QColor(0xfb, 0xf5, 0xec), QColor(0xec, 0xdf, 0xcc));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xb0, 0x3a, 0x2e));
    p.drawRoundedRect(QRectF(58, 30, 132, 180), 6, 6);
    p.setBrush(QColor(0xff, 0xfd, 0xf6));
    p.drawRect(QRectF(66, 38, 116, 164));
    p.setPen(QPen(QColor(0x9e, 0xc2, 0xe6), 1.5));
    // Ten ruled lines, from y 62 to y 188, all above the page's lower edge at 202.
    for (int y = 62; y < 196; y += 14)
        p.drawLine(QPointF(76, y), QPointF(174, y));
    p.setPen(QPen(QColor(0xe0, 0x70, 0x70), 1.5));
    p.drawLine(QPointF(90, 42), QPointF(90, 198));
    p.setPen(QPen(QColor(0x70, 0x70, 0x78), 4));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock. Each
    // ring starts at 30 degrees and sweeps 300, leaving a 60-degree gap on its right side.
    for (int y = 48; y < 200; y += 18)
        p.drawArc(QRectF(48, y, 22, 12), 30 * 16, 300 * 16);
}

void stationerySet(QPainter& p)
{
    background(p, QColor(0xee, 0xf2, 0xf8), QColor(0xcc, 0xd6, 0xe6));
    p.setPen(QPen(QColor(0x2a, 0x3a, 0x5a), 2));
    // The three faces share corners: the back edges are the front ones moved by (50, -38), as
    // (150, 100) becomes (200, 62). Moving one corner means changing it in each face that uses it.
    const QPolygonF front({QPointF(40, 100), QPointF(150, 100), QPointF(150, 206), QPointF(40, 206)});
    const QPolygonF top({QPointF(40, 100), QPointF(90, 62), QPointF(200, 62), QPointF(150, 100)});
    const QPolygonF side({QPointF(150, 100), QPointF(200, 62), QPointF(200, 168), QPointF(150, 206)});
    p.setBrush(QColor(0x3d, 0x6f, 0xb6));
    p.drawPolygon(front);
    p.setBrush(QColor(0x6a, 0x98, 0xd8));
    p.drawPolygon(top);
    p.setBrush(QColor(0x2b, 0x55, 0x90));
    p.drawPolygon(side);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xe8, 0x3c, 0x3c));
    p.drawRect(QRectF(86, 100, 18, 106));
    // The ribbon continues over the top face by the same (50, -38) shift: 86 becomes 136 and 104
    // becomes 154.
    p.drawPolygon(QPolygonF({QPointF(86, 100), QPointF(136, 62), QPointF(154, 62), QPointF(104, 100)}));
    p.setBrush(QColor(0xf4, 0xd0, 0x3c));
    p.drawRect(QRectF(56, 128, 20, 20));
    p.setBrush(QColor(0xff, 0xff, 0xff));
    p.drawRect(QRectF(114, 124, 26, 34));
}

struct Picture {
    const char* goodsNo;
    std::function<void(QPainter&)> draw;
};

// Returns the encoded picture, or an empty array when encoding fails, which main() treats as an
// error.
QByteArray jpeg(const std::function<void(QPainter&)>& draw)
{
    QImage image(kSize, kSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The block ends the painter before the image is encoded, so that painting is finished and
        // the image is no longer in use by it.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPEG");
    writer.setQuality(85);
    if (!writer.write(image))
        return {};
    return bytes;
}

} // namespace

// Draws the goods pictures of the demonstration account set and writes them as seed rows of
// JBGoodsPicture (<rows folder>/JBGoodsPicture/pictures.tsv, JPEG blobs in base64), so that the
// set ships pictures of its own making. Shapes only: no font is needed at build time.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (app.arguments().size() != 2) {
        std::fprintf(stderr, "usage: %s <rows folder>\n", argv[0]);
        return 2;
    }
    const Picture pictures[] = {
        {"1111000001", waterBottle}, {"1111000014", teaCan}, {"1111000032", gelPen},
        {"1111000038", notebook},    {"1111000040", stationerySet},
    };
    const QDir folder(app.arguments().at(1));
    const QString path = folder.filePath(QStringLiteral("JBGoodsPicture/pictures.tsv"));
    // Creates the table's folder when it is missing; if that fails, opening the file below reports
    // it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    file.write("GoodsNo\tPicture\tDownLogNo\n");
    // Numbers the rows from 1 in array order, so reordering the pictures changes their DownLogNo.
    int downLogNo = 0;
    for (const Picture& picture : pictures) {
        const QByteArray bytes = jpeg(picture.draw);
        if (bytes.isEmpty()) {
            std::fprintf(stderr, "no JPEG writer for the picture of %s\n", picture.goodsNo);
            return 1;
        }
        // Base64 contains neither tabs nor line breaks, so the picture cannot split its row. The
        // first row is 1111000001, the encoded picture and 1.
        file.write(QByteArray(picture.goodsNo) + '\t' + bytes.toBase64() + '\t' + QByteArray::number(++downLogNo) + '\n');
    }
    // Flushing here lets a failure to write out buffered rows reach the exit status.
    return file.flush() ? 0 : 1;
}
