/*
 * Serves the skin's pictures and style sheet from compiled-in resources. The resources are
 * registered lazily, once, before the first lookup.
 */
#include "platform/ui/SkinPictures.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QPainter>

// Q_INIT_RESOURCE has to be expanded outside any namespace, so it is wrapped in a global function.
static void initSkinResources()
{
    Q_INIT_RESOURCE(skin);
}

namespace platform::ui {

namespace {

void ensureResources()
{
    // A function-local static initialiser runs once, even when several threads call it.
    static const bool done = [] {
        initSkinResources();
        return true;
    }();
    (void)done;
}

}  // namespace

QPixmap skinPicture(const QString& name)
{
    ensureResources();
    // .png is tried before .jpg; when neither exists, a null pixmap is returned.
    for (const char* ext : {".png", ".jpg"}) {
        const QString path = QStringLiteral(":/skin/") + name + QLatin1String(ext);
        if (QFile::exists(path))
            return QPixmap(path);
    }
    return {};
}

QList<QPixmap> skinPictures(const QStringList& names)
{
    QList<QPixmap> list;
    // Unknown names yield null pixmaps, so each entry keeps its position in the list.
    for (const QString& n : names)
        list << skinPicture(n);
    return list;
}

QPixmap withTextLine(QPixmap picture, const QRect& where, const QString& text, const QColor& color)
{
    // The picture is taken by value and the painted copy is returned; a null picture or empty text
    // comes back unchanged.
    if (picture.isNull() || text.isEmpty())
        return picture;
    QPainter p(&picture);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font = p.font();
    font.setPointSize(9);
    p.setFont(font);
    p.setPen(color);
    p.drawText(where, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    return picture;
}

QString skinStyleSheet()
{
    ensureResources();
    QFile f(QStringLiteral(":/skin/quorvid.qss"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

}  // namespace platform::ui
