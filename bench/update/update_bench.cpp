// update_bench serve FILE
//     serves FILE at /setup.bin on 127.0.0.1, prints "port N", runs until stdin closes.
// update_bench download URL SIZE SHA256 FOLDER PARTS
//     downloads, joins and verifies like the update window; prints the seconds of the
//     download (all parts on disk) and of the whole (joined and verified) and the outcome.
#include "converter/queue/update/UpdateDownloader.h"
#include "tests/support/LoopbackHttpServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "serve" && argc == 3) {
        LoopbackHttpServer server;
        server.serveFile(QStringLiteral("/setup.bin"), QString::fromLocal8Bit(argv[2]));
        std::printf("port %d\n", server.port());
        std::fflush(stdout);
        std::string line;
        while (std::getline(std::cin, line)) {
        }
        return 0;
    }
    if (mode != "download" || argc != 7) {
        std::fprintf(stderr, "usage: update_bench serve FILE | download URL SIZE SHA256 FOLDER PARTS\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    converter::UpdateAnnouncement a;
    a.url = QUrl(QString::fromLocal8Bit(argv[2]));
    a.size = QByteArray(argv[3]).toLongLong();
    a.sha256 = QByteArray::fromHex(argv[4]);
    a.partCount = QByteArray(argv[6]).toInt();
    converter::UpdateDownloader downloader(QString::fromLocal8Bit(argv[5]), platform::os::ProxySettings{});
    QElapsedTimer clock;
    qint64 downloadedMs = -1;
    double downloadCpu = 0;
    long downloadPeakKb = 0;
    const auto cpuSeconds = [] {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    };
    const double cpuAtStart = cpuSeconds();
    rusage atStart{};
    getrusage(RUSAGE_SELF, &atStart);
    // The download is over when every byte is on disk; the join and the checksum follow.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (downloadedMs < 0 && downloader.totalBytes() == a.size) {
            downloadedMs = clock.elapsed();
            downloadCpu = cpuSeconds() - cpuAtStart;
            rusage u{};
            getrusage(RUSAGE_SELF, &u);
            downloadPeakKb = u.ru_maxrss;
        }
    });
    int code = 1;
    QObject::connect(&downloader, &converter::UpdateDownloader::finished, [&](converter::UpdateDownloader::Outcome o) {
        const qint64 total = clock.elapsed();
        std::printf("download_seconds %.3f\ndownload_cpu %.3f\ndownload_peak_kb %ld\nstart_peak_kb %ld\n"
                    "total_seconds %.3f\nverified %d\n",
                    (downloadedMs < 0 ? total : downloadedMs) / 1000.0, downloadCpu, downloadPeakKb, atStart.ru_maxrss,
                    total / 1000.0,
                    o == converter::UpdateDownloader::Outcome::Verified);
        code = o == converter::UpdateDownloader::Outcome::Verified ? 0 : 1;
        app.quit();
    });
    clock.start();
    poll.start(10);
    if (!downloader.start(a))
        return 1;
    app.exec();
    return code;
}
