/*
 * Loads built-in pictures from the vexa resource, registering it once on the first call, trying
 * ".png" before ".jpg" and returning a null image when neither exists.
 */
#include "apps/vexapro/VexaPictures.h"

#include <QFile>

static void initVexaResources()
{
    Q_INIT_RESOURCE(vexa_skin);
}

namespace vexapro {

QImage builtinImage(const QString& name)
{
    static const bool ready = [] {
        initVexaResources();
        return true;
    }();
    (void)ready;
    for (const char* ext : {".png", ".jpg"}) {
        const QString path = QStringLiteral(":/vexa/") + name + QLatin1String(ext);
        if (QFile::exists(path))
            return QImage(path);
    }
    return {};
}

}  // namespace vexapro
