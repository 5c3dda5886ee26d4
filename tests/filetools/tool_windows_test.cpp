/*
 * Drives the folder-list helpers, the setup dialogs, the list windows and the overwrite prompt
 * through their own widgets, then checks the texts shown and the files left on disk. The tests
 * that need files build a Fixture, write an ini file under its data folder and hand that path to a
 * dialog or window, which takes its settings from there. A list window has no rows to act on until
 * scan() has run its walk to the end. Messages pile up in the recording prompter, so many checks
 * compare the whole history and depend on the order of the steps before them.
 */
#include "common/file_io.h"
#include "common/file_system.h"
#include "core/charsets.h"
#include "filetools/batch_tool.h"
#include "filetools/ui/batch_dialogs.h"
#include "filetools/ui/find_dialogs.h"
#include "filetools/ui/folder_list.h"
#include "filework/ui/tick_list.h"
#include "support/fakes.h"
#include "support/test_support.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

using namespace vantor;
using vantor::test::ReadFile;
using vantor::test::WriteFile;

// Qt Test finds the private slots through the meta-object and runs them in declaration order, so a
// new test must be declared here to run. Each slot makes the files and windows it needs itself and
// relies on no other slot.
class ToolWindowsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void foldersAreAddedOnceAndRemovedBySelection();
    void batchSetupLoadsAndSavesOnlyWithFolders();
    void batchListScansDeletesAndRecycles();
    void batchCopyAsksAboutExistingNames();
    void overwritePromptAnswers();
    void dialogsTakeEnterAndEscape();
    void unsavableSettingsOpenNoList();
    void findSetupKeepsSpacesAndCase();
    void findListReplacesAndShowsFiles();
};

namespace {

struct Fixture {
    // The members are initialised in declaration order, not in the order of this list. Since dir
    // comes first there, its path can be used for the registry file and for both environment
    // variables.
    Fixture()
        : platform(dir / "registry.ini"),
          home("HOME", test::MadeFolder(dir / "home")),
          data("XDG_DATA_HOME", dir / "home/.local/share")
    {
        // A parent must come before its child, so site/ precedes site/sub/. The constructor stops
        // the run with qFatal because a failed QVERIFY would normally just return from the
        // constructor and let the test go on without its folders.
        for (const char* folder : {"data/", "site/", "site/sub/"})
            if (!fs::MakeFolder(dir / folder, 0755))
                qFatal("the fixture's folder %s could not be made", folder);
        // The four files differ where the filters do: "Old" and "old" differ in letter case,
        // page.htm holds neither, and photo.JPG has its extension in upper case. The status texts
        // checked later count these four as the total.
        WriteFile(dir / "site/index.htm", "<p>Old news</p>");
        WriteFile(dir / "site/sub/page.htm", "nothing here");
        WriteFile(dir / "site/sub/old.txt", "old news");
        WriteFile(dir / "site/photo.JPG", "jpg");
    }
    std::string site() const { return (dir / "site/").Bytes(); }

    // Must stay the first member: the ones below are built from its path, and since destruction
    // runs in reverse it also outlives them.
    test::TempDir dir;
    test::RecordingPlatform platform;
    test::RecordingPrompter prompter;
    // The Trash of a home of the test's own.
    test::ScopedEnv home;
    // Set as well as HOME, because an XDG_DATA_HOME inherited from the user's session would take
    // precedence and send recycled files to the real Trash.
    test::ScopedEnv data;
};

bool enabled(const CFileListWindow& w, int id) { return w.Button(id)->isEnabled(); }

// Starts the walk and keeps the event loop running until the window is no longer busy. When the
// wait times out, QTRY_VERIFY normally leaves just this helper, so callers check the row count or
// status afterwards.
void scan(CFileListWindow& window)
{
    window.Button(1011)->click();
    QTRY_VERIFY(!window.Busy());
}

// Compares the full path byte by byte and gives -1 when no row has it. The index holds only until
// rows are removed, so look it up again after a delete, recycle or copy.
int rowOf(const CFileListWindow& window, const std::string& path)
{
    const auto& rows = window.List().Model().Rows();
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].entry.path.Bytes() == path)
            return static_cast<int>(i);
    return -1;
}

// Does nothing unless SCREENSHOT_DIR is set, so normal runs skip the 300 ms wait that gives the
// window time to paint.
void saveScreenshot(QWidget& window, const char* name)
{
    if (const QByteArray shots = qgetenv("SCREENSHOT_DIR"); !shots.isEmpty()) {
        window.show();
        QTest::qWait(300);
        window.grab().save(QString::fromLocal8Bit(shots) + QLatin1Char('/') + QLatin1String(name));
    }
}

} // namespace

void ToolWindowsTest::foldersAreAddedOnceAndRemovedBySelection()
{
    QListWidget list;
    // NormalisedFolder drops the outer spaces and adds the closing separator. AppendFolder
    // compares the finished text, which is why the same folder is refused two lines below.
    QVERIFY(AppendFolder(list, NormalisedFolder(QStringLiteral("  /data/pics "))));
    QCOMPARE(list.item(0)->text(), QStringLiteral("/data/pics/"));
    QVERIFY(!AppendFolder(list, QStringLiteral("/data/pics/")));
    QVERIFY(AppendFolder(list, QStringLiteral("/data/Pics/"))); // letter case counts
    QVERIFY(!AppendFolder(list, NormalisedFolder(QStringLiteral("   "))));
    QCOMPARE(list.count(), 2);
    // The row added last is the current one; the refused additions did not move it.
    QCOMPARE(list.currentRow(), 1);

    test::RecordingPrompter prompter;
    // Clearing the selection leaves the current row at 1. RemoveFolder must therefore go by the
    // selection, or it would remove /data/Pics/ here instead of asking for a choice.
    list.clearSelection();
    RemoveFolder(list, prompter);
    QCOMPARE(list.count(), 2);
    QCOMPARE(prompter.messages, std::vector<std::string> {Gbk("请选择要删除的目录")});
    list.setCurrentRow(0);
    RemoveFolder(list, prompter);
    QCOMPARE(FolderLines(list), std::vector<std::string> {"/data/Pics/"});

    // A folder whose name GBK cannot hold is kept whole: its GB18030 text is
    // written, and it reads back as the same bytes.
    QVERIFY(AppendFolder(list, QString::fromUtf8("/data/한글/")));
    // A question mark would be the usual substitute for a character the encoding lacks, and the
    // folder could then no longer be found under the name read back.
    const std::string written = FolderLines(list).back();
    QVERIFY(written.find('?') == std::string::npos);
    QCOMPARE(NativeRoots({written}), std::vector<NativePath> {NativePath("/data/한글/")});

    // The add-folder dialog: a chosen folder gets its separator.
    const FolderChooser saved = ActiveFolderChooser();
    ActiveFolderChooser() = [](QWidget*, const QString& title) {
        return title == QString::fromUtf8("请选择目录") ? QStringLiteral("/srv/www") : QString();
    };
    CAddFolderDlg add;
    add.Browse();
    QCOMPARE(add.FolderBox().text(), QStringLiteral("/srv/www/"));
    add.Confirm();
    QCOMPARE(add.Result(), QStringLiteral("/srv/www/"));
    ActiveFolderChooser() = saved;
}

void ToolWindowsTest::batchSetupLoadsAndSavesOnlyWithFolders()
{
    Fixture f;
    const NativePath ini = f.dir / "data/batpath.ini";
    // A folder stored as bytes that are no GB18030 text comes back the same.
    QVERIFY(SaveBatchSettings(ini, {{"/a/", "/b\xff/"}, "jpg", "", "tmp"}));
    CBatchSetupDlg setup(ini, f.platform, f.prompter);
    QCOMPARE(setup.Folders().count(), 2);
    // The byte 0xFF is displayed as the four characters \xFF, yet FolderLines gives back the
    // single byte. Code that saves folders must go through FolderLines and not copy the item's
    // text.
    QCOMPARE(setup.Folders().item(1)->text(), QStringLiteral("/b\\xFF/"));
    QCOMPARE(FolderLines(setup.Folders()), (std::vector<std::string> {"/a/", "/b\xff/"}));
    QCOMPARE(setup.Extensions().text(), QStringLiteral("jpg"));
    QCOMPARE(setup.MustHave().text(), QString());
    QCOMPARE(setup.MustNotHave().text(), QStringLiteral("tmp"));

    int shown = 0;
    setup.showList = [&shown] { ++shown; };
    // Only the outer spaces are trimmed on saving. The inner spaces and the empty entry between
    // the two commas stay as typed, as the text found in the ini file shows.
    setup.Extensions().setText(QStringLiteral("  JPG, .gif ,,png "));
    setup.ListFiles();
    QCOMPARE(shown, 1);
    QVERIFY(ReadFile(ini).find("\r\n[condition_ext]\r\nJPG, .gif ,,png\r\n") != std::string::npos);

    // No folders: a message, and the file stays as it was.
    const std::string before = ReadFile(ini);
    setup.Folders().clear();
    setup.ListFiles();
    QCOMPARE(shown, 1);
    QCOMPARE(f.prompter.messages, std::vector<std::string> {Gbk("请先选择搜索目录")});
    QCOMPARE(ReadFile(ini), before);
}

void ToolWindowsTest::batchListScansDeletesAndRecycles()
{
    Fixture f;
    const NativePath ini = f.dir / "data/batpath.ini";
    QVERIFY(SaveBatchSettings(ini, {{f.site()}, "htm,txt,jpg", "", "page"}));
    CBatchListDlg window(ini, f.platform, f.prompter);
    window.show();
    // The 1011 button starts the walk and is left out here; the loop after the walk includes it,
    // since a second walk must be possible.
    for (int id : {1012, 1067, 1051, 1053, 1029, 1030, 1032})
        QVERIFY2(!enabled(window, id), "only a walk is possible at first");

    // The must-not text "page" occurs in no file's content, only in the name page.htm, so it is
    // matched against the path. That leaves two of the four files.
    scan(window);
    // index.htm, old.txt; page.htm has a must-not text, photo.JPG is upper case.
    QCOMPARE(window.List().Model().rowCount(), 2);
    QCOMPARE(window.StatusText(), QString::fromUtf8("扫描结束 总共4个, 满足条件2个"));
    for (int id : {1011, 1067, 1051, 1053, 1029, 1030, 1032})
        QVERIFY(enabled(window, id));
    saveScreenshot(window, "batch_list.png");

    // Rows start unticked after a walk, so this call may only ask for a choice and must leave the
    // files alone.
    window.DeleteTicked();
    QCOMPARE(f.prompter.messages, std::vector<std::string> {Gbk("请先选择需要删除的文件")});
    const int old = rowOf(window, (f.dir / "site/sub/old.txt").Bytes());
    window.List().Model().ToggleRow(old);
    window.Button(1032)->click(); // recycle
    QCOMPARE(ReadFile(f.dir / "home/.local/share/Trash/files/old.txt"), std::string("old news"));
    QVERIFY(!test::Exists(f.dir / "site/sub/old.txt"));
    QCOMPARE(window.StatusText(), QString::fromUtf8("还有文件1个, 本次放入回收站1个"));
    // Ticks the one row left, index.htm. The file page.htm was never listed and must survive,
    // which shows that deleting goes by the rows and not by the folder.
    window.List().Model().SelectAll();
    window.Button(1029)->click(); // delete
    QVERIFY(!test::Exists(f.dir / "site/index.htm"));
    QVERIFY(test::Exists(f.dir / "site/sub/page.htm"));
    QCOMPARE(window.StatusText(), QString::fromUtf8("还有文件0个, 本次删除1个"));
}

void ToolWindowsTest::batchCopyAsksAboutExistingNames()
{
    Fixture f;
    const NativePath ini = f.dir / "data/batpath.ini";
    QVERIFY(SaveBatchSettings(ini, {{f.site()}, "", "", ""}));
    CBatchListDlg window(ini, f.platform, f.prompter);
    window.show();
    scan(window);
    QCOMPARE(window.List().Model().rowCount(), 4);

    // At this first call neither a tick nor a target is set, and the message is about the ticks:
    // they are checked before the target. The second call has ticks and so reaches the check of
    // the target.
    window.CopyTicked();
    window.List().Model().SelectAll();
    window.CopyTicked();
    QCOMPARE(
        f.prompter.messages, (std::vector<std::string> {Gbk("请先选择需要复制的文件"), Gbk("请设置复制的目标文件夹")}));

    // Two of the names exist already: the first question is answered for all.
    const NativePath target = f.dir / "backup/";
    // Files from different folders land side by side in one target under names made from their
    // full source paths. The clashes must be prepared under those flattened names, not as
    // index.htm and old.txt.
    const std::string flatIndex = target.Bytes() + *FlattenedName((f.dir / "site/index.htm").Bytes());
    const std::string flatOld = target.Bytes() + *FlattenedName((f.dir / "site/sub/old.txt").Bytes());
    QVERIFY(fs::MakeFolder(target, 0755));
    WriteFile(flatIndex, "kept");
    WriteFile(flatOld, "kept");
    QStringList asked;
    // Answers SkipAll at the first clash. The second clash must not ask again, so exactly one
    // question is recorded.
    window.askOverwrite = [&asked](const QString& destination) {
        asked << destination;
        return OverwriteChoice::SkipAll;
    };
    window.Target().setText(QString::fromStdString(target.Bytes()));
    window.Button(1030)->click();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(window.List().Model().rowCount(), 0); // every ticked row goes, copied or not
    QCOMPARE(window.StatusText(), QString::fromUtf8("共复制文件 2 个, 同名文件未复制 2 个"));
    QCOMPARE(ReadFile(flatIndex), std::string("kept"));
    QCOMPARE(ReadFile(flatOld), std::string("kept"));
    // Two files prepared as "kept" plus two copied ones, page.htm and photo.JPG, make four.
    QCOMPARE(fs::ListFolder(target).size(), std::size_t {4});
}

void ToolWindowsTest::overwritePromptAnswers()
{
    // Pairs the object name of each button with the answer it must give. The prompt is searched by
    // these names, so they have to stay on its buttons.
    const struct {
        const char* button;
        OverwriteChoice choice;
    } cases[] = {{"1032", OverwriteChoice::SkipThis}, {"1033", OverwriteChoice::SkipAll},
        {"1034", OverwriteChoice::CopyThis}, {"1035", OverwriteChoice::CopyAll}};
    for (const auto& c : cases) {
        COverwriteDlg prompt(QStringLiteral("/t/x"));
        QCOMPARE(prompt.windowTitle(), QString::fromUtf8("文件己存在"));
        QCOMPARE(prompt.Question(), QString::fromUtf8("/t/x己存在,是否覆盖文件？"));
        QTest::keyClick(&prompt, Qt::Key_Escape);
        QCOMPARE(prompt.result(), 0);
        prompt.findChild<QPushButton*>(QLatin1String(c.button))->click();
        // The dialog's result code is the choice cast to int, so the value returned by running the
        // prompt and Choice() must agree.
        QCOMPARE(prompt.result(), static_cast<int>(c.choice));
        QCOMPARE(prompt.Choice(), c.choice);
    }
}

// The add-folder dialog and the setup windows take Enter and Escape as a
// desktop dialog does; the list windows and the overwrite prompt keep theirs
// swallowed (above and in the file operation tests).
void ToolWindowsTest::dialogsTakeEnterAndEscape()
{
    for (const int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        CAddFolderDlg dialog;
        dialog.show();
        dialog.FolderBox().setFocus();
        QTest::keyClicks(&dialog.FolderBox(), QStringLiteral("/data/pics"));
        QTest::keyClick(&dialog.FolderBox(), static_cast<Qt::Key>(key));
        QVERIFY(!dialog.isVisible());
        // Both Enter keys confirm and add the closing separator. Escape leaves Result() empty even
        // though text was typed.
        const bool confirmed = key != Qt::Key_Escape;
        QCOMPARE(dialog.result(), confirmed ? QDialog::Accepted : QDialog::Rejected);
        QCOMPARE(dialog.Result(), confirmed ? QStringLiteral("/data/pics/") : QString());
    }

    Fixture f;
    const NativePath batch = f.dir / "data/batpath.ini";
    const NativePath find = f.dir / "data/filefind.ini";
    // Each file holds just the folder section, under the section names its own dialog reads. The
    // folder is needed, as without one Enter would bring a message and showList would not be
    // called.
    WriteFile(batch, "[bat_path_begin]\r\n" + f.site() + "\r\n[bat_path_end]\r\n");
    WriteFile(find, "[path_begin]\r\n" + f.site() + "\r\n[path_end]\r\n");
    CBatchSetupDlg batchSetup(batch, f.platform, f.prompter);
    CFindSetupDlg findSetup(find, f.platform, f.prompter);
    // The element type is spelled out because the two addresses have different pointer types, from
    // which no common list type can be deduced.
    for (CToolSetupDlg* setup : std::initializer_list<CToolSetupDlg*> {&batchSetup, &findSetup}) {
        int listed = 0;
        setup->showList = [&listed] { ++listed; };
        setup->show();
        setup->Extensions().setFocus();
        QTest::keyClick(&setup->Extensions(), Qt::Key_Return); // the window's main button
        QCOMPARE(listed, 1);
        // Enter opens the list but must not accept the dialog, so that the user can come back and
        // change the settings.
        QVERIFY(setup->isVisible());
        QTest::keyClick(&setup->Extensions(), Qt::Key_Escape);
        QVERIFY(!setup->isVisible());
        QCOMPARE(setup->result(), QDialog::Rejected);
    }
}

// Settings that cannot be saved (the installation's data folder is not
// writable; here a folder stands at the file's name) open no list window,
// which would walk the old ones, and the user is told.
void ToolWindowsTest::unsavableSettingsOpenNoList()
{
    Fixture f;
    const NativePath batch = f.dir / "data/batpath.ini";
    const NativePath find = f.dir / "data/filefind.ini";
    // A folder at the ini file's path makes saving fail even for root, whom removed write
    // permissions would not stop.
    std::filesystem::create_directories(batch.Bytes());
    std::filesystem::create_directories(find.Bytes());
    CBatchSetupDlg batchSetup(batch, f.platform, f.prompter);
    CFindSetupDlg findSetup(find, f.platform, f.prompter);
    for (CToolSetupDlg* setup : std::initializer_list<CToolSetupDlg*> {&batchSetup, &findSetup}) {
        // Both dialogs share one prompter, so it is emptied to let the check below expect exactly
        // one message.
        f.prompter.messages.clear();
        int listed = 0;
        setup->showList = [&listed] { ++listed; };
        // Without a folder the dialog would stop earlier, with the request to choose one, and
        // never try to save.
        setup->Folders().addItem(QString::fromStdString(f.site()));
        if (setup == &batchSetup)
            batchSetup.ListFiles();
        else
            findSetup.StartFind();
        QCOMPARE(listed, 0);
        QCOMPARE(f.prompter.messages, std::vector<std::string> {SettingsNotSavedText()});
    }
}

void ToolWindowsTest::findSetupKeepsSpacesAndCase()
{
    Fixture f;
    const NativePath ini = f.dir / "data/filefind.ini";
    {
        CFindSetupDlg fresh(ini, f.platform, f.prompter);
        QVERIFY(fresh.CaseSensitive().isChecked());
        // With no folder chosen nothing may be written, so the next dialog also starts from the
        // defaults.
        fresh.StartFind();
        QCOMPARE(f.prompter.messages, std::vector<std::string> {Gbk("请先选择搜索目录")});
        QVERIFY(!test::Exists(ini));
    }
    CFindSetupDlg setup(ini, f.platform, f.prompter);
    int shown = 0;
    setup.showList = [&shown] { ++shown; };
    QVERIFY(AppendFolder(setup.Folders(), QString::fromStdString(f.site())));
    // Leading spaces belong to the text being searched for, unlike those in the extensions box,
    // which are trimmed.
    setup.Content().setText(QStringLiteral("  two spaces"));
    setup.CaseSensitive().setChecked(false);
    setup.StartFind();
    QCOMPARE(shown, 1);
    // A new dialog knows only what the ini file holds, so its values prove what was saved.
    CFindSetupDlg again(ini, f.platform, f.prompter);
    QCOMPARE(again.Content().text(), QStringLiteral("  two spaces"));
    QVERIFY(!again.CaseSensitive().isChecked());
    QCOMPARE(again.Folders().count(), 1);
}

void ToolWindowsTest::findListReplacesAndShowsFiles()
{
    Fixture f;
    const NativePath ini = f.dir / "data/filefind.ini";
    // The last field turns case sensitivity off, which is what lets "old" find "Old news" in
    // index.htm.
    QVERIFY(SaveFindSettings(ini, {{f.site()}, "htm", "old", false}));
    CFindListDlg window(ini, f.platform, f.prompter);
    window.resize(720, 540);
    window.show();
    // The clicks below use positions taken from the laid-out columns, so the window has to be on
    // screen first.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.SearchText().text(), QStringLiteral("old"));
    QVERIFY(window.SearchText().isReadOnly());
    scan(window);
    // Only index.htm: old.txt has another extension, page.htm lacks the text.
    QCOMPARE(window.List().Model().rowCount(), 1);
    QCOMPARE(window.StatusText(), QString::fromUtf8("扫描结束 总共4个, 满足条件1个"));
    saveScreenshot(window, "find_list.png");

    // The mark column toggles; the path column also shows the file.
    CTickList& list = window.List();
    const int h = CTickList::kRowHeight;
    // Column 0 holds the mark; half a row height down is the middle of the first row.
    list.ClickAt(QPoint(20, h / 2));
    QVERIFY(f.platform.shown.empty());
    QVERIFY(list.Model().IsTicked(0));
    list.ClickAt(QPoint(list.columnViewportPosition(1) + 20, h / 2));
    QCOMPARE(f.platform.shown, std::vector<std::string> {(f.dir / "site/index.htm").Bytes()});
    QCOMPARE(window.PathText(), QString::fromStdString((f.dir / "site/index.htm").Bytes()));
    // Without a file manager the user is told.
    const std::size_t said = f.prompter.messages.size();
    f.platform.fileManagerPresent = false;
    list.ClickAt(QPoint(list.columnViewportPosition(1) + 20, h / 2));
    QCOMPARE(f.prompter.messages.size(), said + 1);
    QCOMPARE(f.prompter.messages.back(), Gbk("未找到文件管理器,无法显示文件所在的文件夹"));
    // Drops the message just checked, so that the later comparison of the whole history sees only
    // its own.
    f.prompter.messages.resize(said);
    f.platform.fileManagerPresent = true;

    window.Replacement().setText(QStringLiteral(" New"));
    // Row 0 must still be ticked after the clicks above, or this press would only ask for a
    // choice. The match "Old" becomes " New" with its leading space kept, giving "<p> New
    // news</p>".
    window.Button(1039)->click();
    QCOMPARE(window.StatusText(), QString::fromUtf8("共替换文件 1 个"));
    QCOMPARE(ReadFile(f.dir / "site/index.htm"), std::string("<p> New news</p>"));
    // The replaced row has left the list, so a second press finds nothing ticked.
    window.Button(1039)->click();
    QCOMPARE(f.prompter.messages, std::vector<std::string> {Gbk("请先选择需要替换的文件")});

    // A file that is not replaced after all (no room for its backup's name)
    // comes back to the list and is counted as not done.
    const NativePath longName = f.dir / ("site/" + std::string(250, 'n') + ".htm");
    WriteFile(longName, "old long");
    // Now index.htm reads "New news" and no longer matches "old", so the long name is the only
    // row.
    scan(window);
    QCOMPARE(window.List().Model().rowCount(), 1);
    window.List().Model().SelectAll();
    window.Button(1039)->click();
    QCOMPARE(window.StatusText(), QString::fromUtf8("共替换文件 0 个，1 个文件未能处理"));
    QCOMPARE(window.List().Model().rowCount(), 1);
    QCOMPARE(window.List().Model().Row(0).entry.path, longName);
    QCOMPARE(ReadFile(longName), std::string("old long"));
    std::filesystem::remove(longName.Bytes());

    // With no search text every file is listed, and nothing is replaced:
    // the user is told so, no row is counted or removed.
    QVERIFY(SaveFindSettings(ini, {{f.site()}, "htm", "", false}));
    CFindListDlg empty(ini, f.platform, f.prompter);
    scan(empty);
    const int listed = empty.List().Model().rowCount();
    QVERIFY(listed > 0);
    empty.List().Model().SelectAll();
    // Taken before the press to show that the refusal comes before any row, count or file is
    // touched.
    const QString before = empty.StatusText();
    empty.Button(1039)->click();
    QCOMPARE(f.prompter.messages.back(), EmptySearchTextMessage());
    QCOMPARE(empty.List().Model().rowCount(), listed);
    QCOMPARE(empty.StatusText(), before);
    QCOMPARE(ReadFile(f.dir / "site/index.htm"), std::string("<p> New news</p>"));
}

// Creates the application object and runs the slots. The include after it is needed because the
// Q_OBJECT class is defined in a source file, where moc's output is not compiled separately.
QTEST_MAIN(ToolWindowsTest)
#include "tool_windows_test.moc"
