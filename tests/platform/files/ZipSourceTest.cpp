#include <gtest/gtest.h>

#include "platform/files/ZipSource.hpp"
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
    EXPECT_EQ(as_text(*(*z)->read("./img/x/../a.png")), "abc");
    EXPECT_TRUE((*z)->is_folder("img"));
    EXPECT_FALSE((*z)->is_folder("im"));
    EXPECT_FALSE((*z)->read("img/b.png").ok());
}

TEST(ZipSource, HostileNamesAreNotIndexedAndCannotBeReached) {
    auto z = ZipSource::open_bytes(
        zip_of({{"../evil.txt", "x"}, {"/etc/evil", "x"}, {"a\\..\\evil", "x"}, {"ok.txt", "fine"}}),
        "t.llb");
    ASSERT_TRUE(z.ok()) << z.error();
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
