#pragma once
// The DVD title record of a title task: the facts the DVD library gives for the title and
// the program's own choice of chapters and streams. Copies of a task node (merged items,
// trimmed clips) share the record with the node they came from.

#include <QString>
#include <array>
#include <cstdint>

namespace converter {

enum class TDVDNorm : int32_t { dnPAL = 0, dnNTSC = 1 };
enum class TDVDAspect : int32_t { daTV = 0, daHDTV = 1 };

struct TDVDVideo {
    int32_t Type_ = 0;
    uint32_t ID = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    TDVDNorm Norm = TDVDNorm::dnPAL;
    TDVDAspect Aspect = TDVDAspect::daTV;
};

struct TDVDAudio {
    int32_t Type_ = 0;
    uint32_t ID = 0;
    int32_t Channels = 0;
    QString Name;
};

struct TDVDSubtitle {
    uint32_t ID = 0;
    QString Name;
};

struct TDVDTitle {
    double Length = 0;   // seconds
    TDVDVideo Video;
    int32_t AudioCount = 0;
    std::array<TDVDAudio, 8> Audios{};
    int32_t SubtitleCount = 0;
    std::array<TDVDSubtitle, 32> Subtitles{};
    int32_t ChapterCount = 0;
    std::array<double, 100> Chapters{};   // chapter lengths in seconds
    bool IsValid = false;
};

struct TDVDParam {
    uint32_t Title = 0;         // 0-based
    uint32_t FromChapter = 0;   // 0-based
    uint32_t ToChapter = 0;
    uint32_t AudioID = 0;
    uint32_t SubtitleID = 0;
    uint32_t AudioChannels = 0;
    bool Deinterlace = false;
    bool DisableVideo = false;
};

struct TDVDItem {
    TDVDTitle Title;
    TDVDParam Param;
};

}  // namespace converter
