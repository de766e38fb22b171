// llyfr-align: the word times of a recorded reading of one text block.
//
//   llyfr-align RECORDING --lang cy|en (--text HTML | --block DESCRIPTION.xml:N)
//               [--update] [--report FILE.png] [--voice NAME]
//
// Prints the block's highlight_stamps as llyfr-narrate does. --block takes the text of
// voice_over N (from 0) of a page description; with --update that entry's highlight_stamps is
// rewritten in the file and nothing else in it changes. Doubtful words and speech that no word
// took are reported on stderr; --report draws them. The recording is never changed.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "Aligner.hpp"
#include "BlockText.hpp"
#include "DescriptionEdit.hpp"
#include "Recording.hpp"
#include "Report.hpp"
#include "Speaker.hpp"
#include "WordTimes.hpp"
#include "book/description/PageDescription.hpp"

using namespace llyfr;
using namespace llyfr::align;

namespace {

const char* USAGE =
    "usage: llyfr-align RECORDING --lang cy|en (--text HTML | --block DESCRIPTION.xml:N)\n"
    "                   [--update] [--report FILE.png] [--voice NAME]\n";

// Status 2 marks a bad command line, as against the 1 that fail returns.
int usage(const std::string& why) {
    std::fprintf(stderr, "llyfr-align: %s\n%s", why.c_str(), USAGE);
    return 2;
}

// Bad input: one line naming the file, status 1.
int fail(const std::string& file, const std::string& why) {
    std::fprintf(stderr, "llyfr-align: %s: %s\n", file.c_str(), why.c_str());
    return 1;
}

bool read_file(const std::string& path, std::string& out) {
    // Binary mode keeps the line endings as they are, which matters because --update edits this
    // same text and writes it back.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return bool(in) || in.eof();
}

// Entries holding nothing but line breaks and tabs do not count, so a block made only of those is
// refused before any speech is made.
bool has_words(const std::vector<narrate::BlockWord>& words) {
    for (const auto& w : words)
        for (char c : w.text)
            if (c != '\n' && c != '\r' && c != '\t') return true;
    return false;
}

std::string seconds(int ms) {
    char s[32];
    std::snprintf(s, sizeof s, "%.2f s", ms / 1000.0);
    return s;
}

}  // namespace

// Arguments and text are checked first, then the recording is read, the text is synthesised and
// the two are aligned; the report, the update and the printed stamps come last, in that order.
// Each failure returns at once, so stamps appear on stdout only when all that was asked for has
// succeeded.
int main(int argc, char** argv) {
    std::string recording_path, lang, html, block, report, voice_name;
    bool have_text = false, update = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        std::string value;
        size_t eq = a.find('=');
        // Only arguments starting with "--" are split, and at their first "=": "--text=a=b" gives
        // the value "a=b", while a recording path containing "=" stays whole.
        bool inline_value = a.starts_with("--") && eq != std::string::npos;
        if (inline_value) value = a.substr(eq + 1), a = a.substr(0, eq);
        // Gets an option's value from after its "=" or else from the next argument, moving i past
        // it so the loop does not read it again. The next argument is taken even when it starts
        // with a dash.
        auto take = [&]() -> bool {
            if (inline_value) return true;
            if (i + 1 >= argc) return false;
            value = argv[++i];
            return true;
        };
        if (a == "--help" || a == "-h") {
            std::printf(
                "%s"
                "Prints the word times (highlight_stamps) of a recorded reading of one text block, in\n"
                "llyfr-narrate's form. --block takes the text of a description's voice_over N (from 0);\n"
                "--update writes the times into that entry and changes nothing else in the file.\n"
                "Doubtful words and speech that no word took are told on stderr; --report draws them.\n",
                USAGE);
            return 0;
        } else if (a == "--update") {
            update = true;
        } else if (a == "--lang" || a == "--text" || a == "--block" || a == "--report" || a == "--voice") {
            if (!take()) return usage("missing value after " + a);
            if (a == "--lang") lang = value;
            if (a == "--text") html = value, have_text = true;
            if (a == "--block") block = value;
            if (a == "--report") report = value;
            if (a == "--voice") voice_name = value;
        } else if (a.starts_with("-") && a != "-") {
            // A lone "-" does not end up here; it is taken as the recording's path.
            return usage("unknown option " + a);
        } else if (recording_path.empty()) {
            recording_path = a;
        } else {
            return usage("one recording at a time");
        }
    }
    if (recording_path.empty()) return usage("give the recording");
    if (lang != "cy" && lang != "en") return usage("--lang must be cy or en");
    // The two sides are equal when both options are given or neither is, so exactly one of them
    // gets through.
    if (have_text == !block.empty()) return usage("give the block's text with either --text or --block");
    if (update && block.empty()) return usage("--update needs --block");

    // The block's text: given, or entry N of a description.
    std::string description_path, description_text, text_source = "--text";
    size_t entry = 0;
    if (!block.empty()) {
        // The last colon separates the number, so the path may contain colons itself:
        // "C:/pages/one.xml:3" gives "C:/pages/one.xml" and 3.
        size_t colon = block.rfind(':');
        std::string number = colon == std::string::npos ? "" : block.substr(colon + 1);
        // With digits only and at most six of them, std::stoul below can neither throw nor
        // overflow.
        if (colon == std::string::npos || colon == 0 || number.empty() ||
            number.find_first_not_of("0123456789") != std::string::npos || number.size() > 6)
            return usage("--block takes DESCRIPTION.xml:N, N the voice_over counted from 0");
        description_path = block.substr(0, colon);
        entry = size_t(std::stoul(number));
        text_source = description_path;
        if (!read_file(description_path, description_text))
            return fail(description_path, "cannot read the file");
        // This parse serves only to report a syntax error with its line; its document is dropped
        // and the text is parsed again as a page description.
        if (auto xml = XmlDocument::parse(description_text, description_path); !xml)
            return fail(description_path,
                        "line " + std::to_string(xml.error().line) + ": " + xml.error().message);
        book::PageDescription d = book::PageDescription::parse(description_text, description_path, false);
        // Reading needs only text entry N, while --update also needs voice_over N, so the two
        // counts are checked apart. The message counts text entries from 1 but voice_overs from 0.
        if (entry >= d.texts().size())
            return fail(description_path, "there is no text entry " + std::to_string(entry + 1) +
                                              " for voice_over " + std::to_string(entry) + " (it has " +
                                              std::to_string(d.texts().size()) + ")");
        if (update && entry >= d.voice_overs().size())
            return fail(description_path, "there is no voice_over " + std::to_string(entry) +
                                              " to update (it has " + std::to_string(d.voice_overs().size()) +
                                              ", counted from 0)");
        html = d.texts()[entry].text;
    }
    std::string plain = narrate::plain_text(html);
    std::vector<narrate::BlockWord> words = narrate::block_words(plain);
    if (!has_words(words)) return fail(text_source, "the block's text has no words");

    Result<Mono> recording = read_recording(recording_path);
    if (!recording) return fail(recording_path, recording.error());

    narrate::Speaker speaker;
    narrate::Voice voice;
    // Without --voice the language code itself is the voice's name. With it, --lang is still
    // required but then shows only in the report's title.
    voice.name = voice_name.empty() ? lang : voice_name;
    Result<Reference> reference = synthesise_reference(speaker, plain, words, voice);
    if (!reference)
        return fail(recording_path, "cannot read the text aloud to compare: " + reference.error());
    // The recording is compared with the synthesised reading, not with the text itself. Entry k of
    // the alignment's times, confidence and doubtful belongs to words[k], so `words` must stay
    // unchanged from here on.
    Result<Alignment> alignment = align_recording(*reference, *recording);
    if (!alignment) return fail(recording_path, alignment.error());

    std::string stamps = narrate::format_stamps(words, alignment->times, alignment->end_ms);
    // Doubtful words and unmatched speech are only reported: they change neither the stamps nor
    // the exit status. Words are counted from 1 here.
    for (size_t k = 0; k < words.size(); ++k)
        if (alignment->doubtful[k])
            std::fprintf(stderr, "llyfr-align: %s: word %zu \"%s\" at %s is doubtful (confidence %.2f)\n",
                         recording_path.c_str(), k + 1, words[k].text.c_str(),
                         seconds(alignment->times[k]).c_str(), alignment->confidence[k]);
    for (const Span& u : alignment->unmatched)
        std::fprintf(stderr, "llyfr-align: %s: speech from %s to %s matches no word of the text\n",
                     recording_path.c_str(), seconds(u.begin_ms).c_str(), seconds(u.end_ms).c_str());

    if (!report.empty()) {
        std::string title = recording_path + " (" + lang + ")";
        if (!description_path.empty())
            title += ", " + description_path + " voice_over " + std::to_string(entry);
        // The page holds only pointers to these locals, which outlive the call.
        std::string error = write_report({title, &*recording, &words, &*alignment}, report);
        if (!error.empty()) return fail(report, error);
    }
    // The new stamps go into the text read at the start, not into a fresh read of the file. If the
    // entry cannot be edited, the return comes before the write and the file stays as it was. A
    // report asked for as well has already been written by now.
    if (update) {
        Result<std::string> edited = replace_highlight_stamps(description_text, entry, stamps);
        if (!edited) return fail(description_path, edited.error());
        Result<Done> written = write_file_atomically(description_path, *edited);
        if (!written) return fail(description_path, written.error());
    }
    std::cout << stamps << "\n";
    return 0;
}
