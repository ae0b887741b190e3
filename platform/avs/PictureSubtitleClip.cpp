#include "platform/avs/PictureSubtitleClip.h"
#include "platform/avs/SubtitleClip.h"

#include "platform/media/input/DvdSubtitlePictures.h"
#include "platform/media/input/FilmPicture.h"
#include "platform/media/pictures/PictureBlend.h"

#include "platform/avs/ScriptError.h"
#include "platform/media/input/SourceSubtitles.h"

#include <QFile>
#include <QPainter>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <vector>

namespace avs {

namespace {

// The index and stream beside each other, with either case of extension.
std::string existingFile(const std::string& base, const char* lowerExt, const char* upperExt)
{
    for (const char* ext : {lowerExt, upperExt}) {
        const std::string p = base + ext;
        if (QFileInfo(QString::fromStdString(p)).isFile())
            return p;
    }
    return {};
}

// The language the index marks for showing: "langidx: N" (0 when absent).
int markedLanguage(const std::string& idxPath)
{
    QFile f(QString::fromStdString(idxPath));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    static const QRegularExpression re(QStringLiteral("^\\s*langidx:\\s*(\\d+)"),
                                       QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(QString::fromLatin1(f.read(1 << 20)));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

struct SubtitlePacket {
    int64_t ms = 0;
    std::vector<uint8_t> data;
    int64_t lengthMs = 0;   // the container's length of it; 0 when it gives none
};

// One subtitle picture in frame coordinates, premultiplied RGBA.
using Piece = media::DvdSubtitlePicture::Piece;

}  // namespace

struct PictureSubtitles::Impl {
    media::CodecContextPtr decoder;
    std::shared_ptr<media::SourceSubtitleTrack> track;   // a source's own subtitles instead of an index
    media::DvdPalette trackPalette;                       // the colour table the decoder has from it
    int64_t shownMs = INT64_MIN, shownUntilMs = 0;        // the track's packet shown
    int canvasW = 0, canvasH = 0;
    std::vector<SubtitlePacket> packets;
    size_t shownIndex = SIZE_MAX;
    int64_t showFrom = 0, showUntil = 0;
    std::vector<Piece> raw;      // the shown subtitle at the index's frame size
    std::vector<Piece> pieces;   // the same scaled to piecesW x piecesH
    int piecesW = 0, piecesH = 0;

    void readPackets(const std::string& idx, int frameWidth, int frameHeight)
    {
        AVFormatContext* rawIn = nullptr;
        const AVInputFormat* fmt = av_find_input_format("vobsub");
        if (!fmt || avformat_open_input(&rawIn, idx.c_str(), fmt, nullptr) < 0)
            throw ScriptError("VobSub: \"" + idx + "\" could not be read as a subtitle index");
        media::InputFormatPtr in(rawIn);
        if (avformat_find_stream_info(in.get(), nullptr) < 0 || in->nb_streams == 0)
            throw ScriptError("VobSub: \"" + idx + "\" names no subtitle stream");
        int language = markedLanguage(idx);
        if (language < 0 || static_cast<unsigned>(language) >= in->nb_streams)
            language = 0;
        const AVStream* st = in->streams[language];

        if (st->codecpar->codec_id == AV_CODEC_ID_DVD_SUBTITLE)
            decoder = media::openDvdSubtitleDecoder({}, st->codecpar);
        if (!decoder)
            throw ScriptError("VobSub: no decoder for the subtitle pictures of \"" + idx + "\"");
        // The index's frame size (from its "size:" line); without one the pictures fit as they are.
        canvasW = decoder->width > 0 ? decoder->width : frameWidth;
        canvasH = decoder->height > 0 ? decoder->height : frameHeight;
        const int ret = readStream(in.get(), language, 0);
        if (ret != AVERROR_EOF)
            throw ScriptError("VobSub: reading \"" + idx + "\" failed: " + media::avErrorText(ret));
    }

    // A media file's own picture subtitle stream, on the time line its readers give the film.
    void readOwnStream(const std::string& path, int index)
    {
        AVFormatContext* rawIn = nullptr;
        if (avformat_open_input(&rawIn, path.c_str(), nullptr, nullptr) < 0)
            throw ScriptError("\"" + path + "\" could not be read");
        media::InputFormatPtr in(rawIn);
        if (avformat_find_stream_info(in.get(), nullptr) < 0 || index < 0 ||
            static_cast<unsigned>(index) >= in->nb_streams)
            throw ScriptError("\"" + path + "\" has no such stream");
        decoder = media::openPictureSubtitleDecoder(in->streams[index]->codecpar);
        if (!decoder)
            throw ScriptError("no decoder for its pictures");
        // Without a frame size of their own (a PGS stream tells it with its first picture) the
        // pictures are placed on the film's.
        canvasW = decoder->width;
        canvasH = decoder->height;
        if (canvasW <= 0 || canvasH <= 0) {
            std::vector<const AVStream*> pictures;
            std::vector<media::PictureStreamMarks> marks;
            for (unsigned i = 0; i < in->nb_streams; ++i)
                if (const AVStream* v = in->streams[i]; v->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
                    pictures.push_back(v);
                    marks.push_back({(v->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0, media::holdsOnePicture(v)});
                }
            if (const int film = media::filmPicture(marks); film >= 0) {
                canvasW = pictures[size_t(film)]->codecpar->width;
                canvasH = pictures[size_t(film)]->codecpar->height;
            }
        }
        for (unsigned i = 0; i < in->nb_streams; ++i)
            if (static_cast<int>(i) != index)
                in->streams[i]->discard = AVDISCARD_ALL;
        // A damaged end keeps the pictures read before it.
        const int ret = readStream(in.get(), index, media::sourceStartUs(in.get()) / 1000);
        if (ret != AVERROR_EOF)
            av_log(nullptr, AV_LOG_WARNING, "Subtitle stream #0:%d: reading stopped early: %s\n", index,
                   media::avErrorText(ret).c_str());
    }

    // The packets of stream index in time order, startMs taken off; av_read_frame's last result.
    int readStream(AVFormatContext* in, int index, int64_t startMs)
    {
        const AVStream* st = in->streams[index];
        media::PacketPtr pkt = media::makePacket();
        int ret;
        while ((ret = av_read_frame(in, pkt.get())) >= 0) {
            if (pkt->stream_index == index && pkt->pts != AV_NOPTS_VALUE && pkt->size > 0) {
                SubtitlePacket p;
                p.ms = av_rescale_q(pkt->pts, st->time_base, AVRational{1, 1000}) - startMs;
                p.lengthMs = pkt->duration > 0 ? av_rescale_q(pkt->duration, st->time_base, AVRational{1, 1000}) : 0;
                p.data.assign(pkt->data, pkt->data + pkt->size);
                packets.push_back(std::move(p));
            }
            av_packet_unref(pkt.get());
        }
        std::stable_sort(packets.begin(), packets.end(),
                         [](const SubtitlePacket& a, const SubtitlePacket& b) { return a.ms < b.ms; });
        return ret;
    }

    // The pieces showing at ms scaled to width x height; null when nothing shows.
    const std::vector<Piece>* showing(int64_t ms, int width, int height)
    {
        if (track)
            return showingFromTrack(ms, width, height);
        // The last subtitle started by this time is the one that may be showing.
        auto it = std::upper_bound(packets.begin(), packets.end(), ms,
                                   [](int64_t t, const SubtitlePacket& p) { return t < p.ms; });
        if (it == packets.begin() || width <= 0 || height <= 0)
            return nullptr;
        const size_t index = static_cast<size_t>(it - packets.begin()) - 1;
        if (index != shownIndex)
            render(index);
        return scaledShowing(ms, width, height);
    }

    const std::vector<Piece>* scaledShowing(int64_t ms, int width, int height)
    {
        if (raw.empty() || ms < showFrom || ms >= showUntil)
            return nullptr;
        if (width != piecesW || height != piecesH) {
            pieces.clear();
            for (const Piece& r : raw)
                pieces.push_back(scaled(r, width, height));
            piecesW = width;
            piecesH = height;
        }
        return &pieces;
    }

    // Decodes subtitle `index` into pieces of the index's frame, with its display window.
    void render(size_t index)
    {
        shownIndex = index;
        const int64_t next = index + 1 < packets.size() ? packets[index + 1].ms : INT64_MAX;
        decodePacket(packets[index], next);
    }

    // The track's packets come in as the source reads them: those started by ms are all there.
    const std::vector<Piece>* showingFromTrack(int64_t ms, int width, int height)
    {
        media::SourceSubtitleTrack::Packet p;
        if (!track->at(ms, p) || width <= 0 || height <= 0)
            return nullptr;
        if (p.ms != shownMs || p.untilMs != shownUntilMs) {
            shownMs = p.ms;
            shownUntilMs = p.untilMs;
            track->canvas(canvasW, canvasH);
            // The source gives its colour table as it opens, before any packet.
            if (media::DvdPalette palette = track->palette(); palette != trackPalette) {
                media::CodecContextPtr withPalette = media::openDvdSubtitleDecoder(palette);
                if (!withPalette)
                    throw ScriptError("No decoder for DVD subtitles");
                decoder = std::move(withPalette);
                trackPalette = std::move(palette);
            }
            decodePacket({p.ms, std::move(p.data)}, p.untilMs);
        }
        return scaledShowing(ms, width, height);
    }

    // Decodes one subtitle into pieces of the canvas, with its display window.
    void decodePacket(const SubtitlePacket& p, int64_t next)
    {
        raw.clear();
        pieces.clear();
        piecesW = piecesH = 0;
        // A damaged picture shows nothing rather than ending the conversion.
        media::DvdSubtitlePicture shown;
        if (!media::decodeDvdSubtitle(decoder.get(), p.data.data(), p.data.size(), shown))
            return;
        showFrom = p.ms + shown.fromMs;
        // Without a stop time of its own, the container's length of it ends it.
        const int64_t until = shown.untilMs != INT64_MAX ? p.ms + shown.untilMs
                              : p.lengthMs > 0      ? p.ms + p.lengthMs
                                                    : INT64_MAX;
        showUntil = std::min(until, next);
        // A PGS stream tells its frame size with its pictures.
        if (!track && decoder->width > 0 && decoder->height > 0) {
            canvasW = decoder->width;
            canvasH = decoder->height;
        }
        raw = std::move(shown.pieces);
    }

    Piece scaled(const Piece& r, int width, int height) const
    {
        // Without a frame size of its own the index's pictures fit as they are.
        const int64_t cw = canvasW > 0 ? canvasW : width, ch = canvasH > 0 ? canvasH : height;
        Piece piece;
        piece.x = static_cast<int>(int64_t(r.x) * width / cw);
        piece.y = static_cast<int>(int64_t(r.y) * height / ch);
        piece.w = std::max(1, static_cast<int>(int64_t(r.x + r.w) * width / cw) - piece.x);
        piece.h = std::max(1, static_cast<int>(int64_t(r.y + r.h) * height / ch) - piece.y);
        if (piece.w == r.w && piece.h == r.h) {
            piece.rgba = r.rgba;
            return piece;
        }
        piece.rgba.resize(static_cast<size_t>(piece.w) * piece.h * 4);
        media::SwsPtr sws(sws_getContext(r.w, r.h, AV_PIX_FMT_RGBA, piece.w, piece.h, AV_PIX_FMT_RGBA, SWS_BILINEAR,
                                         nullptr, nullptr, nullptr));
        if (!sws)
            throw ScriptError("VobSub: cannot scale a subtitle picture");
        const uint8_t* sp[1] = {r.rgba.data()};
        const int ss[1] = {r.w * 4};
        uint8_t* dp[1] = {piece.rgba.data()};
        const int ds[1] = {piece.w * 4};
        sws_scale(sws.get(), sp, ss, 0, r.h, dp, ds);
        return piece;
    }
};

PictureSubtitles::PictureSubtitles(const std::string& basePath, int frameWidth, int frameHeight)
    : d_(std::make_unique<Impl>())
{
    const std::string idx = existingFile(basePath, ".idx", ".IDX");
    if (idx.empty())
        throw ScriptError("VobSub: cannot open the subtitle index \"" + basePath + ".idx\"");
    if (existingFile(basePath, ".sub", ".SUB").empty())
        throw ScriptError("VobSub: cannot open the subtitle pictures \"" + basePath + ".sub\"");
    d_->readPackets(idx, frameWidth, frameHeight);
}

PictureSubtitles::PictureSubtitles(const std::string& mediaPath, int stream) : d_(std::make_unique<Impl>())
{
    d_->readOwnStream(mediaPath, stream);
}

PictureSubtitles::PictureSubtitles(std::shared_ptr<media::SourceSubtitleTrack> track) : d_(std::make_unique<Impl>())
{
    d_->decoder = media::openDvdSubtitleDecoder({});
    if (!d_->decoder)
        throw ScriptError("No decoder for DVD subtitles");
    d_->track = std::move(track);
}

PictureSubtitles::~PictureSubtitles() = default;

void PictureSubtitles::burn(AVFrame* f, int64_t ms)
{
    const std::vector<Piece>* shown = d_->showing(ms, f->width, f->height);
    if (!shown)
        return;
    if (av_frame_make_writable(f) < 0)
        throw ScriptError("out of memory");
    for (const Piece& p : *shown)
        media::blendPremultipliedRgba(f, p.rgba.data(), p.x, p.y, p.w, p.h);
}

void PictureSubtitles::paint(QImage& picture, int64_t ms)
{
    // Scaled to the device pixels the picture covers.
    const std::vector<Piece>* shown = d_->showing(ms, picture.width(), picture.height());
    if (!shown)
        return;
    if (picture.format() != QImage::Format_RGB32 && picture.format() != QImage::Format_ARGB32 &&
        picture.format() != QImage::Format_ARGB32_Premultiplied)
        picture = picture.convertToFormat(QImage::Format_RGB32);
    const qreal ratio = picture.devicePixelRatio();
    picture.setDevicePixelRatio(1);
    {
        QPainter painter(&picture);
        for (const Piece& p : *shown)
            painter.drawImage(p.x, p.y,
                              QImage(p.rgba.data(), p.w, p.h, p.w * 4, QImage::Format_RGBA8888_Premultiplied));
    }
    picture.setDevicePixelRatio(ratio);
}

bool isPictureSubtitlePath(const std::string& path)
{
    const QString ext = QFileInfo(QString::fromStdString(path)).suffix().toLower();
    return ext == u"idx" || (ext == u"sub" && !isMicroDvdFile(path));
}

std::string pictureSubtitleBase(const std::string& path)
{
    const QString p = QString::fromStdString(path);
    const QString ext = QFileInfo(p).suffix();
    return p.left(p.size() - ext.size() - 1).toStdString();
}

namespace {

class PictureSubtitleClip final : public Clip {
public:
    PictureSubtitleClip(ClipPtr child, const std::string& basePath)
        : child_(std::move(child)), subtitles_(basePath, child_->video().width, child_->video().height)
    {
        vi_ = child_->video();
        ai_ = child_->audio();
    }

    media::FramePtr frame(int64_t n) override
    {
        media::FramePtr f = child_->frame(n);
        subtitles_.burn(f.get(), av_rescale_q(n, av_inv_q(vi_.fps), AVRational{1, 1000}));
        return f;
    }

    void samples(int64_t start, int64_t count, AudioBlock& out) override { child_->samples(start, count, out); }

private:
    ClipPtr child_;
    PictureSubtitles subtitles_;
};

}  // namespace

ClipPtr burnPictureSubtitles(ClipPtr clip, const std::string& basePath)
{
    if (!clip->video().present())
        throw ScriptError("VobSub: the clip has no picture");
    return std::make_shared<PictureSubtitleClip>(std::move(clip), basePath);
}

}  // namespace avs
