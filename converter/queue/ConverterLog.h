#pragma once
// The encoder log: written as plain text into the temp folder while the program runs, and
// exported at close to "Converter.Log", which begins with "LOG10" and two seed bytes and
// holds the log bytes offset by a rolling value.

#include <QByteArray>
#include <QString>
#include <optional>

namespace converter {

inline constexpr int kProgramVersion = 20130506;

struct LogExport {
    static constexpr char kMagic[] = "LOG10";
    static constexpr unsigned char kSeed1 = 0x4E;
    static constexpr unsigned char kSeed2 = 0xB7;
    static constexpr int kBlockSize = 10000;

    static QByteArray encode(const QByteArray& log);
    // The log bytes, or nothing when the data does not begin with the header.
    static std::optional<QByteArray> decode(const QByteArray& exported);
};

// Writes the encoded temporary log to target (replacing it) and then deletes the temporary
// log. False, with both files left as they were, when the log cannot be read or the target
// cannot be written.
bool ExportLogFile(const QString& tempLogName, const QString& targetName);

// Starts a new temporary log at path (a leftover of an earlier run is replaced) with its
// header: section "Log", key "ID", ",Version: %d ,WinOS: %s ( %s )".
bool startEncoderLog(const QString& path, const QString& osVersionText, const QString& winBit);

// "64 bit" or "32 bit": of this program, and of the running system (a 32-bit build may run on
// a 64-bit kernel).
QString processBitnessText();
QString osBitnessText();
// Major.minor of the running kernel; only written into the log.
QString osVersionText();

}  // namespace converter
