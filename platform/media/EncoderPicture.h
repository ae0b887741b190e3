#pragma once
// What the video encoder is given, decided once where it is opened: the pixel format of its
// frames and the pixel shape they carry, or, where the output cannot say a pixel shape,
// where the picture sits inside the frame.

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
};

struct EncoderPicture {
    AVPixelFormat pixelFormat = AV_PIX_FMT_NONE;
    AVRational sampleAspect{1, 1};  // the mark written with the frames
    PictureRect picture;            // where the picture goes; the rest of the frame is black
};

EncoderPicture decideEncoderPicture(const EncoderPictureRequest& request);

// The pixel format for the codec: a named one it takes, else the nearest it takes (RGB ones
// become 4:2:0). Unnamed: the codec's own 8-bit 4:2:0 form, so that every player and device
// reads it; a picture already 8-bit 4:2:0 in a form the codec takes keeps that form.
AVPixelFormat encoderPixelFormat(const AVCodec* codec, AVPixelFormat named, AVPixelFormat picture);

// Whether the written file tells players the pixel shape, in the codec's stream or in the
// container (FLV1 in FLV or SWF cannot).
bool carriesPixelShape(const AVOutputFormat* format, AVCodecID codec);

// A picture shown at the display aspect dar, fitted into a width x height frame of square
// pixels with black bars around it, as the pad filter places them (edges on the chroma grid).
PictureRect fitPicture(int width, int height, double dar, AVPixelFormat format);

}  // namespace media
