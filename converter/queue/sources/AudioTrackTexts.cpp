/*
 * Builds the per-stream texts of a file's audio list in two passes over one list.
 * GetMediaInfoAudioLang fills a "language - title" entry for each of count audio streams and reads
 * the playing time. AppendDecoderAudioTexts then adds codec, channels and the hex stream index to
 * the entry at the same audio position. It pads the list when the decoder lists more audio streams
 * than there are entries. Its "…ch [x…]" text is the form ParseAudioLine reads back.
 */
#include "converter/queue/sources/AudioTrackTexts.h"

#include "common/FileNameBytes.h"

#include "converter/queue/sources/InputFacts.h"
#include "platform/media/input/Decoder.h"
#include "platform/media/input/MediaFacts.h"


namespace converter {

void GetMediaInfoAudioLang(const QString& fileName, int count, double& lengthUs,
                           QStringList& list)
{
    // A missing or unopenable file leaves lengthUs and the list unchanged.
    if (!common::isFileAt(fileName))
        return;
    media::MediaFacts mi;
    if (!mi.open(fileName))
        return;
    using Kind = media::MediaFacts::Stream;
    const QString duration = mi.get(Kind::General, 0, QStringLiteral("PlayTime/String3"));
    if (!duration.isEmpty()) {
        const int64_t us = ParseTimeText(duration);
        if (us > 1)   // 1 is the parser's "unreadable"
            lengthUs = double(us);
    }
    for (int i = 0; i < count; ++i) {
        QString text = mi.get(Kind::Audio, i, QStringLiteral("Language/String"));
        const QString title = mi.get(Kind::Audio, i, QStringLiteral("Title"));
        if (!title.isEmpty())
            text = text.isEmpty() ? title : text + QStringLiteral(" - ") + title;
        // Empty entries are still appended, so positions match audio stream numbers.
        list.append(text);
    }
}

void AppendDecoderAudioTexts(const media::FileStreamInfo& decoder, QStringList& list)
{
    int audio = 0;
    for (const media::StreamInfo& s : decoder.streams) {
        if (s.kind != media::StreamKind::Audio)
            continue;
        // A codec text without "(" gives no name, as the combo always showed it.
        const qsizetype paren = s.codecDescription.indexOf(QLatin1Char('('));
        // The codec part is the text before the first "(", with nothing dropped from its end.
        const QString codec = paren < 0 ? QString() : s.codecDescription.left(paren);
        const QString desc = QStringLiteral("%1, %2ch [x%3]")
                                 .arg(codec)
                                 .arg(s.channels)
                                 .arg(QString::number(s.index, 16));
        // Pads with empty entries when the first pass produced fewer entries than the decoder has
        // audio streams.
        while (list.size() <= audio)
            list.append(QString());
        QString& text = list[audio];
        if (!text.isEmpty())
            text += QStringLiteral(", ");
        text += desc;
        ++audio;
    }
}

}  // namespace converter
