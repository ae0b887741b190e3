/*
 * Tries out the task's video filter chain on a YUV 4:2:0 picture of the source's size before the
 * task runs. The output options are parsed, the deinterlacers are fitted to that size, and a
 * FilterChain is configured. Only a failure in that last step becomes a refusal text.
 */
#include "converter/queue/setup/PictureFilterCheck.h"

#include "converter/queue/UiTextTable.h"
#include "converter/queue/options/SourceFit.h"
#include "platform/media/EncoderOptions.h"
#include "platform/media/filters/FilterChain.h"

namespace converter {

QString PictureFilterRefusal(const TMyRec& rec, const std::string& outputOptions)
{
    const TOutFileSet* s = rec.OutFileSet.get();
    // Without a record or a known picture size there is nothing to test, so no refusal is
    // returned.
    if (!s || s->IFP_VideoWidth <= 0 || s->IFP_VideoHeight <= 0)
        return {};
    media::ParsedOutputOptions parsed;
    std::string error;
    // Options the engine cannot read are its own to report.
    if (!media::parseOutputOptions(outputOptions, {}, parsed, error) || parsed.noVideo)
        return {};
    const int w = s->IFP_VideoWidth, h = s->IFP_VideoHeight;
    const std::string chain = media::fitDeinterlacers(parsed.videoFilterChain(), w, h);
    if (chain.empty())
        return {};
    media::VideoFormat in;
    in.width = w;
    in.height = h;
    in.pixelFormat = AV_PIX_FMT_YUV420P;
    media::FilterChain filters;
    if (filters.configure(chain, in, 1, error))
        return {};
    // The refusal names the task's source and carries the engine's error text as its detail.
    return uiTexts().format(QStringLiteral("RunResult"), QStringLiteral("PictureFilter"),
                            {TaskSourceName(rec), QString::fromStdString(error)});
}

}  // namespace converter
