/*
 * Builds small archives with write_zip, damages some of them byte by byte, and checks what
 * ZipSource makes of them. An archive can fail at two points: when it is opened, for faults in its
 * directory or total size, and when an entry is read, for faults in that entry. The table test
 * accepts either point but wants the stated reason, and runs each case from memory and from a
 * file. Other tests cover refused names, data descriptors and reads on several threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

#include "platform/files/ZipSource.hpp"
#include "support/TempFolder.hpp"
#include "support/ZipWriter.hpp"

using namespace llyfr;
using llyfr::test::write_zip;

namespace {
std::shared_ptr<const Bytes> zip_of(const std::vector<test::ZipEntry>& entries) {
    return std::make_shared<const Bytes>(write_zip(entries));
}
}  // namespace

TEST(ZipSource, ReadsEntriesAndKnowsFolders) {
    auto z = ZipSource::open_bytes(zip_of({{"bundle.json", "{}"}, {"img/a.png", "abc"}}), "t.llb");
    ASSERT_TRUE(z.ok()) << z.error();
    EXPECT_EQ(as_text(*(*z)->read("bundle.json")), "{}");
    // The path is normalised before the lookup, so img/x need not exist for this to find
    // img/a.png.
    EXPECT_EQ(as_text(*(*z)->read("./img/x/../a.png")), "abc");
    EXPECT_TRUE((*z)->is_folder("img"));
    // The text "im" begins the name img/a.png without being a folder of it, so a bare prefix match
    // would be wrong.
    EXPECT_FALSE((*z)->is_folder("im"));
    EXPECT_FALSE((*z)->read("img/b.png").ok());
}

TEST(ZipSource, HostileNamesAreNotIndexedAndCannotBeReached) {
    auto z = ZipSource::open_bytes(
        zip_of({{"../evil.txt", "x"}, {"/etc/evil", "x"}, {"a\\..\\evil", "x"}, {"ok.txt", "fine"}}),
        "t.llb");
    ASSERT_TRUE(z.ok()) << z.error();
    // Refused names are counted and skipped one by one: the archive still opens and ok.txt is
    // kept.
    EXPECT_EQ((*z)->entry_count(), 1u);
    EXPECT_EQ((*z)->refused_entries(), 3u);
    EXPECT_FALSE((*z)->read("../evil.txt").ok());
    EXPECT_FALSE((*z)->read("/etc/evil").ok());
}

TEST(ZipSource, DeclaredSizesAreCheckedBeforeInflating) {
    // One entry claims nearly 4 GiB: the archive as a whole is over the total cap.
    auto huge = ZipSource::open_bytes(zip_of({{"bundle.json", "{}", 0xFFFFFFF0u}}), "huge.llb");
    ASSERT_FALSE(huge.ok());
    EXPECT_NE(huge.error().find("MiB"), std::string::npos) << huge.error();

    // Under the total cap, over what the reader allows for one file.
    ZipLimits limits;
    auto big = ZipSource::open_bytes(zip_of({{"a.bin", "tiny", 100u << 20}}), "big.llb", limits);
    ASSERT_TRUE(big.ok()) << big.error();
    auto r = (*big)->read("a.bin", 1 << 20);
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().find("declares"), std::string::npos) << r.error();
}

TEST(ZipSource, DamagedDataAndNonZipBytesFail) {
    auto bytes = write_zip({{"a.txt", "hello world"}});
    // The local header takes 30 bytes and the name a.txt 5, so this is the third byte of the text:
    // the first l of hello becomes L. The sizes still agree, which leaves the checksum to catch
    // it.
    bytes[30 + 5 + 2] ^= 0x20;  // a byte of the stored data: the checksum no longer matches
    auto z = ZipSource::open_bytes(std::make_shared<const Bytes>(bytes), "crc.llb");
    ASSERT_TRUE(z.ok()) << z.error();
    auto r = (*z)->read("a.txt");
    EXPECT_FALSE(r.ok());

    auto junk = ZipSource::open_bytes(std::make_shared<const Bytes>(Bytes{'n', 'o', 't', ' ', 'z', 'i', 'p'}),
                                      "j.llb");
    EXPECT_FALSE(junk.ok());
    EXPECT_FALSE(junk.error().empty());
}

namespace {
// ZIP numbers are little-endian: 0x1234 is stored as 34 12.
void put16(Bytes& b, size_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void put32(Bytes& b, size_t at, uint32_t v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

// Where the records of a one-entry archive from write_zip lie.
struct Layout {
    size_t local = 0, data, central, end;
    // Counts back over 22 bytes of end record and one central record of 46 bytes plus name, and
    // forward over a local header of 30 bytes plus name. For a.txt holding 11 stored bytes, data
    // is 35, central 46 and end 97 in an archive of 119 bytes. An extra field or an archive
    // comment would shift these places.
    Layout(const Bytes& b, size_t name_len) {
        end = b.size() - 22;
        central = end - 46 - name_len;
        data = local + 30 + name_len;
    }
};

struct DamageCase {
    const char* what;
    std::optional<uint32_t> declared;  // as test::ZipEntry's: set, the entry is deflated
    // Changes bytes in place and must not resize them, since the layout was worked out beforehand.
    std::function<void(Bytes&, const Layout&)> damage;
    const char* message;  // the failure of the open, or else of the read
    ZipLimits limits = {};
};
}  // namespace

TEST(ZipSource, DamagedOrHostileArchivesAreRefusedWithTheirReason) {
    // Eleven bytes, which write_zip deflates to 16: a block header of 5 and then the text as it
    // is. Cutting the compressed size to 13 therefore leaves 8 bytes of text. Writing 0x07 over
    // the first byte sets the block type to 3, which deflate does not define. 50 MiB from 16 bytes
    // is far past deflate's ratio of about 1032 to 1.
    const std::string text = "hello world";
    // The cases named "differs" change the local header alone. Where another check is meant to
    // speak, as for "stored with two sizes", "encrypted" and "unknown method", the same value goes
    // into both headers, or their disagreement could be reported instead.
    const DamageCase cases[] = {
        {"central directory truncated",
         {},
         [](Bytes& b, const Layout& l) { put16(b, l.end + 8, 2), put16(b, l.end + 10, 2); },
         "its central directory is truncated"},
        {"central directory past the end",
         {},
         [](Bytes& b, const Layout& l) { put32(b, l.end + 16, 0x10000); },
         "its central directory lies outside the archive"},
        {"local header past the end",
         {},
         [](Bytes& b, const Layout& l) { put32(b, l.central + 42, 0x10000); },
         "a.txt lies past the end of the archive"},
        {"no local header where said",
         {},
         [](Bytes& b, const Layout& l) { put32(b, l.central + 42, 1); },
         "a.txt has no local header where the central directory says"},
        {"local name differs",
         {},
         [](Bytes& b, const Layout& l) { b[l.local + 30] = 'b'; },
         "a.txt has a local header that disagrees with the central directory (name)"},
        {"local method differs", {}, [](Bytes& b, const Layout& l) { put16(b, l.local + 8, 8); }, "(method)"},
        {"local size differs",
         {},
         [](Bytes& b, const Layout& l) { put32(b, l.local + 22, 12); },
         "(sizes or checksum)"},
        {"stored with two sizes",
         {},
         [](Bytes& b, const Layout& l) { put32(b, l.local + 18, 10), put32(b, l.central + 20, 10); },
         "a.txt is stored with two sizes (10 and 11 bytes)"},
        {"bad checksum",
         {},
         [](Bytes& b, const Layout& l) { b[l.data + 2] ^= 0x20; },
         "a.txt is damaged (its checksum does not match)"},
        {"over the entry limit",
         {},
         [](Bytes&, const Layout&) {},
         "a.txt declares 11 bytes, more than the limit of 8",
         ZipLimits{.max_entry_bytes = 8}},
        {"encrypted",
         {},
         [](Bytes& b, const Layout& l) { b[l.local + 6] |= 1, b[l.central + 8] |= 1; },
         "a.txt is encrypted, which is not supported"},
        {"unknown method",
         {},
         [](Bytes& b, const Layout& l) { put16(b, l.local + 8, 12), put16(b, l.central + 10, 12); },
         "a.txt is compressed with method 12; only stored and deflated entries can be read"},
        {"ZIP64",
         {},
         [](Bytes& b, const Layout& l) { put16(b, l.end + 8, 0xFFFF), put16(b, l.end + 10, 0xFFFF); },
         "it uses ZIP64 records, which are not supported"},
        {"several disks",
         {},
         [](Bytes& b, const Layout& l) { put16(b, l.end + 4, 1); },
         "it spans several disks, which is not supported"},
        {"deflate ends early", 20u, [](Bytes&, const Layout&) {},
         "a.txt is damaged (its data ends after 11 of the 20 bytes it declares)"},
        {"deflate runs long", 5u, [](Bytes&, const Layout&) {},
         "a.txt is damaged (its data inflates to more than the 5 bytes it declares)"},
        {"deflate cut short", 11u,
         [](Bytes& b, const Layout& l) { put32(b, l.local + 18, 13), put32(b, l.central + 20, 13); },
         "a.txt is damaged (its data ends after 8 of the 11 bytes it declares)"},
        {"not a deflate stream", 11u, [](Bytes& b, const Layout& l) { b[l.data] = 0x07; },
         "a.txt is damaged (invalid block type)"},
        {"more than deflate can give", 50u << 20, [](Bytes&, const Layout&) {},
         "a.txt declares 52428800 bytes from 16 compressed, more than deflate can give"},
    };
    test::TempFolder tmp;
    for (const auto& c : cases) {
        Bytes bytes = write_zip({{"a.txt", text, c.declared}});
        c.damage(bytes, Layout(bytes, 5));
        // The same failure whether the archive is held in memory or read from its file.
        const std::string path = tmp.write("d.zip", bytes);
        // The path serves as the name of the in-memory archive too, so both failures have to begin
        // with the same text.
        auto from_bytes = ZipSource::open_bytes(std::make_shared<const Bytes>(bytes), path, c.limits);
        auto from_file = ZipSource::open_file(path, c.limits);
        for (auto* z : {&from_bytes, &from_file}) {
            std::string failure;
            if (!z->ok()) {
                failure = z->error();
            } else {
                auto r = (**z)->read("a.txt");
                ASSERT_FALSE(r.ok()) << c.what;
                failure = r.error();
            }
            // Searching backwards from position 0 can match only at the start, so the message must
            // begin with the path.
            EXPECT_EQ(failure.rfind(path, 0), 0u) << c.what << ": " << failure;
            EXPECT_NE(failure.find(c.message), std::string::npos) << c.what << ": " << failure;
        }
    }
}

TEST(ZipSource, EntriesWithDataDescriptorsRead) {
    // Written by a writer to a stream: flag bit 3, zeros for the local header's sizes and
    // checksum, the real ones after the data and in the central directory.
    auto z = ZipSource::open_file(std::string(LLYFR_TEST_DATA) + "/zip/descriptors.zip");
    ASSERT_TRUE(z.ok()) << z.error();
    std::string json;
    // Sixty lines that must match the deflated entry byte for byte, so sizes taken from the zeros
    // in its local header would show.
    for (int i = 0; i < 60; ++i)
        json +=
            "{\"frame\": " + std::to_string(i) + ", \"leaf\": {\"svg\": \"img/a.svg\"}, \"name\": \"pic\"}\n";
    auto deflated = (*z)->read("bundle.json");
    ASSERT_TRUE(deflated.ok()) << deflated.error();
    EXPECT_EQ(as_text(*deflated), json);
    auto stored = (*z)->read("img/a.svg");
    ASSERT_TRUE(stored.ok()) << stored.error();
    EXPECT_EQ(as_text(*stored).rfind("<svg ", 0), 0u);
    EXPECT_EQ(stored->size(), 96u);
}

TEST(ZipSource, ReadsOnSeveralThreadsAtOnceGetTheirOwnEntries) {
    // A file is read with positioned reads: no thread moves another's place in it.
    std::vector<test::ZipEntry> entries;
    for (char c = 'a'; c < 'i'; ++c) entries.push_back({std::string(1, c), std::string(4096, c)});
    test::TempFolder tmp;
    auto z = ZipSource::open_file(tmp.write("t.zip", write_zip(entries)));
    ASSERT_TRUE(z.ok()) << z.error();
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (size_t t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (size_t k = 0; k < 200; ++k) {
                // Thread t starts at entry t, so at the same k the four threads want four
                // different entries, and a mixed-up read returns the wrong letter.
                const auto& e = entries[(t + k) % entries.size()];
                auto r = (*z)->read(e.name);
                if (!r || as_text(*r) != e.data) ++wrong;
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(wrong.load(), 0);
}
