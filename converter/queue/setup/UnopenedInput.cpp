#include "converter/queue/setup/UnopenedInput.h"

#include "platform/dvd/DvdInputText.h"

#include <QFile>
#include <QStringList>

#include <fcntl.h>
#include <unistd.h>

namespace converter {
namespace {

// A DVD title names its disc (a folder or an image); any other source is the file itself.
QString pathOnDisk(const QString& source)
{
    const std::string text = source.toStdString();
    if (!dvd::isDvdInput(text))
        return source;
    dvd::DvdInputSpec spec;
    std::string error;
    return dvd::parseDvdInput(text, spec, error) ? QString::fromStdString(spec.path) : source;
}

bool opensForReading(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

}  // namespace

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
        if (!source.isEmpty() && !opensForReading(pathOnDisk(source)))
            return UnopenedInput::GoneOrUnreadable;
    return UnopenedInput::Unrecognised;
}

}  // namespace converter
