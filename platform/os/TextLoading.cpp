/*
 * Turns file bytes into UTF-16LE with the FF FE mark, or into lists of lines. readFile fetches the
 * bytes. A byte-order mark decides the encoding first; otherwise DetectTextEncoding scores a
 * sample through the 1-based Sample view. The whole-file UTF-8 rule from validUtf8 can then
 * overrule that score. The encoding chosen picks the decoder: swapPairs for big-endian,
 * CodePageToWide for GB, Big5 and the system code page. DetectLrcFileEncoding and loadLinesAs form
 * a separate path that goes by the mark alone.
 */
#include "platform/os/TextLoading.h"

#include "platform/os/CodePages.h"
#include "common/FileNameBytes.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace platform::os {

namespace {

const QByteArray kUtf16Mark("\xFF\xFE", 2);

bool inRange(uint8_t b, uint8_t lo, uint8_t hi) { return b >= lo && b <= hi; }

// The sample seen from 1 to n; positions outside read as 0 and are never used as data.
class Sample {
public:
    // Holds only a reference, so it must not outlive the bytes. Positions are 1-based, so an even
    // position is the second byte of each pair, where the zero of a UTF-16LE ASCII unit lies.
    explicit Sample(const QByteArray& s) : s_(s), n_(int(s.size())) {}
    int n() const { return n_; }
    uint8_t at(int pos) const { return pos >= 1 && pos <= n_ ? uint8_t(s_[pos - 1]) : 0; }
    bool continuation(int pos) const { return pos >= 1 && pos <= n_ && inRange(at(pos), 0x80, 0xBF); }
    // A three-byte UTF-8 sequence starting at pos, wholly inside the sample.
    bool utf8Three(int pos) const
    {
        // pos + 2 <= n keeps all three bytes inside: with n 5, a lead byte at 4 is rejected.
        return pos >= 1 && pos + 2 <= n_ && inRange(at(pos), 0xE0, 0xEF) && continuation(pos + 1) &&
               continuation(pos + 2);
    }

private:
    const QByteArray& s_;
    int n_;
};

// Converts UTF-16BE to LE order. An odd last byte has no partner and is dropped, so 3 bytes give
// 2.
QByteArray swapPairs(const QByteArray& bytes)
{
    QByteArray out(bytes.size() & ~qsizetype(1), Qt::Uninitialized);
    for (qsizetype k = 0; k + 1 < bytes.size(); k += 2) {
        out[k] = bytes[k + 1];
        out[k + 1] = bytes[k];
    }
    return out;
}

QByteArray utf16leBytes(const QString& s)
{
    return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
}

QString fromUtf16le(const QByteArray& bytes)
{
    // Reads size / 2 units, so 5 bytes give 2 units and the odd byte is ignored.
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
}

// Whether the back-converted bytes b are close enough to the sample a.
bool similar(const QByteArray& a, const QByteArray& b)
{
    // At a mismatch it looks ahead to resynchronise. One extra byte in a or in b is skipped
    // without counting it. Other mismatches count, and so does any mismatch within the last two
    // bytes.
    qsizetype i = 0, j = 0;
    int mismatches = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i] == b[j]) {
            ++i;
            ++j;
            continue;
        }
        if (i + 2 < a.size() && j + 2 < b.size()) {
            if (a[i + 1] == b[j] && a[i + 2] == b[j + 1])
                ++i;
            else if (a[i] == b[j + 1] && a[i + 1] == b[j + 2])
                ++j;
            else
                ++mismatches;
        } else {
            ++mismatches;
        }
        ++i;
        ++j;
    }
    // The mismatches must stay under 7 percent of a's length: 6 in 100 bytes pass, 7 fail.
    return qsizetype(mismatches) * 100 / std::max<qsizetype>(a.size(), 1) < 7;
}

// The first `limit` bytes of a file; the whole file when limit is negative, which must not be
// larger than a text file can sensibly be.
QByteArray readFile(const QString& fileName, qint64 limit = -1)
{
    // A name that is not UTF-8 is opened by its bytes.
    QFile f(common::openablePath(fileName));
    // Open, size and read failures all end in TextLoadError, never in a partial result.
    if (!f.open(QIODevice::ReadOnly))
        throw TextLoadError(QStringLiteral("Cannot open \"%1\": %2").arg(fileName, f.errorString()));
    // The size cap applies only to whole-file reads. That is why isTextFile checks the size
    // separately after reading its sample.
    if (limit < 0 && f.size() > kMaxTextFileSize)
        throw TextLoadError(QStringLiteral("\"%1\" is too large for a text file (%2 bytes).").arg(fileName).arg(f.size()));
    QByteArray data = limit < 0 ? f.readAll() : f.read(limit);
    if (f.error() != QFileDevice::NoError)
        throw TextLoadError(QStringLiteral("Cannot read \"%1\": %2").arg(fileName, f.errorString()));
    return data;
}

QStringList splitLines(const QString& text)
{
    // CR LF counts as one break, and a final break adds no empty line. So "a\r\nb\n" gives "a",
    // "b", and "a\n\nb" keeps the empty middle line. Empty text gives no lines.
    QStringList lines;
    if (text.isEmpty())
        return lines;
    qsizetype start = 0;
    for (qsizetype k = 0; k < text.size(); ++k) {
        const QChar c = text[k];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines << text.mid(start, k - start);
            if (c == QLatin1Char('\r') && k + 1 < text.size() && text[k + 1] == QLatin1Char('\n'))
                ++k;
            start = k + 1;
        }
    }
    if (start < text.size())
        lines << text.mid(start);
    return lines;
}

// Length of the UTF-8 sequence at k (1..4), 0 when it is invalid, -1 when the bytes end
// inside a sequence that is valid so far.
int utf8SequenceAt(const QByteArray& b, qsizetype k)
{
    const uint8_t c = uint8_t(b[k]);
    if (c < 0x80)
        return 1;
    int len = 0;
    // Only the second byte gets a narrowed range. For example, E0 80 80 fails because 80 is below
    // A0, while E0 A0 80 has length 3.
    uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (inRange(c, 0xC2, 0xDF)) {
        len = 2;
    } else if (inRange(c, 0xE0, 0xEF)) {
        len = 3;
        if (c == 0xE0)
            lo = 0xA0;  // overlong
        else if (c == 0xED)
            hi = 0x9F;  // surrogates
    } else if (inRange(c, 0xF0, 0xF4)) {
        len = 4;
        if (c == 0xF0)
            lo = 0x90;
        else if (c == 0xF4)
            hi = 0x8F;
    } else {
        // 80..C1 and F5..FF never begin a sequence.
        return 0;
    }
    for (int i = 1; i < len; ++i) {
        if (k + i >= b.size())
            return -1;
        const uint8_t t = uint8_t(b[k + i]);
        if (i == 1 ? !inRange(t, lo, hi) : !inRange(t, 0x80, 0xBF))
            return 0;
    }
    return len;
}

// Valid UTF-8 without zero bytes; beyondAscii tells whether a complete sequence of two or
// more bytes was seen.
bool validUtf8(const QByteArray& b, bool& beyondAscii)
{
    beyondAscii = false;
    for (qsizetype k = 0; k < b.size();) {
        // A zero byte rejects the bytes even though it is valid UTF-8, since zeros point to
        // UTF-16.
        if (b[k] == '\0')
            return false;
        const int len = utf8SequenceAt(b, k);
        if (len == 0)
            return false;
        // -1 occurs only when the sequence runs into the end, so accepting at once skips nothing.
        if (len < 0)
            return true;  // cut off at the end
        beyondAscii = beyondAscii || len > 1;
        k += len;
    }
    return true;
}

}  // namespace

// Pure ASCII fails here, because beyondAscii stays false.
bool isUtf8Text(const QByteArray& bytes)
{
    bool beyondAscii = false;
    return validUtf8(bytes, beyondAscii) && beyondAscii;
}

// Marks are tried in the order UTF-8, UTF-16LE, UTF-16BE. Without a mark, any valid UTF-8, ASCII
// included, is returned; a zero byte or an invalid sequence gives nullopt.
std::optional<QString> markedOrUtf8Text(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith(kUtf16Mark))
        return fromUtf16le(bytes.mid(2));
    if (bytes.startsWith("\xFE\xFF"))
        return fromUtf16le(swapPairs(bytes.mid(2)));
    bool beyondAscii = false;
    if (validUtf8(bytes, beyondAscii))
        return QString::fromUtf8(bytes);
    return std::nullopt;
}

TextLoadError::TextLoadError(const QString& message) : std::runtime_error(message.toStdString()) {}

// Chinese locales return at once, with the GB or Big5 code page as ansiCodePage. Other listed
// languages change only ansiCodePage, and any other language keeps None and 1252.
TextSystem textSystemFor(const QLocale& locale)
{
    TextSystem s;
    switch (locale.language()) {
    case QLocale::Chinese:
        switch (locale.territory()) {
        case QLocale::China:
        case QLocale::Singapore:
            return {ChineseVariant::Simplified, kCodePageGB};
        case QLocale::Taiwan:
        case QLocale::HongKong:
            return {ChineseVariant::Traditional, kCodePageBig5};
        case QLocale::Macau:
            return {ChineseVariant::None, kCodePageBig5};
        default:
            return {ChineseVariant::None, kCodePageGB};
        }
    case QLocale::Japanese:
        s.ansiCodePage = 932;
        break;
    case QLocale::Korean:
        s.ansiCodePage = 949;
        break;
    case QLocale::Russian:
    case QLocale::Ukrainian:
    case QLocale::Bulgarian:
    case QLocale::Serbian:
        s.ansiCodePage = 1251;
        break;
    case QLocale::Greek:
        s.ansiCodePage = 1253;
        break;
    case QLocale::Turkish:
        s.ansiCodePage = 1254;
        break;
    case QLocale::Polish:
    case QLocale::Czech:
    case QLocale::Slovak:
    case QLocale::Hungarian:
    case QLocale::Romanian:
    case QLocale::Croatian:
    case QLocale::Slovenian:
        s.ansiCodePage = 1250;
        break;
    default:
        break;
    }
    return s;
}

const TextSystem& systemTextSystem()
{
    // A function-local static: it is set up once, on the first call, so later locale changes are
    // not seen.
    static const TextSystem s = textSystemFor(QLocale::system());
    return s;
}

int DetectTextEncoding(const QByteArray& bytes, bool deepCheck, const TextSystem& system)
{
    const Sample s(bytes);
    const int n = s.n();
    if (n == 0)
        return kTextAnsi;
    // The scores come from one pass. ctl counts control bytes, zeros included, and zeros are also
    // split by position parity. scoreA leans toward GB, scoreB toward Big5, and utf8Score toward
    // UTF-8.
    long long ctl = 0, nulOdd = 0, nulEven = 0, nulPairs = 0, scoreA = 0, scoreB = 0, utf8Score = 0,
              utf8Seqs = 0, mbLeads = 0, big5Hits = 0, gbHits = 0;

    // The UTF-8 look-ahead of the lead-byte cases.
    auto threeAfter = [&](int i) {
        // Looks for a three-byte UTF-8 sequence starting right after i, or one byte later when
        // byte i+1 is a continuation byte. Sequences that the two-byte stepping straddles still
        // add 32.
        int j = i + 1;
        if (j < n && s.continuation(j))
            j = i + 2;
        if (s.utf8Three(j)) {
            utf8Score += 32;
            ++utf8Seqs;
        }
    };

    int i = 1;
    while (i <= n) {
        const uint8_t b0 = s.at(i);
        const bool hasNext = i < n;
        const uint8_t b1 = s.at(i + 1);
        if (hasNext) {
            // Pair patterns counted at every visited position. They only break ties when the
            // scores are close.
            if ((inRange(b0, 0xA1, 0xA7) && inRange(b1, 0x40, 0xA0)) ||
                ((inRange(b0, 0xAA, 0xAF) || inRange(b0, 0xF8, 0xFE)) && inRange(b1, 0xA1, 0xFE)))
                ++big5Hits;
            if (inRange(b1, 0x7F, 0xA0) || ((b0 == 0xC7 || b0 == 0xC8) && inRange(b1, 0x40, 0xFE)) ||
                (b0 == 0xC6 && inRange(b1, 0xA1, 0xFE)))
                ++gbHits;
        }
        // A zero at position 2, 4, ... is counted in nulEven, which votes for UTF-16LE.
        if (b0 == 0x00) {
            ++ctl;
            if (hasNext && b1 == 0x00)
                ++nulPairs;
            if (i % 2 == 0)
                ++nulEven;
            else
                ++nulOdd;
            i += 1;
        } else if (inRange(b0, 0x01, 0x08) || b0 == 0x0B || b0 == 0x0C || inRange(b0, 0x0E, 0x1F)) {
            ++ctl;
            i += 1;
        } else if (b0 == 0x80) {
            threeAfter(i);
            i += 1;
        } else if (inRange(b0, 0x81, 0xBF)) {
            scoreA += 8;
            if (b0 >= 0xA1)
                scoreB += 8;
            ++mbLeads;
            threeAfter(i);
            i += 2;
        } else if (inRange(b0, 0xC0, 0xDF)) {
            ++mbLeads;
            // A continuation trail counts as a two-byte UTF-8 sequence, adding 1 to utf8Score. A
            // trail of A1 or above adds 1 to each lead score, and a lower trail adds 4 to scoreA.
            if (hasNext && inRange(b1, 0x80, 0xBF)) {
                ++utf8Score;
                ++utf8Seqs;
                if (b1 >= 0xA1) {
                    ++scoreA;
                    ++scoreB;
                } else {
                    scoreA += 4;
                }
            } else {
                ++scoreA;
                ++scoreB;
            }
            i += 2;
        } else if (inRange(b0, 0xE0, 0xEF)) {
            // A full sequence earns 32 against 1 for each lead score. The two-byte step lands on
            // its third byte.
            if (s.utf8Three(i)) {
                utf8Score += 32;
                ++utf8Seqs;
            }
            ++scoreA;
            ++scoreB;
            ++mbLeads;
            i += 2;
        } else if (inRange(b0, 0xF0, 0xFE)) {
            scoreA += 8;
            if (b0 >= 0xFA)
                scoreA += 8;
            scoreB += 8;
            ++mbLeads;
            i += 2;
        } else {
            i += 1;
        }
    }

    // For example, "A\0B\0C\0" gives ctl 3, nulEven 3 and nulPairs 0. Since 3 is not above 2*3 and
    // no pairs exist, the sample is UTF-16LE. By contrast, 01 02 03 04 has no zeros, so ctl 4
    // exceeds both doubled counts and the sample is binary.
    if (ctl > 1 || nulEven > 1 || nulOdd > 1 || 8 * ctl >= n || 8 * nulEven >= n || 8 * nulOdd >= n) {
        if ((ctl > 2 * nulEven && ctl > 2 * nulOdd) || nulPairs > 10 || std::max(nulEven, nulOdd) < 8 * nulPairs)
            return kTextBinary;
        return nulEven >= nulOdd ? kTextUtf16LE : kTextUtf16BE;
    }
    // Valid UTF-8 is UTF-8: the lead-byte scores below would take the last byte of a
    // three-byte character for a GB lead byte, and short accented or Cyrillic text for GB.
    if (isUtf8Text(bytes))
        return kTextUtf8;
    // This is reached only by bytes that are not valid UTF-8. UTF-8 still wins when both lead
    // scores stay below utf8Score and more than half of the lead bytes began UTF-8 sequences.
    if (scoreA < utf8Score && scoreB < utf8Score && 2 * utf8Seqs > mbLeads)
        return utf8Score > 0 ? kTextUtf8 : kTextAnsi;
    // d is the score gap in percent of the larger score. scoreA 20 with scoreB 10 gives 50, so GB;
    // 20 with 19 gives 5, and the hit counts decide.
    const long long d = (scoreA - scoreB) * 100 / std::max({scoreA, scoreB, 1LL});
    if (d > 5)
        return kTextGB;
    if (d < -5)
        return kTextBig5;
    if (big5Hits > gbHits)
        return kTextBig5;
    if (gbHits > big5Hits)
        return kTextGB;
    // A sample with no lead bytes at all is plain system code page text.
    if (!deepCheck || (scoreA <= 0 && scoreB <= 0))
        return kTextAnsi;
    // Convert there and back: text of the assumed kind survives the round trip. A system that
    // is not Chinese judges as a simplified one, so GB and Big5 lyrics are told apart there too.
    if (system.chinese == ChineseVariant::Traditional)
        return similar(bytes, GB2Big(Big2GB(bytes))) ? kTextBig5 : kTextGB;
    // If the bytes survive GB2Big then Big2GB almost unchanged, they are taken as GB.
    return similar(bytes, Big2GB(GB2Big(bytes))) ? kTextGB : kTextBig5;
}

bool isTextFile(const QString& fileName)
{
    QByteArray head;
    try {
        head = readFile(fileName, kEncodingSampleSize);
        // The sample read ignores the size cap, so the size is checked here. Unreadable files
        // count as not text.
        if (QFileInfo(common::openablePath(fileName)).size() > kMaxTextFileSize)
            return false;
    } catch (const TextLoadError&) {
        return false;
    }
    // As LoadTextFile decides: a byte-order mark, else the sample's detection.
    if (head.startsWith("\xEF\xBB\xBF") || head.startsWith(kUtf16Mark) || head.startsWith("\xFE\xFF"))
        return true;
    return DetectTextEncoding(head, false) != kTextBinary;
}

// Without detection and without a mark, the stream is the raw bytes and the encoding is kTextAnsi.
LoadedText LoadTextFile(const QString& fileName, bool detect, bool deepCheck, const TextSystem& system)
{
    const QByteArray data = readFile(fileName);
    LoadedText out;
    if (data.isEmpty())
        return out;
    if (data.size() >= 3 && data.startsWith("\xEF\xBB\xBF")) {
        out.encoding = kTextUtf8;
        out.stream = kUtf16Mark + utf16leBytes(QString::fromUtf8(data.mid(3)));
        return out;
    }
    if (data.size() >= 2 && data.startsWith(kUtf16Mark)) {
        out.encoding = kTextUtf16LE;
        // Trimmed to an even length so no half unit remains.
        out.stream = data.left(data.size() & ~qsizetype(1));
        return out;
    }
    if (data.size() >= 2 && data.startsWith("\xFE\xFF")) {
        out.encoding = kTextUtf16BE;
        out.stream = kUtf16Mark + swapPairs(data.mid(2));
        return out;
    }
    if (!detect) {
        out.stream = data;
        return out;
    }
    out.encoding = DetectTextEncoding(data.left(kEncodingSampleSize), deepCheck, system);
    // The whole file for the UTF-8 rule: a long ASCII head must not hide the UTF-8 after it.
    const bool sixteenBitOrBinary =
        out.encoding == kTextBinary || out.encoding == kTextUtf16LE || out.encoding == kTextUtf16BE;
    // The UTF-8 rule is applied to the whole file, but it never overrules a binary or UTF-16
    // verdict.
    if (!sixteenBitOrBinary && isUtf8Text(data))
        out.encoding = kTextUtf8;
    switch (out.encoding) {
    case kTextBinary:
        out.stream = data;
        break;
    case kTextUtf8:
        out.stream = kUtf16Mark + utf16leBytes(QString::fromUtf8(data));
        break;
    case kTextUtf16LE:
        out.stream = kUtf16Mark + data.left(data.size() & ~qsizetype(1));
        break;
    case kTextUtf16BE:
        out.stream = kUtf16Mark + swapPairs(data);
        break;
    case kTextUtf32:
        throw TextLoadError(QStringLiteral("Sorry, UTF-32 not support yet."));
    case kTextGB:
        // On a traditional system, decoded GB text is also converted to traditional characters.
        // The Big5 case mirrors this for simplified systems.
        out.stream = kUtf16Mark + utf16leBytes(system.chinese == ChineseVariant::Traditional
                                                   ? toTraditionalChinese(CodePageToWide(data, kCodePageGB))
                                                   : CodePageToWide(data, kCodePageGB));
        break;
    case kTextBig5:
        out.stream = kUtf16Mark + utf16leBytes(system.chinese == ChineseVariant::Simplified
                                                   ? toSimplifiedChinese(CodePageToWide(data, kCodePageBig5))
                                                   : CodePageToWide(data, kCodePageBig5));
        break;
    default:
        // kTextAnsi and any other code decode through the system's code page.
        out.stream = kUtf16Mark + utf16leBytes(CodePageToWide(data, system.ansiCodePage));
        break;
    }
    return out;
}

QStringList streamLines(const QByteArray& stream, const TextSystem& system)
{
    // Without the mark, the stream is taken to be raw bytes in the system code page.
    if (stream.startsWith(kUtf16Mark))
        return splitLines(fromUtf16le(stream.mid(2)));
    return splitLines(CodePageToWide(stream, system.ansiCodePage));
}

QStringList LoadTextToMemo(const QString& fileName, const TextSystem& system)
{
    return streamLines(LoadTextFile(fileName, true, true, system).stream, system);
}

int DetectLrcFileEncoding(const QString& fileName)
{
    const QByteArray head = readFile(fileName, 10);
    // Fewer than two bytes cannot hold a mark, so the answer is 0.
    if (head.size() < 2)
        return 0;
    const QByteArray rest = head.mid(2);
    // Three "?" as UTF-16LE words: a text that was saved through a code page that had no
    // room for its characters.
    if (rest.size() >= 6 && rest.startsWith(QByteArray("?\0?\0?\0", 6)))
        return 3;
    // The first two bytes are read big-endian: FF FE gives 0xFFFE, which is 1, and EF BB gives 3.
    const uint16_t word = uint16_t(uint8_t(head[0]) << 8 | uint8_t(head[1]));
    switch (word) {
    case 0xFFFE:
        return 1;
    case 0xFEFF:
        return 2;
    case 0xEFBB:
        return 3;
    default:
        return 0;
    }
}

QStringList loadLinesAs(const QString& fileName, int lrcEncoding)
{
    const QByteArray data = readFile(fileName);
    switch (lrcEncoding) {
    case 1:
        // A mark is dropped only if present. Odd trailing bytes are lost in the UTF-16 cases.
        return splitLines(fromUtf16le(data.startsWith(kUtf16Mark) ? data.mid(2) : data));
    case 2: {
        const QByteArray body = data.startsWith("\xFE\xFF") ? data.mid(2) : data;
        return splitLines(fromUtf16le(swapPairs(body)));
    }
    default:
        return splitLines(QString::fromUtf8(data.startsWith("\xEF\xBB\xBF") ? data.mid(3) : data));
    }
}

}  // namespace platform::os
