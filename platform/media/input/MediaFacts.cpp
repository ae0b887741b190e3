/*
 * Wraps one libmediainfo handle behind a private Impl and tracks whether a file is open, so that
 * get and count answer empty or zero instead of asking a closed handle. Strings cross to the
 * library as wide strings. Numeric fields are parsed from the library's text by the static
 * parsers, which callers that already hold the text use directly.
 */
#include "platform/media/input/MediaFacts.h"

#include "common/FileNameBytes.h"

#include <QFileInfo>
#include <QLocale>

#include <MediaInfo/MediaInfo.h>

namespace media {

namespace {

MediaInfoLib::String toMi(const QString& s)
{
    return s.toStdWString();
}

QString fromMi(const MediaInfoLib::String& s)
{
    return QString::fromStdWString(s);
}

MediaInfoLib::stream_t toKind(MediaFacts::Stream k)
{
    switch (k) {
    case MediaFacts::Stream::General: return MediaInfoLib::Stream_General;
    case MediaFacts::Stream::Video: return MediaInfoLib::Stream_Video;
    case MediaFacts::Stream::Audio: return MediaInfoLib::Stream_Audio;
    case MediaFacts::Stream::Text: return MediaInfoLib::Stream_Text;
    case MediaFacts::Stream::Other: return MediaInfoLib::Stream_Other;
    case MediaFacts::Stream::Image: return MediaInfoLib::Stream_Image;
    case MediaFacts::Stream::Menu: return MediaInfoLib::Stream_Menu;
    }
    // Reached only for a value outside the enumerators, which falls back to the general stream.
    return MediaInfoLib::Stream_General;
}

}  // namespace

struct MediaFacts::Impl {
    MediaInfoLib::MediaInfo info;
    bool open = false;
};

MediaFacts::MediaFacts() : d_(std::make_unique<Impl>()) {}

MediaFacts::~MediaFacts()
{
    close();
}

bool MediaFacts::open(const QString& fileName)
{
    // Any earlier file is closed first, so a failed open leaves the object closed rather than
    // still on the old file.
    close();
    const QFileInfo fi(fileName);
    // A missing path or a folder is refused before the library is asked.
    if (!fi.isFile())
        return false;
    d_->open = d_->info.Open(toMi(common::openablePath(fileName))) != 0;
    return d_->open;
}

void MediaFacts::close()
{
    if (d_->open)
        d_->info.Close();
    d_->open = false;
}

bool MediaFacts::isOpen() const
{
    return d_->open;
}

QString MediaFacts::get(Stream kind, int number, const QString& parameter) const
{
    // A negative number would wrap to a huge size_t, so it is answered with an empty string here.
    if (!d_->open || number < 0)
        return {};
    return fromMi(d_->info.Get(toKind(kind), size_t(number), toMi(parameter)));
}

int MediaFacts::count(Stream kind) const
{
    if (!d_->open)
        return 0;
    return int(d_->info.Count_Get(toKind(kind)));
}

std::optional<int64_t> MediaFacts::getInt64(Stream kind, int number, const QString& parameter) const
{
    return parseInt64(get(kind, number, parameter));
}

std::optional<double> MediaFacts::getDouble(Stream kind, int number, const QString& parameter) const
{
    return parseDouble(get(kind, number, parameter));
}

QString MediaFacts::option(const QString& name, const QString& value)
{
    return fromMi(MediaInfoLib::MediaInfo::Option_Static(toMi(name), toMi(value)));
}

std::optional<int64_t> MediaFacts::parseInt64(const QString& text)
{
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<int64_t>(v) : std::nullopt;
}

std::optional<double> MediaFacts::parseDouble(const QString& text)
{
    bool ok = false;
    QLocale c = QLocale::c();
    // The C locale reads "25.000" as 25 in any user locale. Because group separators are rejected,
    // "1,000" gives nothing instead of 1000.
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    const double v = c.toDouble(text.trimmed(), &ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

}  // namespace media
