// Times every transition entry at 1280x720 and 1920x1080 over progress 1..99 on one thread and
// prints milliseconds per frame, then the slowest ten. Only the entry's own drawing is timed: the
// copy of the old picture into the display before each call is the caller's work.
#include "album/render/effects/Effect.h"

#include <QImage>
#include <QPainter>
#include <QSize>
#include <cstdlib>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace album::effects;

namespace {

// Per-frame goal in milliseconds; entries slower than this at 1920x1080 are marked and counted.
constexpr double kGoalMs = 4.0;

// The second picture swaps the gradient colours and the pen, so old and new differ everywhere. The
// lines drawn every 64 pixels add detail across the whole frame.
QImage testPicture(QSize size, bool second)
{
    QImage img(size, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, second ? QColor(20, 60, 200) : QColor(230, 200, 40));
    g.setColorAt(1, second ? QColor(240, 120, 30) : QColor(10, 90, 50));
    p.fillRect(img.rect(), g);
    p.setPen(second ? Qt::white : Qt::black);
    for (int x = 0; x < size.width(); x += 64) p.drawLine(x, 0, size.width() - x, size.height());
    return img;
}

struct Figure {
    int id;
    double ms720, ms1080;
};

// Returns the mean milliseconds per call over rounds x 99 frames; for example, 2 rounds average
// 198 calls.
double timeEntry(int id, const QImage& oldPicture, const QImage& newPicture, int rounds)
{
    QImage display = oldPicture.copy();
    const qsizetype bytes = display.sizeInBytes();
    double total = 0;
    int frames = 0;
    for (int round = 0; round < rounds; ++round)
        for (int progress = 1; progress <= 99; ++progress) {
            // Resets the display to the old picture before every call, outside the timed span.
            // Both images share size and format, so their byte counts match.
            std::memcpy(display.bits(), oldPicture.constBits(), size_t(bytes));
            const auto start = std::chrono::steady_clock::now();
            drawTransition(id, display, newPicture, progress, 0x5eed);
            total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            ++frames;
        }
    return total / frames;
}

}  // namespace

int main(int argc, char** argv)
{
    // effects_bench [ROUNDS [ID ...]]: the given entries only, when listed
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    // Indexed by id directly, so slot 0 is unused. Every entry is chosen when no ids follow the
    // round count. For example, "effects_bench 3 5 9" runs 3 rounds of entries 5 and 9 only, and
    // ids outside 1..kEffectCount are ignored.
    std::vector<bool> chosen(kEffectCount + 1, argc <= 2);
    for (int i = 2; i < argc; ++i) {
        const int id = std::atoi(argv[i]);
        if (id >= 1 && id <= kEffectCount) chosen[size_t(id)] = true;
    }
    const QSize hd(1280, 720), fullHd(1920, 1080);
    const QImage old720 = testPicture(hd, false), new720 = testPicture(hd, true);
    const QImage old1080 = testPicture(fullHd, false), new1080 = testPicture(fullHd, true);

    // For scale: the caller's copy of the old picture before each call.
    auto copyMs = [](const QImage& picture) {
        // Averages 99 copies, matching the 99 progress steps of one round.
        QImage display = picture.copy();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 99; ++i)
            std::memcpy(display.bits(), picture.constBits(), size_t(picture.sizeInBytes()));
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / 99;
    };
    std::printf("copy of the old picture (not counted below): %.3f ms at 1280x720, %.3f ms at 1920x1080\n\n",
                copyMs(old720), copyMs(old1080));

    std::vector<Figure> figures;
    std::printf("entry  1280x720 ms  1920x1080 ms  name\n");
    for (int id = 1; id <= kEffectCount; ++id) {
        if (!chosen[size_t(id)]) continue;
        // Entries without a procedure are listed, but they are left out of the figures and the
        // ranking.
        if (!Effects()[size_t(id)].Proc) {
            std::printf("%5d  (no procedure)\n", id);
            continue;
        }
        Figure f{id, timeEntry(id, old720, new720, rounds), timeEntry(id, old1080, new1080, rounds)};
        figures.push_back(f);
        std::printf("%5d  %11.3f  %12.3f  %s%s\n", id, f.ms720, f.ms1080,
                    Effects()[size_t(id)].Name.toUtf8().constData(),
                    f.ms1080 > kGoalMs ? "  [over goal]" : "");
        // Flushed after each entry so results appear while slower entries are still running.
        std::fflush(stdout);
    }

    // Sorts slowest first by the 1920x1080 time.
    std::sort(figures.begin(), figures.end(),
              [](const Figure& a, const Figure& b) { return a.ms1080 > b.ms1080; });
    std::printf("\nslowest ten at 1920x1080 (goal %.1f ms per frame):\n", kGoalMs);
    // When fewer than ten entries were timed, all of them are printed.
    for (size_t i = 0; i < std::min<size_t>(10, figures.size()); ++i)
        std::printf("%5d  %8.3f ms  %s\n", figures[i].id, figures[i].ms1080,
                    Effects()[size_t(figures[i].id)].Name.toUtf8().constData());
    const auto over = std::count_if(figures.begin(), figures.end(),
                                    [](const Figure& f) { return f.ms1080 > kGoalMs; });
    std::printf("%d of %d entries over the goal\n", int(over), int(figures.size()));
    return 0;
}
