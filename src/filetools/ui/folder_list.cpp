/*
 * Fills, edits and reads back the folder list box that the setup windows share. Rows arrive from
 * saved settings through addFolders, or by hand through CAddFolderDlg and AppendFolder, and
 * FolderLines turns them back into setting text. The two kinds differ in their Qt::UserRole data:
 * a saved row carries its original bytes there, a typed one has none, and FolderLines chooses its
 * source by that. CToolSetupDlg owns the box, and the buttons made in addFolderPart call AddFolder
 * and RemoveFolder on it.
 */
#include "filetools/ui/folder_list.h"

#include "common/native_path.h"
#include "filetools/batch_tool.h"

#include "core/charsets.h"
#include "core/theme.h"
#include "gui/qt_text.h"
#include "gui/theme_fonts.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantor {

// The static is built on the first call and handed out by reference, so assigning to the result
// changes the chooser for every later ChooseFolder call in the process.
FolderChooser& ActiveFolderChooser()
{
    // Qt's own chooser, which speaks the program's Chinese; a desktop's
    // native one would speak the desktop's language.
    static FolderChooser chooser = [](QWidget* owner, const QString& title) {
        return QFileDialog::getExistingDirectory(
            owner, title, QString(), QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    };
    return chooser;
}

QString ChooseFolder(QWidget* owner, const QString& title)
{
    QString folder = ActiveFolderChooser()(owner, title);
    // An empty answer means cancelled and must stay empty, or a cancel would come back as "/". The
    // root folder ends with the separator already and gets no second one.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// With /opt/app as the current folder, " data " becomes "/opt/app/data/", and "/srv/a" becomes
// "/srv/a/". Blank input stays empty, which AppendFolder later refuses.
QString NormalisedFolder(const QString& typed)
{
    QString folder = typed.trimmed();
    // A folder typed without its root is taken from the current folder (the
    // installation folder) and kept whole, so a copy's name tells it apart.
    if (!folder.isEmpty() && QFileInfo(folder).isRelative())
        folder = QFileInfo(folder).absoluteFilePath();
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder.trimmed();
}

// The widgets are children of the dialog and are deleted with it, while the inner layouts get
// their owner when added to `layout`. The object names are the control numbers by which the header
// refers to the buttons.
CAddFolderDlg::CAddFolderDlg(QWidget* parent) : QDialog(parent), m_folder(new QLineEdit(this))
{
    setWindowTitle(QString::fromUtf8("增加目录"));
    UseThemeBackground(this);
    m_folder->setObjectName(QStringLiteral("1013"));
    auto* browse = new QPushButton(QString::fromUtf8("浏览"), this);
    auto* ok = new QPushButton(QString::fromUtf8("确定"), this);
    auto* cancel = new QPushButton(QString::fromUtf8("取消"), this);
    browse->setObjectName(QStringLiteral("1028"));
    ok->setObjectName(QStringLiteral("1047"));
    cancel->setObjectName(QStringLiteral("1035"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QString::fromUtf8("增加目录："), this);
    label->setBuddy(m_folder);
    row->addWidget(label);
    row->addWidget(m_folder, 1);
    row->addWidget(browse);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    resize(420, 90);
    connect(browse, &QPushButton::clicked, this, &CAddFolderDlg::Browse);
    connect(ok, &QPushButton::clicked, this, &CAddFolderDlg::Confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // As a desktop dialog: Enter confirms, Escape cancels.
    ok->setDefault(true);
}

void CAddFolderDlg::Browse()
{
    const QString folder = ChooseFolder(this, QString::fromUtf8("请选择目录"));
    // A cancelled choice leaves the text typed so far.
    if (!folder.isEmpty())
        m_folder->setText(folder);
}

// The result is stored before accept(), so it is ready for whoever reacts to the dialog closing.
// An empty box is accepted too and gives an empty result; after a cancel m_result keeps its
// initial empty value.
void CAddFolderDlg::Confirm()
{
    m_result = NormalisedFolder(m_folder->text());
    accept();
}

bool AppendFolder(QListWidget& list, const QString& folder)
{
    if (folder.isEmpty())
        return false;
    // Compares the shown text, so a row read from the settings also counts as a duplicate. "/a/"
    // and "/A/" are two different folders here.
    for (int i = 0; i < list.count(); ++i)
        if (list.item(i)->text() == folder)
            return false;
    list.addItem(folder);
    // The new row is the last one; making it current lets RemoveFolder act on it straight away.
    list.setCurrentRow(list.count() - 1);
    return true;
}

void AddFolder(QListWidget& list, QWidget* owner)
{
    CAddFolderDlg dialog(owner);
    if (dialog.exec() == QDialog::Accepted)
        (void)AppendFolder(list, dialog.Result()); // a folder listed already is not listed twice
}

void RemoveFolder(QListWidget& list, IPrompter& prompter)
{
    const int row = list.currentRow();
    // A list can have a current row with nothing selected, so both are checked: only a row the
    // user sees highlighted is removed.
    if (row < 0 || list.selectedItems().isEmpty()) {
        prompter.ShowMessage(Gbk("请选择要删除的目录"));
        return;
    }
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete list.takeItem(row);
}

// Gives one string per row, in list order; an empty list gives an empty vector.
std::vector<std::string> FolderLines(const QListWidget& list)
{
    std::vector<std::string> lines;
    for (int i = 0; i < list.count(); ++i) {
        // A folder read from the settings keeps its own text; one added by
        // hand becomes the file system's bytes, written as GB18030 (which
        // holds every character: none becomes "?").
        const QVariant kept = list.item(i)->data(Qt::UserRole);
        if (kept.isValid()) {
            const QByteArray bytes = kept.toByteArray();
            // The length is passed along, so the bytes are copied exactly as addFolders stored
            // them.
            lines.emplace_back(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        } else {
            lines.push_back(NativePath(QFile::encodeName(list.item(i)->text()).toStdString()).ToSettingText());
        }
    }
    return lines;
}

// `text` is read as UTF-8. The label belongs to `parent`, which deletes it.
QLabel* WrappedLabel(const char* text, QWidget* parent)
{
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setWordWrap(true);
    return l;
}

QLabel* BuddyLabel(const char* text, QWidget& control, QWidget* parent)
{
    QLabel* l = WrappedLabel(text, parent);
    l->setBuddy(&control);
    return l;
}

// Creates the two boxes but places them nowhere: they enter a layout only through addFolderPart.
// `platform` and `prompter` are kept as references and must outlive the dialog.
CToolSetupDlg::CToolSetupDlg(
    NativePath settingsFile, IPlatform& platform, IPrompter& prompter, const char* caption, QWidget* parent)
    : QDialog(parent),
      m_settingsFile(std::move(settingsFile)),
      m_platform(platform),
      m_prompter(prompter),
      m_folders(new QListWidget(this)),
      m_extensions(new QLineEdit(this))
{
    setWindowTitle(QString::fromUtf8(caption));
    UseThemeBackground(this);
    m_folders->setObjectName(QStringLiteral("1023"));
    m_extensions->setObjectName(QStringLiteral("1027"));
}

// Meant to be called once per window, as it puts the same m_folders and m_extensions into `layout`
// and makes new buttons on each call.
void CToolSetupDlg::addFolderPart(QVBoxLayout* layout, const char* title)
{
    auto* add = new QPushButton(QString::fromUtf8("增加目录"), this);
    auto* remove = new QPushButton(QString::fromUtf8("删除目录"), this);
    add->setObjectName(QStringLiteral("1025"));
    remove->setObjectName(QStringLiteral("1026"));
    for (QPushButton* b : {add, remove})
        b->setFixedHeight(22); // the button row's height
    // With `this` as the context object, the connections end with the dialog, so the lambdas
    // cannot run on a destroyed one.
    connect(add, &QPushButton::clicked, this, [this] { AddFolder(*m_folders, this); });
    connect(remove, &QPushButton::clicked, this, [this] { RemoveFolder(*m_folders, m_prompter); });
    QLabel* folders = WrappedLabel(title, this);
    folders->setBuddy(m_folders);
    m_folders->setAccessibleName(folders->text());
    layout->addWidget(folders);
    auto* row = new QHBoxLayout;
    row->addWidget(m_folders, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    row->addLayout(buttons);
    // The stretch of 1 gives this row the spare height, so the list grows with the window while
    // the labels and the extension box do not.
    layout->addLayout(row, 1);
    layout->addWidget(
        BuddyLabel("文件扩展名(用,分隔多个扩展名),若为空显示所有文件,多个条件只需满足一个即可:", *m_extensions, this));
    layout->addWidget(m_extensions);
}

void CToolSetupDlg::addFolders(const std::vector<std::string>& folders)
{
    for (const std::string& folder : folders) {
        auto* item = new QListWidgetItem(QString::fromStdString(NativePath::FromSettingText(folder).Display()));
        // The shown text may not convert back to the same bytes, so the setting's own bytes travel
        // with the row and FolderLines writes them out unchanged. QByteArray makes its own copy,
        // independent of `folders`.
        item->setData(Qt::UserRole, QByteArray(folder.data(), static_cast<qsizetype>(folder.size())));
        m_folders->addItem(item);
    }
}

bool CToolSetupDlg::haveFolders()
{
    if (m_folders->count() > 0)
        return true;
    m_prompter.ShowMessage(Gbk("请先选择搜索目录"));
    return false;
}

void CToolSetupDlg::listWhenSaved(bool saved)
{
    if (!saved) {
        m_prompter.ShowMessage(SettingsNotSavedText());
        return;
    }
    // showList must hold a callable by now, since calling an empty std::function throws.
    showList();
}

} // namespace vantor
