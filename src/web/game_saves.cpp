#include "web/game_saves.h"

#include "common/file_system.h"
#include "common/release_signature.h"
#include "common/xdg_folders.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <filesystem>
#include <system_error>

namespace vantor {

namespace {

// A name too long for its suffix goes by its digest after '@', which no game
// file name has: a game named as another's digest keeps saves of its own.
std::string saveFileName(std::string_view gameFile)
{
    constexpr std::string_view suffix = ".json";
    if (gameFile.size() + suffix.size() > 255)
        return "@" + Sha256Hex(gameFile) + std::string(suffix);
    return std::string(gameFile) + std::string(suffix);
}

// Whether an open saves folder is the user's alone to write: what is in one
// that another user owns or may write may be anyone's.
bool isPrivate(const fs::Folder& folder)
{
    const fs::EntryStatus status = folder.Status();
    return status.kind == fs::EntryKind::Folder && status.owner == fs::CurrentUser() && (status.mode & 022) == 0;
}

enum class Read { Missing, Read, Unreadable };

Read readSaveFile(const fs::Folder& folder, const std::string& name, std::string& out)
{
    out.clear();
    const fs::EntryStatus status = folder.StatusOf(name);
    if (status.kind == fs::EntryKind::Missing)
        return Read::Missing;
    fs::InputFile file;
    if (status.kind != fs::EntryKind::File || status.size > static_cast<std::int64_t>(GameSaves::kMaxBytes)
        || !file.OpenIn(folder, name))
        return Read::Unreadable;
    return file.ReadAll(out) ? Read::Read : Read::Unreadable;
}

// The saves as a compact object, or empty when the text is not an object of texts.
std::string normalised(std::string_view json)
{
    if (json.size() > GameSaves::kMaxBytes)
        return {};
    QJsonParseError error {};
    const QJsonDocument document
        = QJsonDocument::fromJson(QByteArray(json.data(), static_cast<qsizetype>(json.size())), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it)
        if (!it.value().isString())
            return {};
    return document.toJson(QJsonDocument::Compact).toStdString();
}

} // namespace

bool IsPlainGameFileName(std::string_view name)
{
    if (name.empty() || name.size() > 255 || name.find("..") != std::string_view::npos)
        return false;
    for (const char c : name)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.' || c == '_'
                || c == '-'))
            return false;
    return true;
}

GameSaves::GameSaves(NativePath folder) : m_folder(std::move(folder))
{
    if (!m_folder.empty() && m_folder.Bytes().back() != '/')
        m_folder = NativePath(m_folder.Bytes() + '/');
}

NativePath GameSaves::DefaultFolder() { return XdgFolders::FromEnvironment().dataHome / "vantor/saves/"; }

std::string GameSaves::Load(std::string_view gameFile) const
{
    if (!IsPlainGameFileName(gameFile))
        return "{}";
    const fs::Folder folder = fs::Folder::OpenNoLink(m_folder);
    if (!folder.IsOpen())
        return fs::KindOfLink(m_folder) == fs::EntryKind::Missing ? "{}" : "";
    if (!isPrivate(folder))
        return {};
    std::string bytes;
    switch (readSaveFile(folder, saveFileName(gameFile), bytes)) {
    case Read::Missing: return "{}";
    case Read::Unreadable: return {};
    case Read::Read: break;
    }
    return normalised(bytes);
}

namespace {

constexpr char kPortFile[] = "player-port";

// The saves' folder, made when missing: its parents as the user named them,
// the folder itself private and never a link.
fs::Folder openOrMake(const NativePath& folder)
{
    const std::string& folderPath = folder.Bytes();
    if (folderPath.size() < 2 || folderPath.front() != '/')
        return {};
    const std::filesystem::path path(folderPath.substr(0, folderPath.size() - 1));
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    const fs::Folder parent = fs::Folder::Open(NativePath(path.parent_path().string()));
    if (!parent.IsOpen())
        return {};
    const std::string name = path.filename().string();
    if (parent.StatusOf(name).kind == fs::EntryKind::Missing)
        (void)parent.MakeFolder(name, 0700); // made by another run meanwhile: opened below
    fs::Folder made = parent.OpenChild(name);
    return isPrivate(made) ? std::move(made) : fs::Folder();
}

} // namespace

int GameSaves::LastPort() const
{
    const fs::Folder folder = fs::Folder::OpenNoLink(m_folder);
    std::string text;
    if (!folder.IsOpen() || !isPrivate(folder) || readSaveFile(folder, kPortFile, text) != Read::Read || text.empty()
        || text.size() > 5)
        return 0;
    int port = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return 0;
        port = port * 10 + (c - '0');
    }
    return port > 0 && port < 65536 ? port : 0;
}

void GameSaves::RememberPort(int port) const
{
    const std::string text = std::to_string(port);
    std::string present;
    const fs::Folder folder = openOrMake(m_folder);
    if (!folder.IsOpen() || (readSaveFile(folder, kPortFile, present) == Read::Read && present == text))
        return;
    fs::AtomicFileWriter writer(folder, kPortFile, 0600);
    // Only a hint for the next start: a port that cannot be kept costs nothing.
    (void)(writer.IsOpen() && writer.Write(text.data(), text.size()) && writer.Commit());
}

bool GameSaves::Store(std::string_view gameFile, std::string_view json) const
{
    const std::string saves = normalised(json);
    if (saves.empty() || !IsPlainGameFileName(gameFile))
        return false;
    const fs::Folder folder = openOrMake(m_folder);
    if (!folder.IsOpen())
        return false;
    const std::string file = saveFileName(gameFile);
    // A file that cannot be read or is no saves is left for its owner to look at.
    std::string present;
    const Read read = readSaveFile(folder, file, present);
    if (read == Read::Unreadable || (read == Read::Read && normalised(present).empty()))
        return false;
    if (present == saves)
        return true;
    fs::AtomicFileWriter writer(folder, file, 0600);
    return writer.IsOpen() && writer.Write(saves.data(), saves.size()) && writer.Commit();
}

} // namespace vantor
