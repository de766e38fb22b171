// Feeds arbitrary text to the HTML subset of text fields, and checks what the reader promises:
// no empty runs, neighbours of different styles, clean UTF-8, and HTML written from the runs
// that reads back to the same runs.
//   build-fuzz/bin/fuzz_htmltext -dict=fuzz/HtmlTextFuzz.dict CORPUS_DIR fuzz/seeds/htmltext

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.hpp"
#include "platform/core/Utf8.hpp"
#include "platform/log/Log.hpp"
#include "platform/text/HtmlText.hpp"

using namespace llyfr;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view html(reinterpret_cast<const char*>(data), size);
    HtmlParse parsed = HtmlText::parse(html);
    std::string joined;
    for (size_t i = 0; i < parsed.runs.size(); ++i) {
        const TextRun& run = parsed.runs[i];
        fuzz::check(!run.text.empty(), "no run is empty");
        fuzz::check(i == 0 || !(parsed.runs[i - 1].style == run.style), "neighbouring runs differ in style");
        fuzz::check(utf8::clean(run.text) == run.text, "a run's text is clean UTF-8");
        joined += run.text;
    }
    fuzz::check(HtmlText::plain(parsed.runs) == joined, "the plain text is the runs' texts");
    HtmlParse again = HtmlText::parse(HtmlText::write(parsed.runs));
    fuzz::check(again.runs == parsed.runs, "written HTML reads back to the same runs");
    fuzz::check(again.problems.empty(), "written HTML reads without problems");
    return 0;
}
