/*
 * Tells an input that is missing or unreadable apart from one the decoder did not recognise. It
 * maps each source of a task to its path on disk, with a DVD text giving its disc or folder, and
 * tries to open that path for reading.
 */
#include "converter/queue/setup/UnopenedInput.h"

#include "platform/dvd/DvdInputText.h"

#include <QFile>
#include <QStringList>

#include <fcntl.h>
#include <unistd.h>

namespace converter {
namespace {

bool opensForReading(const QString& path)
{
    // O_NONBLOCK keeps the open from blocking on a FIFO that has no writer; the descriptor is
    // closed at once, because only whether the open succeeds matters.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

}  // namespace

QString InputPathOnDisk(const QString& input)
{
    const std::string text = input.toStdString();
    if (!dvd::isDvdInput(text))
        return input;
    dvd::DvdInputSpec spec;
    std::string error;
    // A DVD text that does not parse gives an empty path, which callers skip.
    return dvd::parseDvdInput(text, spec, error) ? QString::fromStdString(spec.path) : QString();
}

UnopenedInput WhyInputUnopened(const TMyRec& rec)
{
    QStringList sources;
    if (rec.ImageIndex == TaskKind::MergedItem) {
        for (const auto& part : rec.PartSets)
            if (part)
                sources << part->FileName;
    } else if (rec.ImageIndex == TaskKind::TrimmedClips && !rec.InputFileName.isEmpty()) {
        sources << rec.InputFileName;
    } else if (rec.OutFileSet) {
        sources << rec.OutFileSet->FileName;
    }
    for (const QString& source : sources)
        if (const QString path = InputPathOnDisk(source); !path.isEmpty() && !opensForReading(path))
            return UnopenedInput::GoneOrUnreadable;
    return UnopenedInput::Unrecognised;
}

}  // namespace converter
