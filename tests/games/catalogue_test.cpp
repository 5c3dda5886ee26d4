/*
 * Checks that tab-separated game lists, stored plain or XOR-scrambled, load into the right
 * records, name counts and parts. The fixture writes the files into a temporary folder and loads a
 * whole catalogue from them, so extra lists have to be written before its load() is called. Loaded
 * records are copied into plain structs to compare them by value. The large-list tests build their
 * text, work out the expected records with a simple parser of their own, and compare that with
 * loads cut into different numbers of parts.
 */
#include "core/charsets.h"
#include "core/section_file.h"
#include "games/catalogue.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

using namespace vantor;
using vantor::test::TempDir;

namespace {

const std::string kCatalogueKey = "k3v9q2m7x1p8w4z6";
const std::string kExtraKey = "r5t8y2u6i1o9p3a7s4d0f";

// XOR with the same key undoes itself, so the routine that unscrambles also makes the stored form.
// The text is taken by value and the caller's copy stays plain.
std::string scrambled(std::string text, const std::string& key)
{
    CTextReader::XorWithKey(text.data(), text.size(), key);
    return text;
}

// Owns its strings, so it stays valid without the list. The field order is that of an extra list
// line; main catalogue lines put the category first.
struct Rec {
    std::string name, pageUrl, category, tag;
    bool operator==(const Rec&) const = default;
};

std::vector<Rec> records(const CGameList& list)
{
    std::vector<Rec> out;
    // The if is there only to give the record a name within the statement; its condition is always
    // true.
    for (int i = 0; i < list.Count(); ++i)
        if (const GameRecord& r = list.Record(i); true)
            out.push_back(
                {std::string(r.Name()), std::string(r.PageUrl()), std::string(r.Category()), std::string(r.Tag())});
    return out;
}

class CatalogueTest : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directory((dir / "data").Bytes()); }
    // Writes main.htm as it is and the catalogue scrambled, then loads both.
    void load(const std::string& mainHtm, const std::string& catalogue)
    {
        test::WriteFile(dir / "data/main.htm", mainHtm);
        test::WriteFile(dir / "data/gamelist.dat", scrambled(catalogue, kCatalogueKey));
        games.Load(InstallFolder(dir.Native()), kCatalogueKey, kExtraKey);
    }

    TempDir dir;
    GameCatalogue games;
};

} // namespace

TEST_F(CatalogueTest, MainCatalogueFieldsAndSkippedLines)
{
    // The first line loses its fourth field. The second has only two fields, since a tab at the
    // end adds none, and gives no record; neither do the empty lines and "short". An empty
    // category is allowed.
    load("", "A\tG\tU\tfourth\r\nA\tG2\t\r\n\tNoCat\tU3\n\n\rX\tY\tZ\rshort\r\n");
    EXPECT_EQ(records(games.mainCatalogue),
        (std::vector<Rec> {{"G", "U", "A", ""}, {"NoCat", "U3", "", ""}, {"Y", "Z", "X", ""}}));
    EXPECT_EQ(games.categories.Total(), 3) << "the empty category counts in the total";
    EXPECT_EQ(games.categories.Size(), 2);
    EXPECT_EQ(games.categories.At(0).name, "A");
}

TEST_F(CatalogueTest, LoneCarriageReturnsDoNotOverflow)
{
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += "c\tname" + std::to_string(i) + "\turl" + std::to_string(i) + "\r";
    load("", text);
    ASSERT_EQ(games.mainCatalogue.Count(), 5000);
    EXPECT_EQ(games.mainCatalogue.Record(4999).PageUrl(), "url4999");
}

// Records keep short field lengths; longer fields are measured when asked
// for and must come back whole, wherever they end (tab, line break, the end
// of the text).
TEST_F(CatalogueTest, VeryLongFieldsComeBackWhole)
{
    std::vector<Rec> want;
    std::string text;
    // The lengths lie around 65535, the largest 16-bit number, and the three fields differ by one:
    // for 65534 the category has 65533 bytes, the name 65534 and the address 65535.
    for (const std::size_t n : {65533, 65534, 65535, 70000}) {
        want.push_back({std::string(n, 'n'), std::string(n + 1, 'u'), std::string(n - 1, 'c'), ""});
        text += want.back().category + "\t" + want.back().name + "\t" + want.back().pageUrl + "\tfourth\r\n";
    }
    want.push_back({"last", std::string(70000, 'u'), "c", ""});
    text += "c\tlast\t" + want.back().pageUrl; // no line break: the text ends here
    load("", text);
    EXPECT_EQ(records(games.mainCatalogue), want);

    const std::string longTag(66000, 't');
    // The same tag ends once at a tab and once at a line feed, and both have to count as one name.
    test::WriteFile(dir / "extra.dat", "n1\tu1\tc1\t" + longTag + "\tfifth\r\nn2\tu2\tc2\t" + longTag + "\n");
    CGameList extra;
    CNameCounter categories;
    CNameCounter tags;
    extra.LoadFile(dir / "extra.dat", "", CGameList::Layout::ExtraList, categories, &tags);
    EXPECT_EQ(records(extra), (std::vector<Rec> {{"n1", "u1", "c1", longTag}, {"n2", "u2", "c2", longTag}}));
    ASSERT_EQ(tags.Size(), 1);
    EXPECT_EQ(tags.At(0).occurrences, 2);
}

TEST_F(CatalogueTest, ExtraListsInDescriptorOrderWithTheirKeys)
{
    test::WriteFile(dir / "data/list_p1.dat", scrambled("G\tU1\tB\tT1\r\nH\tU2\tB\r\n", kExtraKey));
    test::WriteFile(dir / "data/plain.dat", "P\tU3\tC\tT2\r\n");
    load("[GAME_D_LIST_BEGIN]\r\nv2,data/list_p1.dat,more\r\nV2,data/plain.dat\r\nv2,data/plain.dat\r\n"
         "v1,data/plain.dat\r\n[GAME_D_LIST_END]\r\n",
        "M\tmain\tU9\r\n");
    // Every line between the markers gives a list, also the V2 and v1 lines that load no records,
    // so list numbers match descriptor lines.
    ASSERT_EQ(games.extraLists.Count(), 4);
    EXPECT_EQ(records(games.extraLists.List(0)), (std::vector<Rec> {{"G", "U1", "B", "T1"}, {"H", "U2", "B", ""}}));
    EXPECT_EQ(games.extraLists.List(0).Descriptor(), "v2,data/list_p1.dat,more");
    EXPECT_EQ(games.extraLists.List(1).Count(), 0) << "V2 is not v2";
    EXPECT_EQ(records(games.extraLists.List(2)), (std::vector<Rec> {{"P", "U3", "C", "T2"}}));
    EXPECT_EQ(games.extraLists.List(3).Count(), 0);
    // The extra lists' categories come first.
    EXPECT_EQ(games.categories.At(0).name, "B");
    EXPECT_EQ(games.categories.At(0).occurrences, 2);
    EXPECT_EQ(games.categories.At(2).name, "M");
    // The three are T1, the empty tag of H and T2; the empty one adds to the total but gets no
    // entry. The record of the main catalogue adds nothing here.
    EXPECT_EQ(games.tags.Total(), 3);
    EXPECT_EQ(games.tags.Size(), 2);
}

TEST_F(CatalogueTest, FindGamePrecedence)
{
    test::WriteFile(dir / "data/one.dat", "first\tU\tc\r\nsecond\tU\tc\r\nonlyExtra\tE\tc\r\n");
    test::WriteFile(dir / "data/two.dat", "other\tU\tc\r\n");
    load("[GAME_D_LIST_BEGIN]\r\nv2,data/one.dat\r\nv2,data/two.dat\r\n[GAME_D_LIST_END]\r\n",
        "c\tmainFirst\tM\r\nc\tmainSecond\tM\r\nc\tmainU\tU\r\n");
    // Four records share this address: two in one.dat, one in two.dat and one in the main
    // catalogue. Extra lists go before the main catalogue and the earlier list before the later,
    // but within an extra list the last match wins; in the main catalogue it is the first, as M
    // shows.
    EXPECT_EQ(games.FindGame("U")->Name(), "second") << "later in its list, earlier list";
    EXPECT_EQ(games.FindGame("M")->Name(), "mainFirst");
    EXPECT_EQ(games.mainCatalogue.FindByPageUrl("M")->Name(), "mainFirst");
    EXPECT_EQ(games.FindGame("nowhere"), nullptr);
}

TEST_F(CatalogueTest, MissingFilesGiveEmptyLists)
{
    // Calls Load directly, because the fixture's load() would create both files.
    games.Load(InstallFolder(dir.Native()), kCatalogueKey, kExtraKey);
    EXPECT_EQ(games.mainCatalogue.Count(), 0);
    EXPECT_EQ(games.extraLists.Count(), 0);
    EXPECT_EQ(games.categories.Total(), 0);
}

TEST(NameCounter, KeepsTheFirstFiveHundredNames)
{
    CNameCounter counter;
    for (int i = 0; i < 600; ++i)
        counter.AddName("cat" + std::to_string(i));
    counter.AddName("cat0");
    counter.AddName("");
    EXPECT_EQ(counter.Size(), 500);
    // 600 different names, cat0 again and the empty name make 602. The total goes on growing after
    // the table is full, while even a name already in it is no longer counted.
    EXPECT_EQ(counter.Total(), 602);
    EXPECT_EQ(counter.At(0).occurrences, 1) << "not counted once the set is full";
}

namespace {

// The loading rules written out plainly: lines end at CR or LF, empty lines
// are skipped, at most four tab-separated fields, a tab at the very end adds
// no field, three fields make a record.
std::vector<Rec> plainParse(const std::string& text, CGameList::Layout layout)
{
    std::vector<Rec> out;
    std::size_t p = 0;
    while (p < text.size()) {
        std::size_t end = text.find_first_of("\r\n", p);
        if (end == std::string::npos)
            end = text.size();
        if (end > p) {
            std::vector<std::string> f;
            std::size_t q = p;
            while (f.size() < 4) {
                const std::size_t tab = text.find('\t', q);
                // Without a further tab find gives npos, the largest value, so this one comparison
                // covers both no tab and a tab in a later line.
                const std::size_t fieldEnd = tab < end ? tab : end;
                f.push_back(text.substr(q, fieldEnd - q));
                // Stops after the last field, or when the tab is the line's last character:
                // "a\tb\t" gives two fields and so no record.
                if (tab >= end || tab + 1 == end)
                    break;
                q = tab + 1;
            }
            if (f.size() >= 3)
                out.push_back(layout == CGameList::Layout::MainCatalogue
                        ? Rec {f[1], f[2], f[0], ""}
                        : Rec {f[0], f[1], f[2], f.size() > 3 ? f[3] : ""});
        }
        // Steps over one character only. After CR LF the next round starts at the LF, finds an
        // empty line and skips it.
        p = end + 1;
    }
    return out;
}

void expectSameCounts(const CNameCounter& got, const CNameCounter& want, const char* what)
{
    // Stops here when the sizes differ, so that the loop does not ask for entries that are not
    // there. Entries are compared by position, so the order of first appearance counts too.
    ASSERT_EQ(got.Size(), want.Size()) << what;
    EXPECT_EQ(got.Total(), want.Total()) << what;
    for (int i = 0; i < want.Size(); ++i) {
        EXPECT_EQ(got.At(i).name, want.At(i).name) << what << " entry " << i;
        EXPECT_EQ(got.At(i).occurrences, want.At(i).occurrences) << what << " entry " << i;
    }
}

// The parts of a loaded list lie one after another: each part's text holds
// its records' lines, and each part's records follow the previous part's.
void expectPartsInOrder(const CGameList& list, const std::string& what)
{
    std::size_t records = 0;
    for (int p = 0; p < list.PartCount(); ++p) {
        const CGameList::Part part = list.GetPart(p);
        EXPECT_EQ(part.firstRecord, static_cast<int>(records)) << what << " part " << p;
        if (p > 0) {
            const CGameList::Part before = list.GetPart(p - 1);
            // Compares addresses, not contents: the parts have to be neighbouring pieces of one
            // buffer, with no gap or overlap.
            EXPECT_EQ(before.text.data() + before.text.size(), part.text.data()) << what << " part " << p;
        }
        for (std::size_t i = 0; i < part.records->Size(); ++i) {
            // A name has to point into the text of its own part, and Record() has to give the very
            // object held there, not a copy.
            const std::string_view name = (*part.records)[i].Name();
            ASSERT_TRUE(
                name.data() >= part.text.data() && name.data() + name.size() <= part.text.data() + part.text.size())
                << what << " record " << part.firstRecord + static_cast<int>(i);
            ASSERT_EQ(&list.Record(part.firstRecord + static_cast<int>(i)), &(*part.records)[i]) << what;
        }
        records += part.records->Size();
    }
    EXPECT_EQ(records, static_cast<std::size_t>(list.Count())) << what;
}

} // namespace

// Large lists are read and cut in parts side by side: the records, their
// order and the counts must be exactly what one pass over the file gives,
// wherever the part edges fall and however many names each part holds.
TEST(LargeListTest, PartsGiveWhatOnePassGives)
{
    struct Case {
        const char* what;
        CGameList::Layout layout;
        std::string key;
        int distinctFirst, distinctSecond; // categories new in each half; 0: a new one on every line
        std::string prefix = "c"; // of every category
        std::string suffix;
    };
    const Case cases[] = {
        {"main list, names crossing the 500 mark in the second half", CGameList::Layout::MainCatalogue,
            "k3v9q2m7x1p8w4z6", 300, 400, "c", ""},
        {"main list, a new category on every line", CGameList::Layout::MainCatalogue, "k3v9q2m7x1p8w4z6", 0, 0, "c",
            ""},
        {"extra list with tags, key of odd length", CGameList::Layout::ExtraList, "r5t8y2u6i1o9p3a7s4d0f", 20, 30, "c",
            ""},
        {"plain text", CGameList::Layout::ExtraList, "", 450, 10, "c", ""},
        {"long categories alike but in the middle", CGameList::Layout::MainCatalogue, "k3v9q2m7x1p8w4z6", 40, 40,
            "category-", "-of-the-catalogue"},
    };
    // Lone CRs and empty lines are mixed in, so part edges can meet each kind of line end.
    const char* breaks[] = {"\r\n", "\n", "\r", "\r\n\r\n"};
    for (const Case& c : cases) {
        std::mt19937 gen(3);
        std::string text;
        const int lines = 40000;
        for (int i = 0; i < lines; ++i) {
            const bool second = i >= lines / 2;
            const int distinct = second ? c.distinctSecond : c.distinctFirst;
            // With 300 and 400 the first half draws from c0 to c299 and the second from c300 to
            // c699, which passes the 500 names a counter keeps. A zero uses the line number
            // instead and also avoids a division by zero.
            const int category
                = distinct == 0 ? i : (second ? c.distinctFirst : 0) + static_cast<int>(gen() % distinct);
            std::string line = c.prefix + std::to_string(category) + c.suffix + "\tgame " + std::to_string(i)
                + "\thttp://games.example/" + std::to_string(gen()) + ".htm";
            // About one line in ten gets each odd form; "short\tline" has two fields and gives no
            // record.
            switch (gen() % 10) {
            case 0: line += "\ttag" + std::to_string(gen() % 7); break;
            case 1: line += "\t"; break; // a tab at the very end
            case 2: line += "\tt\tfifth"; break;
            case 3: line = "short\tline"; break;
            default: break;
            }
            text += line + breaks[gen() % 4];
        }
        ASSERT_GT(text.size(), std::size_t(1) << 20) << "large enough to be read in parts";
        // The text after the NUL would make a good record of three fields, so reading past the end
        // shows up as one record too many. What is expected comes from the text before it alone.
        const std::string withTail = text + '\0' + "after\tthe\tNUL\r\n";

        TempDir dir;
        std::string stored = withTail;
        if (!c.key.empty())
            CTextReader::XorWithKey(stored.data(), stored.size(), c.key);
        test::WriteFile(dir / "list.dat", stored);
        const std::vector<Rec> want = plainParse(text, c.layout);
        CNameCounter wantCategories;
        CNameCounter wantTags;
        // Counted in file order, as one pass would. In the main layout every tag is empty, which
        // leaves the tag table without entries but with a total of one per record.
        for (const Rec& r : want) {
            wantCategories.AddName(r.category);
            wantTags.AddName(r.tag);
        }

        for (int parts = 1; parts <= CGameList::kMostParts; ++parts) {
            const std::string what = std::string(c.what) + ", " + std::to_string(parts) + " parts";
            CGameList list;
            CNameCounter categories;
            CNameCounter tags;
            list.LoadFile(dir / "list.dat", c.key, c.layout, categories, &tags, parts);
            EXPECT_EQ(records(list), want) << what;
            expectSameCounts(categories, wantCategories, what.c_str());
            expectSameCounts(tags, wantTags, what.c_str());
            // The text is long enough that no part is joined to another, so the number asked for
            // is the number kept.
            ASSERT_EQ(list.PartCount(), parts) << what;
            expectPartsInOrder(list, what);
        }
    }
}

// A part that holds no line break belongs to the line that runs into it
// from the part before; a NUL in a part ends the text there, whatever the
// later parts hold.
TEST(LargeListTest, LongLinesAndAnEarlyEndJoinParts)
{
    const std::string key = "k3v9q2m7x1p8w4z6";
    const auto lines = [](int from, int count) {
        std::string text;
        for (int i = from; i < from + count; ++i)
            text += "c" + std::to_string(i % 9) + "\tgame " + std::to_string(i) + "\thttp://g.example/"
                + std::to_string(i) + ".htm\r\n";
        return text;
    };
    const std::string longName(std::size_t(3) << 20, 'n');
    // Lines, a NUL just where the third of four parts starts, then more.
    std::string atHalf = lines(0, 60000);
    // The length has to be even for the NUL to fall on the edge. With length L the whole becomes
    // 2L, and 2L / 4 * 2 is L only then: 6 gives 12 / 4 * 2 = 6, but 5 gives 10 / 4 * 2 = 4. The
    // added line feed makes just an empty line.
    if (atHalf.size() % 2 != 0)
        atHalf += "\n";
    // One NUL and L - 1 further bytes double the length exactly.
    atHalf += '\0' + lines(60000, 60000).substr(0, atHalf.size() - 1);
    ASSERT_EQ(atHalf.size() / 4 * 2, atHalf.find('\0'));
    struct Case {
        const char* what;
        std::string text;
        int parts; // as loaded in four
    };
    // In the first case a quarter is about 1.2 million bytes. The name of 3 MiB starts in the
    // first quarter and ends in the fourth, so the two between hold no line break and join the
    // first, which leaves two parts. A NUL on the first byte of the third part leaves nothing of
    // it, hence two again.
    const Case cases[] = {
        {"a line across two whole parts in the middle",
            lines(0, 20000) + "c\t" + longName + "\tLONG\r\n" + lines(20000, 20000), 2},
        {"one long line", "c\t" + longName + longName + "\tLONG", 1},
        {"a NUL in the second part", lines(0, 40000) + std::string(1, '\0') + lines(40000, 80000), 2},
        {"a NUL in the third part", lines(0, 80000) + std::string(1, '\0') + lines(80000, 40000), 3},
        {"a NUL on the first byte of the third part", atHalf, 2},
    };
    for (const Case& c : cases) {
        // Without a NUL find gives npos, and substr then keeps the whole text.
        const std::string text = c.text.substr(0, c.text.find('\0'));
        TempDir dir;
        std::string stored = c.text;
        CTextReader::XorWithKey(stored.data(), stored.size(), key);
        test::WriteFile(dir / "list.dat", stored);
        CGameList list;
        CNameCounter categories;
        list.LoadFile(dir / "list.dat", key, CGameList::Layout::MainCatalogue, categories, nullptr, 4);
        EXPECT_EQ(records(list), plainParse(text, CGameList::Layout::MainCatalogue)) << c.what;
        // Measures from the start of the first part to the end of the last, which works because
        // the parts lie in one buffer.
        EXPECT_EQ(list.GetPart(list.PartCount() - 1).text.data() + list.GetPart(list.PartCount() - 1).text.size(),
            list.GetPart(0).text.data() + text.size())
            << c.what << ": the text ends at the NUL";
        EXPECT_EQ(list.PartCount(), c.parts) << c.what;
        expectPartsInOrder(list, c.what);
    }
}

TEST(NameCounter, EntriesCountLikeTheirNames)
{
    CNameCounter byName;
    CNameCounter byEntry;
    std::vector<int> entries;
    for (int i = 0; i < 520; ++i) {
        const std::string name = "n" + std::to_string(i);
        byName.AddName(name);
        entries.push_back(byEntry.AddName(name));
        if (i % 2 == 0) {
            byName.AddName("n0");
            // Goes on after the table is full, so both ways of counting have to stop raising n0 at
            // the same moment while each total still climbs to 780, from 520 names and 260
            // repeats.
            byEntry.AddEntry(entries[0]);
        }
    }
    // Only 500 names fit, so the 520th gets no entry of its own.
    EXPECT_EQ(entries[519], CNameCounter::kUnknown) << "the table was full";
    expectSameCounts(byEntry, byName, "AddEntry");
}
