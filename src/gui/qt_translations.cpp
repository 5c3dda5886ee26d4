/*
 * Loads Qt's own Chinese translations into the application and fills a few gaps in them. The
 * loader sets the default locale, installs the catalogues it finds and, if there was one, puts a
 * small translator over them. Qt asks translators from the last installed to the first, so the
 * order of installation decides who answers.
 */
#include "gui/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace vantor {

namespace {

// Texts Qt's own Chinese catalogue leaves in English: the kinds of entries
// the folder chooser lists.
class QtGapsTranslator final : public QTranslator {
public:
    using QTranslator::QTranslator;
    // A QTranslator with no loaded file counts as empty; this one answers from code, so it must
    // say otherwise.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* text, const char*, int) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0 && qstrcmp(context, "QFileSystemModel") != 0)
            return {};
        if (qstrcmp(text, "Folder") == 0)
            return QString::fromUtf8("文件夹");
        if (qstrcmp(text, "Drive") == 0)
            return QString::fromUtf8("驱动器");
        if (qstrcmp(text, "File") == 0)
            return QString::fromUtf8("文件");
        if (qstrcmp(text, "%1 File") == 0)
            return QString::fromUtf8("%1 文件");
        if (qstrcmp(text, "Shortcut") == 0)
            return QString::fromUtf8("快捷方式");
        // A null string means no answer here, and Qt goes on to the catalogues.
        return {};
    }
};

} // namespace

bool LoadQtChineseTranslations(QCoreApplication& app)
{
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    bool any = false;
    // Looks for names such as qtbase_zh_CN.qm; either catalogue alone is enough for success.
    for (const char* catalogue : {"qtbase", "qtwebengine"}) {
        auto* translator = new QTranslator(&app);
        if (translator->load(chinese, QString::fromLatin1(catalogue), QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(translator);
            any = true;
        } else {
            delete translator;
        }
    }
    // Asked first (installed last); it answers only what the catalogue lacks.
    if (any)
        QCoreApplication::installTranslator(new QtGapsTranslator(&app));
    return any;
}

} // namespace vantor
