#pragma once
// Clips made from other clips: the picture, timing and sound operations of the scripts.
// Each checks its arguments when it is made and throws ScriptError with a clear text.

#include "platform/avs/Clip.h"

#include <vector>

namespace avs {

// Picture
ClipPtr cropClip(ClipPtr c, int left, int top, int width, int height);
ClipPtr addBorders(ClipPtr c, int left, int top, int right, int bottom, uint32_t rgb);
ClipPtr lanczosResize(ClipPtr c, int width, int height);
ClipPtr displayRatio(ClipPtr c, double ratio);

// Black picture and silence: the picture of like (size, rate, length; none when like has
// none) with sound of the given rate and channel count over the same length.
ClipPtr blankClip(const VideoInfo& like, int rate, int channels);

// Timing: frames [first, first + count) with the sound under them; two clips end to end
// with the first one's sound padded to its picture (or its last picture held to the end of
// a sound that outlasts it by more than a frame) so the second stays in step, and the
// second's pictures converted into the first one's colours.
ClipPtr trimClip(ClipPtr c, int64_t first, int64_t count);
ClipPtr spliceClips(ClipPtr a, ClipPtr b);
ClipPtr changeFps(ClipPtr c, AVRational fps);

// Sound
ClipPtr audioDub(ClipPtr video, ClipPtr audio);
ClipPtr getChannels(ClipPtr c, const std::vector<int>& channels);  // 0-based
ClipPtr mixAudio(ClipPtr a, ClipPtr b, double factorA, double factorB);
ClipPtr mergeChannels(const std::vector<ClipPtr>& clips);
ClipPtr amplify(ClipPtr c, const std::vector<double>& factors);  // the last factor repeats
ClipPtr resampleAudio(ClipPtr c, int rate);

}  // namespace avs
