#pragma once
// "nativehue": hue rotation and saturation on the two chroma planes only.

#include "platform/media/filters/NativeColourFilter.h"

namespace media {

class NativeHueFilter final : public NativeColourFilter {
public:
    static constexpr const char* kName = "nativehue";
    static constexpr const char* kDescription = "Software video equalizer(hue and saturation)";

    // Argument text "hue:saturation:hueToken:saturationToken"; nullptr and error set
    // when it does not parse.
    static std::unique_ptr<NativeHueFilter> create(const std::string& args, std::string& error);

protected:
    void filterPlanes(const AVFrame* in, AVFrame* out, const PlaneGeometry& geometry, int a, int b,
                      bool runRoutine) override;

private:
    NativeHueFilter();
};

// Makes "nativehue" known to the filter-chain runner. Always succeeds here; quiet is kept for
// the callers, which may still ask for a silent registration.
bool RegisterNativeHue(bool quiet);

}  // namespace media
