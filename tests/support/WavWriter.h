#pragma once
// Test sound written without another program: a test under ThreadSanitizer starts no other
// program once Qt's threads run.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

// A stereo 16-bit WAV file of a sine tone.
inline void writeWav(const QString& file, int rate, double seconds, double frequency)
{
    const int frames = int(rate * seconds);
    QByteArray data;
    data.resize(frames * 4);
    auto* s = reinterpret_cast<int16_t*>(data.data());
    for (int i = 0; i < frames; ++i)
        s[2 * i] = s[2 * i + 1] = int16_t(8000 * std::sin(2 * M_PI * frequency * i / rate));
    auto le32 = [](QByteArray& b, uint32_t v) {
        for (int k = 0; k < 4; ++k)
            b.append(char(v >> (8 * k)));
    };
    auto le16 = [](QByteArray& b, uint16_t v) {
        b.append(char(v));
        b.append(char(v >> 8));
    };
    QByteArray h("RIFF");
    le32(h, 36 + data.size());
    h += "WAVEfmt ";
    le32(h, 16);
    le16(h, 1);
    le16(h, 2);
    le32(h, rate);
    le32(h, rate * 4);
    le16(h, 4);
    le16(h, 16);
    h += "data";
    le32(h, data.size());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(h + data);
}
