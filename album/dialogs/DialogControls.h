#pragma once
// What the album dialogs share when they build their controls: a control named as the rest of
// the program knows it, and a text of the UI text table.

#include "album/render/texts/AlbumTexts.h"

#include <QHBoxLayout>
#include <QLatin1String>
#include <QPushButton>
#include <QString>

namespace album::dialogs {

template <class W>
W* named(W* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

inline QString text(const char* section, const char* key)
{
    return albumText(QLatin1String(section), QLatin1String(key));
}

// The OK and Cancel buttons at the right of a row of their own.
inline QHBoxLayout* okCancelRow(QWidget* parent, QPushButton*& ok, QPushButton*& cancel)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    ok = named(new QPushButton(text("Main", "OK"), parent), "btnOK");
    cancel = named(new QPushButton(text("Main", "Cancel"), parent), "btnCancel");
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

}  // namespace album::dialogs
