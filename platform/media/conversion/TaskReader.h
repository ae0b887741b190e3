#pragma once
// A task's inputs read as one time line, for the task run's read loop. Joined parts follow one
// another, each part's times moved on by the parts before it; other inputs are read side by
// side and their frames handed on in time order. The output's start (-ss) is taken off: frames
// before it are dropped, and a subtitle cue is moved but left whole for its track to cut. An
// input that ends ends the streams it feeds. Runs on the task's worker thread.

#include "platform/media/input/InputSource.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace media {

class TaskReader {
public:
    // One input read for the task: the streams it feeds, and a joined part's sound streams,
    // one per written track.
    struct Part {
        InputSource* source = nullptr;
        int input = 0;
        bool video = false, audio = false;
        std::vector<int> sound;
    };

    // fileIndex: where the input being read is told (joins read one after the other).
    TaskReader(bool join, int64_t startUs, std::atomic<int>& fileIndex)
        : join_(join), startUs_(startUs), fileIndex_(fileIndex)
    {
    }

    void add(Part part) { parts_.push_back({std::move(part)}); }
    // The part of a joined task's input, or the first reading the input; null when none does.
    const Part* partOf(int input) const;
    // How long a joined part's last picture lasts.
    void setPictureUs(int64_t us) { pictureUs_ = us; }

    // The next frame or subtitle packet and the input it comes from: 0, AVERROR_EOF at the end,
    // or the failure (error() has the source's words, when it gave any).
    int read(MediaFrame& out, int& input);
    std::string error() const;
    // Every input feeding the picture (the sound) has ended.
    bool videoEnded() const { return videoEnded_; }
    bool audioEnded() const { return audioEnded_; }

private:
    struct Reading {
        Part part;
        MediaFrame pending;
        bool hasPending = false;
        bool ended = false;
    };
    int readJoined(MediaFrame& out, int& input);
    int readMerged(MediaFrame& out, int& input);

    const bool join_;
    const int64_t startUs_;
    std::atomic<int>& fileIndex_;
    std::vector<Reading> parts_;
    size_t joinPos_ = 0;
    int64_t joinOffset_ = 0, joinEnd_ = 0;
    int64_t pictureUs_ = 40000;
    bool videoEnded_ = false, audioEnded_ = false;
};

}  // namespace media
