#include "platform/os/CodePages.h"

#include <QFile>

#include <cerrno>
#include <iconv.h>
#include <memory>
#include <mutex>
#include <opencc.h>

namespace platform::os {

namespace {

// Converts with iconv, replacing every sequence the converter refuses by `replacement`
// (encoded in the target) and skipping `skip` input bytes past it.
QByteArray convert(const QByteArray& in, const char* to, const char* from, const QByteArray& replacement,
                   int skip)
{
    QByteArray out;
    if (in.isEmpty())
        return out;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return out;
    out.reserve(in.size() * 2 + 8);
    char* ip = const_cast<char*>(in.constData());
    size_t il = size_t(in.size());
    char buffer[4096];
    while (il > 0) {
        char* op = buffer;
        size_t ol = sizeof buffer;
        const size_t r = iconv(cd, &ip, &il, &op, &ol);
        out.append(buffer, qsizetype(op - buffer));
        if (r != size_t(-1))
            continue;
        if (errno == E2BIG)
            continue;
        // EILSEQ, or EINVAL for a sequence cut off at the end.
        out.append(replacement);
        const size_t n = std::min(il, size_t(skip));
        ip += n;
        il -= n;
    }
    // Flush a converter that keeps state.
    char* op = buffer;
    size_t ol = sizeof buffer;
    iconv(cd, nullptr, nullptr, &op, &ol);
    out.append(buffer, qsizetype(op - buffer));
    iconv_close(cd);
    return out;
}

QByteArray utf16le(const QString& s)
{
    return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
}

// One OpenCC converter per direction, opened on first use and kept; conversions through one
// converter are serialised.
class ChineseConverter {
public:
    explicit ChineseConverter(const char* config)
    {
        const QByteArray installed = QByteArray("/usr/share/opencc/") + config;
        handle_ = opencc_open(QFile::exists(QString::fromLatin1(installed)) ? installed.constData() : config);
    }
    ~ChineseConverter()
    {
        if (valid())
            opencc_close(handle_);
    }
    ChineseConverter(const ChineseConverter&) = delete;
    ChineseConverter& operator=(const ChineseConverter&) = delete;

    QString convert(const QString& text)
    {
        if (!valid() || text.isEmpty())
            return text;
        const QByteArray utf8 = text.toUtf8();
        std::lock_guard lock(mutex_);
        char* out = opencc_convert_utf8(handle_, utf8.constData(), size_t(utf8.size()));
        if (!out)
            return text;
        QString result = QString::fromUtf8(out);
        opencc_convert_utf8_free(out);
        return result;
    }

private:
    bool valid() const { return handle_ != reinterpret_cast<opencc_t>(-1) && handle_ != nullptr; }
    opencc_t handle_;
    std::mutex mutex_;
};

}  // namespace

QByteArray codePageName(int codePage)
{
    if (codePage == 65001)
        return "UTF-8";
    return "CP" + QByteArray::number(codePage);
}

QString CodePageToWide(const QByteArray& bytes, int codePage)
{
    const QByteArray name = codePageName(codePage);
    const QByteArray wide = convert(bytes, "UTF-16LE", name.constData(), utf16le(QStringLiteral("?")), 1);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(wide.constData()), wide.size() / 2);
}

QByteArray WideToCodePage(const QString& text, int codePage)
{
    const QByteArray name = codePageName(codePage);
    // One UTF-16 unit refused at a time; a refused surrogate pair gives two marks, as the
    // Windows conversion does.
    return convert(utf16le(text), name.constData(), "UTF-16LE", "?", 2);
}

QString toTraditionalChinese(const QString& text)
{
    static ChineseConverter converter("s2t.json");
    return converter.convert(text);
}

QString toSimplifiedChinese(const QString& text)
{
    static ChineseConverter converter("t2s.json");
    return converter.convert(text);
}

QByteArray GB2Big(const QByteArray& gb)
{
    return WideToCodePage(toTraditionalChinese(CodePageToWide(gb, kCodePageGB)), kCodePageBig5);
}

QByteArray Big2GB(const QByteArray& big5)
{
    return WideToCodePage(toSimplifiedChinese(CodePageToWide(big5, kCodePageBig5)), kCodePageGB);
}

}  // namespace platform::os
