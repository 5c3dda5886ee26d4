#include "cleaner/ui/cleaner_panel.h"

#include "common/file_io.h"
#include "core/charsets.h"
#include "core/theme.h"
#include "gui/focus_frame.h"
#include "gui/qt_text.h"
#include "gui/theme_fonts.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <iostream>

namespace vantor {

namespace {

constexpr int kMargin = 10;
constexpr int kColumnWidth = 160;
constexpr int kButtonHeight = 22;

// The left column from the top: 0 stands for 7 more pixels.
constexpr int kColumn[] = {1011, 1012, 0, 1010, 1008, 1013, 1002, 1003, 0, 1005, 1007, 1006, 0, 1009};

const std::pair<int, const char*> kButtons[] = {
    {1001, "现在就开始清理系统垃圾吧...."},
    {1010, "系统垃圾清理"},
    {1002, "QQ垃圾文件清理"},
    {1003, "清理最近打开文档"},
    {1008, "批量复制和删除文件"},
    {1013, "文件内容查找与替换"},
    {1005, "硬盘整理"},
    {1007, "快速关机设置"},
    {1006, "IE临时文件管理 "},
    {1009, "系统启动/查杀木马"},
    {1011, "Ferrow浏览器安全上网"},
    {1012, "Pellam百宝箱"},
    {1004, "修复IE设置"},
};

const char* const kIntroduction
    = "系统工具\n\n"
      "系统垃圾清理: 扫描临时文件、缓存和回收站中的垃圾文件, 选中后删除或放入回收站.\n"
      "批量复制和删除文件: 按扩展名和文件名条件列出多个目录中的文件, 批量复制、删除或放入回收站.\n"
      "文件内容查找与替换: 在多个目录的文件中查找文字, 替换前自动备份.\n"
      "清理最近打开文档: 清空桌面的最近使用文件列表.\n"
      "快速关机设置: 缩短关机时等待程序结束的时间, 也可以还原.\n"
      "下方是推荐软件, 点击即可安装或启动.";

} // namespace

// The column is placed from the top and the strip from the bottom; the text box takes what is
// left. With a client of 800 x 500 and a strip of 72, the strip starts at y 428, the area above it
// ends at 425, button 1001 lands at (395, 20) and the text box is 610 x 373 at (180, 52).
std::map<int, QRect> CleanerPanelLayout(QSize client, int stripHeight)
{
    std::map<int, QRect> at;
    const int right = client.width() - kMargin;
    const int stripTop = client.height() - stripHeight;
    at[1014] = QRect(0, stripTop, client.width() - kMargin, stripHeight - 5);
    const int areaBottom = stripTop - 3;
    at[1020] = QRect(kMargin, kMargin, 32, 32);
    int y = kMargin;
    for (const int id : kColumn) {
        if (id == 0) {
            y += 7;
            continue;
        }
        at[id] = QRect(kMargin, y, kColumnWidth, kButtonHeight);
        y += kButtonHeight + 5;
    }
    const int areaLeft = kMargin + kColumnWidth + kMargin;
    const int areaWidth = right - areaLeft;
    // Centred in the right area, but held at its left edge when fewer than 5 pixels would remain
    // on each side.
    const int x = areaLeft + (areaWidth < 190 ? 0 : (areaWidth - 180) / 2);
    // Half of the free height, held between 0 and 10, so a very low window gives no negative
    // offset.
    const int down = std::clamp((areaBottom - kMargin - kButtonHeight) / 2, 0, 10);
    at[1001] = QRect(x, kMargin + down, 180, kButtonHeight);
    const int textTop = kMargin + down + kButtonHeight + 10;
    at[1021] = QRect(areaLeft, textTop, std::max(right - areaLeft, 0), std::max(areaBottom - textTop, 0));
    return at;
}

std::vector<QRect> LayOutStrip(
    const std::vector<RecommendEntry>& entries, const std::vector<int>& widths, QRect client, int lineHeight)
{
    // One rectangle per entry, even for those not shown, so an index means the same here, in the
    // hover marks and in the selection.
    std::vector<QRect> rects(entries.size());
    // The top 18 pixels are left to the caption. A strip of 790 x 67 keeps 46 pixels of height, so
    // 18-pixel lines start at y 18 and 39; a third at 60 would end at 78, past the limit of 64,
    // and its entries stay empty.
    const QRect area = client.adjusted(9, 18, -6, -3);
    if (area.width() < 100)
        return rects;
    int x = area.left();
    int y = area.top();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].IsLineBreak()) {
            x = area.left();
            y += lineHeight + 3;
            continue;
        }
        const int w = widths[i];
        // An entry wider than the whole area is not wrapped when it is already first in its row,
        // as a new row would not make it fit.
        if (x != area.left() && x + w > area.left() + area.width()) {
            x = area.left();
            y += lineHeight + 3;
        }
        if (y + lineHeight <= area.top() + area.height())
            rects[i] = QRect(x, y, w, lineHeight);
        x += w + 5;
    }
    return rects;
}

CRecommendStrip::CRecommendStrip(std::vector<RecommendEntry> entries, QWidget* parent)
    : QWidget(parent), m_entries(std::move(entries)), m_hover(m_entries.size(), false), m_hoverTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("1014"));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QString::fromUtf8("Dovetal推荐软件"));
    setFont(MakeFont(theme::kLinkFont));
    m_hoverTimer->setInterval(100);
    connect(m_hoverTimer, &QTimer::timeout, this, [this] {
        // The marks go once the pointer has left the entries.
        if (entryAt(mapFromGlobal(QCursor::pos())) >= 0 && underMouse())
            return;
        m_hoverTimer->stop();
        std::fill(m_hover.begin(), m_hover.end(), false);
        update();
    });
    layOut();
}

int CRecommendStrip::Hovered() const
{
    for (std::size_t i = 0; i < m_hover.size(); ++i)
        if (m_hover[i])
            return static_cast<int>(i);
    return -1;
}

void CRecommendStrip::layOut()
{
    std::vector<int> widths;
    for (const RecommendEntry& e : m_entries)
        widths.push_back(fontMetrics().horizontalAdvance(FromGbk(e.caption)) + 8);
    m_rects = LayOutStrip(m_entries, widths, rect(), kLineHeight);
}

int CRecommendStrip::entryAt(const QPoint& point) const
{
    for (std::size_t i = 0; i < m_rects.size(); ++i)
        if (!m_rects[i].isEmpty() && m_rects[i].contains(point))
            return static_cast<int>(i);
    return -1;
}

void CRecommendStrip::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOut();
}

// A press beside the entries sets the selection to -1 and is still signalled; onButton then runs
// nothing.
void CRecommendStrip::mousePressEvent(QMouseEvent* event)
{
    m_selected = entryAt(event->position().toPoint());
    update();
    Q_EMIT Pressed();
}

void CRecommendStrip::mouseMoveEvent(QMouseEvent* event)
{
    const int at = entryAt(event->position().toPoint());
    // Moving into a gap leaves the old mark in place until the timer clears it. Staying on the
    // marked entry does nothing, so a repaint is asked for only when the mark changes.
    if (at >= 0 && !m_hover[static_cast<std::size_t>(at)]) {
        std::fill(m_hover.begin(), m_hover.end(), false);
        m_hover[static_cast<std::size_t>(at)] = true;
        m_hoverTimer->start();
        update();
    }
}

void CRecommendStrip::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (m_selected >= 0)
            Q_EMIT Pressed();
        return;
    }
    if (key != Qt::Key_Left && key != Qt::Key_Right && key != Qt::Key_Up && key != Qt::Key_Down) {
        QWidget::keyPressEvent(event);
        return;
    }
    // The next or previous entry in sight.
    const int step = key == Qt::Key_Left || key == Qt::Key_Up ? -1 : 1;
    const int count = static_cast<int>(m_rects.size());
    for (int i = m_selected + step; i >= 0 && i < count; i += step) {
        if (!m_rects[static_cast<std::size_t>(i)].isEmpty()) {
            m_selected = i;
            setAccessibleDescription(FromGbk(m_entries[static_cast<std::size_t>(i)].caption));
            update();
            break;
        }
    }
}

void CRecommendStrip::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
}

void CRecommendStrip::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

void CRecommendStrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), MakeColor(theme::kBackground));
    p.setPen(MakeColor(theme::kAccent));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setFont(MakeFont(theme::kDefaultFont));
    p.setPen(QColor(22, 66, 99));
    p.drawText(QRect(9, 2, width() - 15, 14), Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8("Dovetal推荐软件"));
    p.setFont(MakeFont(theme::kLinkFont));
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const QRect& r = m_rects[i];
        if (r.isEmpty())
            continue;
        if (static_cast<int>(i) == m_selected)
            p.fillRect(r, QColor(255, 255, 255));
        p.setPen(m_hover[i] ? QColor(255, 0, 0) : QColor(0, 0, 255));
        p.drawText(r, Qt::AlignCenter, FromGbk(m_entries[i].caption));
    }
    if (hasFocus()) {
        const bool chosen = m_selected >= 0 && !m_rects[static_cast<std::size_t>(m_selected)].isEmpty();
        DrawFocusRectangle(p, chosen ? m_rects[static_cast<std::size_t>(m_selected)].adjusted(-2, -2, 2, 2) : rect());
    }
}

CFastShutdownDlg::CFastShutdownDlg(IPlatform& platform, IPrompter& prompter, QWidget* parent)
    : QDialog(parent), m_platform(platform), m_prompter(prompter)
{
    setWindowTitle(QString::fromUtf8("快速关机设置"));
    auto* fast = new QPushButton(QString::fromUtf8("启动快速关机设置"), this);
    auto* restore = new QPushButton(QString::fromUtf8("还原快速关机设置"), this);
    fast->setObjectName(QStringLiteral("1017"));
    restore->setObjectName(QStringLiteral("1018"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fast);
    layout->addWidget(restore);
    connect(fast, &QPushButton::clicked, this, [this] { Apply(true); });
    connect(restore, &QPushButton::clicked, this, [this] { Apply(false); });
    // Wide enough for its caption in the title bar, not just its buttons.
    setMinimumWidth(std::max(sizeHint().width(), fontMetrics().horizontalAdvance(windowTitle()) + 160));
}

void CFastShutdownDlg::Apply(bool fast)
{
    // The registry values are a record the system does not read; the
    // message tells of the system's own setting.
    if (!ApplyShutdownValues(m_platform.Registry(), fast))
        std::cerr << "vantorhub: the fast-shutdown values could not be recorded in the registry store\n";
    const bool applied = m_platform.SetFastShutdown(fast);
    m_prompter.ShowMessage(ShutdownMessage(fast, applied));
}

CCleanerPanel::CCleanerPanel(InstallFolder programFolder, std::string website, std::vector<RecommendEntry> recommended,
    IPlatform& platform, IPrompter& prompter, Actions actions, QWidget* parent)
    : QWidget(parent),
      m_programFolder(std::move(programFolder)),
      m_website(std::move(website)),
      m_platform(platform),
      m_prompter(prompter),
      m_actions(std::move(actions)),
      m_text(new QPlainTextEdit(this)),
      m_strip(new CRecommendStrip(std::move(recommended), this))
{
    UseThemeBackground(this);
    for (const auto& [id, text] : kButtons) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::number(id));
        connect(b, &QPushButton::clicked, this, [this, id = id] { onButton(id); });
        m_buttons[id] = b;
    }
    m_buttons[1004]->hide();
    m_text->setObjectName(QStringLiteral("1021"));
    m_text->setReadOnly(true);
    m_text->setTabChangesFocus(true);
    m_text->setAccessibleName(QString::fromUtf8("系统工具说明"));
    QPalette text = m_text->palette();
    text.setColor(QPalette::Base, Qt::white);
    text.setColor(QPalette::Text, QColor(22, 66, 99));
    m_text->setPalette(text);
    m_text->setPlainText(QString::fromUtf8(kIntroduction));
    connect(m_strip, &CRecommendStrip::Pressed, this, [this] { onButton(1014); });
}

std::string CCleanerPanel::Title() const { return Gbk("系统工具"); }

QPushButton* CCleanerPanel::Button(int id) const { return m_buttons.at(id); }

void CCleanerPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    for (const auto& [id, rect] : CleanerPanelLayout(size(), CRecommendStrip::kTotalHeight)) {
        if (id == 1021)
            m_text->setGeometry(rect);
        else if (id == 1014)
            m_strip->setGeometry(rect);
        else if (const auto it = m_buttons.find(id); it != m_buttons.end())
            it->second->setGeometry(rect);
    }
}

void CCleanerPanel::RunToolProgram(const ToolProgram& tool, const std::string& missing)
{
    const NativePath path = m_programFolder.File(tool.path);
    if (!FileExists(path)) {
        m_prompter.ShowMessage(missing);
        return;
    }
    std::vector<std::string> parameters;
    if (*tool.parameters != '\0')
        parameters.emplace_back(tool.parameters);
    if (!m_platform.StartProgram(path, parameters, m_programFolder.Root()))
        m_prompter.ShowMessage(ToolNotStartedMessage());
}

void CCleanerPanel::onButton(int id)
{
    const auto call = [](const std::function<void()>& f) {
        if (f)
            f();
    };
    const auto companion = [this](const Companion& c) {
        if (m_actions.runCompanion)
            m_actions.runCompanion(c);
    };
    switch (id) {
    case 1001:
    case 1010: call(m_actions.openCleanStart); break;
    case 1002: RunToolProgram(kChatSweep, VersionMessage(m_website)); break;
    case 1003: m_prompter.ShowMessage(RecentDocumentsClearedMessage(m_platform.ClearRecentDocuments())); break;
    case 1008: call(m_actions.openBatchSetup); break;
    case 1013: call(m_actions.openFindSetup); break;
    case 1005:
        if (!m_platform.StartDiskTool())
            m_prompter.ShowMessage(NoDiskToolMessage());
        break;
    case 1007: call(m_actions.openFastShutdown); break;
    case 1006: RunToolProgram(kWebTuner, Gbk("请下载最新版本")); break;
    case 1009:
        if (FileExists(m_programFolder.File(kProcessManager.path))) {
            m_prompter.ShowMessage(ProcessManagerWarning());
            RunToolProgram(kProcessManager, VersionMessage(m_website));
        } else {
            m_prompter.ShowMessage(VersionMessage(m_website));
        }
        break;
    case 1011: companion(BrowserCompanion()); break;
    case 1012: companion(TreasureBoxCompanion()); break;
    case 1014: {
        const int at = m_strip->Selected();
        const auto& entries = m_strip->Entries();
        if (at >= 0 && at < static_cast<int>(entries.size()) && !entries[static_cast<std::size_t>(at)].IsLineBreak()) {
            companion(entries[static_cast<std::size_t>(at)].companion);
        }
        break;
    }
    case 1020: call(m_actions.showAbout); break;
    default: break;
    }
}

} // namespace vantor
