#include "common/file_io.h"
#include "core/charsets.h"
#include "gui/plain_view.h"
#include "gui/qt_text.h"
#include "plans/ui/plan_panels.h"
#include "support/fakes.h"
#include "support/test_support.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <filesystem>

using namespace vantor;

class PlanPanelsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void nameDialogRules();
    void smallDialogsTakeEnterAndEscape();
    void planListCreatesMarksDeletesAndEdits();
    void planListOpensTheRowOfTheMouseOrTheKeys();
    void editorSelectionEditsAndMoves();
    void editorNormalisesEveryRowItSelects();
    void editorAddsDeletesReportsAndSavesOnClose();
    void editorDeletesTickedRowsAndTheRestKeepTheirTicks();
};

namespace {

using Messages = std::vector<std::string>;

struct Fixture {
    Fixture()
    {
        categories.SetRows({{Gbk("地板"), "URL", "http://127.0.0.1:1/floor", Gbk("实木")}, {Gbk("墙面"), "", "", ""}});
    }
    // A plan file with items, its entry text.
    std::string plan(const std::string& name, const std::vector<PlanItem>& items)
    {
        const NativePath path = dir / ("data/task/task_" + name + ".ini");
        if (!SavePlan(path, name, items))
            qFatal("the test plan could not be written");
        return name + "\n" + path.Bytes() + "\n";
    }
    CPlanEditPanel::Hooks hooks()
    {
        return {[this](const std::string& a) { opened.push_back(a); }, [this](const std::string& n) { renamedTo = n; }};
    }

    test::TempDir dir;
    CCategoryTable categories;
    test::RecordingPrompter prompter;
    // Counts the TitleChanged signals where a test connects them.
    int titles = 0;
    std::vector<std::string> opened;
    std::string renamedTo;
};

} // namespace

void PlanPanelsTest::nameDialogRules()
{
    test::RecordingPrompter prompter;
    const struct {
        CPlanNameDlg::Mode mode;
        const char* given;
        std::string typed;
        const char* message; // nullptr: accepted
        std::string result;
    } cases[] = {
        {CPlanNameDlg::Mode::New, "", std::string(30, 'a'), nullptr, std::string(30, 'a')},
        {CPlanNameDlg::Mode::New, "", std::string(31, 'a'), nullptr, std::string(28, 'a')},
        {CPlanNameDlg::Mode::New, "", "   ", "任务名不能为空", ""},
        {CPlanNameDlg::Mode::Rename, "old", " old ", "新名称不能与原名称相同", ""},
        {CPlanNameDlg::Mode::Rename, "old", " new ", nullptr, "new"},
    };
    // A name of 30 characters is kept whole, while one of 31 is cut to 28. Outer spaces are
    // dropped before the checks, so blanks alone count as empty and " old " counts as the old
    // name.
    for (const auto& c : cases) {
        // The cases share one prompter, and the comparison below expects exactly one message.
        prompter.messages.clear();
        CPlanNameDlg dialog(c.mode, c.given, prompter);
        QCOMPARE(dialog.OldName().isHidden(), c.mode == CPlanNameDlg::Mode::New);
        dialog.NewName().setText(QString::fromStdString(c.typed));
        dialog.Save();
        if (c.message == nullptr) {
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QCOMPARE(dialog.Result(), c.result);
        } else {
            QCOMPARE(prompter.messages, Messages {Gbk(c.message)});
            // A refused name does not finish the dialog, so its result is still the initial 0.
            QCOMPARE(dialog.result(), 0);
        }
    }
}

// Enter saves (through the name dialog's own check) from any box, Escape
// cancels, as a desktop dialog does.
void PlanPanelsTest::smallDialogsTakeEnterAndEscape()
{
    test::RecordingPrompter prompter;
    for (const int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        const bool saves = key != Qt::Key_Escape;
        CPlanNameDlg name(CPlanNameDlg::Mode::New, "", prompter);
        name.show();
        QVERIFY(QTest::qWaitForWindowExposed(&name));
        name.NewName().setFocus();
        QTest::keyClicks(&name.NewName(), QStringLiteral("plan"));
        QTest::keyClick(&name.NewName(), static_cast<Qt::Key>(key));
        QVERIFY(!name.isVisible());
        QCOMPARE(name.result(), saves ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QCOMPARE(name.Result(), saves ? std::string("plan") : std::string());

        CPlanItemDlg item(PlanItem {}, {Gbk("水电")});
        item.show();
        QVERIFY(QTest::qWaitForWindowExposed(&item));
        for (QWidget* box : item.findChildren<QWidget*>()) {
            if (qobject_cast<QLineEdit*>(box) == nullptr || !box->isVisible())
                continue;
            item.show();
            box->setFocus();
            QTest::keyClick(box, static_cast<Qt::Key>(key));
            QVERIFY2(!item.isVisible(), box->metaObject()->className());
            QCOMPARE(item.result(), saves ? int(QDialog::Accepted) : int(QDialog::Rejected));
        }
    }
}

void PlanPanelsTest::planListCreatesMarksDeletesAndEdits()
{
    Fixture f;
    std::vector<std::string> edited;
    CPlanListPanel list(InstallFolder(f.dir.Native()), f.categories, f.prompter,
        [&](const std::string& entry) { edited.push_back(entry); });
    list.resize(500, 300);
    list.dialogs.name = [](CPlanNameDlg& d) {
        d.NewName().setText(QString::fromUtf8("客厅"));
        d.Save();
        return d.result() == QDialog::Accepted;
    };
    list.Button(1048)->click();
    list.Button(1048)->click();
    QCOMPARE(list.List().rowCount(), 2);
    QCOMPARE(list.List().CellText(0, 2), QString::fromUtf8("客厅"));
    QVERIFY(!list.List().IsTicked(0));
    const std::vector<PlanEntry> plans = ListPlans(InstallFolder(f.dir.Native()));
    QCOMPARE(LoadPlanItems(plans[0].Path(), f.categories).size(), std::size_t {2}); // one item per category

    list.Button(1049)->click();
    QCOMPARE(f.prompter.messages, Messages {Gbk("请选择要编辑的方案")});
    list.Button(1050)->click();
    QCOMPARE(f.prompter.messages.back(), Gbk("请选中要删除的方案"));

    list.List().selectRow(1);
    Q_EMIT list.List().CellChosen(1, 0);
    QVERIFY(list.List().IsTicked(1));
    list.Button(1049)->click();
    QCOMPARE(edited, std::vector<std::string> {plans[1].text});
    list.Button(1050)->click();
    QCOMPARE(list.List().rowCount(), 1);
    QCOMPARE(ListPlans(InstallFolder(f.dir.Native())).size(), std::size_t {1});
    // A plan whose file cannot be deleted (a folder stands in its place)
    // stays listed, and the user is told.
    const NativePath kept = plans[0].Path();
    std::filesystem::remove(kept.Bytes());
    std::filesystem::create_directories(kept.Bytes() + "/inside");
    list.List().selectRow(0);
    Q_EMIT list.List().CellChosen(0, 0);
    list.Button(1050)->click();
    QCOMPARE(list.List().rowCount(), 1);
    QCOMPARE(f.prompter.messages.back(), Gbk("有方案无法删除, 它们仍在列表中"));
    std::filesystem::remove_all(kept.Bytes());
    Q_EMIT list.List().CellChosen(0, 0); // unticked again
    // Ticked, then unticked.
    list.List().selectRow(0);
    Q_EMIT list.List().CellChosen(0, 0);
    QVERIFY(list.List().IsTicked(0));
    Q_EMIT list.List().CellChosen(0, 0);
    QVERIFY(!list.List().IsTicked(0));
    if (const QByteArray shots = qgetenv("SCREENSHOT_DIR"); !shots.isEmpty()) {
        list.show();
        QTest::qWait(200);
        list.grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/plan_list.png"));
    }
}

// What reaches a plan through the list's own input: a double click opens the
// row under it, the arrows move the row that "编辑方案" opens, and a click on
// the tick column ticks the row clicked. Enter opens nothing: only a double
// click and the button open a plan.
void PlanPanelsTest::planListOpensTheRowOfTheMouseOrTheKeys()
{
    Fixture f;
    for (const char* name : {"A", "B", "C"})
        f.plan(name, {});
    const std::vector<PlanEntry> plans = ListPlans(InstallFolder(f.dir.Native()));
    std::vector<std::string> opened;
    CPlanListPanel list(InstallFolder(f.dir.Native()), f.categories, f.prompter,
        [&](const std::string& entry) { opened.push_back(entry); });
    list.resize(500, 300);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    CPlainView& view = list.List();
    QCOMPARE(view.rowCount(), 3);
    const auto cell = [&](int row, int column) { return view.visualRect(view.model()->index(row, column)).center(); };
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cell(2, 2));
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, cell(2, 2));
    QCOMPARE(opened, std::vector<std::string> {plans[2].text});
    QVERIFY(!view.IsTicked(2));

    view.setFocus();
    QTest::keyClick(&view, Qt::Key_Up);
    QTest::keyClick(&view, Qt::Key_Up);
    QCOMPARE(view.SelectedRow(), 0);
    QTest::keyClick(&view, Qt::Key_Return);
    QTest::keyClick(&view, Qt::Key_Enter);
    QCOMPARE(opened.size(), std::size_t {1});
    list.Button(1049)->click();
    QCOMPARE(opened, (std::vector<std::string> {plans[2].text, plans[0].text}));

    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cell(1, 0));
    QVERIFY(view.IsTicked(1) && !view.IsTicked(0) && !view.IsTicked(2));
    QVERIFY(f.prompter.messages.empty());
}

void PlanPanelsTest::editorSelectionEditsAndMoves()
{
    Fixture f;
    const std::string entry
        = f.plan("P", {{Gbk("地板"), "", "m", "12.5", "3", "37.50"}, {Gbk("墙面"), "", "", "", "", "0.00"}});
    CPlanEditPanel editor(entry, 300, InstallFolder(f.dir.Native()), f.categories, f.prompter, f.hooks());
    editor.TellTitleChanges([&f] { ++f.titles; });
    editor.resize(800, 600);
    QCOMPARE(editor.PageCaption(), std::string("P"));
    QCOMPARE(editor.List().rowCount(), 2);
    QCOMPARE(editor.List().CellText(0, 3), QString::fromUtf8("实木")); // the note

    // Selecting a row normalises its numbers without making the plan dirty.
    editor.SelectRow(0);
    QCOMPARE(editor.Price().text(), QStringLiteral("12.5"));
    QCOMPARE(editor.List().CellText(0, 5), QStringLiteral("12.50"));
    QVERIFY(!editor.Dirty());
    QVERIFY(!editor.Detail().isHidden());
    editor.SelectRow(1); // stored with its price saved as "0"
    QCOMPARE(editor.Price().text(), QStringLiteral("0"));
    QCOMPARE(editor.List().CellText(1, 5), QStringLiteral("0.00"));
    QCOMPARE(editor.Quantity().text(), QStringLiteral("1"));
    QVERIFY(editor.Detail().isHidden());
    QVERIFY(!editor.Dirty());

    // A price typed: dirty, the caption marked, the total recomputed in the
    // row and in the total field.
    editor.SelectRow(0);
    editor.Price().setText(QStringLiteral("10"));
    QVERIFY(editor.Dirty());
    QCOMPARE(editor.PageCaption(), std::string("P(*)"));
    QCOMPARE(editor.List().CellText(0, 7), QStringLiteral("30.00"));
    QCOMPARE(editor.Total().text(), QStringLiteral("30.00"));
    QVERIFY(f.titles > 0);

    // A save that fails leaves the plan marked and says so; one that works clears the mark.
    const std::string planFile = ListPlans(InstallFolder(f.dir.Native()))[0].Path().Bytes();
    std::filesystem::rename(planFile, planFile + ".aside");
    std::filesystem::create_directory(planFile); // nothing can be written in its place
    QVERIFY(!editor.SaveNow());
    QVERIFY(editor.Dirty());
    QCOMPARE(editor.PageCaption(), std::string("P(*)"));
    QCOMPARE(f.prompter.messages.back(), Gbk("方案保存失败,请检查方案文件夹是否可写"));
    std::filesystem::remove(planFile);
    std::filesystem::rename(planFile + ".aside", planFile);

    // Moves: nothing at the ends; a moved row keeps its texts and comes unticked.
    QVERIFY(editor.SaveNow());
    QVERIFY(!editor.Dirty());
    editor.SelectRow(0, 0); // marked
    QVERIFY(editor.List().IsTicked(0));
    editor.Button(1059)->click();
    QVERIFY(!editor.Dirty());
    editor.Button(1060)->click();
    QCOMPARE(editor.List().CellText(1, 2), QString::fromUtf8("地板"));
    QVERIFY(!editor.List().IsTicked(1));
    QCOMPARE(editor.List().CellText(1, 7), QStringLiteral("30.00"));
    QVERIFY(editor.Dirty());
    QCOMPARE(editor.Plan().Item(1).kind, Gbk("地板")); // the list shows the plan's own items
    editor.Button(1060)->click();
    QCOMPARE(editor.List().CellText(1, 2), QString::fromUtf8("地板"));

    // The note column opens the category's page.
    editor.SelectRow(1, 3);
    QCOMPARE(f.opened, std::vector<std::string> {"http://127.0.0.1:1/floor"});
}

// Two rows with the same price text: the second is normalised too, though
// the price field already holds its text.
void PlanPanelsTest::editorNormalisesEveryRowItSelects()
{
    Fixture f;
    const std::string entry
        = f.plan("Q", {{Gbk("地板"), "", "", "12.5", "2", ""}, {Gbk("墙面"), "", "", "12.5", "2", ""}});
    CPlanEditPanel editor(entry, 300, InstallFolder(f.dir.Native()), f.categories, f.prompter, f.hooks());
    editor.SelectRow(0);
    editor.SelectRow(1);
    QCOMPARE(editor.List().CellText(1, 5), QStringLiteral("12.50"));
    QCOMPARE(editor.List().CellText(1, 7), QStringLiteral("25.00"));
    QCOMPARE(editor.Total().text(), QStringLiteral("25.00"));
    QVERIFY(!editor.Dirty());
}

void PlanPanelsTest::editorAddsDeletesReportsAndSavesOnClose()
{
    Fixture f;
    const std::string entry = f.plan("LIST", {});
    const NativePath path = f.dir / "data/task/task_LIST.ini";
    auto editor = std::make_unique<CPlanEditPanel>(
        entry, 300, InstallFolder(f.dir.Native()), f.categories, f.prompter, f.hooks());
    editor->dialogs.item = [](CPlanItemDlg& d) {
        d.Kind().setEditText(QString::fromUtf8("地板"));
        d.Price().setText(QStringLiteral("12.5"));
        d.Quantity().setText(QStringLiteral("3"));
        return true;
    };
    editor->Button(1048)->click();
    QCOMPARE(editor->List().CellText(0, 5), QStringLiteral("12.5"));
    QCOMPARE(editor->List().CellText(0, 7), QStringLiteral("37.50"));
    QVERIFY(!editor->Dirty());
    QCOMPARE(LoadPlanItems(path, f.categories).size(), std::size_t {1}); // added items are saved

    // Deleting with nothing marked: the message, nothing saved.
    editor->Button(1050)->click();
    QCOMPARE(f.prompter.messages, Messages {Gbk("请选中要删除的项目")});

    // A second item, ticked by a click on its box: deleting drops it alone
    // and saves.
    editor->dialogs.item = [](CPlanItemDlg& d) {
        d.Kind().setEditText(QString::fromUtf8("墙面"));
        d.Price().setText(QStringLiteral("2"));
        d.Quantity().setText(QStringLiteral("1"));
        return true;
    };
    editor->Button(1048)->click();
    QCOMPARE(editor->List().rowCount(), 2);
    editor->SelectRow(1, 0);
    QVERIFY(editor->List().IsTicked(1) && !editor->List().IsTicked(0));
    editor->Button(1050)->click();
    QCOMPARE(editor->List().rowCount(), 1);
    QCOMPARE(editor->List().CellText(0, 2), QString::fromUtf8("地板"));
    QCOMPARE(LoadPlanItems(path, f.categories).size(), std::size_t {1});

    editor->SelectRow(0);
    editor->Button(1066)->click();
    QCOMPARE(f.opened.size(), std::size_t {1});
    const std::string report = test::ReadFile(f.dir / "data/report.html");
    QVERIFY(report.find("<td>12.50</td><td>3</td><td>37.50</td>") != std::string::npos);
    QVERIFY(report.find(Gbk("<td>总计</td><td>37.50</td>")) != std::string::npos);
    QVERIFY(report.find("<title>LIST ") != std::string::npos);

    // A dirty page saves as it closes (and is told so before the panel goes).
    editor->Material().setText(QStringLiteral("oak"));
    QVERIFY(editor->Dirty());
    editor->PageClosing();
    QVERIFY(!editor->Dirty());
    editor.reset();
    QCOMPARE(LoadPlanItems(path, f.categories)[0].material, std::string("oak"));
}

// Ticked rows above and below one that is not: the row left is the unticked
// one, still unticked, and nothing ticked is left to delete.
void PlanPanelsTest::editorDeletesTickedRowsAndTheRestKeepTheirTicks()
{
    Fixture f;
    const std::string entry = f.plan("T",
        {{"a", "", "", "1", "1", "1.00"}, {"b", "", "", "2", "1", "2.00"}, {"c", "", "", "3", "1", "3.00"},
            {"d", "", "", "4", "1", "4.00"}});
    CPlanEditPanel editor(entry, 300, InstallFolder(f.dir.Native()), f.categories, f.prompter, f.hooks());
    editor.SelectRow(0, 0);
    editor.SelectRow(2, 0);
    editor.Button(1050)->click();
    QCOMPARE(editor.List().rowCount(), 2);
    QCOMPARE(editor.List().CellText(0, 2), QStringLiteral("b"));
    QCOMPARE(editor.List().CellText(1, 2), QStringLiteral("d"));
    QVERIFY(!editor.List().IsTicked(0) && !editor.List().IsTicked(1));
    QCOMPARE(LoadPlanItems(editor.PlanPath(), f.categories).size(), std::size_t {2});
    editor.Button(1050)->click();
    QCOMPARE(f.prompter.messages, Messages {Gbk("请选中要删除的项目")});
}

// Supplies main with the application object that widgets need. The moc output is included after it
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(PlanPanelsTest)
#include "plan_panels_test.moc"
