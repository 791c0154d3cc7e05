#include "framework/text.h"

#include <QChar>

#include <cmath>
#include <limits>

namespace fw {

namespace {
// Where the last NthField call on a long text stopped, so that reading a long
// listing field by field (1, 2, 3, ...) costs one pass rather than a pass per
// field. The cursor keeps a reference to the text, so the text's buffer stays
// alive and unchanged while it is compared by address.
struct FieldCursor {
    QString text;
    QString sep;
    // The last field returned and where it starts; 0 means no cursor yet.
    int field = 0;
    qsizetype offset = 0;
};
constexpr qsizetype CursorMinimumLength = 4096;
} // namespace

QString NthField(const QString& s, const QString& sep, int n)
{
    if (n < 1)
        return {};
    if (sep.isEmpty())
        return n == 1 ? s : QString();
    // thread_local: each thread keeps its own cursor, so calls on different threads never share
    // one.
    thread_local FieldCursor cursor;
    int field = 1;
    qsizetype from = 0;
    const bool longText = s.size() >= CursorMinimumLength;
    // Resumes only forward (cursor.field <= n). Example: after field 3, a call for field 4 starts
    // at field 3's offset and needs one search, not four.
    if (longText && cursor.field > 0 && cursor.field <= n && s.constData() == cursor.text.constData()
        && s.size() == cursor.text.size() && sep == cursor.sep) {
        field = cursor.field;
        from = cursor.offset;
    }
    for (; field < n; ++field) {
        const qsizetype at = s.indexOf(sep, from, Qt::CaseSensitive);
        if (at < 0)
            return {};
        from = at + sep.size();
    }
    if (longText)
        cursor = FieldCursor{s, sep, n, from};
    const qsizetype end = s.indexOf(sep, from, Qt::CaseSensitive);
    return end < 0 ? s.mid(from) : s.mid(from, end - from);
}

int CountFields(const QString& s, const QString& sep)
{
    if (sep.isEmpty())
        return 1;
    // Left to right without overlap, as NthField cuts (QString::count would overlap).
    int fields = 1;
    // The next search starts after the whole separator: "aaa" cut at "aa" has 2 fields, as
    // NthField sees it.
    for (qsizetype at = s.indexOf(sep, 0, Qt::CaseSensitive); at >= 0;
         at = s.indexOf(sep, at + sep.size(), Qt::CaseSensitive))
        ++fields;
    return fields;
}

int InStr(const QString& s, const QString& find)
{
    return InStr(1, s, find);
}

int InStr(int start, const QString& s, const QString& find)
{
    if (find.isEmpty())
        return 0;
    if (start < 1)
        start = 1;
    // Example: InStr(2, "abcb", "b") searches from index 1 and returns 2.
    if (start > s.size())
        return 0;
    const qsizetype at = s.indexOf(find, start - 1, Qt::CaseSensitive);
    return at < 0 ? 0 : int(at) + 1;
}

QString Mid(const QString& s, int start)
{
    return Mid(s, start, -1);
}

QString Mid(const QString& s, int start, int length)
{
    if (start < 1)
        start = 1;
    // Example: Mid("hello", 2, 3) takes s.mid(1, 3), "ell".
    if (start > s.size() || length == 0)
        return {};
    return length < 0 ? s.mid(start - 1) : s.mid(start - 1, length);
}

QString Left(const QString& s, int n)
{
    return n <= 0 ? QString() : s.left(n);
}

QString Right(const QString& s, int n)
{
    return n <= 0 ? QString() : s.right(n);
}

int Len(const QString& s)
{
    return int(s.size());
}

QString ReplaceAll(const QString& s, const QString& find, const QString& replacement)
{
    if (find.isEmpty())
        return s;
    QString out = s;
    return out.replace(find, replacement, Qt::CaseSensitive);
}

double Val(const QString& s)
{
    // The longest prefix (after blanks) that reads as a decimal number.
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n && (s[i] == u' ' || s[i] == u'\t'))
        ++i;
    const qsizetype begin = i;
    if (i < n && (s[i] == u'+' || s[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    while (i < n && s[i] >= u'0' && s[i] <= u'9') {
        ++i;
        ++digits;
    }
    if (i < n && s[i] == u'.') {
        ++i;
        while (i < n && s[i] >= u'0' && s[i] <= u'9') {
            ++i;
            ++digits;
        }
    }
    // With no digit at all, as in "-", "." or "abc", the result is 0. Example: "  -.5x" gives
    // begin at the sign and one digit, and "-.5" reads as -0.5.
    if (digits == 0)
        return 0.0;
    qsizetype end = i;
    // The exponent counts only with a digit after it: "2e" and "1e+" read as 2 and 1.
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < n && (s[j] == u'+' || s[j] == u'-'))
            ++j;
        if (j < n && s[j] >= u'0' && s[j] <= u'9') {
            while (j < n && s[j] >= u'0' && s[j] <= u'9')
                ++j;
            end = j;
        }
    }
    bool ok = false;
    const double v = s.mid(begin, end - begin).toDouble(&ok);
    if (!ok) // overflow: toDouble refuses inf
        return s[begin] == u'-' ? -std::numeric_limits<double>::infinity()
                                : std::numeric_limits<double>::infinity();
    return v;
}

QString Str(int value)
{
    return QString::number(value);
}

QString Str(qint64 value)
{
    return QString::number(value);
}

QString Str(double value)
{
    // Integral values below 1e15 go through qint64 so 3.0 prints as "3"; larger or fractional ones
    // use 15 significant digits, so 1e20 prints in exponent form.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

QString Hex(int value)
{
    // The unsigned cast gives the two's complement: -1 prints as "FFFFFFFF".
    return QString::number(quint32(value), 16).toUpper();
}

QString Chr(int code)
{
    if (code < 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return {};
    const char32_t c = char32_t(code);
    return QString::fromUcs4(&c, 1);
}

int Asc(const QString& s)
{
    if (s.isEmpty())
        return 0;
    // A surrogate pair gives one code point; a lone surrogate gives its own unit.
    if (s.size() > 1 && s[0].isHighSurrogate() && s[1].isLowSurrogate())
        return int(QChar::surrogateToUcs4(s[0], s[1]));
    return s[0].unicode();
}

QString EndOfLine()
{
    return QStringLiteral("\n");
}

} // namespace fw
