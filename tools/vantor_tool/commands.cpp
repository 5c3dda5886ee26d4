#include "vantor_tool/commands.h"

#include "common/file_io.h"
#include "common/md5.h"
#include "core/charsets.h"
#include "core/section_file.h"
#include "core/text_utils.h"

#include <cstdlib>
#include <functional>
#include <map>
#include <ostream>

namespace vantor::tool {

namespace {

using Args = std::vector<std::string>;

constexpr const char* kUsageText = "usage: vantor-tool digest FILE...\n"
                                   "       vantor-tool section get FILE MARKER\n"
                                   "       vantor-tool section list FILE BEGIN END [MAX]\n"
                                   "       vantor-tool xor KEY IN OUT\n";

// Text from the command line is the terminal's (UTF-8); the files speak GBK.
std::string argText(const std::string& arg) { return Utf8ToGbk(arg); }

int usage(std::ostream& err, const std::string& why)
{
    err << "vantor-tool: " << why << "\n" << kUsageText;
    return kUsage;
}

int digest(const Args& files, std::ostream& out, std::ostream& err)
{
    if (files.empty())
        return usage(err, "digest needs at least one file");
    int rc = kOk;
    for (const auto& file : files) {
        std::string text;
        if (FileDigest(FromNativePath(file), text) != 0) {
            err << "vantor-tool: cannot read " << file << "\n";
            rc = kFailure;
            continue;
        }
        out << text << "  " << file << "\n";
    }
    return rc;
}

bool loadSectionFile(CSectionFile& file, const std::string& path, std::ostream& err)
{
    if (file.Load(FromNativePath(path)) == 0)
        return true;
    err << "vantor-tool: cannot read " << path << "\n";
    return false;
}

int section(const Args& a, std::ostream& out, std::ostream& err)
{
    if (a.size() == 3 && a[0] == "get") {
        CSectionFile file;
        if (!loadSectionFile(file, a[1], err))
            return kFailure;
        out << file.GetValue(argText(a[2])) << "\n";
        return kOk;
    }
    if ((a.size() == 4 || a.size() == 5) && a[0] == "list") {
        int max = 100;
        if (a.size() == 5) {
            char* end = nullptr;
            const long value = std::strtol(a[4].c_str(), &end, 10);
            if (a[4].empty() || *end != '\0' || value < 0 || value > 1000000)
                return usage(err, "MAX must be a whole number from 0 to 1000000");
            max = static_cast<int>(value);
        }
        CSectionFile file;
        if (!loadSectionFile(file, a[1], err))
            return kFailure;
        std::vector<std::string> items;
        file.GetList(argText(a[2]), argText(a[3]), items, max);
        for (const auto& item : items)
            out << item << "\n";
        return kOk;
    }
    return usage(err, "section takes 'get FILE MARKER' or 'list FILE BEGIN END [MAX]'");
}

int xorFile(const Args& a, std::ostream&, std::ostream& err)
{
    if (a.size() != 3)
        return usage(err, "xor takes KEY IN OUT");
    const std::string key = argText(a[0]);
    if (key.empty())
        return usage(err, "the key must not be empty");
    std::string bytes;
    if (!ReadFileBytes(FromNativePath(a[1]), bytes)) {
        err << "vantor-tool: cannot read " << a[1] << "\n";
        return kFailure;
    }
    CTextReader::XorWithKey(bytes.data(), bytes.size(), key);
    if (!WriteFileAtomic(FromNativePath(a[2]), bytes)) {
        err << "vantor-tool: cannot write " << a[2] << "\n";
        return kFailure;
    }
    return kOk;
}

} // namespace

int RunTool(const Args& args, std::ostream& out, std::ostream& err)
{
    using Command = std::function<int(const Args&, std::ostream&, std::ostream&)>;
    static const std::map<std::string, Command> commands {
        {"digest", digest},
        {"section", section},
        {"xor", xorFile},
    };
    if (args.empty())
        return usage(err, "no command given");
    const auto it = commands.find(args[0]);
    if (it == commands.end())
        return usage(err, "unknown command '" + args[0] + "'");
    return it->second(Args(args.begin() + 1, args.end()), out, err);
}

} // namespace vantor::tool
