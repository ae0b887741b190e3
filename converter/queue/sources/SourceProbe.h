#pragma once
// One input file from name to task node: the probe (decoder, media facts, options tried on a
// probe task, all without touching any output file) runs on any thread; the node is made on
// the thread that owns the task tree.

#include "converter/queue/model/TaskTree.h"
#include "converter/queue/sources/ProbeOptions.h"

#include <QString>

namespace media {
class TFFEncoder;
}

namespace converter {

// What a probe needs, captured from the window when a batch begins.
struct ProbeContext {
    QString profileLine;          // the chosen profile
    int categoryIndex = -1;
    int profileIndex = -1;
    TEditDefaults editDefaults;
    QString outputFolder;         // edOutPath
    bool autoLoadSubtitle = true;
    // The task's option strings; when empty, TaskProbeOptions with the output folder and
    // one thread (the probe only checks that the task can be set up).
    ProbeOptionsBuilder buildOptions;
};

struct ProbedSource {
    enum class Outcome {
        Ready,      // rec holds a task ready to be made into a node
        Rejected,   // the decoder cannot open the file: it goes on the rejected list
        Refused,    // the probe task refused it: errorText says why
    };
    Outcome outcome = Outcome::Rejected;
    QString fileName;
    QString errorText;
    TMyRec rec;                   // with OutFileSet; OutputFileName not yet chosen
    bool subtitleLookedUp = false;   // subtitles beside inputs are picked up
    QString subtitleFile;         // found beside the input (empty when none)
};

// Probes fn with a probe encoder that is never started; its probe task is removed again.
ProbedSource ProbeSource(const QString& fn, const ProbeContext& context,
                         media::TFFEncoder& probeEncoder);

// Makes the node of a ready probe at the top level: a unique output name against the list
// and the disk, kind 4, the subtitle found beside it. Gives the node, or null when the probe
// was not ready.
TaskNode* AddProbedFileNode(TaskTree& tree, ProbedSource&& probed, const QString& outputFolder);

// The size estimate of a probe: whole seconds times the two bit rates, in MB of 1 024 000 bytes.
QString ProbeOutputSize(double lengthUs, int videoBitrate, int audioBitrate);

}  // namespace converter
