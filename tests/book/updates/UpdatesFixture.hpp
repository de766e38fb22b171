#pragma once
// A book folder with the packaged lists and the fallback, a data folder, and a headless
// platform over them, for the update checks and the panel.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Platform.hpp"
#include "platform/display/Image.hpp"
#include "platform/render/Png.hpp"
#include "support/LogCapture.hpp"
#include "support/TempFolder.hpp"

namespace llyfr::test {

// An app list; each slug gets an icon at `img_base` + slug + ".png".
inline std::string app_list(unsigned long long timestamp, const std::vector<std::string>& slugs,
                            const std::string& img_base = "https://apps.example.org/img/",
                            const std::string& name_prefix = "") {
    std::string s = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<apps>\n  <timestamp>" +
                    std::to_string(timestamp) + "</timestamp>\n";
    for (const std::string& slug : slugs)
        s += "  <app><app_name>" + name_prefix + slug + "</app_name><app_slug>" + slug +
             "</app_slug><app_img>" + img_base + slug + ".png</app_img><app_img144>" + img_base + slug +
             "_144.png</app_img144><app_ios>https://ios.example.org/" + slug +
             "</app_ios><app_android>https://android.example.org/" + slug + "</app_android></app>\n";
    return s + "</apps>\n";
}

// The PNG bytes of a w x h picture of one colour.
inline std::string png_of(Color c, int w = 72, int h = 72) {
    auto bytes = encode_png(Image(w, h, c));
    return std::string(bytes.begin(), bytes.end());
}

// The requests a fetcher makes of each row of the fault server (support/FaultServer.hpp): a
// HEAD to probe, then a GET; a redirect to itself is followed five times, probe and download.
struct FaultRow {
    std::string name;
    int heads, gets;
};
inline const std::vector<FaultRow>& fault_rows() {
    static const std::vector<FaultRow> rows = {
        {"good", 1, 1},    {"down", 0, 0},         {"head_hang", 1, 0},    {"get_hang", 1, 1},
        {"missing", 1, 1}, {"huge_length", 1, 1},  {"huge_chunked", 1, 1}, {"malformed", 1, 1},
        {"no_root", 1, 1}, {"portal", 1, 1},       {"trickle", 1, 1},      {"to_file", 1, 1},
        {"to_ftp", 1, 1},  {"loop", 1 + 5, 1 + 5},
    };
    return rows;
}

struct UpdatesFixture : ::testing::Test {
    TempFolder book;
    TempFolder data;
    LogCapture log;
    std::unique_ptr<Platform> platform;

    UpdatesFixture() {
        book.write("xml/applist_cy.xml", app_list(6, {"wendle", "coed", "mor"}));
        book.write("img/img_default.jpg", png_of(Color::rgb(0x808080)));
        make_platform();
    }

    // A new run over the same folders.
    void make_platform(const std::string& os_name = "") {
        platform.reset();
        PlatformConfig config;
        config.book_dir = book.path();
        config.data_dir = data.path();
        config.os_name = os_name;
        platform = std::make_unique<Platform>(config);
        platform->trace().set_capture(true);
    }

    // Steps until `done` holds, at most `ticks` ticks.
    template <class F>
    bool step_until(F done, int ticks = 40) {
        for (int i = 0; i < ticks && !done(); ++i) platform->step();
        return done();
    }

    bool kept(const std::string& path) const { return std::filesystem::exists(data / ("downloads/" + path)); }
    std::string kept_bytes(const std::string& path) const { return read_file(data / ("downloads/" + path)); }
    size_t files_kept() const {
        size_t n = 0;
        std::error_code ec;
        if (!std::filesystem::exists(data / "downloads")) return 0;
        for (auto& e : std::filesystem::recursive_directory_iterator(data / "downloads", ec))
            n += e.is_regular_file() ? 1 : 0;
        return n;
    }
    std::vector<std::string> traced(const std::string& kind) {
        std::vector<std::string> out;
        for (auto& line : platform->trace().captured())
            if (line.find("\"event\":\"" + kind + "\"") != std::string::npos) out.push_back(line);
        return out;
    }
};

}  // namespace llyfr::test
