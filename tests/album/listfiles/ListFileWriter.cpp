// Writes a picture list of N items to a list file; with "stall" it announces the middle of the
// write on stdout and waits there to be killed.
#include "album/listfiles/ListFile.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4)
        return 2;
    const QString fn = QString::fromLocal8Bit(argv[1]);
    const int n = std::atoi(argv[2]);
    const bool stall = std::strcmp(argv[3], "stall") == 0;
    QList<album::TMyRec> items;
    for (int i = 0; i < n; ++i) {
        album::TMyRec r;
        r.Id = QStringLiteral("Pictrues%1").arg(i + 1);
        r.Text = QStringLiteral("new%1.png").arg(i);
        r.OriginalImageFileName = r.ImageFileName = QString::fromLocal8Bit(argv[4 < argc ? 4 : 1]);
        r.TransitionID = 5;
        items << r;
    }
    album::AlbumExtras extras;
    const auto progress = [&](int index, int count) {
        if (stall && index == count / 2) {
            std::printf("middle\n");
            std::fflush(stdout);
            for (;;)
                ::pause();
        }
    };
    return album::writeListFile(fn, items, &extras, nullptr, progress) ? 0 : 1;
}
