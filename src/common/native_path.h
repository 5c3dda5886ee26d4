#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantor {

// The display form of any bytes (see NativePath::Display).
std::string DisplayName(std::string_view bytes);

// A file's name as the file system gives it: its own bytes, never converted,
// from the walk that finds it to the act that changes it. Only a person
// reads the display form; every call to the system takes the bytes.
class NativePath {
public:
    NativePath() = default;
    explicit NativePath(std::string bytes) : m_bytes(std::move(bytes)) {}

    const std::string& Bytes() const { return m_bytes; }
    const char* c_str() const { return m_bytes.c_str(); }
    bool empty() const { return m_bytes.empty(); }
    std::size_t size() const { return m_bytes.size(); }

    // The name after the last '/'.
    std::string_view FileName() const;
    // `name` added after a '/' (one is put in only when missing).
    NativePath operator/(std::string_view name) const;

    // For people (UTF-8): the bytes when they are UTF-8, else their GB18030
    // reading when they are GB18030, else the UTF-8 parts with every other
    // byte shown as \xHH.
    std::string Display() const { return DisplayName(m_bytes); }
    // The display form as the program's own text (GB18030, which GBK texts
    // hold), for status lines and progress texts.
    std::string DisplayGbk() const;

    // An entry of the installation named by the program's own text (GBK,
    // from its data files and releases, written for either system: '\\' or
    // '/' separates folders, a GBK trail byte 0x5C stays part of its
    // character), as native bytes (GB18030, so no name is lost).
    static NativePath FromProgramText(std::string_view gbk);
    // The program's text for this path when it reads back as the very same
    // bytes (FromProgramText of it is this path); none when it would not (a
    // backslash, which the program's text reads as a separator, or bytes
    // that are not UTF-8 text): such a path is never named by that text.
    std::optional<std::string> ProgramText() const;

    // A folder written in a settings file (GBK text) as native bytes: the
    // one place where such text becomes a name. Only '/' separates folders;
    // a GBK trail byte 0x5C stays part of its character.
    static NativePath FromSettingText(std::string_view gbk);
    // The reverse, for writing a folder into a settings file (GB18030).
    std::string ToSettingText() const;

    // Ordered by their bytes (moc reads this header, so no <compare>).
    friend bool operator==(const NativePath& a, const NativePath& b) { return a.m_bytes == b.m_bytes; }
    friend bool operator!=(const NativePath& a, const NativePath& b) { return a.m_bytes != b.m_bytes; }
    friend bool operator<(const NativePath& a, const NativePath& b) { return a.m_bytes < b.m_bytes; }

private:
    std::string m_bytes;
};

// A name on one line of a listing a script reads, which maps back to
// exactly one name: its UTF-8 characters as they are, '\' as \\, TAB as \t,
// line feed as \n, carriage return as \r, and every other control (C0, DEL,
// C1) and every byte that is not part of valid UTF-8 as \xHH (no other
// charset's reading: that would print two names alike).
std::string EscapedName(std::string_view bytes);

// Whether bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool IsValidUtf8(std::string_view bytes);

// Whether bytes hold a control byte (below 0x20, or DEL): a name with one
// would end early (a zero byte) or break the line it is written on.
bool HasControlByte(std::string_view bytes);

} // namespace vantor
