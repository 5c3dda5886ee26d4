/*
 * Reads numbered PNG resources through Qt's shared pixmap cache, so repeated requests while
 * painting normally skip decoding the file.
 */
#include "shell/ui/bitmaps.h"

#include <QPixmapCache>
#include <QString>

namespace vantor {

QPixmap LoadBitmap(int id)
{
    const QString key = QStringLiteral(":/images/bitmaps/%1.png").arg(id);
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap.load(key);
        QPixmapCache::insert(key, pixmap);
    }
    return pixmap;
}

} // namespace vantor
