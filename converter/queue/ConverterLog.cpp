/*
 * Produces and reads back the exported log format: a fixed header followed by the log bytes
 * shifted by two rolling states. The file also holds helpers that start the plain temporary log
 * and describe the system for its header line. encode and decode share one transform that runs the
 * same state sequence but applies opposite offsets, so decoding an encoded log gives the original
 * bytes.
 */
#include "converter/queue/ConverterLog.h"

#include "common/TextFormat.h"

#include <QFile>
#include <QSaveFile>
#include <QSysInfo>

namespace converter {

namespace {

// One pass of the rolling offset: the states carry over, the counter restarts per block.
QByteArray transform(const QByteArray& in, bool decoding)
{
    // The output has the same length as the input; only byte values change.
    QByteArray out(in.size(), Qt::Uninitialized);
    uint8_t state1 = LogExport::kSeed1;
    uint8_t state2 = LogExport::kSeed2;
    for (qsizetype i = 0; i < in.size(); ++i) {
        // The counter runs from 1 to kBlockSize and then restarts. Index 9999 gives 10000 and
        // index 10000 gives 1 again, while state1 and state2 keep accumulating across blocks.
        const uint8_t counter = static_cast<uint8_t>(i % LogExport::kBlockSize + 1);
        state1 = static_cast<uint8_t>(state1 - counter);
        state2 = static_cast<uint8_t>(state2 + counter);
        const uint8_t byte = static_cast<uint8_t>(in[i]);
        // The counter's parity is that of its full value, before it wraps into a byte.
        const bool odd = ((i % LogExport::kBlockSize + 1) & 1) != 0;
        uint8_t changed;
        // Odd counters use state1 and even ones use state2. Decoding adds where encoding
        // subtracted and the reverse, and all arithmetic wraps modulo 256.
        if (odd)
            changed = decoding ? static_cast<uint8_t>(byte + state1) : static_cast<uint8_t>(byte - state1);
        else
            changed = decoding ? static_cast<uint8_t>(byte - state2) : static_cast<uint8_t>(byte + state2);
        out[i] = static_cast<char>(changed);
    }
    return out;
}

QByteArray header()
{
    // The magic text followed by the two seed bytes; decode requires exactly this prefix.
    QByteArray h(LogExport::kMagic);
    h.append(static_cast<char>(LogExport::kSeed1));
    h.append(static_cast<char>(LogExport::kSeed2));
    return h;
}

}  // namespace

QByteArray LogExport::encode(const QByteArray& log)
{
    return header() + transform(log, false);
}

std::optional<QByteArray> LogExport::decode(const QByteArray& exported)
{
    const QByteArray h = header();
    if (!exported.startsWith(h))
        return std::nullopt;
    // The transform starts just after the header, mirroring encode.
    return transform(exported.mid(h.size()), true);
}

bool ExportLogFile(const QString& tempLogName, const QString& targetName)
{
    QFile in(tempLogName);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray log = in.readAll();
    in.close();

    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old target in place.
    QSaveFile out(targetName);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray encoded = LogExport::encode(log);
    if (out.write(encoded) != encoded.size() || !out.commit())
        return false;
    // The temporary log is deleted only after a successful commit.
    QFile::remove(tempLogName);
    return true;
}

bool startEncoderLog(const QString& path, const QString& osVersion, const QString& winBit)
{
    // Any leftover log is removed first, so the file starts with only the new header.
    QFile::remove(path);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QString id = common::safeFormat(QStringLiteral(",Version: %d ,WinOS: %s ( %s )"),
                                          QStringLiteral(",Version: %d ,WinOS: %s ( %s )"),
                                          {int64_t{kProgramVersion}, osVersion, winBit});
    // An INI-style Log section with CRLF line ends, holding the ID key.
    const QByteArray text = "[Log]\r\nID=" + id.toUtf8() + "\r\n";
    return f.write(text) == text.size();
}

QString processBitnessText()
{
    return QSysInfo::WordSize == 64 ? QStringLiteral("64 bit") : QStringLiteral("32 bit");
}

QString osBitnessText()
{
    // Any architecture name containing 64, such as x86_64 or arm64, counts as 64 bit.
    return QSysInfo::currentCpuArchitecture().contains(QLatin1String("64")) ? QStringLiteral("64 bit")
                                                                            : QStringLiteral("32 bit");
}

QString osVersionText()
{
    // A kernel version such as 6.1.0 gives 6.1. A version with fewer than two dot-separated parts
    // is returned whole.
    const QStringList parts = QSysInfo::kernelVersion().split(QLatin1Char('.'));
    if (parts.size() >= 2)
        return parts[0] + QLatin1Char('.') + parts[1];
    return QSysInfo::kernelVersion();
}

}  // namespace converter
