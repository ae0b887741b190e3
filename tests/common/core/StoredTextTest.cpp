#include "common/FileNameBytes.h"
#include "common/StoredText.h"

#include <gtest/gtest.h>

using namespace common;

namespace {

struct NameCase {
    QByteArray bytes;   // the name on disk
    QString stored;     // how a settings or list file holds it
};

}  // namespace

// A plain name is kept as it is; any other becomes a file: URI that gives the same bytes back.
TEST(StoredTextTest, NamesReadBackAsTheirBytes)
{
    const QList<NameCase> cases = {
        {"/home/u/plain.jpg", "/home/u/plain.jpg"},
        {"/home/u/\xe4\xb8\xad\xe6\x96\x87 one.jpg", QString::fromUtf8("/home/u/中文 one.jpg")},
        {"/home/u/caf\xe9.jpg", "file:///home/u/caf%E9.jpg"},
        {"/home/u/vac\xe9/inside1.jpg", "file:///home/u/vac%E9/inside1.jpg"},
        {"/home/u/line1\nline2.jpg", "file:///home/u/line1%0Aline2.jpg"},
        {"/home/u/out\x01" "dir/", "file:///home/u/out%01dir/"},
        {"/home/u/100% caf\xe9#?.mp3", "file:///home/u/100%25%20caf%E9%23%3F.mp3"},
        {"file:odd", "file:file:odd"},
        {"rel/caf\xe9", "file:rel/caf%E9"},
        {"//srv/caf\xe9", "file:////srv/caf%E9"},
    };
    for (const NameCase& c : cases) {
        const QString name = fileNameFromBytes(c.bytes);
        SCOPED_TRACE(c.bytes.toStdString());
        EXPECT_EQ(storedFileName(name), c.stored);
        EXPECT_EQ(fileNameBytes(fileNameFromStored(storedFileName(name))), c.bytes);
    }
    // What desktop lists write reads the same way.
    EXPECT_EQ(fileNameBytes(fileNameFromStored("FILE:///a/caf%e9")), QByteArray("/a/caf\xe9"));
}

TEST(StoredTextTest, ValuesWithControlsAreEscapedAndReadBack)
{
    const QList<QString> values = {
        QStringLiteral("plain text"), QStringLiteral("tab\tkept"), QStringLiteral("a\nb"),
        QStringLiteral("bell\x07"),   fileNameFromBytes("caf\xe9"), QStringLiteral("data:,x"),
        QString::fromUtf8("中文\r\n"),
    };
    for (const QString& v : values) {
        const QString stored = storedValue(v);
        for (const QChar c : stored)
            EXPECT_TRUE(c == u'\t' || c.unicode() >= 0x20) << stored.toStdString();
        EXPECT_EQ(valueFromStored(stored), v);
    }
    EXPECT_EQ(storedValue("plain text"), "plain text");
    EXPECT_EQ(storedValue("a\nb"), "data:,a%0Ab");
}
