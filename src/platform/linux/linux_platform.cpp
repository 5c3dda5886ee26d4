#include "platform/system_platform.h"

#include "platform/linux/desktop_entries.h"
#include "platform/linux/system_settings.h"

#include "common/file_io.h"
#include "common/native_path.h"
#include "common/xdg_folders.h"
#include "core/charsets.h"
#include "core/registry_store.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <unistd.h>

namespace vantor {

namespace {

class LinuxPlatform final : public IPlatform {
public:
    LinuxPlatform() : m_registry(SystemRegistryPath()) {}

    IRegistry& Registry() override { return m_registry; }

    bool OpenUrl(const std::string& url) override
    {
        // URLs are not paths: only the character set is converted.
        return QProcess::startDetached(QStringLiteral("xdg-open"), {QString::fromStdString(GbkToUtf8(url))});
    }

    bool StartProgram(
        const NativePath& program, const std::vector<std::string>& args, const NativePath& workingFolder) override
    {
        const std::string& native = program.Bytes();
        if (::access(native.c_str(), F_OK) != 0)
            return false;
        QStringList arguments;
        for (const auto& arg : args)
            arguments << QString::fromStdString(GbkToUtf8(arg));
        const QString folder = workingFolder.empty() ? QString() : QString::fromStdString(workingFolder.Bytes());
        switch (ClassifyProgramFile(program)) {
        case ProgramKind::Native: return QProcess::startDetached(QString::fromStdString(native), arguments, folder);
        case ProgramKind::Windows: {
            const QString wine = QStandardPaths::findExecutable(QStringLiteral("wine"));
            if (wine.isEmpty())
                return false;
            arguments.prepend(QString::fromStdString(native));
            return QProcess::startDetached(wine, arguments, folder);
        }
        case ProgramKind::Document:
            return QProcess::startDetached(QStringLiteral("xdg-open"), {QString::fromStdString(native)}, folder);
        }
        return false;
    }

    bool ShowInFileManager(const NativePath& path) override
    {
        // The desktop's file manager service selects the file; without a
        // session bus or the service, the folder opens instead. The address
        // carries the name's own bytes, percent-encoded.
        const QByteArray bytes(path.Bytes().data(), static_cast<qsizetype>(path.Bytes().size()));
        const QUrl file = QUrl::fromEncoded("file://" + bytes.toPercentEncoding("/"), QUrl::StrictMode);
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (bus.isConnected()) {
            QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                QStringLiteral("/org/freedesktop/FileManager1"), QStringLiteral("org.freedesktop.FileManager1"),
                QStringLiteral("ShowItems"));
            call << QStringList {file.toString()} << QString();
            // The call blocks for at most three seconds. An error reply or a timeout is not a
            // reply message, so both lead to the fallback below.
            if (bus.call(call, QDBus::Block, 3000).type() == QDBusMessage::ReplyMessage)
                return true;
        }
        return QProcess::startDetached(QStringLiteral("xdg-open"), {file.adjusted(QUrl::RemoveFilename).toString()});
    }

    bool CreateShortcuts(const ShortcutSet& set) override
    {
        return desktop::WriteShortcuts(XdgFolders::FromEnvironment(), set);
    }

    bool SetWebBrowser(const std::string& key, const std::string& name, const NativePath& program) override
    {
        return desktop::WriteWebBrowser(XdgFolders::FromEnvironment(), key, name, program);
    }

    bool StartAtLogon(const std::string& key, const std::string& name, const NativePath& program) override
    {
        return desktop::WriteAutostart(XdgFolders::FromEnvironment(), key, name, program);
    }

    bool ClearRecentDocuments() override
    {
        return linux_settings::ClearRecentlyUsed(XdgFolders::FromEnvironment().dataHome);
    }

    bool StartDiskTool() override
    {
        // The disk tools of the common desktops, the first one installed.
        for (const char* tool : {"gnome-disks", "kdepartitionmanager", "gparted", "baobab", "filelight"}) {
            const QString path = QStandardPaths::findExecutable(QString::fromLatin1(tool));
            // The first tool found ends the search, even if it then fails to start.
            if (!path.isEmpty())
                return QProcess::startDetached(path, {});
        }
        return false;
    }

    bool SetFastShutdown(bool fast) override
    {
        // The system's configuration root: /etc/, or VANTOR_SYSTEM_CONFIG.
        const QString root = qEnvironmentVariable("VANTOR_SYSTEM_CONFIG", QStringLiteral("/etc/"));
        const linux_settings::ShutdownDropIns dropIns {XdgFolders::FromEnvironment().configHome,
            NativePath(root.endsWith(u'/') ? root.toStdString() : root.toStdString() + "/")};
        if (!fast) {
            dropIns.Restore();
            return true;
        }
        return dropIns.MakeFast(1, 4);
    }

    std::vector<Volume> MountedVolumes() override
    {
        std::vector<Volume> volumes;
        for (const QStorageInfo& info : QStorageInfo::mountedVolumes()) {
            std::string root = info.rootPath().toStdString();
            if (root.empty() || root.back() != '/')
                root.push_back('/');
            const std::string device = info.device().toStdString();
            volumes.push_back(
                {NativePath(std::move(root)), device, info.fileSystemType().toStdString(), isRemovable(device)});
        }
        return volumes;
    }

private:
    // The kernel marks removable disks in /sys/class/block/NAME/removable (a
    // partition: its disk's entry, one level up).
    static bool isRemovable(const std::string& device)
    {
        if (!device.starts_with("/dev/"))
            return false;
        const std::string name = device.substr(device.rfind('/') + 1);
        for (const char* file : {"/removable", "/../removable"}) {
            std::string flag;
            if (ReadFileBytes(NativePath("/sys/class/block/" + name + file), flag) && !flag.empty())
                return flag[0] == '1';
        }
        return false;
    }

    // Registry() hands out a reference to this store, so that reference is valid only as long as
    // the platform object lives.
    RegistryStore m_registry;
};

} // namespace

std::unique_ptr<IPlatform> CreateSystemPlatform() { return std::make_unique<LinuxPlatform>(); }

NativePath SystemRegistryPath()
{
    // The config folder's own bytes: Qt's text of it would name another
    // folder where they are not UTF-8.
    return XdgFolders::FromEnvironment().configHome / "vantor/registry.ini";
}

ProgramKind ClassifyProgramFile(const NativePath& nativePath)
{
    switch (ReadFileMagic(nativePath)) {
    case FileMagic::WindowsProgram: return ProgramKind::Windows;
    case FileMagic::Elf:
    case FileMagic::Script:
        return ::access(nativePath.c_str(), X_OK) == 0 ? ProgramKind::Native : ProgramKind::Document;
    case FileMagic::Other: break;
    }
    return ProgramKind::Document;
}

} // namespace vantor
