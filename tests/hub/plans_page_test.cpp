// The budget plans in the main window with the real browser engine: the
// editor's page shows [MODIFY_URL] beside the editor, and the report opens as
// a page of its own. With SCREENSHOT_DIR set, pictures of both pages are saved
// there.
#include "core/charsets.h"
#include "gui/plain_view.h"
#include "hub/plans_page.h"
#include "plans/plan_file.h"
#include "plans/ui/plan_panels.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/web_page.h"
#include "support/fakes.h"
#include "support/test_server.h"
#include "support/test_support.h"
#include "web/web_browser.h"

#include <QPushButton>
#include <QtTest>

#include <filesystem>

using namespace vantor;

class PlansPageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void editorPageShowsItsAddressBesideTheEditorAndTheReportOpensAsAPage();
};

namespace {

void saveShot(QWidget& window, const char* name)
{
    if (const QByteArray dir = qgetenv("SCREENSHOT_DIR"); !dir.isEmpty()) {
        QTest::qWait(1000);
        window.grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QLatin1String(name));
    }
}

} // namespace

void PlansPageTest::editorPageShowsItsAddressBesideTheEditorAndTheReportOpensAsAPage()
{
    test::TempDir dir;
    test::TestServer server;
    test::RecordingPlatform platform(dir / "registry.ini");
    test::RecordingPrompter prompter;
    // A page of the program's own kind: GBK, saying so.
    std::filesystem::create_directories((dir / "data/task").Bytes());
    test::WriteFile(dir / "modify.html",
        Gbk("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\"><title>Modify</title>"
            "</head><body style='background:#fff'><b>装修知识</b><br>地板: 实木、复合</body></html>"));
    test::WriteFile(dir / "data/main.htm",
        "[MODIFY_URL]\r\nfile://" + (dir / "modify.html").Bytes() + "\r\n[MODIFY_WND_WIDTH]\r\n320\r\n");
    test::WriteFile(dir / "vantor.ini", "[WEBSITE]\r\n" + server.Url("/site") + "\r\n");
    CCategoryTable categories;
    categories.SetRows({{Gbk("地板"), "", "", ""}, {Gbk("墙面"), "", "", ""}});
    const NativePath path = dir / "data/task/task_LIST.ini";
    const std::vector<PlanItem> items {
        {Gbk("地板"), "", "oak", "12.50", "3", "37.50"}, {Gbk("墙面"), "", "", "2", "10", "20.00"}};
    QVERIFY(SavePlan(path, "LIST", items));

    WindowPlacement placement = WindowPlacement::Default(1280, 800);
    const InstallFolder folder(dir.Native());
    CMainFrame frame(placement, MainConfig(Settings::Read(dir / "vantor.ini"), folder), platform, prompter);
    QVERIFY(frame.OpenInitialPages() == TabResult::Done);
    frame.show();
    OpenPlansPage(frame, folder, categories, prompter);
    CPlanEditPanel* editor = OpenPlanEditor(frame, "LIST\n" + path.Bytes() + "\n", folder, categories, prompter);
    QVERIFY(editor);

    // The editor at the left, the configured page in the rightmost 320 pixels.
    CWebPage* page = frame.CurrentPage();
    QCOMPARE(page->PanelOf<CPlanEditPanel>(), editor);
    QTRY_COMPARE(page->DocumentTitle(), std::string("Modify"));
    const QRect web = page->Browser().geometry();
    QCOMPARE(web.width(), 320);
    QCOMPARE(web.right(), page->width() - 1);
    QCOMPARE(editor->geometry().left(), 0);
    QVERIFY(editor->geometry().right() < web.left());
    QCOMPARE(editor->List().rowCount(), 2);
    saveShot(frame, "plan_editor.png");

    // The report: written to data/report.html and opened as the current page.
    const int pages = frame.PageCount();
    editor->Button(1066)->click();
    QTRY_COMPARE(frame.PageCount(), pages + 1);
    CWebPage* report = frame.CurrentPage();
    QVERIFY(report != page);
    QVERIFY(std::filesystem::is_regular_file((dir / "data/report.html").Bytes()));
    // The template's title, read in the page's own GBK.
    QTRY_COMPARE(report->DocumentTitle(), Gbk("LIST 报表"));
    saveShot(frame, "plan_report.png");
}

QTEST_MAIN(PlansPageTest)
#include "plans_page_test.moc"
