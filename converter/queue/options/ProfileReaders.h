#pragma once
// Small readers of a profile's frame size and kind, shared by the option strings, the task
// scripts, the subtitle style files and the merge scripts. They read the parsed record
// (a task's ProfileStr.options()), never the text.

#include "converter/queue/profiles/ProfileLine.h"

#include <QString>

namespace converter {

// The number before "*" of the profile's resolution; 640 when the profile keeps the input's
// size; 0 when the number does not parse.
int GetVedioWidth(const TOutputProfileOptions& profile);
// The number after the first "*"; 0 when the profile keeps the input's size or the number
// does not parse.
int GetVedioHeight(const TOutputProfileOptions& profile);
// "W,H" from the resolution; empty when the profile keeps the input's size.
QString GetVedioWidthHeight(const TOutputProfileOptions& profile);
// True when the profile has no video: no video bit rate, encoder, frame rate or resolution.
bool IsAudioOnlyProfile(const TOutputProfileOptions& profile);
// True when the profile's file holds one sound track only, so a source's several tracks
// cannot all be kept: a sound file other than M4A, WMA, MKA and OGG, or a video container
// whose muxer takes one sound stream (FLV, SWF).
bool HoldsOneSoundTrack(const TOutputProfileOptions& profile);

// A whole number typed into a profile or an edit box; 0 when it does not parse.
int IntOrZero(const QString& text);

// The AAC encoder the libraries have: "libfaac" when present, else "aac".
QString GetAACEncoderName();

}  // namespace converter
