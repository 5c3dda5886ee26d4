/*
 * Lets the user set up name conditions, list the matching files and delete, recycle or copy the
 * ticked ones. The setup window and the list window pass data through the settings file: ListFiles
 * saves it, and a new CBatchListDlg loads its conditions from it. The list window supplies the
 * walk's roots and rules, then gives runFileOperation the work for the chosen action, which is
 * called with a listed entry. During a copy, a name that already exists leads from the job back to
 * the window's thread, where COverwriteDlg asks for the answer.
 */
#include "filetools/ui/batch_dialogs.h"

#include "common/xdg_folders.h"
#include "filework/entry_acts.h"

#include "common/file_io.h"
#include "common/file_system.h"
#include "core/charsets.h"
#include "filetools/ui/folder_list.h"
#include "filework/ui/file_op_dialog.h"
#include "filework/ui/tick_list.h"
#include "gui/dialog_keys.h"
#include "gui/qt_text.h"
#include "gui/theme_fonts.h"

#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <iostream>

namespace vantor {

namespace {

QPushButton* button(int id, const char* text, QWidget* parent)
{
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QString::number(id));
    return b;
}

QString trimmedText(const QLineEdit& edit) { return edit.text().trimmed(); }

} // namespace

// CustomizeWindowHint drops the default title bar buttons and only the title is asked for again,
// so the window has no close button.
COverwriteDlg::COverwriteDlg(const QString& destination, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_question(new QLabel(destination + QString::fromUtf8("己存在,是否覆盖文件？"), this))
{
    setWindowTitle(QString::fromUtf8("文件己存在"));
    UseThemeBackground(this);
    m_question->setObjectName(QStringLiteral("1036"));
    m_question->setWordWrap(true);
    // The question holds a file path; as plain text, characters such as < and & in a name are
    // shown as they are.
    m_question->setTextFormat(Qt::PlainText);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_question);
    auto* row = new QHBoxLayout;
    const std::pair<int, const char*> answers[]
        = {{1032, "不复制此文件"}, {1033, "所有同名文件都不复制"}, {1034, "复制此文件"}, {1035, "所有同名文件都复制"}};
    // The answers count up from 1 in the row's order, so the array must follow the values of
    // OverwriteChoice: button 1034 is third and gives 3. Reordering the array alone would attach
    // the wrong choice to a text.
    int value = 1;
    for (const auto& [id, text] : answers) {
        QPushButton* b = button(id, text, this);
        row->addWidget(b);
        // The capture converts `value` when the lambda is made, so each button keeps its own
        // number although `value` goes on changing.
        connect(b, &QPushButton::clicked, this, [this, choice = static_cast<OverwriteChoice>(value)] {
            m_choice = choice;
            done(static_cast<int>(choice));
        });
        ++value;
    }
    layout->addLayout(row);
}

QString COverwriteDlg::Question() const { return m_question->text(); }

void COverwriteDlg::keyPressEvent(QKeyEvent* event)
{
    // QDialog itself answers Enter by clicking a default button and Escape by rejecting, so
    // swallowed keys must not reach it.
    if (SwallowEnterAndEscape(event))
        return;
    QDialog::keyPressEvent(event);
}

CBatchSetupDlg::CBatchSetupDlg(NativePath settingsFile, IPlatform& platform, IPrompter& prompter, QWidget* parent)
    : CToolSetupDlg(std::move(settingsFile), platform, prompter, "批量复制或删除文件", parent),
      m_must(new QLineEdit(this)),
      m_not(new QLineEdit(this))
{
    m_must->setObjectName(QStringLiteral("1007"));
    m_not->setObjectName(QStringLiteral("1008"));
    QPushButton* list = button(1024, "列出所有满足条件的文件", this);
    list->setFixedHeight(22); // the button row's height

    auto* layout = new QVBoxLayout(this);
    addFolderPart(layout, "复制或删除文件目录设置:");
    layout->addWidget(
        BuddyLabel("复制或删除文件名中必须包含的字符(用,分隔多个条件),若为空复制或删除所有文件:", *m_must, this));
    layout->addWidget(m_must);
    layout->addWidget(
        BuddyLabel("复制或删除文件名中不能包含的字符(用,分隔多个条件),若为空复制或删除所有文件:", *m_not, this));
    layout->addWidget(m_not);
    layout->addWidget(list, 0, Qt::AlignRight);
    resize(560, 420);

    // The stored texts are GBK and the fields hold Unicode, so each is converted here and
    // converted back in ListFiles.
    const BatchSettings settings = ReadBatchSettings(m_settingsFile);
    addFolders(settings.folders);
    m_extensions->setText(FromGbk(settings.extensions));
    m_must->setText(FromGbk(settings.mustHave));
    m_not->setText(FromGbk(settings.mustNotHave));

    // The list window reads the settings file in its constructor, so it must be built after the
    // save, not along with this window. As a local object it is destroyed once exec returns.
    showList = [this] {
        CBatchListDlg window(m_settingsFile, m_platform, m_prompter, this);
        window.exec();
    };
    connect(list, &QPushButton::clicked, this, &CBatchSetupDlg::ListFiles);
    list->setDefault(true); // Enter lists the files
}

void CBatchSetupDlg::ListFiles()
{
    if (!haveFolders())
        return;
    // The values go in by position and the last three are all strings: swapping two would still
    // compile and store a condition in the wrong place.
    listWhenSaved(SaveBatchSettings(m_settingsFile,
        {FolderLines(*m_folders), ToGbk(trimmedText(*m_extensions)), ToGbk(trimmedText(*m_must)),
            ToGbk(trimmedText(*m_not))}));
}

// The conditions are loaded once, here, so a later change to the settings file doesn't reach a
// window already open.
CBatchListDlg::CBatchListDlg(const NativePath& settingsFile, IPlatform& platform, IPrompter& prompter, QWidget* parent)
    : CFileListWindow(prompter, parent),
      m_conditions(LoadConditions(settingsFile)),
      m_installation(InstallationOfSettings(settingsFile)),
      m_platform(platform),
      m_target(new QLineEdit(this))
{
    setWindowTitle(QString::fromUtf8("批量复制或删除文件"));
    UseThemeBackground(this);
    resize(720, 540);
    m_target->setObjectName(QStringLiteral("1031"));
    addButton(1029, "删除文件");
    addButton(1032, "放入回收站");
    addButton(1030, "复制文件");
    addButton(1028, "浏览");
    setActionButtons({1029, 1030, 1032});
    auto* warning = WrappedLabel("提示:删除的文件不能恢复,在删除前请仔细查看列表中的文件是否为需要删除的文件", this);
    warning->setObjectName(QStringLiteral("1041"));
    QPalette red = warning->palette();
    red.setColor(QPalette::WindowText, QColor(255, 0, 0));
    warning->setPalette(red);

    auto* layout = new QVBoxLayout(this);
    addWalkSteps(layout, "第1步:扫描文件", "第2步:选择文件");
    auto* step3 = new QGridLayout;
    step3->addWidget(WrappedLabel("第3步:选择操作方式", this), 0, 0);
    step3->addWidget(Button(1029), 0, 1);
    step3->addWidget(Button(1032), 0, 2);
    step3->addWidget(BuddyLabel("复制的目标文件夹", *m_target, this), 1, 0);
    step3->addWidget(m_target, 1, 1, 1, 2);
    step3->addWidget(Button(1028), 1, 3);
    step3->addWidget(Button(1030), 1, 4);
    layout->addLayout(step3);
    layout->addWidget(warning);
    layout->addWidget(m_status);

    askOverwrite = [this](const QString& destination) {
        COverwriteDlg prompt(destination, this);
        prompt.exec();
        return prompt.Choice();
    };
    connect(Button(1029), &QPushButton::clicked, this, &CBatchListDlg::DeleteTicked);
    connect(Button(1032), &QPushButton::clicked, this, &CBatchListDlg::RecycleTicked);
    connect(Button(1028), &QPushButton::clicked, this, &CBatchListDlg::BrowseTarget);
    connect(Button(1030), &QPushButton::clicked, this, &CBatchListDlg::CopyTicked);
    startIdle();
}

CFileListWindow::Walk CBatchListDlg::prepareWalk()
{
    return {NativeRoots(m_conditions.folders, m_installation), BatchScanRules(m_conditions), FileScanStartText(),
        [](const ScanCounts& c) { return FileScanEndText(c); }};
}

void CBatchListDlg::removeTicked(FileOpMode mode)
{
    if (Busy() || !anyTicked(Gbk("请先选择需要删除的文件")))
        return;
    std::string why;
    // For a deletion the path stays empty and the Trash isn't looked up. For recycling an empty
    // path means there is no usable Trash, and the action stops with a message instead of deleting
    // for good.
    const NativePath trash
        = mode == FileOpMode::DeleteFiles ? NativePath() : XdgFolders::FromEnvironment().UsableTrash(why);
    if (mode != FileOpMode::DeleteFiles && trash.empty()) {
        std::cerr << "vantorhub: nothing is moved to the Trash: " << why << "\n";
        m_prompter.ShowMessage(Gbk("回收站无法使用,文件没有放入回收站"));
        return;
    }
    const FileOpWork remove = mode == FileOpMode::DeleteFiles
        ? FileOpWork([](const ListedEntry& e, JobControl&) { return DeleteListed(e); })
        : FileOpWork([trash](const ListedEntry& e, JobControl&) { return TrashListed(e, trash); });
    // The operation must have returned before the row count is read, as the status text reports
    // how many files are left.
    const FileOpCounts counts = runFileOperation(mode, remove);
    setStatus(FromGbk(FilesLeftText(m_list->Model().rowCount(), counts.processed, mode) + NotDoneText(counts)));
}

void CBatchListDlg::DeleteTicked() { removeTicked(FileOpMode::DeleteFiles); }
void CBatchListDlg::RecycleTicked() { removeTicked(FileOpMode::RecycleFiles); }

void CBatchListDlg::BrowseTarget()
{
    const QString folder = ChooseFolder(this, QString::fromUtf8("请选择复制文件的目标目录"));
    if (!folder.isEmpty())
        m_target->setText(folder);
}

void CBatchListDlg::CopyTicked()
{
    if (Busy() || !anyTicked(Gbk("请先选择需要复制的文件")))
        return;
    const QString target = m_target->text().trimmed();
    if (target.isEmpty()) {
        m_prompter.ShowMessage(Gbk("请设置复制的目标文件夹"));
        return;
    }
    // The prompt is shown on the window's thread while the copying job waits;
    // a job stopped before it is shown skips the file.
    JobControl* asking = nullptr;
    // The copier's callback is given no JobControl, so it reaches the running job through
    // `asking`. The work below sets that pointer before it calls Copy; otherwise the callback
    // would go through a null pointer.
    CBatchCopier copier(
        NativePath(QFile::encodeName(target).toStdString()), [this, &asking](const NativePath& destination) {
            OverwriteChoice choice = OverwriteChoice::SkipThis;
            (void)asking->CallOwner([&] { choice = askOverwrite(QString::fromStdString(destination.Display())); });
            return choice;
        });
    FileOpCounts counts;
    // When the copier isn't ready no job starts and the counts keep their initial values, but its
    // ResultText is still shown.
    if (copier.Ready())
        counts = runFileOperation(FileOpMode::CopyFiles, [&copier, &asking](const ListedEntry& e, JobControl& job) {
            asking = &job;
            return copier.Copy(e);
        });
    setStatus(FromGbk(copier.ResultText() + ChangedText(counts.changed)));
}

} // namespace vantor
