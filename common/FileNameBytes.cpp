/*
 * Converts between on-disk name bytes and QString. Bytes that are no part of valid UTF-8 are
 * escaped as lone low surrogates, and names are turned back into bytes for stat and open. An
 * escape is a unit in U+DC80 to U+DCFF that has no high surrogate before it, and fileNameBytes and
 * hasForeignBytes both use that rule. openablePath keeps one O_PATH descriptor per foreign name,
 * in a map that all threads share under a mutex.
 */
#include "common/FileNameBytes.h"

#include <QHash>
#include <QStringList>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>

namespace common {

namespace {

constexpr char16_t kEscapeBase = 0xDC00;

bool isEscapedByte(char16_t c)
{
    // Bytes below 0x80 always decode, so only bytes 0x80 to 0xFF are ever escaped.
    return c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF;
}

// The length of the valid UTF-8 sequence at p (at most end), or 0 when none starts there.
int validSequence(const unsigned char* p, const unsigned char* end, char32_t& code)
{
    const unsigned char b = p[0];
    int length = 0;
    char32_t min = 0;
    if (b < 0x80) {
        code = b;
        return 1;
    }
    // Lead bytes C0 and C1 could only begin overlong two-byte forms, and bytes from F5 up only
    // code points past U+10FFFF, so the branches reject them.
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
        code = b & 0x1F;
        min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        code = b & 0x0F;
        min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        code = b & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut short by the end of the name is invalid: "caf" followed by a lone E9 makes
    // the E9 an escape, U+DCE9.
    if (end - p < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (p[i] & 0x3F);
    }
    // Overlong forms, surrogates and code points past Unicode are not UTF-8.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

}  // namespace

QString fileNameFromBytes(QByteArrayView bytes)
{
    QString name;
    // Each byte adds at most one UTF-16 unit (a four-byte sequence adds two), so the byte count is
    // enough room.
    name.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        char32_t code = 0;
        if (const int length = validSequence(p, end, code)) {
            name += QChar::fromUcs4(code);
            p += length;
        } else {
            name += QChar(char16_t(kEscapeBase + *p));
            ++p;
        }
    }
    return name;
}

QByteArray fileNameBytes(QStringView name)
{
    QByteArray bytes;
    bytes.reserve(name.size());
    qsizetype runStart = 0;
    // Unescaped runs are encoded to UTF-8 in one piece; an escape ends the run and adds its byte
    // raw.
    auto flush = [&](qsizetype upTo) {
        if (upTo > runStart)
            bytes += name.mid(runStart, upTo - runStart).toUtf8();
    };
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (!isEscapedByte(c))
            continue;
        // A pair of surrogates is a character; only a lone low surrogate carries a byte.
        if (i > 0 && QChar::isHighSurrogate(name[i - 1].unicode()))
            continue;
        flush(i);
        bytes += char(c - kEscapeBase);
        runStart = i + 1;
    }
    flush(name.size());
    return bytes;
}

bool hasForeignBytes(QStringView name)
{
    for (qsizetype i = 0; i < name.size(); ++i)
        if (isEscapedByte(name[i].unicode()) && (i == 0 || !QChar::isHighSurrogate(name[i - 1].unicode())))
            return true;
    return false;
}

bool isFileAt(const QString& name)
{
    struct stat st {};
    return !name.isEmpty() && ::stat(fileNameBytes(name).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

QString readableFileName(QStringView name)
{
    if (!hasForeignBytes(name))
        return name.toString();
    QStringList parts;
    for (const QStringView part : name.split(u'/'))
        parts << (hasForeignBytes(part) ? QString::fromLatin1(fileNameBytes(part)) : part.toString());
    return parts.join(u'/');
}

QString localFileFromUrl(const QUrl& url)
{
    if (!url.isLocalFile())
        return {};
    // The encoded path keeps bytes that are not UTF-8 as they came ("%E9").
    const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    const QString host = url.host();
    const QString path = fileNameFromBytes(bytes);
    return host.isEmpty() ? path : QStringLiteral("//") + host + path;
}

QStringList localFilesFromUrls(const QList<QUrl>& urls)
{
    QStringList files;
    for (const QUrl& url : urls)
        if (url.isLocalFile())
            files << localFileFromUrl(url);
    return files;
}

QString openablePath(const QString& name)
{
    if (!hasForeignBytes(name))
        return name;
    static std::mutex lock;
    static QHash<QString, int> aliases;
    const std::lock_guard guard(lock);
    int fd = aliases.value(name, -1);
    if (fd < 0) {
        // The kernel's link under /proc/self/fd leads to the file itself, so Qt reaches the file
        // by opening that all-ASCII alias. O_CLOEXEC keeps the descriptor out of child processes.
        fd = ::open(fileNameBytes(name).constData(), O_PATH | O_CLOEXEC);
        // A failed open is not remembered, so a later call tries again; descriptors that do open
        // stay open.
        if (fd < 0)
            return {};
        aliases.insert(name, fd);
    }
    return QStringLiteral("/proc/self/fd/%1").arg(fd);
}

}  // namespace common
