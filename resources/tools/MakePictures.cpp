// Renders the program's pictures from the Symbola font (Debian's
// fonts-symbola, free for any use): the 24 activity-type pictograms (48 x 48,
// a black figure on a transparent ground), the five summary pictures
// (88 x 88), the calendar and camera icons, the default person picture
// (200 x 200), the activity and group lists' marks, the Settings page's buttons and the preferred activities'
// marks, the program's icon (a white walker on a green rounded square,
// 16 to 256 pixels), and the eight pages of the agreement (568 x 736) typeset from
// agreement/agreement.txt in Liberation Sans. Run through
// scripts/make-pictures.sh; the files it writes are kept in resources/.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>

#include <cstdio>
#include <vector>

namespace {

// One character drawn on a picture. Its pixel size is size times the picture's side, truncated:
// 0.9 on a 48-pixel picture gives 43 pixels.
struct Glyph {
    char32_t codepoint;
    double size;  // share of the picture's height
    double x, y;  // centre, as shares of the picture
};

// A square picture of `side` pixels, saved at `file` under the output folder. Its glyphs are drawn
// in list order, so a later glyph covers an earlier one where they overlap.
struct Picture {
    const char* file;
    int side;
    std::vector<Glyph> glyphs;
    bool path = false;  // a dotted path under the glyphs
};

// Draws a Picture onto a transparent square: the dotted path first, so the glyphs lie over it,
// then each glyph filled in black, with its inked centre at (x, y) times the side.
QImage Render(const Picture& p, const QString& family) {
    QImage image(p.side, p.side, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (p.path) {
        // The dot width grows with the picture: 88 / 22 gives 4 pixels.
        QPen pen(Qt::black, p.side / 22.0, Qt::DotLine, Qt::RoundCap);
        painter.setPen(pen);
        // A curve from near the bottom-left corner, (0.08, 0.92) of the side, to near the right
        // edge, (0.92, 0.85).
        QPainterPath path(QPointF(p.side * 0.08, p.side * 0.92));
        path.cubicTo(p.side * 0.4, p.side * 0.7, p.side * 0.3, p.side * 0.95, p.side * 0.92, p.side * 0.85);
        painter.drawPath(path);
    }
    for (const Glyph& g : p.glyphs) {
        QFont font(family);
        font.setPixelSize(static_cast<int>(p.side * g.size));
        const QString text = QString::fromUcs4(&g.codepoint, 1);
        // The tight bounding rectangle is measured from the text origin on the baseline.
        // Subtracting its centre from the target point centres the ink itself, whatever the
        // glyph's bearings. For x = 0.5 on 48 pixels, the target is 24.
        const QRectF bounds = QFontMetricsF(font).tightBoundingRect(text);
        QPainterPath outline;
        outline.addText(QPointF(p.side * g.x - bounds.center().x(), p.side * g.y - bounds.center().y()), font, text);
        // The outline is filled rather than drawn as text, so the result depends only on the
        // glyph's shape and the brush.
        painter.fillPath(outline, Qt::black);
    }
    return image;
}

}  // namespace

int main(int argc, char* argv[]) {
    // Forced before QGuiApplication is built, so the tool also runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The output folder is the first argument, or resources relative to the current directory.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("resources");
    const int id =
        QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf"));
    // addApplicationFont returns -1 when the file cannot be loaded. Nothing is written in that
    // case.
    if (id < 0) {
        std::fprintf(stderr, "make-pictures: the Symbola font is missing (apt-get install fonts-symbola)\n");
        return 1;
    }
    // Every Render call uses this family, the first one the loaded font file declares.
    const QString family = QFontDatabase::applicationFontFamilies(id).first();

    // One per activity type, in the order of the type ids.
    const std::vector<Picture> pictures = {
        {"activity/00-walking.png", 48, {{U'\U0001F6B6', 0.9, 0.5, 0.5}}},
        {"activity/01-basketball.png", 48, {{U'\U0001F3C0', 0.8, 0.5, 0.5}}},
        {"activity/02-canoeing.png", 48, {{U'\U0001F6F6', 0.9, 0.5, 0.5}}},
        {"activity/03-cardio.png", 48, {{U'\U0001F493', 0.85, 0.5, 0.5}}},
        {"activity/04-dancing.png", 48, {{U'\U0001F483', 0.9, 0.5, 0.5}}},
        {"activity/05-downhill-skiing.png", 48, {{U'\u26F7', 0.9, 0.5, 0.5}}},
        {"activity/06-golf.png", 48, {{U'\U0001F3CC', 0.9, 0.5, 0.5}}},
        {"activity/07-hiking.png", 48, {{U'\u26F0', 0.55, 0.68, 0.7}, {U'\U0001F6B6', 0.7, 0.3, 0.45}}},
        {"activity/08-hockey.png", 48, {{U'\U0001F3D2', 0.85, 0.5, 0.5}}},
        {"activity/09-ice-skating.png", 48, {{U'\u26F8', 0.85, 0.5, 0.5}}},
        {"activity/10-inline-skating.png",
         48,
         {{U'\u26F8', 0.7, 0.5, 0.42},
          {U'\u25CF', 0.14, 0.3, 0.9},
          {U'\u25CF', 0.14, 0.5, 0.9},
          {U'\u25CF', 0.14, 0.7, 0.9}}},
        {"activity/11-martial-arts.png", 48, {{U'\U0001F93C', 0.9, 0.5, 0.5}}},
        {"activity/12-mountain-biking.png", 48, {{U'\U0001F6B5', 0.9, 0.5, 0.5}}},
        {"activity/13-nordic-skiing.png", 48, {{U'\U0001F3BF', 0.9, 0.5, 0.5}}},
        {"activity/14-road-cycling.png", 48, {{U'\U0001F6B4', 0.9, 0.5, 0.5}}},
        {"activity/15-running.png", 48, {{U'\U0001F3C3', 0.9, 0.5, 0.5}}},
        {"activity/16-skateboarding.png",
         48,
         {{U'\U0001F3C4', 0.75, 0.5, 0.42}, {U'\u25CF', 0.12, 0.3, 0.92}, {U'\u25CF', 0.12, 0.7, 0.92}}},
        {"activity/17-snowboarding.png", 48, {{U'\U0001F3C2', 0.9, 0.5, 0.5}}},
        {"activity/18-soccer.png", 48, {{U'\u26BD', 0.8, 0.5, 0.5}}},
        {"activity/19-sword-fighting.png", 48, {{U'\U0001F93A', 0.9, 0.5, 0.5}}},
        {"activity/20-tennis.png", 48, {{U'\U0001F3BE', 0.8, 0.5, 0.5}}},
        {"activity/21-volleyball.png", 48, {{U'\U0001F3D0', 0.8, 0.5, 0.5}}},
        {"activity/22-weights.png", 48, {{U'\U0001F3CB', 0.9, 0.5, 0.5}}},
        {"activity/23-yoga.png", 48, {{U'\U0001F64F', 0.85, 0.5, 0.5}}},
        {"summary/steps.png", 88, {{U'\U0001F45F', 0.8, 0.5, 0.5}}},
        {"summary/distance.png", 88, {{U'\U0001F4CD', 0.62, 0.62, 0.38}}, true},
        {"summary/active.png", 88, {{U'\U0001F6B6', 0.8, 0.38, 0.5}, {U'\u23F1', 0.42, 0.76, 0.72}}},
        {"summary/alerts.png", 88, {{U'\u23F0', 0.8, 0.5, 0.5}}},
        {"summary/calories.png", 88, {{U'\U0001F525', 0.8, 0.5, 0.5}}},
        {"calendar.png", 32, {{U'\U0001F4C5', 0.9, 0.5, 0.5}}},
    };
    // mkpath creates subfolders such as activity/ and summary/ on demand. The first picture that
    // cannot be saved ends the run with exit code 1.
    for (const Picture& p : pictures) {
        const QString file = out + QLatin1Char('/') + QLatin1String(p.file);
        QDir().mkpath(QFileInfo(file).absolutePath());
        if (!Render(p, family).save(file)) {
            std::fprintf(stderr, "make-pictures: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    // Written to the top of the output folder, outside the list above, and it fails without a
    // message.
    if (!Render({"camera.png", 32, {{U'\U0001F4F7', 0.9, 0.5, 0.5}}}, family).save(out + QStringLiteral("/camera.png")))
        return 1;

    // The Settings page's buttons, 64 x 64.
    QDir(out).mkpath(QStringLiteral("settings"));
    const std::vector<Picture> buttons = {
        {"settings/activities.png", 64, {{U'\U0001F3C3', 0.9, 0.5, 0.5}}},
        {"settings/my-facts.png", 64, {{U'\U0001F464', 0.85, 0.5, 0.5}}},
        {"settings/goals.png", 64, {{U'\U0001F3AF', 0.85, 0.5, 0.5}}},
        {"settings/password.png", 64, {{U'\U0001F511', 0.85, 0.5, 0.5}}},
        {"settings/sync-time.png", 64, {{U'\u23F0', 0.85, 0.5, 0.5}}},
        {"settings/reset.png", 64, {{U'\U0001F504', 0.85, 0.5, 0.5}}},
        {"settings/unpair.png", 64, {{U'\u2702', 0.85, 0.5, 0.5}}},
    };
    // These files go into settings/, which the mkpath just above creates. Here too, a failed save
    // returns 1 without a message.
    for (const Picture& p : buttons)
        if (!Render(p, family).save(out + QLatin1Char('/') + QLatin1String(p.file))) return 1;

    // The marks of the preferred activities, 48 x 48 on white: a green disc
    // with a white tick, and nothing.
    QImage tick(48, 48, QImage::Format_RGB32);
    // RGB32 has no alpha, so these marks sit on an opaque white ground rather than a transparent
    // one.
    tick.fill(Qt::white);
    {
        QPainter painter(&tick);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x32, 0xC9, 0x6F));
        // A disc of radius 18 centred at (24, 24) leaves a 6-pixel white margin on every side.
        painter.drawEllipse(QPointF(24, 24), 18, 18);
        painter.setPen(QPen(Qt::white, 4.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // Round caps and joins keep the tick's three-point stroke soft at 4.5 pixels wide.
        painter.drawPolyline(QPolygonF({QPointF(15, 24.5), QPointF(21.5, 31), QPointF(33, 18)}));
    }
    // The unticked state is a plain white square of the same size, so both marks take the same
    // space.
    QImage blank(48, 48, QImage::Format_RGB32);
    blank.fill(Qt::white);
    if (!tick.save(out + QStringLiteral("/settings/ticked.png")) ||
        !blank.save(out + QStringLiteral("/settings/blank.png")))
        return 1;

    // The activity and group lists' pictures, 48 x 48: the delete mark (a red
    // disc with a white cross), a person without a picture (a grey silhouette
    // on grey), and the add button's green plus (32 x 32, transparent).
    QDir(out).mkpath(QStringLiteral("social"));
    {
        // The disc is radius 16 and the cross arms run from 18 to 30, so the cross stays 6 pixels
        // inside the disc.
        QImage mark(48, 48, QImage::Format_RGB32);
        mark.fill(Qt::white);
        QPainter painter(&mark);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xF9, 0x01, 0x01));
        painter.drawEllipse(QPointF(24, 24), 16, 16);
        painter.setPen(QPen(Qt::white, 4.5, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(18, 18), QPointF(30, 30));
        painter.drawLine(QPointF(30, 18), QPointF(18, 30));
        // A QPainter paints on one device at a time, so it is ended here before it begins on the
        // next image.
        painter.end();
        QImage nobody(48, 48, QImage::Format_RGB32);
        nobody.fill(QColor(0xC8, 0xC8, 0xC8));
        painter.begin(&nobody);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x8C, 0x8C, 0x8C));
        painter.drawEllipse(QPointF(24, 18), 9, 10);
        // The body ellipse runs from y 30 to 66. Everything past the image's bottom edge at 48 is
        // clipped, which leaves rounded shoulders.
        painter.drawEllipse(QRectF(8, 30, 32, 36));
        painter.end();
        // Unlike the two marks above, the plus has an alpha channel and a transparent ground, and
        // it is 32 pixels square.
        QImage add(32, 32, QImage::Format_ARGB32);
        add.fill(Qt::transparent);
        painter.begin(&add);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x00, 0x93, 0x3B));
        painter.drawEllipse(QPointF(16, 16), 14, 14);
        painter.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(16, 9), QPointF(16, 23));
        painter.drawLine(QPointF(9, 16), QPointF(23, 16));
        painter.end();
        if (!mark.save(out + QStringLiteral("/social/delete.png")) ||
            !nobody.save(out + QStringLiteral("/social/nobody.png")) ||
            !add.save(out + QStringLiteral("/social/add.png")))
            return 1;
    }

    // The program's icon in the sizes desktops ask for.
    QDir(out).mkpath(QStringLiteral("icon"));
    // Each size is drawn from scratch, not scaled from a larger one, so small icons keep sharp
    // antialiased edges.
    for (int side : {16, 24, 32, 48, 64, 128, 256}) {
        QImage icon(side, side, QImage::Format_ARGB32);
        icon.fill(Qt::transparent);
        QPainter painter(&icon);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x00, 0x93, 0x3B));
        // Inset by half a pixel so the antialiased border stays inside the image. The corner
        // radius is a fifth of the side: 51.2 pixels at 256.
        painter.drawRoundedRect(QRectF(0, 0, side, side).adjusted(0.5, 0.5, -0.5, -0.5), side * 0.2, side * 0.2);
        // Render ignores the file name, so an empty one is enough here.
        QImage walker = Render({"", side, {{U'\U0001F6B6', 0.78, 0.5, 0.5}}}, family);
        // The black figure becomes white.
        QPainter tint(&walker);
        // SourceIn keeps the walker's alpha and replaces its colour, so the figure turns white and
        // the transparent ground stays transparent.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(walker.rect(), Qt::white);
        tint.end();
        painter.drawImage(0, 0, walker);
        painter.end();
        // Gives r3lo-16.png up to r3lo-256.png.
        if (!icon.save(out + QStringLiteral("/icon/r3lo-%1.png").arg(side))) return 1;
    }

    // The default person picture: a grey silhouette on a light ground, 200 x 200.
    QImage person(200, 200, QImage::Format_RGB32);
    person.fill(QColor(0xE6, 0xE6, 0xE6));
    {
        QPainter painter(&person);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x9E, 0x9E, 0x9E));
        painter.drawEllipse(QPointF(100, 78), 38, 42);
        // The body ellipse reaches y 278 on a 200-pixel image, so it is cut off at the bottom
        // edge.
        painter.drawEllipse(QRectF(32, 128, 136, 150));
    }
    // Saved as JPEG at quality 90 at the top of the output folder. JPEG has no alpha, which
    // matches the opaque RGB32 image.
    if (!person.save(out + QStringLiteral("/Person.jpg"), "JPG", 90)) return 1;

    // Three grey figures on grey: the default group picture (Group.jpg,
    // 240 x 240, a file like Person.jpg) and a group without a picture in the
    // lists (48 x 48).
    for (const auto& [file, side] : {std::pair{"/Group.jpg", 240}, std::pair{"/social/group.png", 48}}) {
        // The figures are laid out on a 48-unit grid and scaled by u. The 240-pixel group picture
        // therefore uses u = 5.
        QImage group(side, side, QImage::Format_RGB32);
        group.fill(QColor(0xE0, 0xE0, 0xE0));
        QPainter painter(&group);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const double u = side / 48.0;
        const struct {
            double x, y, scale;
            QColor colour;
        } figures[] = {{12, 20, 0.75, QColor(0xA8, 0xA8, 0xA8)},
                       {36, 20, 0.75, QColor(0xA8, 0xA8, 0xA8)},
                       {24, 22, 1.0, QColor(0x8C, 0x8C, 0x8C)}};
        // The two side figures come first, so the larger middle one, drawn last, overlaps them.
        for (const auto& f : figures) {
            painter.setBrush(f.colour);
            // The head centre sits 8 × scale units above f.y. For the middle figure at 48 pixels,
            // that is (24, 14) with radii 6 and 6.5. A side figure at (12, 20) gets (12, 14) with
            // radii 4.5 and 4.875.
            painter.drawEllipse(QPointF(f.x * u, f.y * u - 8 * f.scale * u), 6 * f.scale * u, 6.5 * f.scale * u);
            // The body starts one unit below f.y and is 30 × scale units tall. The middle figure
            // spans y 23 to 53, past the 48-unit edge, so it is clipped like the person picture.
            painter.drawEllipse(QRectF((f.x - 11 * f.scale) * u, (f.y + 1) * u, 22 * f.scale * u, 30 * f.scale * u));
        }
        painter.end();
        if (!group.save(out + QLatin1String(file))) return 1;
    }

    // The agreement, one page per section.
    QFile text(out + QStringLiteral("/agreement/agreement.txt"));
    // The source text is read from the output folder, not from next to this tool.
    if (!text.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "make-pictures: agreement/agreement.txt is missing\n");
        return 1;
    }
    // A page break is a line holding exactly ---- between newlines. A separator with trailing
    // spaces would not split the page.
    const QStringList pages = QString::fromUtf8(text.readAll()).split(QStringLiteral("\n----\n"));
    // Anything other than eight pieces stops the run and reports the count found.
    if (pages.size() != 8) {
        std::fprintf(stderr, "make-pictures: the agreement must have 8 pages, not %lld\n",
                     static_cast<long long>(pages.size()));
        return 1;
    }
    for (int n = 0; n < 8; ++n) {
        QImage page(568, 736, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter painter(&page);
        painter.setRenderHint(QPainter::TextAntialiasing);
        QFont body(QStringLiteral("Liberation Sans"));
        body.setPixelSize(19);
        QTextDocument document;
        document.setDefaultFont(body);
        // The text is 480 pixels wide (568 minus two 44-pixel margins), matching the translate
        // below.
        document.setTextWidth(568 - 2 * 44);
        // The first line of each page becomes its heading. The remaining lines are split into
        // paragraphs at blank lines. SkipEmptyParts drops extra blank lines instead of making
        // empty paragraphs.
        QStringList lines = pages[n].trimmed().split(QLatin1Char('\n'));
        QString html = QStringLiteral("<h2>%1</h2>").arg(lines.takeFirst().toHtmlEscaped());
        for (const QString& paragraph : lines.join(QLatin1Char('\n')).split(QStringLiteral("\n\n"), Qt::SkipEmptyParts))
            html += QStringLiteral("<p>%1</p>")
                        .arg(paragraph.trimmed().toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")));
        document.setHtml(html);
        painter.translate(44, 40);
        document.drawContents(&painter);
        // The footer is placed in page coordinates, so the margin translation is undone first.
        painter.resetTransform();
        QFont small(QStringLiteral("Liberation Sans"));
        small.setPixelSize(14);
        painter.setFont(small);
        painter.setPen(QColor(0x66, 0x66, 0x66));
        // A 20-pixel band from y 696 to 716, centred across the full page width.
        painter.drawText(QRectF(0, 736 - 40, 568, 20), Qt::AlignHCenter,
                         QStringLiteral("R3LO End-User Agreement - page %1 of 8").arg(n + 1));
        painter.end();
        if (!page.save(out + QStringLiteral("/agreement/page%1.png").arg(n + 1))) return 1;
    }
    std::printf("make-pictures: %zu pictures, Person.jpg and 8 agreement pages in %s\n", pictures.size() + 1,
                qPrintable(out));
    return 0;
}
