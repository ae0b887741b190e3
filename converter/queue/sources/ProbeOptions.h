#pragma once
// The option strings a probe tries: the input and output options of a new task. The probe
// runs on the adding worker, so a builder reads only the task's settings and the values it
// captured when the batch began; it must not delete, create or rename any file.

#include "converter/queue/model/OutFileSet.h"
#include "converter/queue/options/OptionStrings.h"
#include "platform/media/conversion/Encoder.h"

#include <QString>
#include <functional>

namespace converter {

// Fills both records from the task's settings; false refuses the task.
using ProbeOptionsBuilder =
    std::function<bool(TOutFileSet& set, media::TInputOptions& in, media::TOutputOptions& out)>;

// The task's own option strings (SetInputOptions, SetOutputOptions) as a run would build
// them, except that a probe never overwrites: an existing file only moves the scratch name.
ProbeOptionsBuilder TaskProbeOptions(OutputOptionContext context);

// A builder of the bare essentials: the forced input format, the profile's bit rates, the
// audio-only switch and a scratch output name in the output folder.
ProbeOptionsBuilder BasicProbeOptions(const QString& outputFolder);

}  // namespace converter
