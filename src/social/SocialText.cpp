/*
 * Text helpers for service answers and invitee lists. PercentDecodeLower decodes escapes byte by
 * byte over the UTF-8 form of the text. MergeInvitees keeps a list in which every entry is fenced
 * by commas, so membership is a plain substring search for ",token,".
 */
#include "social/SocialText.h"

#include <QByteArray>

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Strips characters found in `chars` from both ends only; inner ones stay. A text made only of
// such characters comes back empty.
QString Trimmed(const QString& text, const QString& chars) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && chars.contains(text[first])) ++first;
    while (last > first && chars.contains(text[last - 1])) --last;
    return text.mid(first, last - first);
}

}  // namespace

QString PercentDecodeLower(const QString& text) {
    const QByteArray in = text.toUtf8();
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in[i];
        // The bound i + 2 < size makes sure both digit bytes exist before they are read. For
        // example, "%41B" becomes "Ab": the escaped byte keeps its capital, while the plain "B" is
        // lowered.
        if (c == '%' && i + 2 < in.size() && HexValue(in[i + 1]) >= 0 && HexValue(in[i + 2]) >= 0) {
            out.append(static_cast<char>(HexValue(in[i + 1]) * 16 + HexValue(in[i + 2])));
            // Skips the two digits; the loop's own ++i then moves past the escape.
            i += 2;
        } else {
            out.append(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
        }
    }
    return QString::fromUtf8(out);
}

QString TrimCommas(const QString& list) { return Trimmed(list, QStringLiteral(",")); }

int MergeInvitees(QString& invited, const QString& text, const QString& self) {
    const QString selfProbe = QLatin1Char(',') + self + QLatin1Char(',');
    // The appended comma gives every token, the last one included, a terminating comma, so indexOf
    // always finds one inside the loop.
    QString rest = Trimmed(text, QStringLiteral(" ,")) + QLatin1Char(',');
    int skipped = 0;
    while (!rest.isEmpty()) {
        const qsizetype comma = rest.indexOf(QLatin1Char(','));
        const QString token = rest.left(comma);
        const QString probe = QLatin1Char(',') + token + QLatin1Char(',');
        // Matching ",token," against ",self," skips only an exact match of the whole address,
        // never a part of it.
        if (selfProbe.contains(probe) || invited.contains(probe)) {
            ++skipped;
        } else {
            invited += token + QLatin1Char(',');
        }
        rest = rest.mid(comma + 1);
    }
    return skipped;
}
