#include "platform/ui/SkinPictures.h"

#include <QDir>
#include <QFile>

static void initSkinResources()
{
    Q_INIT_RESOURCE(skin);
}

namespace platform::ui {

namespace {

void ensureResources()
{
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
    for (const QString& n : names)
        list << skinPicture(n);
    return list;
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
