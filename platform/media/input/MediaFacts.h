#pragma once
// Media facts read with libmediainfo: open a file, read named fields of a stream as text,
// close. Texts are libmediainfo's own; the number readers parse them in the C locale
// ("25.000" is 25 whatever the user's locale), and a missing or malformed value is nothing.

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

namespace media {

class MediaFacts {
public:
    // libmediainfo's stream kinds, in its order.
    enum class Stream { General, Video, Audio, Text, Other, Image, Menu };

    MediaFacts();
    ~MediaFacts();
    MediaFacts(const MediaFacts&) = delete;
    MediaFacts& operator=(const MediaFacts&) = delete;

    // False when the file cannot be read as media; a missing file is false too.
    bool open(const QString& fileName);
    void close();
    bool isOpen() const;

    // The field of stream number `number` of a kind, "" when missing ("Duration",
    // "Width", "FrameRate", "DisplayAspectRatio/String", "PlayTime/String3" ...).
    QString get(Stream kind, int number, const QString& parameter) const;
    // Streams of a kind in the open file.
    int count(Stream kind) const;

    // A whole number only ("1044"; "12.5" and "" give nothing).
    std::optional<int64_t> getInt64(Stream kind, int number, const QString& parameter) const;
    // A decimal number in the C locale ("25.000", "1.333").
    std::optional<double> getDouble(Stream kind, int number, const QString& parameter) const;

    // Process-wide options of the library, as MediaInfo_Option without a handle
    // ("Complete" with "1" or an empty value). Returns the library's answer.
    static QString option(const QString& name, const QString& value = {});

    // Text parsers shared with callers that hold a value already.
    static std::optional<int64_t> parseInt64(const QString& text);
    static std::optional<double> parseDouble(const QString& text);

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace media
