/*
 * Exercises the registry key object on top of a store kept in a file. Values are reached by root,
 * key path and name, either through the key object, whose string calls have length limits, or
 * directly in the store for values those calls would not write. Two tests open a second store on
 * the same file to see what reached the disk, one of them after killing a process that was writing
 * in a loop.
 */
#include "core/registry_key.h"
#include "core/registry_store.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

using namespace vantor;
using vantor::test::TempDir;

namespace {

class RegistryTest : public ::testing::Test {
protected:
    // Declaration order matters: the store's path comes from dir and the key is built on the
    // store.
    TempDir dir;
    RegistryStore store {dir / "config/vantor/registry.ini"};
    CRegistryKey key {store};
};

} // namespace

TEST_F(RegistryTest, OnlyThePredefinedRootsAreAccepted)
{
    const std::pair<std::uint32_t, int> cases[] = {
        {0x80000000u, 1},
        {0x80000001u, 1},
        {0x80000002u, 1},
        {0x80000003u, 1},
        {0x80000004u, 0},
        {0u, 0},
        {0x12345678u, 0},
    };
    for (const auto& [handle, expected] : cases) {
        key.Reset();
        // Moves off CurrentUser, the root after Reset, so that a refused handle which put the root
        // back to its default would show.
        key.SetRoot(RegistryRoot::LocalMachine);
        EXPECT_EQ(key.SetRoot(handle), expected) << std::hex << handle;
        if (expected == 0) {
            EXPECT_EQ(key.Root(), RegistryRoot::LocalMachine) << "a refused root leaves the root unchanged";
        }
    }
    key.Reset();
    EXPECT_EQ(key.Root(), RegistryRoot::CurrentUser);
}

TEST_F(RegistryTest, WriteNeedsAnExistingKeyAndAtMost254Bytes)
{
    EXPECT_EQ(key.OpenKey("software\\orvane\\reader", 0), 0) << "opening a missing key fails";
    ASSERT_EQ(key.OpenKey("software\\orvane\\reader", 1), 1);
    EXPECT_EQ(key.WriteString("path", std::string(254, 'x')), 1);
    EXPECT_EQ(key.WriteString("long", std::string(255, 'y')), 0);
    EXPECT_EQ(key.ReadString("long", "fallback"), "fallback") << "nothing was written";
    EXPECT_EQ(key.ReadString("path", ""), std::string(254, 'x'));

    CRegistryKey other(store);
    other.SetRoot(RegistryRoot::LocalMachine);
    EXPECT_EQ(other.OpenKey("", 0), 1) << "an empty path clears the key's path";
    // The key was created under CurrentUser, so the root has to go back there from LocalMachine
    // before the open can find it.
    other.Reset();
    ASSERT_EQ(other.OpenKey("SOFTWARE\\ORVANE\\READER", 0), 1) << "key paths ignore case";
    EXPECT_EQ(other.ReadString("PATH", ""), std::string(254, 'x')) << "value names ignore case";
}

TEST_F(RegistryTest, ReadStringFallsBackOnMissingOrForeignValues)
{
    ASSERT_EQ(key.CreateKey("software\\orvane\\x"), 1);
    EXPECT_EQ(key.ReadString("none", "fb"), "fb");
    ASSERT_TRUE(store.SetValue(RegistryRoot::CurrentUser, "software\\orvane\\x", "dw",
        {RegistryValueType::Dword, std::string("\x01\0\0\0", 4)}));
    EXPECT_EQ(key.ReadString("dw", "fb"), "fb") << "a number is not a string";
    ASSERT_TRUE(store.SetValue(
        RegistryRoot::CurrentUser, "software\\orvane\\x", "exp", {RegistryValueType::ExpandString, "%HOME%\\a"}));
    EXPECT_EQ(key.ReadString("exp", "fb"), "%HOME%\\a");
    // WriteString refuses 255 bytes, so this goes to the store directly. With its ending zero the
    // string needs 256 bytes, one more than the buffer has.
    ASSERT_TRUE(store.SetValue(
        RegistryRoot::CurrentUser, "software\\orvane\\x", "big", {RegistryValueType::String, std::string(255, 'z')}));
    EXPECT_EQ(key.ReadString("big", "fb"), "fb") << "too long for the 255-byte buffer";
    key.SetRoot(RegistryRoot::LocalMachine);
    EXPECT_EQ(key.ReadString("exp", "other root"), "other root");
}

TEST_F(RegistryTest, ValuesSurviveInTheFileWithAwkwardBytes)
{
    ASSERT_EQ(key.CreateKey("a\\b"), 1);
    // Holds bytes that a text file could take for its own structure (tab, line breaks, backslash,
    // brackets) and two that are not valid UTF-8.
    const std::string tricky = "tab\there\r\nnew line \\ backslash [x] \xD6\xD0";
    ASSERT_EQ(key.WriteString("na\tme", tricky), 1);

    RegistryStore again(store.FilePath());
    CRegistryKey reread(again);
    ASSERT_EQ(reread.OpenKey("a\\b", 0), 1);
    EXPECT_EQ(reread.ReadString("na\tme", ""), tricky);
    EXPECT_EQ(reread.OpenKey("a", 0), 1) << "parents exist once a child is created";
}

TEST_F(RegistryTest, StoreStaysWholeWhenAWriterIsKilled)
{
    ASSERT_EQ(key.CreateKey("crash"), 1);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Rewrites the store as fast as it can until it is killed.
        RegistryStore s(store.FilePath());
        CRegistryKey k(s);
        // What each write gives does not matter: the store must survive the kill.
        (void)k.OpenKey("crash", 0);
        // A value is one letter 200 times, and a name's letter changes between rounds: v0 gets 'a'
        // at i = 0 and 'y' at i = 50 (50 % 26 = 24), so a mix of two writes would show. The loop
        // has no exit, which keeps the child from running on into the rest of the test program.
        for (int i = 0;; ++i)
            (void)k.WriteString("v" + std::to_string(i % 50), std::string(200, static_cast<char>('a' + i % 26)));
    }
    ::usleep(300 * 1000);
    ::kill(child, SIGKILL);
    // The child has to be gone before the file is read, or it could still be changing it.
    int status = 0;
    ::waitpid(child, &status, 0);

    RegistryStore after(store.FilePath());
    CRegistryKey k(after);
    ASSERT_EQ(k.OpenKey("crash", 0), 1);
    int seen = 0;
    for (int i = 0; i < 50; ++i) {
        const std::string v = k.ReadString("v" + std::to_string(i), "");
        if (v.empty())
            continue;
        ++seen;
        EXPECT_EQ(v.size(), 200u) << "no value is half-written";
        EXPECT_EQ(v, std::string(200, v[0]));
    }
    // With no value seen, the checks in the loop would have passed without testing anything.
    EXPECT_GT(seen, 0);
}
