#pragma once
// Clips marked with a display matrix, as a phone marks a portrait video: the four-quarter
// picture of QuarterPicture.h stored as it is, with a matrix saying how to turn it for showing.
// Each case gives the corners as the ffmpeg tool shows the marked clip.

#include "tests/support/ToolRun.h"

#include <QString>

#include <cstring>
#include <ostream>

extern "C" {
#include <libavformat/avformat.h>
}

struct DisplayMatrixCase {
    const char* name;
    int a, b, c, d;            // the matrix's turning part, in whole units
    const char* seenCorners;   // top left, top right, bottom left, bottom right
    bool sidesSwap;
};

inline void PrintTo(const DisplayMatrixCase& c, std::ostream* os) { *os << c.name; }

inline const DisplayMatrixCase kDisplayMatrixCases[] = {
    {"Unmarked", 1, 0, 0, 1, "rgby", false},
    {"Rotate90Tag", 0, -1, 1, 0, "gyrb", true},   // what "-metadata:s:v rotate=90" writes
    {"HalfTurn", -1, 0, 0, -1, "ybgr", false},
    {"Rotate270Tag", 0, 1, -1, 0, "bryg", true},
    {"Mirrored", -1, 0, 0, 1, "gryb", false},
    {"Transposed", 0, 1, 1, 0, "rbgy", true},
};

// 160x96, 10 fps, 1 s of the quarters (red, green / blue, yellow) in H.264 with AAC sound.
inline bool makeQuarterClip(const QString& file)
{
    return runTool(QStringLiteral("ffmpeg"),
                   {"-v", "error", "-y", "-f", "lavfi", "-i",
                    "color=black:s=160x96:r=10:d=1,drawbox=0:0:80:48:red:t=fill,drawbox=80:0:80:48:lime:t=fill,"
                    "drawbox=0:48:80:48:blue:t=fill,drawbox=80:48:80:48:yellow:t=fill,format=yuv420p",
                    "-f", "lavfi", "-i", "sine=d=1", "-c:v", "libx264", "-c:a", "aac", "-shortest", file})
        .ok();
}

// A copy of in whose video stream carries the matrix of c; the packets are copied as they are.
inline bool markDisplayMatrix(const QString& in, const QString& out, const DisplayMatrixCase& c)
{
    AVFormatContext* src = nullptr;
    if (avformat_open_input(&src, in.toUtf8().constData(), nullptr, nullptr) < 0)
        return false;
    AVFormatContext* dst = nullptr;
    bool ok = avformat_find_stream_info(src, nullptr) >= 0 &&
              avformat_alloc_output_context2(&dst, nullptr, nullptr, out.toUtf8().constData()) >= 0;
    for (unsigned i = 0; ok && i < src->nb_streams; ++i) {
        AVStream* st = avformat_new_stream(dst, nullptr);
        ok = st && avcodec_parameters_copy(st->codecpar, src->streams[i]->codecpar) >= 0;
        if (!ok)
            break;
        st->codecpar->codec_tag = 0;
        st->time_base = src->streams[i]->time_base;
        if (st->codecpar->codec_type != AVMEDIA_TYPE_VIDEO)
            continue;
        auto* m = reinterpret_cast<int32_t*>(av_stream_new_side_data(st, AV_PKT_DATA_DISPLAYMATRIX, 9 * 4));
        ok = m != nullptr;
        if (ok) {
            std::memset(m, 0, 9 * 4);
            m[0] = c.a * 65536, m[1] = c.b * 65536, m[3] = c.c * 65536, m[4] = c.d * 65536, m[8] = 1 << 30;
        }
    }
    ok = ok && avio_open(&dst->pb, out.toUtf8().constData(), AVIO_FLAG_WRITE) >= 0;
    ok = ok && avformat_write_header(dst, nullptr) >= 0;
    AVPacket* p = av_packet_alloc();
    while (ok && av_read_frame(src, p) >= 0) {
        av_packet_rescale_ts(p, src->streams[p->stream_index]->time_base, dst->streams[p->stream_index]->time_base);
        ok = av_interleaved_write_frame(dst, p) >= 0;
    }
    av_packet_free(&p);
    ok = ok && av_write_trailer(dst) >= 0;
    if (dst) {
        avio_closep(&dst->pb);
        avformat_free_context(dst);
    }
    avformat_close_input(&src);
    return ok;
}
