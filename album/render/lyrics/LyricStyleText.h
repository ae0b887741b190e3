#pragma once
// The lyric style text a music item keeps (LrcTextProperty) and the two style sets it
// applies to.
//
//   LRC form:     "0-" Name|Size|Style|Position|Shadow|fColor|tColor|Direction|AlphaValue
//   karaoke form: "1-" Name|Size|Style|Shadow|AfterfColor|AftertColor|fColor|tColor|Direction|AlphaValue
//
// Numbers are decimal integers in the C locale, colours their signed 32-bit value; Direction
// and AlphaValue keep their low byte. An empty text means the item has no style of its own.
//
// LyricStyleStore holds the LRC style (LrcStyle, drawn into the output) and the karaoke style
// (KscStyle). It is written by the main thread and by the audio supply's thread and read by
// the output hook's thread: each style is replaced as a whole under a short lock, and a reader
// gets a whole style, never a mixture of two.

#include "album/render/settings/AlbumSettings.h"

#include <QString>
#include <memory>
#include <mutex>
#include <optional>

namespace album::lyrics {

using LyricStyle = album::LyricStyleSettings;

QString formatLrcStyleText(const LyricStyle& s);
QString formatKscStyleText(const LyricStyle& s);

struct ParsedStyleText {
    bool karaoke = false;
    LyricStyle style;
    QString error;  // empty when every field was read
};

// The style a text describes, the other fields taken from `lrc` or `ksc` as they stand.
// Nothing for an empty text.
std::optional<ParsedStyleText> parseLyricStyleText(const QString& text, const LyricStyle& lrc, const LyricStyle& ksc);

class LyricStyleStore {
public:
    LyricStyleStore(const LyricStyle& lrc, const LyricStyle& ksc);

    std::shared_ptr<const LyricStyle> lrc() const;
    std::shared_ptr<const LyricStyle> ksc() const;
    void setLrc(const LyricStyle& s);
    void setKsc(const LyricStyle& s);

    // Applies a style text to the set it names. An empty text changes nothing. A text with a
    // missing or unreadable field changes nothing either and gives a message naming it, so a
    // style is never half replaced.
    QString SetLrcProperty(const QString& text);

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const LyricStyle> lrc_;
    std::shared_ptr<const LyricStyle> ksc_;
};

}  // namespace album::lyrics
