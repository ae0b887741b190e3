/*
 * Writes a QImage to a JPEG XR file through jxrlib's factory, codec factory, encoder and file
 * stream, and reads such a file back into a QImage. write converts the picture to 24-bit BGR, sets
 * the encoder up and hands it all rows in one call. Whether or not a step fails, it then releases
 * whatever was created, encoder before stream, codec factory and factory. read accepts only files
 * whose pixel format is 24-bit BGR; any other format, or a failed step, gives a null image.
 */
#include "platform/media/pictures/HdPhoto.h"

#include <QFile>

#include <vector>

extern "C" {
#include <JXRGlue.h>
}
#undef min
#undef max

namespace media::hdphoto {

bool write(const QImage& picture, const QString& fileName, QString* error)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_BGR888);
    PKFactory* factory = nullptr;
    PKCodecFactory* codecs = nullptr;
    PKImageEncode* encoder = nullptr;
    WMPStream* stream = nullptr;
    const QByteArray name = QFile::encodeName(fileName);
    // Each step runs only after the one before returned a non-negative result, so a failure leaves
    // the later pointers null and the cleanup below skips them.
    bool ok = PKCreateFactory(&factory, PK_SDK_VERSION) >= 0 && PKCreateCodecFactory(&codecs, WMP_SDK_VERSION) >= 0
              && codecs->CreateCodec(&IID_PKImageWmpEncode, reinterpret_cast<void**>(&encoder)) >= 0
              && factory->CreateStreamFromFilename(&stream, name.constData(), "wb") >= 0;
    if (ok) {
        CWMIStrCodecParam p = {};
        p.bVerbose = FALSE;
        p.cfColorFormat = YUV_444;
        p.bdBitDepth = BD_LONG;
        p.bfBitstreamFormat = FREQUENCY;
        p.bProgressiveMode = TRUE;
        p.olOverlap = OL_ONE;
        p.sbSubband = SB_ALL;
        p.uiDefaultQPIndex = 1;  // lossless
        ok = encoder->Initialize(encoder, stream, &p, sizeof p) >= 0;
        if (ok) {
            stream = nullptr;  // the encoder owns it now
            // Rows go over with the QImage's own stride, which may be longer than width times 3
            // bytes; the encoder is given that stride rather than assuming packed rows.
            ok = encoder->SetPixelFormat(encoder, GUID_PKPixelFormat24bppBGR) >= 0
                 && encoder->SetSize(encoder, rgb.width(), rgb.height()) >= 0
                 && encoder->SetResolution(encoder, 96, 96) >= 0
                 && encoder->WritePixels(encoder, U32(rgb.height()), const_cast<U8*>(rgb.constBits()),
                                         U32(rgb.bytesPerLine())) >= 0;
        }
    }
    if (encoder)
        encoder->Release(&encoder);  // also closes its stream
    if (stream)
        stream->Close(&stream);
    if (codecs)
        codecs->Release(&codecs);
    if (factory)
        factory->Release(&factory);
    if (!ok) {
        if (error)
            *error = QStringLiteral("Cannot write the HD Photo file %1").arg(fileName);
    }
    return ok;
}

QImage read(const QString& fileName)
{
    PKImageDecode* decoder = nullptr;
    const QByteArray name = QFile::encodeName(fileName);
    if (PKCodecFactory_CreateDecoderFromFile(name.constData(), &decoder) < 0)
        return {};
    QImage out;
    I32 w = 0, h = 0;
    PKPixelFormatGUID format;
    // A zero size or any other pixel format gives a null image rather than a conversion.
    if (decoder->GetSize(decoder, &w, &h) >= 0 && w > 0 && h > 0 && decoder->GetPixelFormat(decoder, &format) >= 0
        && IsEqualGUID(format, GUID_PKPixelFormat24bppBGR)) {
        QImage img(w, h, QImage::Format_BGR888);
        PKRect r = {0, 0, w, h};
        if (decoder->Copy(decoder, &r, img.bits(), U32(img.bytesPerLine())) >= 0)
            out = img;
    }
    decoder->Release(&decoder);
    return out;
}

}  // namespace media::hdphoto
