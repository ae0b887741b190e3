// Converts files with the media engine:
//   engine_run [--parallel N] [--opts "output options"] [--iopts "input options"] IN OUT [IN OUT ...]
// Every IN OUT pair is one task; N tasks run at the same time. Exit code 0 when all finished.

#include "platform/media/conversion/Encoder.h"

#include <QCoreApplication>

extern "C" {
#include <libavutil/log.h>
}

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    av_log_set_level(AV_LOG_ERROR);  // as quiet as the tool with -v error
    int parallel = 1;
    std::string opts, iopts;
    std::vector<std::pair<QString, QString>> jobs;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--parallel") && i + 1 < argc)
            parallel = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--opts") && i + 1 < argc)
            opts = argv[++i];
        else if (!std::strcmp(argv[i], "--iopts") && i + 1 < argc)
            iopts = argv[++i];
        else if (i + 1 < argc) {
            jobs.emplace_back(QString::fromLocal8Bit(argv[i]), QString::fromLocal8Bit(argv[i + 1]));
            ++i;
        }
    }
    if (jobs.empty()) {
        std::fprintf(stderr, "usage: engine_run [--parallel N] [--opts TEXT] [--iopts TEXT] IN OUT [IN OUT ...]\n");
        return 2;
    }
    media::TFFEncoder encoder;
    for (const auto& [in, out] : jobs) {
        media::TInputOptions io;
        io.Options = iopts;
        int t = encoder.AddTask(in, io);
        if (t < 0) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(in), qPrintable(encoder.LastErrMsg()));
            return 1;
        }
        media::TOutputOptions oo;
        oo.Options = opts;
        if (encoder.SetOutput(t, out, oo) < 0) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(out), qPrintable(encoder.LastErrMsg()));
            return 1;
        }
    }
    int failures = 0;
    QObject::connect(&encoder, &media::TFFEncoder::OnTerminate, &app,
                     [&](media::TFFEncoder*, const media::TTerminateInfo& info) {
                         if (info.TaskIndex < 0) {
                             app.exit(failures ? 1 : 0);
                             return;
                         }
                         if (!info.Finished) {
                             ++failures;
                             std::fprintf(stderr, "task %d: %s\n", info.TaskIndex, qPrintable(info.ExceptionMsg));
                         }
                     });
    encoder.Start(parallel);
    return app.exec();
}
