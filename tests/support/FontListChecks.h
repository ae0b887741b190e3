#pragma once
// What every font box of the album dialogs lists: the installed families once each, by their
// plain names (never "C059 [urw]"), without the vertical-writing ones.
#include "album/render/overlays/TextPaths.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QSet>
#include <gtest/gtest.h>

inline void expectPlainFamilyList(const QComboBox& box)
{
    QStringList listed;
    for (int i = 0; i < box.count(); ++i)
        listed << box.itemText(i);
    EXPECT_EQ(listed, album::overlays::fontFamilyChoices());
    EXPECT_EQ(listed.size(), QSet<QString>(listed.begin(), listed.end()).size());
    for (const QString& f : listed)
        EXPECT_FALSE(f.endsWith(QLatin1Char(']')) || f.contains(QLatin1Char('@'))) << f.toStdString();
}

inline bool drawsChinese(const QString& family)
{
    return QFontDatabase::writingSystems(family).contains(QFontDatabase::SimplifiedChinese);
}
