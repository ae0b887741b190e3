#pragma once
// A fixture folder whose test files are written byte for byte, so encodings and marks are
// exactly what the test gives; a name may hold bytes that are not UTF-8 (common/FileNameBytes.h).

#include "common/FileNameBytes.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>

class ByteFileFolder : public ::testing::Test {
protected:
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile f;
        EXPECT_TRUE(f.open(std::fopen(common::fileNameBytes(path).constData(), "wb"), QIODevice::WriteOnly,
                           QFileDevice::AutoCloseHandle));
        f.write(bytes);
        return path;
    }
    QTemporaryDir dir;
};
