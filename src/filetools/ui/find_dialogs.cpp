/*
 * Lets the user enter a text to search for, lists the files that match and replaces the text in
 * the ticked ones. StartFind saves the fields to the settings file, and the list window loads its
 * conditions from there. The walk's file test and the replacement work use one scanner, which the
 * conditions hold by shared pointer. A replacement is bracketed by the scanner's BeginRun and
 * FinishRun, and the results that come only at the end correct the counts and the list before the
 * status is shown.
 */
#include "filetools/ui/find_dialogs.h"

#include "common/charset.h"
#include "common/file_io.h"
#include "core/charsets.h"
#include "filetools/batch_tool.h"
#include "filetools/ui/folder_list.h"
#include "filework/ui/file_op_dialog.h"
#include "filework/ui/tick_list.h"
#include "gui/dialog_keys.h"
#include "gui/qt_text.h"
#include "gui/theme_fonts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantor {

CFindSetupDlg::CFindSetupDlg(NativePath settingsFile, IPlatform& platform, IPrompter& prompter, QWidget* parent)
    : CToolSetupDlg(std::move(settingsFile), platform, prompter, "文件内容查找与替换", parent),
      m_content(new QLineEdit(this)),
      m_case(new QCheckBox(QString::fromUtf8("查找区分大小写"), this))
{
    m_content->setObjectName(QStringLiteral("1038"));
    m_case->setObjectName(QStringLiteral("1037"));
    auto* start = new QPushButton(QString::fromUtf8("开始查找"), this);
    start->setObjectName(QStringLiteral("1024"));

    auto* layout = new QVBoxLayout(this);
    addFolderPart(layout, "文件内容查找 目录设置:");
    layout->addWidget(BuddyLabel("查找的内容", *m_content, this));
    layout->addWidget(m_content);
    auto* row = new QHBoxLayout;
    row->addWidget(m_case);
    row->addStretch(1);
    row->addWidget(start);
    layout->addLayout(row);
    layout->addWidget(WrappedLabel("说明:文件内容查找只对小于20M的文件进行查找", this));
    resize(560, 400);

    m_case->setChecked(true);
    // ReadFindSettings gives defaults when the file can't be loaded, so the window then opens with
    // empty fields and the case box ticked.
    const FindSettings settings = ReadFindSettings(m_settingsFile);
    addFolders(settings.folders);
    m_extensions->setText(FromGbk(settings.extensions));
    m_content->setText(FromGbk(settings.content));
    m_case->setChecked(settings.caseSensitive);

    // The list window is built only when this callback runs, since its constructor reads the
    // conditions from the file that StartFind saves.
    showList = [this] {
        CFindListDlg window(m_settingsFile, m_platform, m_prompter, this);
        window.exec();
    };
    connect(start, &QPushButton::clicked, this, &CFindSetupDlg::StartFind);
    start->setDefault(true); // Enter starts the search
}

void CFindSetupDlg::StartFind()
{
    // When haveFolders says no, nothing is saved and the file keeps its earlier settings.
    if (!haveFolders())
        return;
    // The texts as typed: the extensions are trimmed when read, the search
    // text keeps its spaces.
    listWhenSaved(SaveFindSettings(m_settingsFile,
        {FolderLines(*m_folders), ToGbk(m_extensions->text()), ToGbk(m_content->text()), m_case->isChecked()}));
}

CFindListDlg::CFindListDlg(const NativePath& settingsFile, IPlatform& platform, IPrompter& prompter, QWidget* parent)
    : CFileListWindow(prompter, parent),
      m_conditions(LoadFindConditions(settingsFile)),
      m_installation(InstallationOfSettings(settingsFile)),
      m_platform(platform),
      m_searchText(new QLineEdit(this)),
      m_replacement(new QLineEdit(this))
{
    setWindowTitle(QString::fromUtf8("文件内容查找"));
    UseThemeBackground(this);
    resize(720, 540);
    m_searchText->setObjectName(QStringLiteral("1040"));
    m_searchText->setReadOnly(true);
    // The field only displays the text. ReplaceTicked searches with m_conditions.searchText, the
    // same bytes the walk used, not with a conversion back from the field.
    m_searchText->setText(FromGbk(m_conditions.searchText));
    m_replacement->setObjectName(QStringLiteral("1032"));
    addButton(1039, "替换字符");
    setActionButtons({1039});

    auto* layout = new QVBoxLayout(this);
    addWalkSteps(layout, "第1步:扫描文件", "第2步:选择文件");
    auto* step3 = new QHBoxLayout;
    step3->addWidget(WrappedLabel("第3步:替换查换字符", this));
    step3->addWidget(BuddyLabel("查找的字符:", *m_searchText, this));
    step3->addWidget(m_searchText, 1);
    step3->addWidget(BuddyLabel("替换的字符:", *m_replacement, this));
    step3->addWidget(m_replacement, 1);
    step3->addWidget(Button(1039));
    layout->addLayout(step3);
    layout->addWidget(m_status);

    // A click on the path shows the file in the file manager; the mark
    // column only toggles.
    connect(m_list, &CTickList::CellClicked, this, [this](int row, int column) {
        // The column is tested first, so a click on the mark column never calls the platform; the
        // message appears only when that call returns false.
        if (column == CTickListModel::kPath && !m_platform.ShowInFileManager(m_list->Model().Row(row).entry.path))
            m_prompter.ShowMessage(Gbk("未找到文件管理器,无法显示文件所在的文件夹"));
    });
    connect(Button(1039), &QPushButton::clicked, this, &CFindListDlg::ReplaceTicked);
    startIdle();
}

CFileListWindow::Walk CFindListDlg::prepareWalk()
{
    // The rules take a copy of the conditions, but the copy shares its scanner with m_conditions.
    return {NativeRoots(m_conditions.folders, m_installation), FindScanRules(m_conditions), FileScanStartText(),
        [](const ScanCounts& c) { return FileScanEndText(c); }};
}

void CFindListDlg::ReplaceTicked()
{
    if (Busy() || !anyTicked(Gbk("请先选择需要替换的文件")))
        return;
    // Nothing to look for is nothing to replace: no file is touched or counted.
    if (m_conditions.searchText.empty()) {
        m_prompter.ShowMessage(EmptySearchTextMessage());
        return;
    }
    // As typed, never trimmed; GB18030 holds every character (GBK would
    // turn some into "?"), and a UTF-8 file gets them all.
    const QByteArray typed = m_replacement->text().toUtf8();
    // The view points into `typed`, which must live until the conversion is done; its length is in
    // bytes, not characters.
    const std::string replacement = ConvertCharset(
        std::string_view(typed.constData(), static_cast<std::size_t>(typed.size())), "UTF-8", "GB18030");
    const CFindConditions& c = m_conditions;
    c.scanner->BeginRun();
    FileOpCounts counts
        = runFileOperation(FileOpMode::ReplaceInFiles, [&c, &replacement](const ListedEntry& e, JobControl&) {
              return c.scanner->ReplaceText(e, c.searchText, c.caseSensitive, replacement);
          });
    // Late entries were counted as processed while the job ran. With 5 processed and one late
    // result CountLate leaves 4, so it must come before ReplacedText reads the number.
    const std::vector<CContentScanner::LateResult> late = c.scanner->FinishRun();
    CountLate(late, counts);
    // Files that were not replaced after all come back to the list, as the
    // rows of the others not done stay in it.
    std::vector<ListedEntry> back;
    // Each late entry goes back whatever its result, changed or failed, since neither kind was
    // replaced.
    for (const CContentScanner::LateResult& l : late)
        back.push_back(l.entry);
    m_list->Model().AppendRows(std::move(back));
    setStatus(FromGbk(ReplacedText(counts.processed) + NotDoneText(counts)));
}

} // namespace vantor
