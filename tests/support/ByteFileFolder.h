#pragma once
// A fixture folder whose test files are written byte for byte, so encodings and marks are
// exactly what the test gives; a name may hold bytes that are not UTF-8 (common/FileNameBytes.h).

#include "common/FileNameBytes.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>

// Writes a file under the bytes its name stands for; whether all of it was written.
inline bool writeFileBytes(const QString& path, const QByteArray& bytes)
{
    std::FILE* f = std::fopen(common::fileNameBytes(path).constData(), "wb");
    if (!f)
        return false;
    const bool written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f) == size_t(bytes.size());
    return std::fclose(f) == 0 && written;
}

class ByteFileFolder : public ::testing::Test {
protected:
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(writeFileBytes(path, bytes));
        return path;
    }
    QTemporaryDir dir;
};
