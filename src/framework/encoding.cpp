/*
 * Converts between bytes and QString in two ways. For UTF-8, DecodeBytes checks each sequence with
 * validSequenceLength and turns each invalid byte into the lone surrogate U+DC00 plus that byte;
 * EncodeBytes turns those surrogates back into the same bytes, so any byte string comes back
 * unchanged after decoding and encoding. For Mac Roman, the text goes through iconv with one
 * thread_local descriptor per direction. Each unconvertible input sequence is replaced by a
 * substitute character, and conversion restarts after it.
 */
#include "framework/encoding.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace fw {

namespace {

// Length of the valid UTF-8 sequence at p (at most n bytes left), 0 when the
// bytes there are not valid UTF-8. Overlong forms, surrogates and code points
// past U+10FFFF are invalid.
int validSequenceLength(const unsigned char* p, qsizetype n)
{
    const unsigned char b = p[0];
    if (b < 0x80)
        return 1;
    // cont requires byte i to lie in lo..hi and inside the n bytes left, so a sequence cut off by
    // the end of the input counts as invalid.
    auto cont = [&](qsizetype i, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
        return i < n && p[i] >= lo && p[i] <= hi;
    };
    // C0 and C1 are left out because they could only start overlong two-byte forms of ASCII.
    if (b >= 0xC2 && b <= 0xDF)
        return cont(1) ? 2 : 0;
    // After E0 the second byte must be at least A0; a lower one would give a value that fits in
    // two bytes.
    if (b == 0xE0)
        return cont(1, 0xA0) && cont(2) ? 3 : 0;
    if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF)
        return cont(1) && cont(2) ? 3 : 0;
    // ED with a second byte from A0 up would encode U+D800..U+DFFF, the surrogates, so that byte
    // is capped at 9F.
    if (b == 0xED)
        return cont(1, 0x80, 0x9F) && cont(2) ? 3 : 0;
    // F0 needs a second byte of 90 or more to rule out overlong forms; F4 below caps it at 8F so
    // the value stays at or under U+10FFFF.
    if (b == 0xF0)
        return cont(1, 0x90) && cont(2) && cont(3) ? 4 : 0;
    if (b >= 0xF1 && b <= 0xF3)
        return cont(1) && cont(2) && cont(3) ? 4 : 0;
    if (b == 0xF4)
        return cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 0;
    // Bytes 80..C1 and F5..FF never start a sequence.
    return 0;
}

// One iconv conversion descriptor per direction and thread, opened on first use.
class Converter {
public:
    // iconv_open reports failure as (iconv_t)-1, which valid() tests; convert on a failed
    // descriptor returns an empty array.
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter()
    {
        if (valid())
            iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts in; each input sequence that cannot be converted becomes
    // substitute, skipping skipLength(bytes) bytes of input.
    template <typename Skip>
    QByteArray convert(const QByteArray& in, const QByteArray& substitute, Skip skipLength)
    {
        QByteArray out;
        if (!valid() || in.isEmpty())
            return out;
        // Resets the shift state that an earlier call on this thread's descriptor may have left.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        // Four output bytes per input byte plus slack is a first guess; E2BIG below makes the
        // buffer larger when it is not enough.
        out.resize(in.size() * 4 + 16);
        char* src = const_cast<char*>(in.constData());
        size_t srcLeft = size_t(in.size());
        char* dst = out.data();
        size_t dstLeft = size_t(out.size());
        while (srcLeft > 0) {
            // A complete conversion returns something other than -1 and ends the loop; only errors
            // go on.
            if (iconv(cd_, &src, &srcLeft, &dst, &dstLeft) != size_t(-1))
                break;
            // The output is full: the buffer doubles, and dst is rebuilt from the used count
            // because resize may move the data.
            if (errno == E2BIG) {
                const qsizetype used = dst - out.data();
                out.resize(out.size() * 2);
                dst = out.data() + used;
                dstLeft = size_t(out.size() - used);
            } else { // EILSEQ or EINVAL: substitute and go on
                // Makes room for the substitute, plus 8 spare bytes, before copying it in.
                if (dstLeft < size_t(substitute.size()) + 8) {
                    const qsizetype used = dst - out.data();
                    out.resize(out.size() * 2 + substitute.size());
                    dst = out.data() + used;
                    dstLeft = size_t(out.size() - used);
                }
                memcpy(dst, substitute.constData(), size_t(substitute.size()));
                dst += substitute.size();
                dstLeft -= size_t(substitute.size());
                // The skip is clamped to the bytes left, so src never passes the end of the input.
                const size_t skip = qMin(size_t(skipLength(src, srcLeft)), srcLeft);
                src += skip;
                srcLeft -= skip;
                // Resets the state again so the next call starts fresh after the skipped bytes.
                iconv(cd_, nullptr, nullptr, nullptr, nullptr);
            }
        }
        out.resize(dst - out.data());
        return out;
    }

private:
    iconv_t cd_;
};

Converter& toMacRoman()
{
    // Each thread gets its own descriptor, because an iconv descriptor carries conversion state;
    // it opens on the thread's first call and closes when the thread ends.
    thread_local Converter c("MACINTOSH", "UTF-8");
    return c;
}

Converter& fromMacRoman()
{
    thread_local Converter c("UTF-8", "MACINTOSH");
    return c;
}

} // namespace

QString DecodeBytes(const QByteArray& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    // ASCII is one unit per byte, two- and three-byte sequences give one unit each, and four-byte
    // sequences give two units, so n units always suffice.
    QString out(n, Qt::Uninitialized); // never more UTF-16 units than bytes
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    qsizetype i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            *o++ = b;
            ++i;
            continue;
        }
        // Example: C3 followed by A9 gives len 2 and U+00E9; a lone C3 at the end gives len 0 and
        // U+DCC3.
        const int len = validSequenceLength(p + i, n - i);
        if (len == 0) {
            *o++ = char16_t(0xDC00 + b); // an undecodable byte, kept
            ++i;
        } else if (len == 2) {
            *o++ = char16_t(((b & 0x1F) << 6) | (p[i + 1] & 0x3F));
        } else if (len == 3) {
            *o++ = char16_t(((b & 0x0F) << 12) | ((p[i + 1] & 0x3F) << 6) | (p[i + 2] & 0x3F));
        } else {
            // A four-byte value lies above U+FFFF and is stored as a surrogate pair.
            const char32_t c = (char32_t(b & 0x07) << 18) | (char32_t(p[i + 1] & 0x3F) << 12)
                | (char32_t(p[i + 2] & 0x3F) << 6) | char32_t(p[i + 3] & 0x3F);
            *o++ = QChar::highSurrogate(c);
            *o++ = QChar::lowSurrogate(c);
        }
        // For an invalid byte, i has already moved on by one and len is 0, so this adds nothing.
        i += len;
    }
    out.resize(o - reinterpret_cast<char16_t*>(out.data()));
    return out;
}

QByteArray EncodeBytes(const QString& text)
{
    const char16_t* p = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype n = text.size();
    // Three bytes per UTF-16 unit is enough: a surrogate pair is two units that become four bytes.
    QByteArray out(n * 3, Qt::Uninitialized);
    char* o = out.data();
    auto put3 = [&o](char32_t c) {
        *o++ = char(0xE0 | (c >> 12));
        *o++ = char(0x80 | ((c >> 6) & 0x3F));
        *o++ = char(0x80 | (c & 0x3F));
    };
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (c < 0x80) {
            *o++ = char(c);
        } else if (c < 0x800) {
            *o++ = char(0xC0 | (c >> 6));
            *o++ = char(0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
            // A valid pair becomes one four-byte sequence, and its second unit is consumed here.
            const char32_t u = QChar::surrogateToUcs4(c, p[i + 1]);
            ++i;
            *o++ = char(0xF0 | (u >> 18));
            *o++ = char(0x80 | ((u >> 12) & 0x3F));
            *o++ = char(0x80 | ((u >> 6) & 0x3F));
            *o++ = char(0x80 | (u & 0x3F));
        } else if (c >= 0xDC80 && c <= 0xDCFF) {
            *o++ = char(c - 0xDC00); // an undecodable byte, given back
        } else if (QChar::isSurrogate(c)) {
            // A high surrogate with no low one after it, or a low surrogate outside DC80..DCFF,
            // ends up as the three bytes of U+FFFD.
            put3(0xFFFD); // a lone surrogate that stands for no byte
        } else {
            // Every other unit from U+0800 up takes three bytes.
            put3(c);
        }
    }
    out.resize(o - out.data());
    return out;
}

// An empty array counts as valid.
bool IsValidUtf8(const QByteArray& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const int len = validSequenceLength(p + i, n - i);
        if (len == 0)
            return false;
        i += len;
    }
    return true;
}

QByteArray ToMacRoman(const QString& text)
{
    // Composing first turns e followed by a combining acute into U+00E9, which Mac Roman has,
    // instead of an e and a substitute for the accent.
    const QByteArray utf8 = EncodeBytes(text.normalized(QString::NormalizationForm_C));
    return toMacRoman().convert(utf8, QByteArray(1, MacRomanSubstitute),
                                [](const char* at, size_t left) {
                                    // A malformed UTF-8 sequence is skipped whole. An escaped byte
                                    // given back by EncodeBytes has length 0 here and skips one
                                    // byte, so it becomes a single substitute.
                                    const int len = validSequenceLength(
                                        reinterpret_cast<const unsigned char*>(at), qsizetype(left));
                                    return len > 0 ? len : 1;
                                });
}

QString FromMacRoman(const QByteArray& bytes)
{
    // Each Mac Roman byte is one character, so an unconvertible byte skips exactly one.
    return QString::fromUtf8(fromMacRoman().convert(bytes, QByteArray(1, MacRomanSubstitute),
                                                    [](const char*, size_t) { return 1; }));
}

QByteArray EncodeText(const QString& text, TextEncoding encoding)
{
    // Any encoding other than MacRoman takes the lossless UTF-8 path.
    return encoding == TextEncoding::MacRoman ? ToMacRoman(text) : EncodeBytes(text);
}

QString DecodeText(const QByteArray& bytes, TextEncoding encoding)
{
    return encoding == TextEncoding::MacRoman ? FromMacRoman(bytes) : DecodeBytes(bytes);
}

} // namespace fw
