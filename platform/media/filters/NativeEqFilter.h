#pragma once
// "nativeeq": brightness and contrast on the luma plane only.

#include "platform/media/filters/NativeColourFilter.h"

namespace media {

class NativeEqFilter final : public NativeColourFilter {
public:
    static constexpr const char* kName = "nativeeq";
    static constexpr const char* kDescription = "Software video equalizer(brightness and contrast)";

    // Argument text "brightness:contrast:brightnessToken:contrastToken"; nullptr and error set
    // when it does not parse.
    static std::unique_ptr<NativeEqFilter> create(const std::string& args, std::string& error);

protected:
    void filterPlanes(const AVFrame* in, AVFrame* out, const PlaneGeometry& geometry, int a, int b,
                      bool runRoutine) override;

private:
    NativeEqFilter();
};

// Makes "nativeeq" known to the filter-chain runner. Always succeeds here; quiet is kept for
// the callers, which may still ask for a silent registration.
bool RegisterNativeEq(bool quiet);

}  // namespace media
