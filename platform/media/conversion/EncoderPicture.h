#pragma once
// What the video encoder is given, decided once where it is opened: the pixel format of its
// frames and the pixel shape they carry, or, where the output cannot say a pixel shape,
// where the picture sits inside the frame; and how its colours are to be read.

#include "platform/media/input/InputSource.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace media {

struct PictureRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PictureRect&) const = default;
};

struct EncoderPictureRequest {
    const AVOutputFormat* format = nullptr;
    const AVCodec* codec = nullptr;
    AVPixelFormat named = AV_PIX_FMT_NONE;    // -pix_fmt of the options
    AVPixelFormat picture = AV_PIX_FMT_NONE;  // what the filters give
    int width = 0, height = 0;                // the encoder's frame
    AVRational sampleAspect{1, 1};            // the shape the picture needs on that frame
    // The source picture: its pixel format, size and what its stream says of its colours.
    AVPixelFormat sourceFormat = AV_PIX_FMT_NONE;
    int sourceWidth = 0, sourceHeight = 0;
    ColourFacts sourceColour;
};

struct EncoderPicture {
    AVPixelFormat pixelFormat = AV_PIX_FMT_NONE;
    AVRational sampleAspect{1, 1};  // the mark written with the frames
    PictureRect picture;            // where the picture goes; the rest of the frame is black
    ColourFacts colour;             // written with the stream and its frames
};

EncoderPicture decideEncoderPicture(const EncoderPictureRequest& request);

// The pixel format for the codec: a named one it takes, else the nearest it takes (RGB ones
// become 4:2:0). Unnamed: the codec's own 8-bit 4:2:0 form, so that every player and device
// reads it; a picture already 8-bit 4:2:0 in a form the codec takes keeps that form.
AVPixelFormat encoderPixelFormat(const AVCodec* codec, AVPixelFormat named, AVPixelFormat picture);

// How the values given to an encoder of format encoder are to be read, for a source picture
// of format source (width x height) whose stream says described. YUV values pass through every
// conversion here unchanged, so a YUV source keeps its description; where it names no matrix,
// the one players take for its size (BT.709 from 1280 wide or 577 lines on, else BT.601), so
// that a picture scaled to another size is still read as it was. JPEG's full-range YUV is
// BT.601 unless it says otherwise. RGB (drawn and still pictures, the album's frames) is
// converted with BT.601, as the scaler and convertRgbToYuv420 do, and marked so, with the
// primaries and transfer of sRGB. Range: full for the JPEG formats and RGB, limited where the
// conversion makes it so (JPEG or RGB to the other YUV formats), else the source's.
ColourFacts encoderColour(AVPixelFormat source, const ColourFacts& described, int width, int height,
                          AVPixelFormat encoder);

// Whether the written file tells players the pixel shape, in the codec's stream or in the
// container (FLV1 in FLV or SWF cannot).
bool carriesPixelShape(const AVOutputFormat* format, AVCodecID codec);

// A picture shown at the display aspect dar, fitted into a width x height frame of square
// pixels with black bars around it, as the pad filter places them (edges on the chroma grid).
PictureRect fitPicture(int width, int height, double dar, AVPixelFormat format);

}  // namespace media
